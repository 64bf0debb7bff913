#pragma once
// What the search records as a new best: the polished cluster, offered to the record
// service (records/RecordService.h), which writes it as "da%03d.000" beside the table
// together with the table, as the viewer's optimisation key records one.

#include <string>

#include "records/RecordService.h"
#include "search/Coordinates.h"

namespace search {

// The table and the folder that holds it and the record files.
struct RecordPlace {
    std::string table;    // path of TabPot.dat
    std::string folder;   // its folder ("." for the current one)
};

RecordPlace recordPlaceOf(const std::string& tablePath);

// Path of the record file of size n in the place's folder.
std::string recordFileName(const RecordPlace& place, int n);

// Relaxes x further (largest gradient component 1e-9 or as far as it goes), so that a
// record holds the minimum and not a point beside it.
void polishCluster(Positions& x);

// Offers x to the record service as the record of its size: header 3N, 0, 1 and the
// summary line " PARTS n OPT*=E INFO=0" in kelvix's layout, E the energy the service
// computes (the viewer's, of the positions as the record file holds them), which is the
// energy compared and written. A folder lock that cannot be taken is said in why as
// "cannot lock the folder of TABLE: ...".
records::RecordOutcome recordCluster(const RecordPlace& place, const Positions& x);

}  // namespace search
