// The two scans of the search workflows, fast form beside its reference in one run:
//  - the growth-site probe passes (about 120 000 probe points over a 1415-particle
//    cluster): one recordSite call per point versus the gathered block evaluation;
//  - MatchGeoPoliedro of a 561-particle overlay on a 9483-site lattice: the direct scan
//    versus the grid search.
// Each fast form is checked against its reference first (same energy bit for bit, same
// pairs); a difference stops the benchmark with an error.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "analysis/GrowthSites.h"
#include "analysis/Load.h"
#include "analysis/Matching.h"
#include "cluster/Cluster.h"

using analysis::loadCluster;
using analysis::searchGrowthSites;
using cluster::Cluster;
namespace growth = analysis::growth;
namespace matching = analysis::matching;

namespace {

// The `count` sites of an fcc lattice (nearest-neighbour distance 1) nearest to `about`.
Positions fccNearest(int count, const Point3& about, int half)
{
    // Sites sit at integer (i, j, k) with an even sum, scaled by a. The closest pair differs by
    // (1, 1, 0), so its distance is a * sqrt(2) = 1.
    const double a = 1.0 / std::sqrt(2.0);
    std::vector<std::pair<double, Point3>> all;
    for (int i = -half; i <= half; ++i)
        for (int j = -half; j <= half; ++j)
            for (int k = -half; k <= half; ++k)
                if ((i + j + k) % 2 == 0) {
                    const Point3 p{i * a, j * a, k * a};
                    all.push_back({squaredDistance(p, about), p});
                }
    // A stable sort keeps sites at equal distance in loop order, so the same sites are chosen on
    // every run.
    std::stable_sort(all.begin(), all.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    Positions out;
    // The candidates come only from the cube -half..half, so count must not exceed its even-sum
    // points: half = 12 gives 7813, half = 14 gives 12195.
    for (int n = 0; n < count; ++n) out.push_back(all[n].second);
    return out;
}

// Works on its own copy of p. Each coordinate moves by at most amount at random, plus the common
// shift.
Positions wobbled(Positions p, double amount, const Point3& shift)
{
    // The fixed seed gives every call the same sequence, which keeps the inputs repeatable between
    // runs.
    unsigned s = 2024u;
    auto next = [&] {
        s = s * 1103515245u + 12345u;
        // Takes 16 bits of the state and maps them to -1..1: 0 gives -1, 65535 gives 1.
        return ((s >> 8) & 0xffff) / 65535.0 * 2.0 - 1.0;
    };
    for (Point3& q : p) {
        q.x += amount * next() + shift.x;
        q.y += amount * next() + shift.y;
        q.z += amount * next() + shift.z;
    }
    return p;
}

// A Cluster can only be made by reading a cluster file, so the points take a detour through a
// temporary one. Gives null when that file cannot be opened for writing.
std::unique_ptr<Cluster> clusterOf(const std::string& leaf, const Positions& points)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / "clusterlab_bench_workflows";
    std::filesystem::create_directories(folder);
    const std::string name = (folder / leaf).string();
    std::FILE* f = std::fopen(name.c_str(), "w");
    if (f == nullptr) return nullptr;
    // The header's first value is three times the particle count: 1415 points write 4245.
    std::fprintf(f, "%5d\n%5d\n%5d\n", static_cast<int>(points.size()) * 3, 0, 0);
    // 17 significant digits bring each double back exactly when the file is read.
    for (const Point3& p : points) std::fprintf(f, "%.17g %.17g %.17g\n", p.x, p.y, p.z);
    std::fclose(f);
    return loadCluster(name);
}

// Standard output goes to /dev/null while the matching prints its report.
class QuietStdout {
public:
    QuietStdout()
    {
        // Text already buffered must leave before descriptor 1 is redirected, or it would be lost
        // with the report.
        std::fflush(stdout);
        saved_ = ::dup(1);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::close(null);
    }
    ~QuietStdout()
    {
        // Sends the buffered report to /dev/null while descriptor 1 still points there; flushed
        // later, it would appear on the real output.
        std::fflush(stdout);
        ::dup2(saved_, 1);
        ::close(saved_);
    }

private:
    int saved_;
};

// ---- growth sites ---------------------------------------------------------------------------

Cluster& siteCluster()
{
    // Built on the first call and then shared, so repeated benchmark runs do not pay for the
    // search again.
    static std::unique_ptr<Cluster> c = [] {
        auto cl = clusterOf("sites1415.txt", wobbled(fccNearest(1415, {0.1, 0.2, 0.3}, 12), 0.03, {}));
        QuietStdout quiet;
        searchGrowthSites(*cl);   // moves the cluster and sets its radius
        return cl;
    }();
    return *c;
}

// Stricter than ==: 0.0 and -0.0 count as different.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void BM_SiteProbePasses_Reference(benchmark::State& state)
{
    Cluster& c = siteCluster();
    for (auto _ : state) {
        // The field keeps the lowest energy found, so each pass has to start again from its
        // initial high value.
        c.bestSiteEnergy = 99999.99;
        growth::probePassesDirect(c);
        benchmark::DoNotOptimize(c.bestSiteEnergy);
    }
    // A literal, not a count taken from the passes; it does not follow a change of the cluster.
    state.counters["points"] = 120798;
    state.counters["particles"] = c.onCount;
}

void BM_SiteProbePasses_Fast(benchmark::State& state)
{
    Cluster& c = siteCluster();
    // The reference pass runs before the loop and so stays out of the timing.
    c.bestSiteEnergy = 99999.99;
    growth::probePassesDirect(c);
    const double reference = c.bestSiteEnergy;
    for (auto _ : state) {
        c.bestSiteEnergy = 99999.99;
        growth::probePasses(c);
        benchmark::DoNotOptimize(c.bestSiteEnergy);
    }
    // Compares the energy left by the last iteration.
    if (!sameBits(reference, c.bestSiteEnergy)) state.SkipWithError("best site energy differs");
    state.counters["points"] = 120798;
    state.counters["particles"] = c.onCount;
}

// ---- matching --------------------------------------------------------------------------------

struct MatchCase {
    std::unique_ptr<Cluster> lattice;
    Positions overlay;
};

MatchCase& matchCase()
{
    static MatchCase m = [] {
        MatchCase c;
        c.lattice = clusterOf("lattice9483.txt", fccNearest(9483, {}, 14));
        // The shift is about 0.25 long and the wobble adds at most 0.09, so each point stays
        // within half the site spacing of the site it came from.
        c.overlay = wobbled(fccNearest(561, {1.3, 0.4, -0.9}, 14), 0.05, {0.21, -0.12, 0.07});
        return c;
    }();
    return m;
}

struct MatchResult {
    std::vector<int> matched;
    std::vector<int> flags;
    int success = -1;
};

MatchResult runMatch(matching::SiteSearch search)
{
    MatchCase& m = matchCase();
    // A fresh copy for each run keeps the shared overlay unchanged.
    Positions points = m.overlay;
    MatchResult r;
    r.matched.resize(points.size());
    matching::matchGeoPoliedro(*m.lattice, points.points(), static_cast<int>(points.size()),
                               r.matched.data(), r.success, search);
    // The lattice is shared between runs, so its flags are copied out before another run can
    // change them. The copying falls inside the timed loop for both searches.
    for (int g = 0; g < m.lattice->particleCount; ++g) r.flags.push_back(m.lattice->onFlag[g]);
    return r;
}

void benchMatch(benchmark::State& state, matching::SiteSearch search)
{
    // Lasts for the whole function, covering the reference run and every timed one.
    QuietStdout quiet;
    const MatchResult reference = runMatch(matching::SiteSearch::Direct);
    MatchResult last;
    for (auto _ : state) {
        last = runMatch(search);
        benchmark::DoNotOptimize(last.matched.data());
    }
    if (last.matched != reference.matched || last.flags != reference.flags ||
        last.success != reference.success)
        state.SkipWithError("pairs differ from the direct scan");
    state.counters["success"] = reference.success;
}

// Here the check compares two direct scans, which shows that the scan repeats itself on the shared
// lattice.
void BM_Match_Reference(benchmark::State& state) { benchMatch(state, matching::SiteSearch::Direct); }
void BM_Match_Grid(benchmark::State& state) { benchMatch(state, matching::SiteSearch::Grid); }

}  // namespace

BENCHMARK(BM_SiteProbePasses_Reference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SiteProbePasses_Fast)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Match_Reference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Match_Grid)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
