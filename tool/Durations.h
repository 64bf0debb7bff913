#pragma once
// Durations as people write them on a command line: "90" and "90s" seconds, "10m"
// minutes, "8h" hours, "1d" days, also with a fraction ("1.5h"). Used by --time.

#include <string>

namespace tool {

// The seconds of text: a decimal number (digits with at most one point) and at most one
// unit letter s, m, h or d. False for anything else (no number, a sign, an exponent, hex,
// "inf", an unknown unit, blanks, a value that is not above zero or not finite).
bool parseDuration(const std::string& text, double* seconds);

}  // namespace tool
