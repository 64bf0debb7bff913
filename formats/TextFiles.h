#pragma once
// Reading files as text for clustertool, and the bare positions of a cluster file for
// the search, so that the commands open no file of their own.

#include <cstddef>
#include <string>
#include <vector>

namespace formats {

// Standard input's name in messages, and the most of it a command reads: room for the
// largest cluster the readers take (kMaxParticles lines) in any of the formats.
constexpr const char* kStandardInputName = "standard input";
constexpr std::size_t kMaxStandardInputBytes = std::size_t(1) << 31;

// The whole of standard input as it is (bytes unchanged), at most
// kMaxStandardInputBytes. False with *why ("standard input: ...") when it cannot be read
// or is larger.
bool readStandardInputText(std::string* text, std::string* why);

// The whole file as it is (bytes unchanged). False when it cannot be opened or read;
// *error (when given) then holds the errno of the failure.
bool readFileText(const std::string& path, std::string* text, int* error = nullptr);

// The same for a file that may hold at most maxBytes: a longer one is not read (beyond
// maxBytes + 1 bytes when its length cannot be told in advance) and gives false with
// *tooLong set; *text is then left as it was.
bool readFileTextUpTo(const std::string& path, std::size_t maxBytes, std::string* text, int* error,
                      bool* tooLong);

// The positions of a cluster file as 3N numbers x1 y1 z1 x2 ...: the header 3N, range and
// flag, then one "x y z" line per particle (anything after the three numbers of a line is
// ignored). False with *why (one line naming path) when it cannot be read.
bool readClusterPositions(const std::string& path, std::vector<double>& x, std::string* why);

}  // namespace formats
