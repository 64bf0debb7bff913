// The parts the search's walk is assembled from: the moves, the Metropolis test, the
// step adaptation, the start providers, the shared best with its record callback, and
// the assemblies (the full search, plain basin hopping, the unbiased search) run by
// SizeSearch, and the container and the quench the walk calls.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "cluster/Energy.h"
#include "search/Acceptance.h"
#include "search/Assemblies.h"
#include "search/BestStore.h"
#include "search/Container.h"
#include "search/Coordinates.h"
#include "search/Engine.h"
#include "search/LatticeCuts.h"
#include "search/Moves.h"
#include "search/Patience.h"
#include "search/Quench.h"
#include "search/Starts.h"
#include "search/StepAdaptation.h"
#include "tests/support/SearchRuns.h"

using cluster::clusterEnergy;

using namespace search;

namespace {

const double kOrigin[3] = {0, 0, 0};

// How many numbers `random` has drawn since `before` (same seed), up to limit.
int drawsSince(SearchRandom before, SearchRandom after, int limit = 100000)
{
    const std::uint64_t target = after.next();
    for (int k = 0; k < limit; ++k)
        if (before.next() == target) return k;
    return -1;
}

// A move that only counts its calls.
struct CountingMove : Move {
    int* calls;
    explicit CountingMove(int* c) : calls(c) {}
    void apply(Positions&, SearchRandom&, double) override { ++*calls; }
};

// A container and a quench that write down their calls ('c', 'q'); the quench is the
// walks' own.
struct LoggedContainer : Container {
    std::string* calls;
    explicit LoggedContainer(std::string* c) : calls(c) {}
    void contain(Positions&) const override { *calls += 'c'; }
};
struct LoggedQuench : Quench {
    std::string* calls;
    LaneQuench lane;
    explicit LoggedQuench(std::string* c) : calls(c) {}
    double relax(Positions& x) override
    {
        *calls += 'q';
        return lane.relax(x);
    }
    double relaxStart(Positions& x) override
    {
        *calls += 'q';
        return lane.relaxStart(x);
    }
};

// The icosahedron of 13 with one particle far out on the z axis.
Positions icosahedronWithStrayParticle()
{
    Positions x = latticeCut(Lattice::Icosahedral, 13, kOrigin);
    x.push_back({0.0, 0.0, 4.0});
    return x;
}

}  // namespace

TEST(SearchMoves, RandomDisplacementDrawsOncePerCoordinateAndStaysWithinTheStep)
{
    const Positions start = latticeCut(Lattice::Fcc, 20, kOrigin);
    for (double step : {0.0, 0.05, 0.4, 1.2}) {
        SearchRandom random(4), before = random;
        Positions x = start;
        RandomDisplacement().apply(x, random, step);
        EXPECT_EQ(drawsSince(before, random), 60) << step;
        double largest = 0.0;
        for (std::size_t i = 0; i < x.values().size(); ++i) largest = std::max(largest, std::fabs(x.values()[i] - start.values()[i]));
        EXPECT_LE(largest, step) << step;
        if (step > 0) {
            EXPECT_GT(largest, 0.5 * step) << step;
        }
    }
}

TEST(SearchMoves, GrowthMoveBringsTheStrayParticleBackWithoutADraw)
{
    Positions x = icosahedronWithStrayParticle();
    EXPECT_EQ(weakestParticle(x), 13);
    const double before = clusterEnergy(x);
    SearchRandom random(1), unchanged = random;
    GrowthMove().apply(x, random, 0.4);
    EXPECT_EQ(random.next(), unchanged.next());
    ASSERT_EQ(x.values().size(), 14u * 3);
    // The twelve others are kept in their order; the moved one lands on the surface.
    const Positions ico = latticeCut(Lattice::Icosahedral, 13, kOrigin);
    EXPECT_EQ(std::vector<double>(x.values().begin(), x.values().begin() + 39), ico.values());
    const double r = std::sqrt(x[13].x * x[13].x + x[13].y * x[13].y + x[13].z * x[13].z);
    EXPECT_LT(r, 2.5);
    EXPECT_LT(clusterEnergy(x), before - 1.0);
}

