#pragma once
// The search's log: one JSON object a line (JSON Lines), written as the search goes, so
// a run can be followed with `tail -f` and read back later by any JSON reader.
//   {"event":"best","t":0.012,"n":38,"energy":-173.928426...,"step":1204,
//    "walker":2,"found":"move:growth"}
//       a new best of size n: seconds since the run began, the search's step count,
//       the walker and the start or move that led to it
//   {"event":"size","t":3.141,"n":38,"energy":-173.928426...,"steps":2000,
//    "quenches":2007,"seconds":3.1,"result":"recorded"}
//       a size's search ended: its best (null when none), its counts and what became
//       of it ("recorded", "kept", "failed", "skipped"); a size searched again (rounds
//       of a range) has a line after each round, the last one holding the whole.
// Energies have the table's 14 decimals, so a recorded size's last energy is its entry.
// The file is emptied when the run begins.

#include <mutex>
#include <string>
#include <vector>

#include "platform/LineFile.h"
#include "tool/SearchCommand.h"
#include "tool/search/BestStore.h"

// The lines themselves.
std::string bestLogLine(double t, int n, double energy, const Finding& how);
std::string sizeLogLine(double t, const SizeSummary& s);

class SearchLog {
public:
    // Empties or creates the log; false with *why holding one line.
    bool open(const std::string& path, std::string* why);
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
