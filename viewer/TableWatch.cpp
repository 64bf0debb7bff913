// The console line of a record another program writes into TabPot.dat for the size the
// viewer shows, without waiting for a key.

#include <cstdio>
#include <iostream>

#include "view/HookCalls.h"
#include "viewer/Commands.h"
#include "workflows/FolderRecords.h"

namespace viewer {

using view::callStartTimer;
using view::ViewState;

namespace {

// The shown size and its entry, or false when nothing with an entry is shown.
bool shownEntry(const ViewState& v, int* n, double* best)
{
    if (!v.currentCluster) return false;
    *n = v.currentCluster->particleCount;
    if (*n < 0 || *n >= static_cast<int>(v.bestEnergy.size())) return false;
    *best = v.bestEnergy[static_cast<std::size_t>(*n)];
    return true;
}

void watchTick()
{
    noticeNewRecord(view::view);
    callStartTimer(kTableWatchMilliseconds, watchTick);
}

}  // namespace

bool noticeNewRecord(ViewState& v)
{
    workflows::refreshBestEnergy(v);   // one stat while the table is as it was
    int n = 0;
    double best = 0.0;
    if (!shownEntry(v, &n, &best)) {
        v.watchedCount = -1;
        return false;
    }
    // Another size on show (a file opened, a playback step): its entry as it stands is
    // what the console knows of it.
    if (n != v.watchedCount) {
        v.watchedCount = n;
        v.watchedBest = best;
        return false;
    }
    const double before = v.watchedBest;
    v.watchedBest = best;
    if (!(best < 0.0) || (before < 0.0 && !(best < before))) return false;
    std::cout.flush();
    char was[64] = "none";
    if (before < 0.0) std::snprintf(was, sizeof was, "%.7f", before);
    std::printf("*** TabPot.dat: a new record for V=%d written by another program: *pot*=%.7f (before: %s), "
                "dpot=%f\n",
                n, best, was, best - v.pt);
    std::fflush(stdout);
    return true;
}

void startTableWatch(ViewState& v)
{
    int n = 0;
    double best = 0.0;
    if (shownEntry(v, &n, &best)) v.watchedCount = n, v.watchedBest = best;
    callStartTimer(kTableWatchMilliseconds, watchTick);
}

}  // namespace viewer