TEST(SearchMoves, MixSharesTheStepsWithOneDrawEach)
{
    struct Case {
        double share;
        double low, high;   // share of first moves expected out of 4000
    } cases[] = {{0.0, 0.0, 0.0}, {0.15, 0.13, 0.17}, {1.0, 1.0, 1.0}};
    for (const Case& c : cases) {
        int first = 0, second = 0;
        MoveMix mix(c.share, std::make_unique<CountingMove>(&first), std::make_unique<CountingMove>(&second));
        SearchRandom random(9), before = random;
        Positions x;
        for (int k = 0; k < 4000; ++k) mix.apply(x, random, 0.4);
        EXPECT_EQ(first + second, 4000);
        EXPECT_EQ(drawsSince(before, random), 4000) << c.share;
        EXPECT_GE(first / 4000.0, c.low) << c.share;
        EXPECT_LE(first / 4000.0, c.high) << c.share;
    }
}

// The log names the move that led to a minimum: a mixture names the one it used last.
TEST(SearchMoves, AMixNamesTheMoveItUsedLast)
{
    MoveMix mix(0.5, std::make_unique<GrowthMove>(), std::make_unique<RandomDisplacement>());
    EXPECT_STREQ(mix.name(), "move");   // nothing applied yet
    SearchRandom random(4);
    std::set<std::string> seen;
    for (int k = 0; k < 40; ++k) {
        Positions x = icosahedronWithStrayParticle();
        const Positions before = x;
        SearchRandom copy = random;
        mix.apply(x, random, 0.3);
        seen.insert(mix.name());
        // A growth move draws only the mixture's one number; a displacement draws 3N more.
        EXPECT_EQ(drawsSince(copy, random) == 1, std::string(mix.name()) == "move:growth") << k;
    }
    EXPECT_EQ(seen, (std::set<std::string>{"move:growth", "move:random"}));
}

TEST(SearchAcceptance, MetropolisTakesEveryDescentAndClimbsWithTheBoltzmannFactor)
{
    MetropolisAcceptance metropolis(0.8);
    SearchRandom random(12);
    // Down and level: always, and without a draw.
    for (double trial : {-10.0, -5.0000001, -5.0}) {
        SearchRandom before = random;
        EXPECT_TRUE(metropolis.accept(trial, -5.0, random)) << trial;
        EXPECT_EQ(drawsSince(before, random), 0) << trial;
    }
    // Up: one draw each, accepted as often as exp(-dE/kT) says.
    struct Case {
        double rise, expected;
    } cases[] = {{0.8 * std::log(2.0), 0.5}, {0.8 * std::log(10.0), 0.1}, {100.0, 0.0}};
    for (const Case& c : cases) {
        SearchRandom before = random;
        int taken = 0;
        for (int k = 0; k < 5000; ++k) taken += metropolis.accept(-5.0 + c.rise, -5.0, random);
        EXPECT_EQ(drawsSince(before, random), 5000) << c.rise;
        EXPECT_NEAR(taken / 5000.0, c.expected, 0.02) << c.rise;
    }
}

TEST(SearchStepAdaptation, EveryTwentyFiveTriesTheStepFollowsTheAcceptance)
{
    struct Case {
        double start;
        int accepted;   // of the 25
        double after;
    } cases[] = {
        {0.4, 13, 0.4 * 1.1},     // more than half: larger
        {0.4, 12, 0.4 / 1.1},     // half or less: smaller
        {0.4, 0, 0.4 / 1.1},
        {1.15, 25, 1.2},          // never above 1.2
        {0.052, 0, 0.05},         // never below 0.05
    };
    for (const Case& c : cases) {
        StepAdaptation a(c.start);
        for (int k = 0; k < 24; ++k) a.count(k < c.accepted);
        EXPECT_EQ(a.size(), c.start) << "unchanged before the 25th try";
        a.count(24 < c.accepted);
        EXPECT_DOUBLE_EQ(a.size(), c.after) << c.start << " " << c.accepted;
        // The count starts again: 25 more refusals shrink it once more.
        for (int k = 0; k < 25; ++k) a.count(false);
        EXPECT_DOUBLE_EQ(a.size(), std::max(0.05, c.after / 1.1));
    }
}

