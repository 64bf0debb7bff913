#pragma once
// The step of recording a new best that reads, compares and writes the best-energy
// table: the record service (RecordService.cpp) runs it under the folder lock, with the
// writing of the record file as its callback, and nothing else calls it.

#include <functional>
#include <string>

#include "records/RecordService.h"

namespace records {

// Records `energy` as the best of size n (0 < n < kBestEnergyCount) when it beats the
// table. The caller holds the folder lock of the table's folder (platform/FolderLock.h);
// a table that is a link into another folder is locked there as well, here.
// Re-reads tableName; when |B - energy| > 5e-7 and B > energy (B its entry for n), calls
// writeRecord (which writes the record file and returns false with *why set on
// failure), then writes the table with entry n = energy. A read-only table, a record
// file or a table that cannot be read or written give Failed and leave the table as it
// was. A table with lines that gave no entry is first copied to its name + "~", so no
// text the file held is lost. The outcome holds its kind, previous, why and note (the
// service adds the rest). Prints nothing.
RecordOutcome recordBestEnergy(const std::string& tableName, int n, double energy,
                               const std::function<bool(std::string* why)>& writeRecord);

}  // namespace records
