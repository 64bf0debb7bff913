#pragma once
// What the search makes of each size, as its reporter, its log and the library's face
// receive it: what became of a size, its summary and the summary's line, and the live
// figures of the size being searched.

#include <string>

namespace search {

// What became of one size.
enum class SizeResult {
    Recorded,   // a new best was written to the table and its record file
    Kept,       // searched; the table's entry stays the best
    Failed,     // a new best could not be recorded
    Skipped,    // not reached: the time ran out or a stop came first, or nothing was found
};
const char* sizeResultWord(SizeResult r);   // "recorded", "kept", "failed", "skipped"

struct SizeSummary {
    int n = 0;
    double best = 0.0;     // lowest energy found, 0 when none
    double table = 0.0;    // the table's entry at the end (0: none)
    SizeResult result = SizeResult::Skipped;
    long steps = 0;
    long quenches = 0;
    double seconds = 0.0;
    double secondsToBest = 0.0;   // of seconds, those until best was first reached
    int rounds = 0;               // of a campaign (--campaign): the rounds it was searched in
};

// The live figures of the size being searched.
struct SizeStatus {
    int n = 0;
    long steps = 0;
    double quenchesPerSecond = 0.0;
    double best = 0.0;     // 0 when none yet
    double table = 0.0;
    double seconds = 0.0;
    // Where the run stands: the size's place in the range (1..count), the round of a
    // range searched in rounds (0: none), and the budget.
    int index = 1;
    int count = 1;
    int round = 0;
    double runSeconds = 0.0;      // since the run began
    double budgetSeconds = 0.0;   // the run's time budget, 0 = none
    long budgetSteps = 0;         // steps per size, 0 = none
    bool hasTarget = false;
    double target = 0.0;
    // When best was found, on the size's clock (seconds, steps), once there is one.
    bool improved = false;
    double improvedSeconds = 0.0;
    long improvedStep = 0;
};

// An energy as the summary and the status line show it: "%.6f", or "none" for 0 or more
// (no energy).
std::string formatEnergy(double e);

// The summary's header line and the line of one size under it, columns aligned:
//     N            best           table  result       steps  quenches  seconds  to_best
//    38     -173.928427     -173.928427  recorded      2000      2007     3.14     0.52
// (an energy is "none" when there is none, and so is to_best, the seconds of the size's
// search until it first reached its best). A campaign's summary (withRounds) has one more
// column after them, rounds: the rounds the size was searched in, its first share
// counted as the first (seconds is then the time of all of them).
const char* summaryHeader(bool withRounds = false);
std::string summaryLine(const SizeSummary& s, bool withRounds = false);

}  // namespace search
