#pragma once
// What the search records as a new best: the polished cluster and its record file's text
// in the viewer's layout, handed to the record service (records/RecordService.h), which
// writes it as "da%03d.000" beside the table together with the table, as the viewer's
// optimisation key records one.

#include <string>

#include "tool/SearchGeometry.h"

// The table and the folder that holds it and the record files.
struct RecordPlace {
    std::string table;    // path of TabPot.dat
    std::string folder;   // its folder ("." for the current one)
};

RecordPlace recordPlaceOf(const std::string& tablePath);

// Path of the record file of size n in the place's folder.
std::string recordFileName(const RecordPlace& place, int n);

// The record file's text in the viewer's layout: the header 3N, 0, 1, one line per
// particle ("%30.25f" three times) and the summary line.
std::string recordFileText(const Coordinates& x, double energy);

// Relaxes x further (largest gradient component 1e-9 or as far as it goes), so that a
// record holds the minimum and not a point beside it.
void polishCluster(Coordinates& x);

struct RecordAttempt {
    bool recorded = false;
    bool failed = false;
    double energy = 0.0;      // the viewer's energy of the record file's positions
    double previous = 0.0;    // the table's entry as re-read under the lock
    std::string message;      // for failed
    std::string note;         // for recorded: one more line to show, or empty
};

// Records x through the record service. The energy compared and written is the viewer's
// energy of the positions as the record file holds them.
RecordAttempt recordCluster(const RecordPlace& place, const Coordinates& x);