TEST(SearchPatience, AWalkStallsAfterMoreThanItsStepsWithoutAClearlyLowerMinimum)
{
    struct Case {
        const char* what;
        std::vector<double> energies;   // the walker's energy after each step
        int stallsAt;                   // index of the first step that stalls (the third
                                        // without improvement for 2), -1 none
    } cases[] = {
        {"level", {-10, -10, -10, -10}, 2},
        {"worse", {-9, -8, -9.5, -7}, 2},
        {"within 1e-7", {-10.00000005, -10.00000009, -10, -10}, 2},
        {"an improvement starts the count again", {-10, -11, -11, -11, -11}, 4},
        {"improving", {-11, -12, -13, -14, -15}, -1},
    };
    for (const Case& c : cases) {
        Patience p(2);
        p.begin(-10.0);
        int stalled = -1;
        for (std::size_t k = 0; k < c.energies.size() && stalled < 0; ++k)
            if (p.stalled(c.energies[k])) stalled = static_cast<int>(k);
        EXPECT_EQ(stalled, c.stallsAt) << c.what;
    }
    Patience again(2);
    again.begin(-10.0);
    for (int k = 0; k < 3; ++k) again.stalled(-10.0);
    again.begin(-10.0);   // a new start
    EXPECT_FALSE(again.stalled(-10.0));
    EXPECT_FALSE(Patience().stalled(0.0));
}

TEST(SearchStarts, ChainHandsOutTheRecordsThenTheLatticeCutsThenRestarts)
{
    const Positions a = latticeCut(Lattice::Fcc, 13, kOrigin);
    const Positions b = latticeCut(Lattice::Decahedral, 13, kOrigin);
    BestStore best(nullptr);
    StartChain chain;
    chain.then(std::make_unique<RecordStarts>(std::vector<Positions>{a, b}))
        .then(std::make_unique<LatticeStarts>(13))
        .then(std::make_unique<RestartStarts>(13, best));
    SearchRandom random(5), before = random;
    Positions x;
    ASSERT_TRUE(chain.next(random, x));
    EXPECT_EQ(x, a);
    ASSERT_TRUE(chain.next(random, x));
    EXPECT_EQ(x, b);
    // The seven lattice cuts: fcc first, the icosahedron fourth; none draws a number.
    std::vector<Positions> cuts;
    for (int k = 0; k < LatticeStarts::kCount; ++k) {
        ASSERT_TRUE(chain.next(random, x));
        EXPECT_EQ(x.values().size(), 39u);
        cuts.push_back(x);
    }
    EXPECT_EQ(drawsSince(before, random), 0);
    const double hole[3] = {1.0 / std::sqrt(2.0), 0, 0};
    EXPECT_EQ(cuts[0], latticeCut(Lattice::Fcc, 13, hole));
    EXPECT_EQ(cuts[3], latticeCut(Lattice::Icosahedral, 13, kOrigin));
    // Then restarts without end, each drawing.
    for (int k = 0; k < 20; ++k) {
        SearchRandom at = random;
        ASSERT_TRUE(chain.next(random, x));
        EXPECT_EQ(x.values().size(), 39u);
        EXPECT_GT(drawsSince(at, random), 0);
    }
}

TEST(SearchStarts, RestartsComeFromTheBestOnceThereIsOne)
{
    const int n = 10;
    BestStore best(nullptr);
    RestartStarts restarts(n, best);
    SearchRandom random(8);
    Positions x;
    // A cluster no restart makes by itself: an fcc cut stretched by 1 %.
    Positions held = latticeCut(Lattice::Fcc, n, kOrigin);
    for (double& v : held.values()) v *= 1.01;
    for (int k = 0; k < 60; ++k) {
        ASSERT_TRUE(restarts.next(random, x));
        EXPECT_EQ(x.values().size(), 3u * n);
        EXPECT_NE(x, held);
    }
    best.offer(held, -1.0);
    int fromBest = 0;
    for (int k = 0; k < 300; ++k) {
        ASSERT_TRUE(restarts.next(random, x));
        fromBest += x == held;
    }
    EXPECT_NEAR(fromBest / 300.0, 1.0 / 3.0, 0.1);
}

