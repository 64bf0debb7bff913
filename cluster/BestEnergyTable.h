#pragma once
// The best-energy table "TabPot.dat": one line per particle count 0..1612 holding the
// lowest energy found so far (negative) or 0 for no record.

#include <string>
#include <vector>

#include "cluster/Limits.h"   // kBestEnergyCount

// A line of the table file that gave no entry: its text could not be read as a size and
// an energy, it names a size outside the table, or it repeats a size already read.
struct TableLineProblem {
    enum class Kind { Unreadable, OutOfRange, Duplicate };
    Kind kind = Kind::Unreadable;
    int line = 0;          // 1-based line number in the file
    long size = 0;         // the size it names (OutOfRange, Duplicate)
    std::string text;      // the line as it stands, without its line end
};

struct TableReadReport {
    std::vector<TableLineProblem> problems;
    // What a program that checks the table needs besides the lines that gave no entry:
    // the sizes a line named (one flag per entry), how many lines gave an entry, and
    // whether the file's last line ends with a line end as every table we write does.
    std::vector<char> named;
    int entries = 0;
    bool lastLineEnded = true;
};

// Fills table[0..count-1] from the file: each line "size energy" gives the entry of the
// size it names, whatever its place in the file; sizes the file does not name are 0 (no
// record). Of two lines naming one size the lower energy counts. Lines that give no
// entry are skipped and, when report is given, listed there. Fatal when the file cannot
// be opened.
void LeerTabla(const std::string& name, double* table, int count);
void LeerTabla(const std::string& name, double* table, int count, TableReadReport* report);
// The same reading for a program that goes on: when the file cannot be opened (it was
// removed, its link points nowhere, it is a folder) gives false with *why set to the
// system's reason, and table is left as it was.
bool tryLeerTabla(const std::string& name, double* table, int count, TableReadReport* report,
                  std::string* why);

// The console lines that report the problems of a table read (empty when there were
// none), each ending with a line end; at most a few lines are listed one by one.
std::string describeTableProblems(const std::string& name, const TableReadReport& report);

// The text of a table file holding table[0..count-1]: one line "%4d  %22.14f" per
// entry, the layout every program of ours writes.
std::string bestEnergyTableText(const double* table, int count);

// Writes table[0..count-1]; the file is replaced only when the whole table was written.
// Fatal when the file cannot be written at all (its folder is missing or not writable,
// or the file itself is read-only).
void EscribirTabla(const std::string& name, const double* table, int count);

// ---- recording a new best energy (the step of records/RecordService that reads, ------
// compares and writes the table; programs record through that service) ---------------
#include <functional>

enum class RecordOutcome { Recorded, NotBetter, Failed };

struct RecordResult {
    RecordOutcome outcome = RecordOutcome::NotBetter;
    double previous = 0.0;     // the table's entry for n as re-read from the file
    std::string message;       // for Failed: one line saying what went wrong
    std::string note;          // for Recorded: one line to show as well, or empty (the
                               // previous table was kept aside because it had lines
                               // that could not be read)
};

// Records `energy` as the best of size n (0 < n < kBestEnergyCount) when it beats the
// table. The caller holds the folder lock of the table's folder (platform/FolderLock.h);
// a table that is a link into another folder is locked there as well, here.
// Re-reads tableName; when |B - energy| > 5e-7 and B > energy (B its entry for n), calls
// writeRecord (which writes the record file "da%03d.000" and returns false with *why
// set on failure), then writes the table with entry n = energy. A read-only table, a
// record file or a table that cannot be read or written give Failed and leave the table
// as it was. A table with lines that gave no entry is first copied to its name + "~", so no
// text the file held is lost. Prints nothing: the caller announces a Recorded result
// only after this returns.
RecordResult recordBestEnergy(const std::string& tableName, int n, double energy,
                              const std::function<bool(std::string* why)>& writeRecord);
