#pragma once
// Fatal diagnostics of the viewer: one line on standard error that begins with
// "***Error: ", then the process ends with exit status 1. There is no recovery path.

#include <string>

namespace common {

// Does nothing when condition is false; otherwise prints "***Error: " + text + detail.
void FatalIf(bool condition, const std::string& text, const std::string& detail);

// Does nothing when condition is false; otherwise prints
// "***Error: " text index text2 up " ," low.
void FatalIfIndex(bool condition, const char* text, int index, const char* text2, int up, int low);

}  // namespace common
