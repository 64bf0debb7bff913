// The folder lock around the workflows that run kelvix, and recording under it.

#include "workflows/FolderRecords.h"

#include <cstdio>
#include <iostream>
#include <utility>
#include <vector>

using cluster::Cluster;
using cluster::kBestEnergyCount;
using cluster::tryLeerTabla;
using view::ViewState;

namespace workflows {

namespace {
constexpr const char* kTable = "TabPot.dat";
}

bool lockFolderForRoundTrip(platform::FolderLock& lock)
{
    std::string why;
    const bool taken = lock.acquire(
        "",
        [] {
            std::cout.flush();
            std::printf("*** another relaxation is running in this folder (%s): waiting for it to end\n",
                        platform::kFolderLockFile);
            std::fflush(stdout);
        },
        &why);
    if (!taken) {
        std::cout.flush();
        std::printf("*** the folder lock could not be taken (%s): nothing is relaxed\n", why.c_str());
        std::fflush(stdout);
    }
    return taken;
}

bool reloadBestEnergy(ViewState& v, std::string* why)
{
    // The stamp is taken before the read: a table replaced during it is read again at
    // the next refresh.
    const platform::FileStamp stamp = platform::fileStamp(kTable);
    std::vector<double> table(kBestEnergyCount, 0.0);
    std::string reason;
    if (!tryLeerTabla(kTable, table.data(), kBestEnergyCount, nullptr, &reason)) {
        if (why) *why = reason;
        return false;
    }
    v.bestEnergy = std::move(table);
    v.bestEnergyStamp = stamp;
    return true;
}

bool refreshBestEnergy(ViewState& v)
{
    const platform::FileStamp stamp = platform::fileStamp(kTable);
    if (!stamp.exists || stamp == v.bestEnergyStamp) return false;
    if (reloadBestEnergy(v)) return true;
    v.bestEnergyStamp = stamp;   // unreadable as it stands: not tried again until it changes
    return false;
}

records::RecordOutcome recordInTable(ViewState& v, const platform::FolderLock& lock, const Cluster& c)
{
    records::RecordOptions options;
    options.heldLock = &lock;
    const records::RecordOutcome r = records::recordNewBest(kTable, records::candidateOf(c), options);
    reloadBestEnergy(v);
    // The viewer's own record is announced by its workflow, not as another program's.
    const int n = c.particleCount;
    if (r.recorded() && v.watchedCount == n && n >= 0 && n < static_cast<int>(v.bestEnergy.size()))
        v.watchedBest = v.bestEnergy[static_cast<std::size_t>(n)];
    std::cout.flush();
    if (r.failed()) std::printf("%s\n", r.why.c_str());
    if (!r.note.empty()) std::printf("%s\n", r.note.c_str());
    std::fflush(stdout);
    return r;
}

}  // namespace workflows
