// Key u: the local optimisation round trip through kelvix.
//
// The switched-on particles go to the work file "da000.txt", kelvix relaxes it in place,
// and the file is read back as the new current cluster. A relaxed energy below the
// best-energy table's entry for its size is recorded as "da%3.3d.000" and in the table.

#include <cmath>
#include <cstdio>
#include <memory>

#include "analysis/Load.h"
#include "cluster/BestEnergyTable.h"
#include "workflows/Minimizer.h"
#include "workflows/Workflows.h"

namespace {

constexpr const char* kWorkFile = "da000.txt";

// Energies closer than this count as the same minimum.
constexpr double kSameEnergy = 5e-7;

void printWatchBlock(const char* name, double pt, double best)
{
    std::printf("\n\n**********  WATCH *************************");
    std::printf("\n**********  WATCH *************************");
    std::printf("\n**********  WATCH *************************\n");
    std::printf("*** new LJ %s newPt=%20.14f OldPt=%20.14f***\n", name, pt, best);
    std::printf("*** new LJ dif=%20.14g***\n", pt - best);
    for (int i = 0; i < 4; ++i) std::printf("*******************************************\n");
}

// Compares the relaxed cluster with the table (re-read from the file first) and records
// it when it is a new best for its size.
void recordIfBest(ViewState& v, int n)
{
    v.bestEnergy.resize(kBestEnergyCount, 0.0);
    LeerTabla("TabPot.dat", v.bestEnergy.data(), kBestEnergyCount);
    const double best = v.bestEnergy[n];
    if (!(std::fabs(best - v.pt) > kSameEnergy && best > v.pt)) return;

    char name[32];
    std::snprintf(name, sizeof name, "da%3.3d.000", n);
    printWatchBlock(name, v.pt, best);
    v.currentCluster->writeFile(name, 0.0, 0.0, 0.0, 0.0, nullptr, 1, 1, 0);
    v.bestEnergy[n] = v.pt;
    EscribirTabla("TabPot.dat", v.bestEnergy.data(), kBestEnergyCount);
}

}  // namespace

void optimiseCurrentCluster(ViewState& v)
{
    if (!v.currentCluster) return;

    const double cx = v.x_sph, cy = v.y_sph, cz = v.z_sph;
    v.r_sph = 7.5;
    v.fac_exp_comp = 1.0;
    v.selected = -1;
    v.currentCluster->writeFile(kWorkFile, cx, cy, cz, 7.5, "noLat", 0, 1, 0);

    copyWorkFile(kWorkFile, "da000.txA", "Null.da0");
    std::printf("Minimizaci\xC3\xB3n\n");
    runMinimizer("");

    // The previous cluster is released before the relaxed one is read, so a large
    // cluster is never held twice. Should even the record itself not be obtainable, the
    // viewer goes on without a current cluster rather than with a dangling one.
    v.currentCluster.reset();
    v.currentCluster = loadCluster(kWorkFile);
    copyWorkFile(kWorkFile, "da000.txB", "Null.da3");
    if (!v.currentCluster) {
        v.currentCount = 0;
        v.pt = 0.0;
        std::printf("No hay memoria para el cluster de %s\n", kWorkFile);
        std::fflush(stdout);
        return;
    }

    Cluster& c = *v.currentCluster;
    const int n = c.particleCount;
    v.currentCount = n;
    v.pt = c.PotLj();
    std::printf("Vertices=%d %f %s\n", n, v.pt, c.structureLabel().c_str());

    if (n < kBestEnergyCount) {
        recordIfBest(v, n);
        resetView(v);
    }
    std::fflush(stdout);
}
