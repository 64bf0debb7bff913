#pragma once
// Helpers shared by the files of this folder (not part of the platform interface).

#include <string>

namespace platform {

bool isExecutableFile(const std::string& path);

// The first executable regular file `name` in the folders of PATH; empty when none.
std::string findOnPath(const std::string& name);

// True after readInt took a number and left the rest of its input line (at least the
// line end) in standard input; a line-oriented question drops that rest first.
bool& consoleLineRestPending();

}  // namespace platform
