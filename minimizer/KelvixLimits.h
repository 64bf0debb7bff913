#pragma once
// What kelvix holds and where it writes, for kelvix itself and for every program that
// runs it or writes its file (clustertool relax, the library's relax).

// kelvix holds at most this many particles: 3N <= 15300 coordinates.

namespace minimizer {

constexpr int kKelvixCapacity = 5100;
constexpr int kMaxCoordinates = 3 * kKelvixCapacity;

// From this many particles on every pass writes a file of its own
// (passOutputFileName) and the input stays as it is.
constexpr int kKelvixPassFilesFrom = 5000;

}  // namespace minimizer
