// Key u: the local optimisation round trip through kelvix.
//
// The switched-on particles go to the work file "da000.txt", kelvix relaxes it in place,
// and the file is read back as the new current cluster. A relaxed energy below the
// best-energy table's entry for its size is recorded as "da%3.3d.000" and in the table.

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "analysis/Load.h"
#include "analysis/Neighbours.h"
#include "cluster/BestEnergyTable.h"
#include "workflows/FolderRecords.h"
#include "workflows/Minimizer.h"
#include "workflows/Workflows.h"

using analysis::structureLabel;
using cluster::Cluster;
using cluster::ClusterWriteRequest;
using cluster::kBestEnergyCount;
using view::ViewState;

namespace workflows {

namespace {

constexpr const char* kWorkFile = "da000.txt";

void printWatchBlock(const char* name, double pt, double best)
{
    std::printf("\n\n**********  WATCH *************************");
    std::printf("\n**********  WATCH *************************");
    std::printf("\n**********  WATCH *************************\n");
    std::printf("*** new LJ %s newPt=%20.14f OldPt=%20.14f***\n", name, pt, best);
    std::printf("*** new LJ dif=%20.14g***\n", pt - best);
    for (int i = 0; i < 4; ++i) std::printf("*******************************************\n");
}

bool switchedOnPositionsFinite(const Cluster& c)
{
    for (int i = 0; i < c.particleCount; ++i) {
        const Point3& p = c.positions[static_cast<std::size_t>(i)];
        if (c.onFlag[i] == 1 && !(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)))
            return false;
    }
    return true;
}

// Compares the relaxed cluster with the table (re-read from the file first, under the
// folder lock) and records it when it is a new best for its size. The WATCH block is
// printed only once the record file and the table are written; a failed write prints
// its one line instead and the table stays as it was.
void recordIfBest(ViewState& v, const platform::FolderLock& lock)
{
    const records::RecordOutcome r = recordInTable(v, lock, *v.currentCluster);
    if (r.recorded()) printWatchBlock(r.recordFile.c_str(), v.pt, r.previous);
}

// Whether kelvix can take the switched-on particles; otherwise one line says why and
// nothing is written. kelvix holds at most kMinimizerMaxCoordinates coordinates, and a
// cluster whose energy is not finite (two particles at one place) has no minimum to go
// to.
bool canRelax(Cluster& c)
{
    const char* why = nullptr;
    char detail[160];
    if (c.onCount <= 0) {
        why = "no particle is switched on";
    } else if (c.onCount > kMinimizerMaxCoordinates / 3) {
        std::snprintf(detail, sizeof detail, "%d particles are switched on, kelvix takes at most %d",
                      c.onCount, kMinimizerMaxCoordinates / 3);
        why = detail;
    } else if (!std::isfinite(c.PotLj()) || !switchedOnPositionsFinite(c)) {
        why = "the energy of the cluster is not finite";
    }
    if (why == nullptr) return true;
    std::printf("*** nothing to relax: %s\n", why);
    std::fflush(stdout);
    return false;
}

}  // namespace

void optimiseCurrentCluster(ViewState& v)
{
    if (!v.currentCluster) return;
    if (!canRelax(*v.currentCluster)) return;
    const int sent = v.currentCluster->onCount;

    // The whole round trip holds the folder lock, so a second viewer (or a search) in
    // this folder can neither overwrite da000.txt while kelvix works on it nor lose a
    // record between our reading and our writing of TabPot.dat. It is an fcntl lock on an
    // open file description (platform/FolderLock.cpp): it excludes threads of one
    // program as well as separate programs, goes over NFS through the lock manager, and
    // is dropped by the system when its holder ends, even by a crash.
    platform::FolderLock lock;
    if (!lockFolderForRoundTrip(lock)) return;

    const double cx = v.x_sph, cy = v.y_sph, cz = v.z_sph;
    v.r_sph = 7.5;
    v.fac_exp_comp = 1.0;
    v.selected = -1;
    // A work file that cannot be written (a full disk) is reported and nothing is run.
    std::string why;
    if (!v.currentCluster->writeFileReporting(kWorkFile, ClusterWriteRequest::workFile("noLat", {cx, cy, cz}, 7.5), &why)) {
        std::printf("%s\n", why.c_str());
        std::fflush(stdout);
        return;
    }

    copyWorkFile(kWorkFile, "da000.txA", "Null.da0");
    std::printf("Minimizaci\xC3\xB3n\n");
    // A failed run or a work file that does not hold the cluster that was sent leaves
    // the current cluster as it was, and nothing is recorded.
    if (runMinimizer("") != MinimizerRun::finished) return;
    std::unique_ptr<Cluster> relaxed = readBackWorkFile(kWorkFile, sent);
    if (!relaxed) return;
    v.currentCluster = std::move(relaxed);   // the previous cluster is released
    copyWorkFile(kWorkFile, "da000.txB", "Null.da3");

    Cluster& c = *v.currentCluster;
    const int n = c.particleCount;
    v.currentCount = n;
    v.pt = c.PotLj();
    std::printf("Vertices=%d %f %s\n", n, v.pt, structureLabel(c).c_str());

    if (n < kBestEnergyCount) {
        recordIfBest(v, lock);
        resetView(v);
    }
    std::fflush(stdout);
}

}  // namespace workflows
