#pragma once
// The one way a program of ours records a new best cluster, the record of its size: the
// viewer's key u and its matching workflows, clustertool relax --table and clustertool
// search all come here.
//
// The service owns the record. A caller hands it the cluster (its positions and what its
// record file carries besides them: the header's values, the trailer lines); the service
// makes the rest itself: the energy, as the viewer computes it, of the positions as the
// record file holds them, the file's text in the viewer's layout, and its name
// ("da%03d.000" beside the table, made here only). recordNewBest takes the folder lock
// (platform/FolderLock.h) unless the caller holds it already, clears what killed writers
// left in the folder, reads the table once under the lock, and when the energy beats the
// table's entry writes the table and the record file so that they agree after any
// single failure. What happened comes back in a RecordOutcome, the one outcome of a
// record in every layer; nothing is printed here.

#include <functional>
#include <string>
#include <vector>

#include "common/Positions.h"
#include "platform/FolderLock.h"

namespace cluster { class Cluster; }

namespace records {

// The record file of size n in folder ("" or "." for the current one): "da%03d.000".
// Every program of ours names a record file here.
std::string recordFileIn(const std::string& folder, int n);

// The record file of size n beside the table, in the table's folder.
std::string recordFileName(const std::string& table, int n);

// The folder that holds the table and its record files, the one whose lock is taken
// ("." for a table named without a folder).
std::string tableFolder(const std::string& table);

// Energies closer than this are the same record (the table keeps 14 decimals; records
// are only replaced by energies lower by more than 5e-7).
constexpr double kAgreement = 1e-6;

// A cluster offered as the record of its size (the number of its positions): its
// positions in our unit and what its record file holds besides them.
struct Candidate {
    Positions positions;
    int rangeParameterInt = 0;           // the header's second value
    int headerFlag = 0;                  // its third
    std::vector<std::string> trailer;    // the lines after the particles (the first four
                                         // are written, as the viewer writes them back)
    // When set, one more trailer line made from the size and the energy the service
    // computed, so the two cannot disagree (the search's summary line in kelvix's
    // layout, " PARTS n OPT*=E INFO=0").
    std::function<std::string(int n, double energy)> summaryLine;
};

// The candidate of a cluster as the viewer holds it: every particle, its header values
// and the first four trailer lines it read (key u, the matching workflows and relax
// --table offer the cluster kelvix wrote).
Candidate candidateOf(const cluster::Cluster& c);

struct RecordOutcome {
    enum class Kind { Recorded, Kept, Failed };
    Kind kind = Kind::Kept;
    double energy = 0.0;        // the candidate's energy as the service computed it (the
                                // viewer's PotLj of the record file's positions)
    double previous = 0.0;      // the table's entry for n as read under the lock
    std::string recordFile;     // the record file's name (recordFileName)
    bool lockFailed = false;    // Failed because the folder lock could not be taken
    std::string why;            // Failed: one line (for lockFailed: the lock's reason)
    std::string note;           // Recorded: one more line to show, or empty (the table had
                                // lines that could not be read and was kept aside as
                                // "<table>~")
    bool recorded() const { return kind == Kind::Recorded; }
    bool failed() const { return kind == Kind::Failed; }
};

// The steps after which recordNewBest can be made to fail in a test.
enum class RecordStep {
    RecordFileWritten,     // the record file's temporary is written and on the disk
    TableReplaced,         // the new table has replaced the old one
};

struct RecordOptions {
    // The caller holds the lock of the table's folder already (the viewer's round trip
    // holds it from the work file to the table): no second lock is taken.
    const platform::FolderLock* heldLock = nullptr;
    // Called once when another program holds the lock, before waiting for it.
    std::function<void()> onWait;
    // The line for a record file that cannot be written, from its name and the system's
    // reason; by default the viewer's "Error al abrir el archivo <name>: <reason>".
    std::function<std::string(const std::string& name, const std::string& reason)> recordFileFailure;
    // Also refuse a table that holds no "size energy" line at all (checkTable's
    // HoldsEntries), as search does for a file that is no table.
    bool requireEntries = false;
    // Tests only: returns true to make the step fail as a full disk would.
    std::function<bool(RecordStep)> failAfter;
};

// Records the candidate as the best of its size n (0 < n < kBestEnergyCount) when its
// energy beats the table's entry by more than 5e-7: the record file holds the candidate
// in the viewer's layout and entry n of the table becomes its energy. Failures leave
// both files as they were; a size the table has no entry for is Failed at once.
RecordOutcome recordNewBest(const std::string& table, const Candidate& candidate,
                            const RecordOptions& options = RecordOptions());

enum class TableCheck {
    Openable,       // a file that can be opened for reading, not a folder
    HoldsEntries,   // and whose first line reads as "index value"
};

// Whether the table can be used; false with *why ("<table>: ...") when not.
bool checkTable(const std::string& table, TableCheck check, std::string* why);

// Every entry of the table (kBestEnergyCount of them) read once under the folder lock,
// after checkTable(HoldsEntries); false with *why when the folder cannot be locked or
// the table cannot be read.
bool readBestEnergies(const std::string& table, std::vector<double>* entries, std::string* why);

// Writes an empty best-energy table (every entry 0: no record yet) named table, in the
// layout every program writes, through the atomic writer and under the folder lock of
// its folder. A table is never overwritten: when anything is at that name already
// (also in another letter case, which the programs would read as the table) nothing
// is written. False with *why (one line) when nothing was written.
bool createEmptyTable(const std::string& table, std::string* why);

// What follows the line about a best-energy table that is not there (its folder is):
// " (clustertool table --new writes an empty one)", with the table's name when it is
// not TabPot.dat; empty when something is at that name or its folder is missing.
std::string missingTableHint(const std::string& table);

// Removes what writers of ours killed mid-write left beside the table: the hidden
// temporaries of the table and of the record files. Only while the folder lock is held
// (lock), and only files last changed before the lock was taken, so no writer of ours
// can be at work on them.
int removeStaleTemporaries(const std::string& table, const platform::FolderLock& lock);

}  // namespace records
