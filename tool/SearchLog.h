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
//   {"event":"pass","t":0.007,"n":19,"energy":-72.659782...,"round":1,
//    "source":"neighbour down"}
//       the table pass recorded a new best of size n, written as it was recorded: the
//       round of the pass and the record it came from ("neighbour up" from the record of
//       n+1, "neighbour down" from n-1)
// Energies have the table's 14 decimals, so a recorded size's last energy is its entry.
// The file is emptied when the run begins, once the run holds its lock: two runs never
// write one log.

#include <mutex>
#include <string>

#include "platform/LineFile.h"
#include "tool/SearchCommand.h"
#include "tool/search/BestStore.h"

// The lines themselves.
std::string bestLogLine(double t, int n, double energy, const Finding& how);
std::string sizeLogLine(double t, const SizeSummary& s);
std::string passLogLine(double t, int n, double energy, int round, const char* source);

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
