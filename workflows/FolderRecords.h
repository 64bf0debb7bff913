#pragma once
// What the workflows that run kelvix share with every other program of ours working in
// the same folder: the folder lock around a round trip, and recording a new best energy
// in TabPot.dat under it.

#include <string>

#include "cluster/BestEnergyTable.h"
#include "records/RecordService.h"
#include "platform/FolderLock.h"
#include "view/ViewState.h"

namespace workflows {

// Takes the lock of the current folder for a round trip (work file written, kelvix run,
// read back, compared, recorded). When another viewer, search or relaxation holds it,
// prints that this one waits, then waits. False, with one line printed, when the lock
// file cannot be used; the caller then does nothing.
bool lockFolderForRoundTrip(platform::FolderLock& lock);

// Under the folder lock (held by the caller): offers the cluster c (every particle, as
// kelvix wrote it) as the record of its size to the record service
// (records/RecordService.h), which computes its energy, re-reads the table, records only
// a better energy and writes "da%03d.000" and the table together; then reloads
// v.bestEnergy from the file, so the memory copy holds what the file holds whatever the
// outcome. A record of the size the console watches (v.watchedCount) is taken as known
// there, so it is not said again as another program's. A failure and the note about a
// table kept aside are printed here, one line each; announcing a recorded result is the
// caller's.
records::RecordOutcome recordInTable(view::ViewState& v, const platform::FolderLock& lock, const cluster::Cluster& c);

// v.bestEnergy from TabPot.dat (all kBestEnergyCount entries). When the table cannot be
// opened (removed, or a link that points nowhere, while the viewer runs) v.bestEnergy
// keeps what it held, *why (when given) says why, and the result is false.
bool reloadBestEnergy(view::ViewState& v, std::string* why = nullptr);

// Reads TabPot.dat again when it is another version than the one v.bestEnergy holds
// (its stamp changed: a search, relax or another viewer recorded a best since), so the
// status report shows the true best. Cheap when nothing changed: one stat. No lock is
// needed: every writer replaces the table by renaming a whole new file over it. A table
// that is gone or cannot be read leaves v.bestEnergy as it was, without a word (the next
// record says why). True when the table was read again.
bool refreshBestEnergy(view::ViewState& v);

}  // namespace workflows
