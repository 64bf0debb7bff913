#pragma once
// kelvix's cluster file, read as kelvix reads it and written in the layout of its passes.
// These two functions are the one reader and the one writer of the file: kelvix's
// passes use them, and so does the relaxation to convergence (KelvixConverge.h).

#include <istream>
#include <string>
#include <vector>

#include "minimizer/KelvixLayout.h"

namespace minimizer {

// A cluster as kelvix holds it.
struct KelvixFile {
    long long coordinateCount = 0;   // n, from the header (N = n / 3 particles)
    double rangeParameter = 0.0;     // R, as read; the header's flag is never used
    std::vector<double> x;           // the n coordinates x1 y1 z1 x2 ...
    // Slots A to E of the tail; those no input line reaches stay blank, so the file
    // stays plain text.
    std::string tailSlots[5] = {std::string(kTailSlotWidth, ' '), std::string(kTailSlotWidth, ' '),
                                std::string(kTailSlotWidth, ' '), std::string(kTailSlotWidth, ' '),
                                std::string(kTailSlotWidth, ' ')};
    int particleCount() const { return static_cast<int>(coordinateCount / 3); }
};

// How a read ended. The caller words it: kelvix in its own lines, the relaxation to
// convergence in English.
struct KelvixFileRead {
    enum Status {
        kOk,
        kEndOfFile,        // the file ends in the header or before its last coordinate
        kUnreadable,       // a number that cannot be read: badToken, on line badLine
        kCountOutOfRange,  // the header announces coordinateCount, outside 0 to kMaxCoordinates
    };
    Status status = kOk;
    std::string badToken;
    long badLine = 0;
};

// Reads header, coordinates and up to eight tail lines from in, as kelvix does: each read
// starts on a new line, the count is checked before any coordinate is read, and tail
// lines 1 to 4 go to slot A (the last one stays), 5 to 8 to slots B to E; the end of the
// file within the tail just ends it. x holds the n coordinates.
KelvixFileRead readKelvixFile(std::istream& in, KelvixFile& file);

// The figures of a pass that its file shows below the coordinates.
struct KelvixSummary {
    double energy = 0.0;
    int info = 0;
    int evalF = 0;
    int evalGradF = 0;
};

// The file after a pass: the header (coordinate count, range parameter, flag 1), one
// line of x y z per particle, the summary line, the counter lines and the five tail
// slots A to E (each padded or cut to 70 characters).
std::string kelvixFileText(const KelvixFile& file, const KelvixSummary& summary);

}  // namespace minimizer
