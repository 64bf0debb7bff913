#pragma once
// The best-energy table (TabPot.dat) and its record files (da%03d.000 beside it): the best
// energy of a size, recording a new best through the one record service (under the folder
// lock, so the viewer and a running search may share the folder), and the overview of
// `clustertool records` with its plots (all of that command's report: clusterlab/Report.h).

#include <map>
#include <string>
#include <vector>

#include "clusterlab/Formats.h"

namespace clusterlab {

// The largest size the table holds.
constexpr int kLargestRecordSize = 1612;

// The lock file of a table's folder: every program of ours holds its lock while it
// updates the table or a record file there.
constexpr const char* kFolderLockFile = "clusterlab.lock";

// Who holds a folder's lock, as its lock file names the holder.
struct LockHolder {
    long long pid = 0;
    std::string program;          // empty when the holder wrote no name
    bool isThisProcess() const;   // a thread of this very program holds it
};

// Whether the table at path can be opened for reading, what Table's constructor checks
// before anything else: a device, a pipe or a socket is no table; a file that is missing,
// a folder or a file that cannot be opened is unreadable.
enum class TableAccess { Readable, NotAFile, Unreadable };
TableAccess tableAccess(const std::string& path);

// What follows the line about a best-energy table that is not there while its folder is:
// " (clustertool table --new writes an empty one)", naming the table when it is not
// TabPot.dat; empty when something is at that name or its folder is missing.
std::string missingTableHint(const std::string& table);

struct RecordResult {
    bool recorded = false;       // the table and the record file were written
    double energy = 0.0;         // the viewer's energy of the cluster as recorded
    double previous = 0.0;       // the table's entry as re-read under the lock (0: none)
    std::string recordFile;      // da%03d.000 beside the table
    std::string note;            // one more line to show, or empty
};

struct OverviewRow {
    int n = 0;
    double energy = 0.0;         // the table's entry
    std::string recordFile;
    std::string check;           // "ok", "missing", "unreadable", "wrong size", "differs"
    double fileEnergy = 0.0;     // the record file's energy
    int type = -1;               // structure type of the record (-1 unknown)
    std::string label;
    std::string verdict;         // against the reference: "", "at", "above", "below"
    double reference = 0.0;
    bool breaksPairRule = false;
    double fromAbove = 0.0;
    bool pairRuleJudged = false;       // n+1 has an entry the pair-energy rule compares with
    // What the neighbour check (Overview::checkNeighbours, clusterlab/Report.h) found.
    bool neighboursChecked = false;    // at least one candidate from a neighbour was relaxed
    double neighbourLowest = 0.0;      // the lowest candidate's relaxed energy
    bool beatenByNeighbour = false;    // neighbourLowest below the record by more than 1e-6
    int beatenBy = 0;                  // then the neighbour it came from: n+1 or n-1
};

class Table {
public:
    // The table at path (it must exist and be readable: clusterlab::Error otherwise, with
    // the command line's line).
    explicit Table(std::string path);
    // Writes a new empty table (never over an existing file) and opens it.
    static Table create(const std::string& path);

    const std::string& path() const { return path_; }
    std::string folder() const;
    // Every entry, read once under the folder lock (index = size; 0 or more: none).
    std::vector<double> entries() const;
    double best(int n) const;                      // 0 when the size has no record
    std::string recordFile(int n) const;           // its record file's path
    Cluster recordCluster(int n) const;            // the record file, read

    // Records c as the best of its size when its energy (the viewer's, of the cluster
    // loaded as the viewer loads it) beats the table's entry, as `clustertool relax
    // --table` does. clusterlab::Error when the lock or a file cannot be written.
    RecordResult record(const Cluster& c) const;

    // The rows of `clustertool records` (every size with a record, rising), against the
    // reference list at `reference` (a file of "size energy" lines) when given.
    std::vector<OverviewRow> overview(const std::string& reference = std::string(), int threads = 0) const;
    // The overview's plots (the energy less the smooth fit, the second difference) into
    // path (.png, .svg or .pdf) of width x height.
    void writePlots(const std::string& path, int width = 1000, int height = 900,
                    const std::string& reference = std::string()) const;
    // The overview as `clustertool records` prints it: "text", "csv" or "json".
    std::string overviewText(const std::string& form = "text", const std::string& reference = std::string()) const;

private:
    std::string path_;
};

}  // namespace clusterlab
