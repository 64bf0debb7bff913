#pragma once
// The best-energy table "TabPot.dat": one line per particle count 0..1612 holding the
// lowest energy found so far (negative) or 0 for no record.

#include <string>

#include "cluster/Limits.h"   // kBestEnergyCount

// Fills table[0..count-1] from the file in line order; fatal when it cannot be opened.
void LeerTabla(const std::string& name, double* table, int count);

// Writes table[0..count-1]; the file is replaced only when the whole table was written.
void EscribirTabla(const std::string& name, const double* table, int count);

// ---- recording a new best energy (shared by the viewer and clustertool) --------------
#include <functional>

enum class RecordOutcome { Recorded, NotBetter, Failed };

struct RecordResult {
    RecordOutcome outcome = RecordOutcome::NotBetter;
    double previous = 0.0;     // the table's entry for n as re-read from the file
    std::string message;       // for Failed: one line saying what went wrong
};

// Records `energy` as the best of size n (0 < n < kBestEnergyCount) when it beats the
// table. The caller holds the folder lock of the table's folder (platform/FolderLock.h).
// Re-reads tableName; when |B - energy| > 5e-7 and B > energy (B its entry for n), calls
// writeRecord (which writes the record file "da%03d.000" and returns false with *why
// set on failure), then writes the table with entry n = energy. Prints nothing: the
// caller announces a Recorded result only after this returns.
RecordResult recordBestEnergy(const std::string& tableName, int n, double energy,
                              const std::function<bool(std::string* why)>& writeRecord);
