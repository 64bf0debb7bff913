#pragma once
// A search's log (`clustertool search --log FILE`, JSON Lines) read back as `clustertool
// log` reads it: what the log tells of each size (its best energy step by step, the time
// to its last best and the start or move that found it, what became of it) and the plot
// of the same.

#include <string>
#include <vector>

#include "clusterlab/Figure.h"

namespace clusterlab {

// A line of a new best of size n: seconds since the run began, the search's step, the
// walker and the start or move that led to it ("start:lattice", "move:growth", ...).
struct LogBest {
    double t = 0.0;
    int n = 0;
    double energy = 0.0;
    long step = 0;
    int walker = 0;
    std::string found;
};

// What the log tells of one size: its best energies in seconds from the moment its search
// began (the start of its first round, when a range was searched in rounds).
struct SizeHistory {
    int n = 0;
    double began = 0.0;                    // seconds since the run began
    std::vector<double> t, energy;         // each new best: seconds since `began`, energy
    double ended = -1.0;                   // seconds since `began` at its last end line, -1 none
    LogBest best;                          // the line of its best
    double timeToBest = 0.0;               // best.t - began
    std::string result;                    // "recorded", "kept", ... of its last end line, or empty
};

struct SearchLogRead {
    std::vector<SizeHistory> sizes;   // in the order the sizes first appear; none without a best
    std::vector<long> unread;         // the numbers of the lines that are no line of a log
};

// The log's text read: lines of other events (a header a later version writes) are passed
// over; a line that is no JSON object, or a best or size line without its numbers, is
// listed in unread.
SearchLogRead readSearchLog(const std::string& text);

// The plot of sizes written to path (PNG, SVG or PDF by its extension; atomically, so a
// failure keeps an old file whole): above, each size's best energy against the time since
// its search began (less its final best, when there are several sizes); below, each size's
// time to its best, marked by the start or move that found it. clusterlab::Error with one
// line when it cannot be drawn or written.
void writeSearchLogPlot(const std::vector<SizeHistory>& sizes, const std::string& path, int width = 1000,
                        int height = 900);

}  // namespace clusterlab
