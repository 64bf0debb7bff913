// Load-time structure analysis of large lattices: the cell-grid neighbour builds
// beside the all-pairs reference builds, in one run.
//
//   bench_structure [--benchmark_filter=...]
//
// Lattice files (face-centred cubic balls, nearest distance 1) are written to the
// current folder. The reference builds are quadratic: at 100000 particles the pairwise
// reference runs once; the classifying reference is measured at 9999 only (the loader
// uses the classifying build below 10000 particles).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "analysis/Load.h"
#include "analysis/Neighbours.h"
#include "analysis/NeighboursReference.h"
#include "analysis/Shells.h"
#include "cluster/Cluster.h"

using analysis::buildNeighbours;
using analysis::buildNeighboursInWindow;
using analysis::buildNeighboursInWindowReference;
using analysis::buildNeighboursPairwise;
using analysis::buildNeighboursPairwiseReference;
using analysis::buildNeighboursReference;
using analysis::loadCluster;
using analysis::radialShells;
using analysis::shellsFromStructuralCentre;
using cluster::Cluster;

namespace {

// The n face-centred cubic sites nearest the origin, written as a cluster file.
std::string latticeFile(int n)
{
    const std::string name = "fcc" + std::to_string(n) + ".txt";
    // Integer triples with an even coordinate sum fill half of all grid points, so a ball of n
    // sites has radius cbrt(3n / (4 pi 0.5)). For n = 9999 that is about 16.8, cut to 16, and the
    // 3 added gives 19, so the cube searched below contains the whole ball.
    const int reach = static_cast<int>(std::cbrt(3.0 * n / (4.0 * 3.14159265 * 0.5))) + 3;
    std::vector<std::tuple<int, int, int, int>> sites;
    for (int i = -reach; i <= reach; ++i)
        for (int j = -reach; j <= reach; ++j)
            for (int k = -reach; k <= reach; ++k)
                if ((i + j + k) % 2 == 0) sites.emplace_back(i * i + j * j + k * k, i, j, k);
    // Tuples compare by squared distance first and then by i, j, k. The tie-break fixes which
    // sites of a partly used outermost shell make the cut at n, so the same n gives the same file.
    std::sort(sites.begin(), sites.end());
    std::FILE* f = std::fopen(name.c_str(), "w");
    std::fprintf(f, "%d\n0\n0\n", 3 * n);
    // Neighbouring sites such as (0,0,0) and (1,1,0) are sqrt(2) apart in grid units; this factor
    // brings them to distance 1.
    const double half = std::sqrt(0.5);
    for (int s = 0; s < n; ++s) {
        const auto& [r2, i, j, k] = sites[s];
        std::fprintf(f, "%.17g %.17g %.17g\n", i * half, j * half, k * half);
    }
    std::fclose(f);
    return name;
}

// One loaded cluster per size, kept for all benchmarks.
Cluster& lattice(int n)
{
    // The map outlives the calls because the library may run a benchmark function several times
    // while it settles the iteration count. Benchmarks of one size share one cluster, and each
    // build works on it in place.
    static std::map<int, std::unique_ptr<Cluster>> loaded;
    auto& c = loaded[n];
    if (!c) c = loadCluster(latticeFile(n));
    return *c;
}

void BM_Load(benchmark::State& state)
{
    // The file is written before the timed loop. Each pass then loads a new cluster and also
    // destroys it, so both costs are in the figure.
    const std::string name = latticeFile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const std::unique_ptr<Cluster> cLoaded = loadCluster(name);
        Cluster& c = *cLoaded;
        benchmark::DoNotOptimize(c.shellMax);
    }
}

// The shell pass is timed along with the build, here and in the reference form, so the ratio of
// the two understates the gain of the neighbour build alone.
void BM_ClassifyingBuild_Fast(benchmark::State& state)
{
    Cluster& c = lattice(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        buildNeighbours(c);
        shellsFromStructuralCentre(c);
    }
}

void BM_ClassifyingBuild_Reference(benchmark::State& state)
{
    Cluster& c = lattice(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        buildNeighboursReference(c);
        shellsFromStructuralCentre(c);
    }
}

void BM_PairwiseBuild_Fast(benchmark::State& state)
{
    Cluster& c = lattice(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        buildNeighboursPairwise(c);
        radialShells(c);
    }
}

void BM_PairwiseBuild_Reference(benchmark::State& state)
{
    Cluster& c = lattice(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        buildNeighboursPairwiseReference(c);
        radialShells(c);
    }
}

// No shell pass follows here, so the figure is the window build alone, for distances around
// bondUnit with 0.1 to either side.
void BM_WindowBuild_Fast(benchmark::State& state)
{
    Cluster& c = lattice(static_cast<int>(state.range(0)));
    for (auto _ : state) buildNeighboursInWindow(c, c.bondUnit - 0.1, c.bondUnit + 0.1);
}

void BM_WindowBuild_Reference(benchmark::State& state)
{
    Cluster& c = lattice(static_cast<int>(state.range(0)));
    for (auto _ : state) buildNeighboursInWindowReference(c, c.bondUnit - 0.1, c.bondUnit + 0.1);
}

}  // namespace

// The two sizes lie on either side of the loader's limit of 10000 particles, so both of its paths
// are timed.
BENCHMARK(BM_Load)->Arg(9999)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClassifyingBuild_Fast)->Arg(9999)->Arg(100000)->Unit(benchmark::kMillisecond);
// A fixed iteration count replaces the library's own search for one, which bounds the run time of
// the quadratic builds.
BENCHMARK(BM_ClassifyingBuild_Reference)->Arg(9999)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PairwiseBuild_Fast)->Arg(9999)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PairwiseBuild_Reference)->Arg(9999)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PairwiseBuild_Reference)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WindowBuild_Fast)->Arg(9999)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowBuild_Reference)->Arg(9999)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