// Each start is named by the provider that gave it; naming draws nothing more.
TEST(SearchStarts, EveryStartIsNamedByTheKindThatGaveIt)
{
    const int n = 13;
    BestStore best(nullptr);
    Positions held = latticeCut(Lattice::Fcc, n, kOrigin);
    for (double& v : held.values()) v *= 1.01;
    best.offer(held, -1.0);
    auto chainOf = [&] {
        auto chain = std::make_unique<StartChain>();
        chain->then(std::make_unique<RecordStarts>(std::vector<Positions>{held}))
            .then(std::make_unique<LatticeStarts>(n))
            .then(std::make_unique<RestartStarts>(n, best));
        return chain;
    };
    auto named = chainOf(), plain = chainOf();
    SearchRandom a(6), b(6);
    std::map<std::string, int> kinds;
    for (int k = 0; k < 1 + LatticeStarts::kCount + 90; ++k) {
        Positions x, y;
        const char* origin = "";
        ASSERT_TRUE(named->nextNamed(a, x, &origin));
        ASSERT_TRUE(plain->next(b, y));
        EXPECT_EQ(x, y) << k;
        const std::string kind = origin;
        if (k == 0) EXPECT_EQ(kind, "start:record");
        else if (k <= LatticeStarts::kCount) EXPECT_EQ(kind, "start:lattice") << k;
        else ++kinds[kind];
        EXPECT_EQ(kind == "start:best" || kind == "start:record", x == held) << k << " " << kind;
    }
    EXPECT_EQ(kinds.size(), 3u);   // best, lattice and random restarts
    for (const char* k : {"start:best", "start:lattice", "start:random"}) EXPECT_GT(kinds[k], 10) << k;
    RandomStarts random(n);
    EXPECT_STREQ(random.name(), "start:random");
}

// The full search's starts from an empty table: the lattice cuts, then from 57
// particles on the tetrahedral packings (at 98 the first quenches to the Leary
// tetrahedron, which no lattice cut reaches), then restarts; at 56 the restarts follow
// the cuts at once, as before.
TEST(SearchStarts, TheFullSearchTriesTheTetrahedralPackingsAfterTheLatticeCutsFrom57On)
{
    for (int n : {56, 57, 98}) {
        BestStore best(nullptr);
        WalkAssembly a = fullSearch(n, 0.8, 0.4, {}, best);
        SearchRandom random(3);
        LaneQuench quench;
        double lowestCut = 0.0;
        for (int k = 0; k < LatticeStarts::kCount; ++k) {
            Positions x;
            const char* origin = "";
            ASSERT_TRUE(a.starts->nextNamed(random, x, &origin));
            EXPECT_STREQ(origin, "start:lattice") << n;
            lowestCut = std::min(lowestCut, quench.relaxStart(x));
        }
        Positions x;
        const char* origin = "";
        ASSERT_TRUE(a.starts->nextNamed(random, x, &origin));
        if (n == 56) {
            EXPECT_STRNE(origin, "start:tetrahedral");
            continue;
        }
        EXPECT_STREQ(origin, "start:tetrahedral") << n;
        EXPECT_EQ(x.values().size(), 3u * static_cast<std::size_t>(n));
        if (n == 98) {
            EXPECT_NEAR(quench.relaxStart(x), -543.665361, 1e-6);
            EXPECT_GT(lowestCut, -543.665361 + 0.02);
        }
    }
}

TEST(SearchStarts, EachRecordGoesToExactlyOneOfManyWalkers)
{
    std::vector<Positions> given;
    for (int k = 0; k < 400; ++k) given.push_back(Positions::fromValues({static_cast<double>(k), 0, 0}));
    RecordStarts starts(given);
    std::vector<std::vector<double>> taken(4);
    std::vector<std::thread> walkers;
    for (int w = 0; w < 4; ++w)
        walkers.emplace_back([&, w] {
            SearchRandom random(static_cast<std::uint64_t>(w));
            Positions x;
            while (starts.next(random, x)) taken[static_cast<std::size_t>(w)].push_back(x.values()[0]);
        });
    for (auto& t : walkers) t.join();
    std::multiset<double> all;
    for (const auto& t : taken) all.insert(t.begin(), t.end());
    ASSERT_EQ(all.size(), 400u);
    EXPECT_EQ(std::set<double>(all.begin(), all.end()).size(), 400u);
}

