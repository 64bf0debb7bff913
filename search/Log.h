#pragma once
// The search's log: one JSON object a line (JSON Lines), written as the search goes, so
// a run can be followed with `tail -f` and read back later by any JSON reader.
//   {"event":"run","t":0.002,"command":["clustertool","search","38","--steps","2000"],
//    "first":38,"last":38,"search":"full","seed":1234,"walkers":8,
//    "budget":{"seconds":null,"steps":2000,"target":null},"version":"1.0",
//    "build":"8936826","host":"node12","start":"2025-03-01T09:30:00Z"}
//       the first line, once: what the run was started with (the command line's words,
//       the sizes, the search: "full", "plain", "unbiased" or "table pass", the seed of
//       the walkers, also one drawn at random, their number, the budget: the time of the
//       whole run, the steps per size and the target energy, null when not given), the
//       program's version and the git describe of its source when it was configured
//       (null when there was none), the machine and the run's start (ISO 8601, UTC)
//   {"event":"best","t":0.012,"n":38,"energy":-173.928426...,"step":1204,
//    "walker":2,"found":"move:growth"}
//       a new best of size n: seconds since the run began, the search's step count,
//       the walker and the start or move that led to it
//   {"event":"size","t":3.141,"n":38,"energy":-173.928426...,"steps":2000,
//    "quenches":2007,"seconds":3.1,"result":"recorded"}
//       a size's search ended: its best (null when none), its counts and what became
//       of it ("recorded", "kept", "failed", "skipped"); a size searched again (rounds
//       of a range) has a line after each round, the last one holding the whole.
//   {"event":"pass","t":0.007,"n":19,"energy":-72.659782...,"round":1,
//    "source":"neighbour down"}
//       the table pass recorded a new best of size n, written as it was recorded: the
//       round of the pass and the record it came from ("neighbour up" from the record of
//       n+1, "neighbour down" from n-1)
//   {"event":"round","t":4.012,"round":2,"seconds":1.500,
//    "sizes":[{"n":19,"seconds":0.500,"why":["pair rule","table pass"]},...]}
//       a campaign (--campaign) planned a round: its number (1 is the first share of
//       every size), the seconds it hands out, and each size chosen with its seconds and
//       why it was chosen ("first share", "no record", "pair rule", "table pass",
//       "improved", "sweep": no size was flagged, so every size has a share)
// Energies have the table's 14 decimals, so a recorded size's last energy is its entry.
// The file is emptied when the run begins, once the run holds its lock: two runs never
// write one log.

#include <cstdint>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

#include "platform/LineFile.h"
#include "search/BestStore.h"
#include "search/Results.h"

namespace search {

// What the run header holds.
struct RunHeader {
    std::vector<std::string> commandLine;
    int first = 0, last = 0;
    const char* search = "full";
    std::uint64_t seed = 0;
    int walkers = 0;
    double seconds = 0.0;   // the budget; 0 (and no target) when not given
    long steps = 0;
    bool hasTarget = false;
    double target = 0.0;
    std::string host;
    std::time_t start = 0;
};

// A text as a JSON string: quotes, backslashes and control characters escaped, a byte
// that is not part of UTF-8 replaced by U+FFFD (a command line may hold any bytes).
std::string jsonString(const std::string& text);
// A moment as ISO 8601 in UTC: "2025-03-01T09:30:00Z".
std::string isoUtcTime(std::time_t t);

// The lines themselves.
std::string runLogLine(double t, const RunHeader& h);
std::string bestLogLine(double t, int n, double energy, const Finding& how);
std::string sizeLogLine(double t, const SizeSummary& s);
std::string passLogLine(double t, int n, double energy, int round, const char* source);
struct RoundPlan;
std::string roundLogLine(double t, int round, const RoundPlan& plan);

class SearchLog {
public:
    // Empties or creates the log once it holds its lock; false with *why holding one
    // line, also when another run holds it (then the file is left as it is).
    bool open(const std::string& path, std::string* why, bool* heldElsewhere = nullptr);
    bool isOpen() const { return file_.isOpen(); }

    // Writes one line (any thread). After a failed write the log is closed and the
    // reason kept for takeFailure(); later lines are dropped.
    void write(const std::string& line);

    // The reason of a failed write, once; empty otherwise.
    std::string takeFailure();

private:
    std::mutex mutex_;
    platform::LineFile file_;
    std::string failure_;
};

// ---- reading a log back (clustertool log) --------------------------------------------------
struct LogBest {
    double t = 0.0;
    int n = 0;
    double energy = 0.0;
    long step = 0;
    int walker = 0;
    std::string found;   // the start or move that led to it, as the part names itself
};
struct LogSizeEnd {
    double t = 0.0;
    int n = 0;
    double energy = 0.0;   // 0: nothing found
    long steps = 0, quenches = 0;
    double seconds = 0.0;
    std::string result;
};
struct LogRead {
    std::vector<LogBest> bests;
    std::vector<LogSizeEnd> ends;
    std::vector<long> unread;   // numbers of the lines that are no line of a log
    long lines = 0;             // lines that are not blank
};

// The lines of a log's text, in their order. A line that is a JSON object of another
// event (a header a later version writes) is passed over; one that is no JSON object,
// or a best or size line without its numbers, is listed in unread.
LogRead readSearchLogText(const std::string& text);

// What a log tells of one size: its best energy step by step, in seconds from the
// moment the size's search began (its first round's end less that round's seconds;
// without an end line, the end of the size before it), and the line of its last best.
struct SizeHistory {
    int n = 0;
    double began = 0.0;                    // seconds since the run began
    std::vector<double> t, energy;         // each new best: seconds since `began`, energy
    double ended = -1.0;                   // seconds since `began` at its last end line, -1 none
    LogBest best;                          // the line of its best
    double timeToBest = 0.0;               // best.t - began
    std::string result;                    // of its last end line, empty without one
};
// In the order the sizes first appear; a size with no best line is left out.
std::vector<SizeHistory> sizeHistories(const LogRead& log);

}  // namespace search
