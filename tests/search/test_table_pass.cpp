// The table pass on small tables held in memory: a poor record beaten by its upper
// neighbour less a particle or by its lower neighbour plus a particle, an improvement
// handed on to the next size in the next round, a consistent table left alone after one
// round, and the growth sites the lower neighbour is filled at.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "cluster/Energy.h"
#include "search/Coordinates.h"
#include "search/Engine.h"
#include "search/GrowthSites.h"
#include "search/LatticeCuts.h"
#include "search/TablePass.h"

using cluster::clusterEnergy;

using namespace search;

namespace {

constexpr double kIco13 = -44.326801;

Positions relaxed(Positions x)
{
    quenchCluster(x, 1e-9);
    return x;
}

Positions grown(Positions x)
{
    double site[3];
    bestGrowthSite(x, site);
    x.push_back({site[0], site[1], site[2]});
    return relaxed(x);
}

const double kOrigin[3] = {0, 0, 0};
Positions ico13() { return relaxed(latticeCut(Lattice::Icosahedral, 13, kOrigin)); }
// The Ino decahedron: a poorer minimum of 13 than the icosahedron.
Positions deca13() { return relaxed(latticeCut(Lattice::Decahedral, 13, kOrigin)); }

TableRecord entry(const Positions& x) { return {x, clusterEnergy(x)}; }

// The pass with the walkers' quench and a record that keeps whatever it is offered.
struct PassRun {
    std::map<int, TableRecord> records;
    std::vector<int> recorded;   // sizes, in the order recorded
    std::vector<std::pair<int, int>> heard;   // sizes told of, with the relaxations done by then
    int relaxations = 0;
    int relaxationsAtRecord = 0;
    TablePassResult result;

    void pass(int first, int last, bool accept = true, PassStop stop = {})
    {
        result = runTablePass(
            first, last, records, TablePassSettings(),
            [this](Positions& x) {
                ++relaxations;
                return quenchCluster(x);
            },
            [&](int n, Positions& x, double& energy) {
                EXPECT_EQ(static_cast<int>(x.values().size()), 3 * n);
                EXPECT_NEAR(energy, clusterEnergy(x), 1e-9);
                if (accept) recorded.push_back(n);
                relaxationsAtRecord = relaxations;
                return accept;
            },
            stop,
            [this](const PassImprovement& i) {
                EXPECT_EQ(relaxations, relaxationsAtRecord) << "told before the pass goes on";
                heard.emplace_back(i.n, relaxations);
            });
    }
};

}  // namespace

// The record of 13 is the decahedron; the record of 14 is the icosahedron with an
// adatom, and 14 less its least-bound particle is the icosahedron: 13 is improved from
// above. An icosahedron less a vertex as the record of 12 improves it from below.
TEST(TablePass, APoorRecordIsBeatenByItsNeighbourUpOrDown)
{
    const Positions ico = ico13();
    const struct {
        const char* name;
        int neighbour;
        Positions x;
        RecordSource source;
    } cases[] = {
        {"from 14", 14, grown(ico), RecordSource::NeighbourUp},
        {"from 12", 12, relaxed(withoutParticle(ico, 5)), RecordSource::NeighbourDown},
    };
    for (const auto& c : cases) {
        PassRun run;
        run.records[13] = entry(deca13());
        run.records[c.neighbour] = entry(c.x);
        ASSERT_GT(run.records[13].energy, kIco13 + 0.1) << c.name;
        run.pass(13, 13);
        ASSERT_EQ(run.result.improvements.size(), 1u) << c.name;
        const PassImprovement& i = run.result.improvements[0];
        EXPECT_EQ(i.n, 13);
        EXPECT_EQ(i.round, 1);
        EXPECT_EQ(i.source, c.source) << c.name;
        EXPECT_NEAR(i.energy, kIco13, 1e-6) << c.name;
        EXPECT_NEAR(run.records[13].energy, kIco13, 1e-6) << c.name;
        EXPECT_NEAR(clusterEnergy(run.records[13].x), kIco13, 1e-6) << c.name;
        EXPECT_EQ(run.records[c.neighbour].x, c.x) << "a neighbour outside the range is never changed";
        EXPECT_EQ(run.result.rounds, 2) << "a round that improved is followed by one more";
    }
    EXPECT_STREQ(recordSourceName(RecordSource::NeighbourUp), "neighbour up");
    EXPECT_STREQ(recordSourceName(RecordSource::NeighbourDown), "neighbour down");
    EXPECT_STREQ(recordSourceName(RecordSource::Search), "search");
}