TEST(SearchBestStore, OnlyAClearlyBetterMinimumReachesTheRecordAndItsKeptEnergyHolds)
{
    std::vector<double> recorded;
    // The record polishes: it keeps 0.01 lower and marks the cluster it kept.
    BestStore best([&](Positions& x, double e) {
        recorded.push_back(e);
        x.values()[0] = e;
        return e - 0.01;
    });
    EXPECT_EQ(best.energy(), 1e300);
    Positions x;
    EXPECT_FALSE(best.copyCluster(x));
    struct Offer {
        double energy;
        bool reachesRecord;
    } offers[] = {
        {-10.0, true},
        {-10.0, false},            // the same as kept...
        {-10.01000005, false},     // ...or within 1e-7 of the kept -10.01
        {-10.0100002, true},
        {-9.0, false},             // worse
        {-12.0, true},
    };
    std::size_t calls = 0;
    for (const Offer& o : offers) {
        best.offer(Positions::fromValues({0.0, 0, 0}), o.energy);
        calls += o.reachesRecord;
        EXPECT_EQ(recorded.size(), calls) << o.energy;
    }
    EXPECT_DOUBLE_EQ(best.energy(), -12.01);
    ASSERT_TRUE(best.copyCluster(x));
    EXPECT_EQ(x, Positions::fromValues({-12.0, 0, 0}));
}

// The log hears of a new best with what the record kept and what found it; not of a
// minimum whose kept energy is no better than the best.
TEST(SearchBestStore, TheFoundFunctionHearsOfEachNewBestAsKept)
{
    BestStore best([](Positions& x, double e) {
        x.values()[0] = 9.0;                 // the polished cluster
        return e < -3.0 ? e : e < -1.5 ? e + 1.0 : e - 0.25;   // and its energy
    });
    std::vector<std::pair<double, std::string>> heard;
    best.setFound([&](const Positions& x, double e, const Finding& how) {
        EXPECT_EQ(x.values()[0], 9.0);
        heard.emplace_back(e, std::string(how.origin) + "/" + std::to_string(how.walker) + "/" + std::to_string(how.step));
    });
    Finding how;
    how.walker = 3;
    how.step = 17;
    how.origin = "move:growth";
    best.offer(Positions::fromValues({0.0}), -1.0, how);
    best.offer(Positions::fromValues({0.0}), -1.1);   // above the kept -1.25: not even recorded
    best.offer(Positions::fromValues({0.0}), -1.6);   // recorded, but kept at -0.6: no new best
    best.offer(Positions::fromValues({0.0}), -4.0, how);
    const std::vector<std::pair<double, std::string>> expected{{-1.25, "move:growth/3/17"}, {-4.0, "move:growth/3/17"}};
    EXPECT_EQ(heard, expected);
}

TEST(SearchBestStore, RecordsOneAtATimeAndEachBetterThanTheLast)
{
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    std::vector<double> recorded;
    BestStore best([&](Positions&, double e) {
        if (++inside > 1) overlapped = true;
        recorded.push_back(e);
        std::this_thread::yield();
        --inside;
        return e;
    });
    std::vector<std::thread> walkers;
    for (int w = 0; w < 6; ++w)
        walkers.emplace_back([&, w] {
            for (int k = 0; k < 300; ++k) best.offer(Positions::fromValues({1.0}), -static_cast<double>(k * 6 + w));
        });
    for (auto& t : walkers) t.join();
    EXPECT_FALSE(overlapped);
    ASSERT_FALSE(recorded.empty());
    for (std::size_t k = 1; k < recorded.size(); ++k) EXPECT_LT(recorded[k], recorded[k - 1]);
    EXPECT_EQ(best.energy(), -(299.0 * 6 + 5));
}

// Which walk runs is the assembly: the full search starts from the given cluster, plain
// basin hopping from random ones only, never restarts and never grows.
TEST(SearchAssemblies, FullSearchAndPlainBasinHoppingAreTheirParts)
{
    const Positions given = latticeCut(Lattice::Fcc, 13, kOrigin);
    BestStore best(nullptr);
    struct Case {
        bool plain;
        int n;
        long patience;
        int drawsOfAMove;   // -1: a growth move or a displacement, one draw more
    } cases[] = {{true, 13, Patience::kNever, 39},
                 {false, 5, 100, 15},
                 {false, 13, 100, -1},
                 {false, 40, 160, -1}};
    for (const Case& c : cases) {
        const Positions start = c.n == 13 ? given : latticeCut(Lattice::Fcc, c.n, kOrigin);
        WalkAssembly a = c.plain ? plainBasinHopping(c.n, 0.8, 0.4) : fullSearch(c.n, 0.8, 0.4, {start}, best);
        SearchRandom random(3), before = random;
        Positions x;
        ASSERT_TRUE(a.starts->next(random, x));
        if (c.plain) {
            SearchRandom again = before;
            EXPECT_EQ(x, randomCluster(c.n, again));
        } else {
            EXPECT_EQ(x, start);
        }
        WalkerParts p = a.walkerParts();
        EXPECT_EQ(p.patience.steps(), c.patience) << c.n;
        EXPECT_EQ(p.adaptation.size(), 0.4);
        std::set<int> draws;
        for (int k = 0; k < 200; ++k) {
            SearchRandom at = random;
            Positions trial = start;
            p.move->apply(trial, random, 0.4);
            draws.insert(drawsSince(at, random));
        }
        if (c.drawsOfAMove >= 0) EXPECT_EQ(draws, std::set<int>{c.drawsOfAMove}) << c.n;
        else EXPECT_EQ(draws, (std::set<int>{1, 3 * c.n + 1})) << c.n;
    }
}

