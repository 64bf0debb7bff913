#pragma once
// Durations as people write them on a command line: "90" and "90s" seconds, "10m"
// minutes, "8h" hours, "1d" days, also with a fraction ("1.5h") or an exponent
// ("1e-5d"). Used by --time.

#include <string>

namespace tool {

// The seconds of text: a decimal number as the options' number reader takes it
// (tool::parseNumber in ToolOptions.h), without a sign, and at most one unit letter s,
// m, h or d. False for anything else (no number, a sign, hex, "inf", an unknown unit,
// blanks, a value that is not above zero or not finite).
bool parseDuration(const std::string& text, double* seconds);

}  // namespace tool
