#pragma once
// Our cluster file, parsed once: every reader of it in formats/ (the structure reader of
// clustertool and the viewer's open, the check of a file the viewer is to draw, the
// positions reader) calls parseClusterFile and says in its own words what the fault
// means to its caller. The viewer's reader (cluster/ClusterFile.cpp) reads the same
// grammar straight into a Cluster, with the viewer's fixed messages.
//
// The grammar, as the viewer's reader takes it: a header of three values separated by
// white space (3N a whole number, the range parameter a real, the flag an integer), then
// 3N / 3 particles, each three numbers x y z and whatever follows them up to the line
// end, then free trailer lines of which the first five are kept (readTrailerLine). A
// UTF-8 byte-order mark before the header is skipped.

#include <cstddef>
#include <string>
#include <vector>

#include "common/Positions.h"

namespace formats {

struct ClusterFileContent {
    long long count3 = 0;               // the header's first value, 3N (3N / 3 particles read)
    double rangeParameter = 0.0;        // its second
    int headerFlag = 0;                 // its third
    Positions positions;                // every particle the header announces, in file order
    std::vector<std::string> trailer;   // the first trailer lines (at most five)
};

// The first rule a text breaks, in reading order.
struct ClusterFileFault {
    enum class Kind {
        None,
        Empty,              // no header at all
        NotACount,          // the first value is no whole number
        NoParticles,        // a negative count
        TooManyParticles,   // more than kMaxParticles announced
        RangeNotANumber,    // the header's second value
        FlagNotAnInteger,   // its third
        EndsEarly,          // the text ends before the particles the header announces
        BadParticle,        // a particle without three numbers (or one that is not finite)
    };
    Kind kind = Kind::None;
    std::string value;          // NotACount: the value found
    long long count3 = 0;       // NoParticles, TooManyParticles, EndsEarly, BadParticle: the header's count
    long long particle = 0;     // EndsEarly: the particles read whole; BadParticle: the particle, from 1
    std::size_t line = 0;       // BadParticle: its line, from 1
    bool partLine = false;      // EndsEarly: the text ends within a particle's line
    bool atEnd = false;         // the text ended where the fault was met (EndsEarly always)

    // The header could not be read as three values (Empty, NotACount, RangeNotANumber,
    // FlagNotAnInteger).
    bool inHeader() const;
};

// Parses text as our cluster file. False, with *fault telling why, when it is none; a
// count of 0, 1 or 2 parses as a file of no particles, which each caller judges.
bool parseClusterFile(const std::string& text, ClusterFileContent* out, ClusterFileFault* fault);

// The header's first value (3N) of a cluster-file text, read as parseClusterFile reads
// it; false when the text does not start with a whole number.
bool clusterFileCount(const std::string& text, long long* count3);

}  // namespace formats
