#pragma once
// The best-energy table "TabPot.dat": one line per particle count 0..1612 holding the
// lowest energy found so far (negative) or 0 for no record.

#include <string>
#include <vector>

#include "cluster/Limits.h"   // kBestEnergyCount

namespace cluster {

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
// The same writing for a program that goes on: false, with the system's reason in *why
// and the previous file whole, when the table cannot be written. (A read-only table is
// the caller's to refuse first.) Recording a new best goes through the record service,
// records/RecordService.h.
bool tryEscribirTabla(const std::string& name, const double* table, int count, std::string* why);

}  // namespace cluster
