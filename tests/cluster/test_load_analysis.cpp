// The analysis that closes every load: bounding radius, neighbour lists, shells.
#include <gtest/gtest.h>

#include <cstdlib>

#include "analysis/Load.h"
#include "analysis/Neighbours.h"
#include "cluster/Cluster.h"
#include "TestFiles.h"

using analysis::loadCluster;
using analysis::structureLabel;
using cluster::Cluster;

using namespace testfiles;

namespace {

std::string examplesFolder()
{
    return std::string(CLUSTERLAB_TEST_DATA_DIR) + "/../../examples/";
}

// The cubic block -2..2 in every direction, spacing 1.0 (125 half-unit points).
std::vector<std::string> cubicBlock()
{
    std::vector<std::string> p;
    // z runs fastest, so a point's index is 25(x+2) + 5(y+2) + (z+2): the corner (-2,-2,-2) is 0
    // and the origin is 50 + 10 + 2 = 62.
    for (int x = -2; x <= 2; ++x)
        for (int y = -2; y <= 2; ++y)
            for (int z = -2; z <= 2; ++z) p.push_back(particleLine(x, y, z));
    return p;
}

// Expands to an ASSERT, so a failed check leaves the calling test before it looks at the shells.
// It works only in functions returning void.
#define EXPECT_NEIGHBOURS_BUILT(c) ASSERT_EQ((c).neighboursBuilt, 1)

}  // namespace

TEST(LoadAnalysis, IcosahedronGetsCoreAndOneShell)
{
    const std::unique_ptr<Cluster> cLoaded = loadCluster(examplesFolder() + "ico13.txt");
    Cluster& c = *cLoaded;
    EXPECT_NEIGHBOURS_BUILT(c);
    EXPECT_NEAR(c.boundingRadius, 1.0, 1e-12);
    EXPECT_EQ(c.capa[0], 0);
    for (int i = 1; i < 13; ++i) EXPECT_EQ(c.capa[i], 1) << i;
    EXPECT_EQ(c.shellMax, 1);
    // neighbourCount is indexed from 1 while capa is indexed from 0, so entry 1 belongs to
    // particle 0, the centre that touches all 12 others.
    EXPECT_EQ(c.neighbourCount[1], 12);
    EXPECT_EQ(c.initialWireMode, 1);
}

TEST(LoadAnalysis, LatticeKeepsWideBondsUnlessAPieceIsUnreached)
{
    // The header holds the number of coordinates, three for each particle, not the number of
    // particles.
    writeText("block.txt", clusterText(3 * 125, cubicBlock()));
    const std::unique_ptr<Cluster> blockLoaded = loadCluster("block.txt");
    Cluster& block = *blockLoaded;
    EXPECT_NEIGHBOURS_BUILT(block);
    EXPECT_EQ(block.initialWireMode, 2);
    EXPECT_EQ(block.capa[62], 0);   // the particle at the origin is the core
    for (int i = 0; i < 125; ++i) ASSERT_NE(block.capa[i], 99) << i;

    // Two far particles the shells cannot reach from the block: radial shells for all.
    std::vector<std::string> p = cubicBlock();
    // The two lie 1.0 apart, so they have each other as neighbours, but 28 away from the nearest
    // face of the block. Appended last, they take indices 125 and 126.
    p.push_back(particleLine(30, 0, 0));
    p.push_back(particleLine(31, 0, 0));
    writeText("pieces.txt", clusterText(3 * 127, p));
    const std::unique_ptr<Cluster> piecesLoaded = loadCluster("pieces.txt");
    Cluster& pieces = *piecesLoaded;
    EXPECT_EQ(pieces.initialWireMode, 1);
    // A radial shell is the distance from the centre rounded to a whole number, here 30 and 31;
    // the corner of the block at 3.46 falls in shell 3.
    EXPECT_EQ(pieces.capa[125], 30);
    EXPECT_EQ(pieces.capa[126], 31);
    EXPECT_EQ(pieces.shellMax, 31);
    EXPECT_EQ(pieces.capa[0], 3);   // (-2,-2,-2): distance 3.46
}

TEST(LoadAnalysis, LargeClusterGetsRadialShells)
{
    // 10000 particles: a far grid plus two particles at distances 2.4 and 2.5.
    std::vector<std::string> p{particleLine(2.4, 0, 0), particleLine(0, 2.5, 0)};
    // The full grid would have 22^3 = 10648 points; the size test in each loop stops it at 9998,
    // which with the two particles placed first makes exactly 10000.
    for (int x = 0; x < 22 && p.size() < 10000; ++x)
        for (int y = 0; y < 22 && p.size() < 10000; ++y)
            for (int z = 0; z < 22 && p.size() < 10000; ++z) p.push_back(particleLine(20 + x, y, z));
    writeText("large.txt", clusterText(3 * 10000, p));
    const std::unique_ptr<Cluster> cLoaded = loadCluster("large.txt");
    Cluster& c = *cLoaded;
    EXPECT_NEIGHBOURS_BUILT(c);
    // Distances 2.4 and 2.5 sit on either side of the rounding edge: the first goes down to 2, the
    // second up to 3. Truncation would put both in shell 2.
    EXPECT_EQ(c.capa[0], 2);
    EXPECT_EQ(c.capa[1], 3);
    EXPECT_GT(c.boundingRadius, 10.0);
}

TEST(LoadAnalysis, ExampleClustersLoadWithTheirStructure)
{
    struct Case {
        const char* file;
        int count;
        const char* label;
        int wireMode;
    };
    // Both 4000-particle lattices expect an empty label, so only the wire mode tells them apart: 1
    // for fcc, 2 for cubic.
    const Case cases[] = {
        {"ico13.txt", 13, "IC", 1},   {"ico55.txt", 55, "IC", 1},     {"ico147.txt", 147, "IC", 1},
        {"cubo13.txt", 13, "FU", 1},  {"hcp13.txt", 13, "FR", 1},     {"to38.txt", 38, "FU", 1},
        {"fcc_lattice_4000.txt", 4000, "", 1}, {"cubic_lattice_4000.txt", 4000, "", 2},
    };
    for (const Case& k : cases) {
        const std::unique_ptr<Cluster> cLoaded = loadCluster(examplesFolder() + k.file);
        Cluster& c = *cLoaded;
        EXPECT_EQ(c.particleCount, k.count) << k.file;
        EXPECT_EQ(structureLabel(c), k.label) << k.file;
        EXPECT_EQ(c.initialWireMode, k.wireMode) << k.file;
        // ASSERT stops at the first bad particle, which keeps a broken load from printing
        // thousands of failures.
        for (int i = 0; i < c.particleCount; ++i) ASSERT_NE(c.capa[i], 99) << k.file << " particle " << i;
        // Nearest neighbours 1.0 apart: every particle has a neighbour in the window.
        for (int m = 1; m <= c.particleCount; ++m) ASSERT_GT(c.neighbourCount[m], 0) << k.file << " " << m;
    }
}