TEST(SearchAssemblies, OnlyTheFullSearchTriesTheGivenStartFirst)
{
    // The fcc cut of 38 around an octahedral hole relaxes to the truncated octahedron,
    // which one step of plain basin hopping from a random cluster does not reach.
    const double hole[3] = {1.0 / std::sqrt(2.0), 0, 0};
    const Positions to38 = latticeCut(Lattice::Fcc, 38, hole);
    for (bool plain : {false, true}) {
        SearchSettings settings;
        settings.seed = 21;
        settings.plain = plain;
        SearchLimits limits;
        limits.steps = 1;
        const testsupport::SearchRun run = testsupport::runSearch(38, settings, limits, {to38});
        ASSERT_FALSE(run.recorded.empty());
        if (plain) EXPECT_GT(run.recorded.front(), -173.0);
        else EXPECT_NEAR(run.recorded.front(), -173.928427, 1e-4);
        EXPECT_EQ(run.steps, 1);
        EXPECT_EQ(run.quenches, 2);
    }
}

// The walk keeps and relaxes its clusters through the parts its assembly gives it: each
// start and each moved cluster is contained, then quenched, once.
TEST(SearchAssemblies, TheWalkContainsAndQuenchesThroughItsAssemblysParts)
{
    std::string calls;
    SearchSettings settings;
    settings.seed = 5;
    SearchLimits limits;
    limits.steps = 20;
    SizeSearch search(
        [&calls](const BestStore&) {
            WalkAssembly a = plainBasinHopping(13, 0.8, 0.4);
            a.walkerParts = [parts = a.walkerParts, &calls] {
                WalkerParts p = parts();
                p.container = std::make_unique<LoggedContainer>(&calls);
                p.quench = std::make_unique<LoggedQuench>(&calls);
                return p;
            };
            return a;
        },
        13, settings, limits, nullptr);
    search.run();
    EXPECT_EQ(search.quenches(), 21);
    std::string expected;
    for (int k = 0; k < 21; ++k) expected += "cq";
    EXPECT_EQ(calls, expected);
    EXPECT_LT(search.bestEnergy(), -40.0);
}

// Every walk keeps its clusters in the sphere of its size and relaxes them as
// quenchCluster does, so the table pass relaxes as the walks do.
TEST(SearchAssemblies, EveryWalkContainsInTheSphereOfItsSizeAndQuenchesAsQuenchCluster)
{
    BestStore best(nullptr);
    const Positions stray = icosahedronWithStrayParticle();
    for (const char* walk : {"plain", "full", "unbiased"}) {
        const std::string w = walk;
        WalkAssembly a = w == "plain" ? plainBasinHopping(14, 0.8, 0.4)
                         : w == "full" ? fullSearch(14, 0.8, 0.4, {}, best)
                                       : unbiasedSearch(14, 0.8, 0.4, 1, best);
        WalkerParts p = a.walkerParts();
        ASSERT_TRUE(p.container && p.quench) << walk;
        Positions x = stray, y = stray;
        p.container->contain(x);
        containParticles(y, containerRadius(14));
        EXPECT_EQ(x, y) << walk;
        EXPECT_NE(x, stray) << walk;   // the stray particle came back in
        Positions relaxed = x;
        const double e = p.quench->relax(x);
        EXPECT_EQ(e, quenchCluster(relaxed)) << walk;
        EXPECT_EQ(x, relaxed) << walk;
        EXPECT_LT(e, -40.0) << walk;
    }
}
