#pragma once
// Reading files as text for clustertool, and the bare positions of a cluster file for
// the search, so that the commands open no file of their own.

#include <string>
#include <vector>

namespace formats {

// The whole file as it is (bytes unchanged). False when it cannot be opened or read;
// *error (when given) then holds the errno of the failure.
bool readFileText(const std::string& path, std::string* text, int* error = nullptr);

// The positions of a cluster file as 3N numbers x1 y1 z1 x2 ...: the header 3N, range and
// flag, then one "x y z" line per particle (anything after the three numbers of a line is
// ignored). False with *why (one line naming path) when it cannot be read.
bool readClusterPositions(const std::string& path, std::vector<double>& x, std::string* why);

}  // namespace formats