// A good 15 and poor 14 and 13: round 1 improves 14 from 15, round 2 hands the new 14
// on to 13, round 3 finds nothing and ends the pass.
TEST(TablePass, AnImprovementIsHandedOnInTheNextRound)
{
    const Positions deca = deca13();
    PassRun run;
    run.records[13] = entry(deca);
    run.records[14] = entry(grown(deca));
    run.records[15] = entry(grown(grown(ico13())));
    const double poor14 = run.records[14].energy;
    run.pass(13, 14);
    ASSERT_EQ(run.result.improvements.size(), 2u);
    EXPECT_EQ(run.result.improvements[0].n, 14);
    EXPECT_EQ(run.result.improvements[0].round, 1);
    EXPECT_EQ(run.result.improvements[0].source, RecordSource::NeighbourUp);
    EXPECT_LT(run.result.improvements[0].energy, poor14 - 0.1);
    EXPECT_EQ(run.result.improvements[1].n, 13);
    EXPECT_EQ(run.result.improvements[1].round, 2);
    EXPECT_EQ(run.result.improvements[1].source, RecordSource::NeighbourUp);
    EXPECT_NEAR(run.result.improvements[1].energy, kIco13, 1e-6);
    EXPECT_EQ(run.result.rounds, 3);
    EXPECT_FALSE(run.result.stopped);
    ASSERT_EQ(run.heard.size(), 2u);   // each record told of as it was made
    EXPECT_EQ(run.heard[0].first, 14);
    EXPECT_EQ(run.heard[1].first, 13);
    EXPECT_LT(run.heard[0].second, run.heard[1].second);

    // A stop once 14 is recorded: the pass ends with 13 left to try, and says so.
    PassRun stopped;
    stopped.records[13] = entry(deca);
    stopped.records[14] = entry(grown(deca));
    stopped.records[15] = entry(grown(grown(ico13())));
    stopped.pass(13, 14, true, [&stopped] { return !stopped.recorded.empty(); });
    EXPECT_TRUE(stopped.result.stopped);
    EXPECT_EQ(stopped.result.improvements.size(), 1u);
    ASSERT_EQ(stopped.heard.size(), 1u);
    EXPECT_EQ(stopped.heard[0].first, 14);
}

// Records that neither neighbour beats, a record function that refuses (the table on
// disk already holds better), or a stop before the start: nothing is recorded and the
// pass ends after at most one round.
TEST(TablePass, NothingToImproveEndsThePassAfterOneRound)
{
    const Positions ico = ico13();
    PassRun consistent;
    consistent.records[12] = entry(relaxed(withoutParticle(ico, 5)));
    consistent.records[13] = entry(ico);
    consistent.records[14] = entry(grown(ico));
    consistent.pass(12, 14);
    EXPECT_TRUE(consistent.recorded.empty());
    EXPECT_TRUE(consistent.result.improvements.empty());
    EXPECT_EQ(consistent.result.rounds, 1);
    EXPECT_EQ(consistent.relaxations, 3 + 3 + 3 + 3) << "12 and 14 from one side, 13 from both";
    EXPECT_FALSE(consistent.result.stopped) << "a pass that found nothing more ended by itself";

    PassRun refused;
    refused.records[13] = entry(deca13());
    refused.records[14] = entry(grown(ico));
    refused.pass(13, 13, false);
    EXPECT_TRUE(refused.result.improvements.empty());
    EXPECT_EQ(refused.result.rounds, 1);
    EXPECT_EQ(refused.records[13].x, deca13()) << "a refused record keeps the old one";

    PassRun stopped;
    stopped.records = refused.records;
    stopped.pass(13, 13, true, [] { return true; });
    EXPECT_EQ(stopped.result.rounds, 0);
    EXPECT_EQ(stopped.relaxations, 0);
    EXPECT_TRUE(stopped.recorded.empty());
    EXPECT_TRUE(stopped.result.stopped);

    // Sizes without records and an empty table: no candidates, nothing recorded.
    PassRun empty;
    empty.pass(20, 30);
    EXPECT_EQ(empty.result.rounds, 1);
    EXPECT_EQ(empty.relaxations, 0);
}

// The best site of an icosahedron less a vertex is the gap; the others are distinct
// places on its surface, in order of their energy.
TEST(TablePass, GrowthSitesStartAtTheGapAndAreDistinct)
{
    const Positions ico = ico13();
    const Positions x = withoutParticle(ico, 5);
    const auto sites = bestGrowthSites(x, 3);
    ASSERT_EQ(sites.size(), 3u);
    for (int d = 0; d < 3; ++d) EXPECT_NEAR(sites[0][static_cast<std::size_t>(d)], ico.values()[static_cast<std::size_t>(15 + d)], 0.1);
    double last = -1e300;
    for (std::size_t i = 0; i < sites.size(); ++i) {
        Positions y = x;
        y.push_back({sites[i][0], sites[i][1], sites[i][2]});
        const double e = clusterEnergy(y);
        EXPECT_GE(e, last - 1e-12) << i;
        last = e;
        for (std::size_t j = 0; j < i; ++j) {
            const double dx = sites[i][0] - sites[j][0], dy = sites[i][1] - sites[j][1], dz = sites[i][2] - sites[j][2];
            EXPECT_GE(dx * dx + dy * dy + dz * dz, 0.25) << i << " " << j;
        }
    }
    EXPECT_EQ(bestGrowthSites(x, 0).size(), 0u);
    EXPECT_EQ(bestGrowthSites(Positions::fromValues({0, 0, 0}), 3).size(), 1u) << "one particle: the one place beside it";
}
