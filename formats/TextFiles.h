#pragma once
// Reading files as text for clustertool, and the bare positions of a cluster for the
// search (its start file and the records it starts from), so that the commands open no
// file of their own.

#include <cstddef>
#include <string>
#include <vector>

#include "common/Positions.h"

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

// The positions of the one cluster a file holds, as 3N numbers x1 y1 z1 x2 ... in our
// unit, in any format the readers take: our cluster file through its one parser
// (formats/ClusterFile.h; a header of 3N = 0 gives no particles), an XYZ file or a
// coordinate list as readStructureText reads it (in the units the file names, else its
// format's). False with *why (one line naming path) when the file cannot be opened, is
// no cluster, or holds more than one frame.
bool readClusterPositions(const std::string& path, Positions& x, std::string* why);

}  // namespace formats
