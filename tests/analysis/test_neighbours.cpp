// Neighbour lists, local-structure classes, the cluster type and label, the cap of
// twelve stored neighbours, and the hand-over of shells and lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>
#include <vector>

#include "Fixtures.h"
#include "analysis/Neighbours.h"
#include "analysis/Shells.h"

using analysis::adoptShellData;
using analysis::buildNeighbours;
using analysis::buildNeighboursInWindow;
using analysis::buildNeighboursPairwise;
using analysis::shellData;
using analysis::shellsFromOnCentroid;
using analysis::structureLabel;
using analysis::structureType;
using cluster::Cluster;

namespace {

std::vector<int> listOf(const Cluster& c, int m)
{
    std::vector<int> l;
    for (int k = 1; k <= c.neighbourCount[m]; ++k) l.push_back(c.neighbours[m][k]);
    return l;
}

std::vector<int> range(int from, int to)
{
    std::vector<int> v;
    for (int i = from; i <= to; ++i) v.push_back(i);
    return v;
}

int count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Fourteen particles all within 0.85 of each other, none closer than 0.05; with the
// window's lower bound at 0.01 every pair is in the window.
std::unique_ptr<Cluster> crowded14()
{
    Positions p;
    for (int i = 0; i < 14; ++i) p.push_back({0.07 * i, 0.03 * (i % 3), 0.05 * (i % 2)});
    auto c = fixtures::load(p);
    c->bondMin = 0.01;
    return c;
}

struct ClassCase {
    const char* name;
    Positions (*make)();
    int centreClass;
    const char* label;
};

void PrintTo(const ClassCase& c, std::ostream* os) { *os << c.name; }

class StructureClass : public testing::TestWithParam<ClassCase> {};

}  // namespace

TEST_P(StructureClass, ThirteenParticleClusters)
{
    const ClassCase& t = GetParam();
    auto c = fixtures::load(t.make());
    EXPECT_EQ(c->neighboursBuilt, 1);
    EXPECT_EQ(c->neighbourCount[1], 12);
    EXPECT_EQ(listOf(*c, 1), range(2, 13));
    EXPECT_EQ(c->particleClass[1], t.centreClass);
    for (int m = 2; m <= 13; ++m) EXPECT_EQ(c->particleClass[m], 0) << m;
    EXPECT_EQ(structureType(*c), t.centreClass);
    EXPECT_EQ(structureLabel(*c), t.label);
    EXPECT_EQ(c->classCountValid, 1);
    EXPECT_EQ(c->classCount[0], 12);
    EXPECT_EQ(c->classCount[t.centreClass], 1);
}

INSTANTIATE_TEST_SUITE_P(
    Known, StructureClass,
    testing::Values(ClassCase{"icosahedron", fixtures::icosahedron13, 1, "IC"},
                    ClassCase{"cuboctahedron", fixtures::cuboctahedron13, 3, "FU"},
                    ClassCase{"hexagonalClosePacked", fixtures::hcp13, 4, "FR"}),
    [](const testing::TestParamInfo<ClassCase>& info) { return std::string(info.param.name); });

TEST(Neighbours, IcosahedronVertexListsAndTheWindowIsStrict)
{
    auto c = fixtures::load(fixtures::icosahedron13());
    // Each vertex: the centre and its five adjacent vertices, in number order.
    for (int m = 2; m <= 13; ++m) {
        const std::vector<int> l = listOf(*c, m);
        ASSERT_EQ(l.size(), 6u);
        EXPECT_EQ(l[0], 1);
        EXPECT_TRUE(std::is_sorted(l.begin(), l.end()));
    }
    // A pair exactly at the bounds is not in the window.
    auto d = fixtures::load({{0, 0, 0}, {1.2, 0, 0}, {-0.8, 0, 0}, {0, 1.0, 0}});
    EXPECT_EQ(listOf(*d, 1), (std::vector<int>{4}));
    EXPECT_EQ(d->particleClass[1], 6);   // exactly one particle in the window
    EXPECT_EQ(d->particleClass[2], 6);   // none
}

TEST(Neighbours, ThirteenOrMoreInTheWindowStoreTheTwelveLowest)
{
    auto c = crowded14();
    buildNeighbours(*c);
    for (int m = 1; m <= 14; ++m) {
        EXPECT_EQ(c->neighbourCount[m], 12);
        std::vector<int> expected;
        for (int h = 1; h <= 14 && expected.size() < 12; ++h)
            if (h != m) expected.push_back(h);
        EXPECT_EQ(listOf(*c, m), expected);
        EXPECT_EQ(c->particleClass[m], 6);
    }
}

TEST(Neighbours, PairwiseBuildStopsAtTwelve)
{
    auto c = crowded14();
    buildNeighboursPairwise(*c);
    EXPECT_EQ(listOf(*c, 1), range(2, 13));
    // Every list is full before its scan reaches 14, so particle 14 is in no list and
    // gets none (in particular not particle 1).
    EXPECT_TRUE(listOf(*c, 14).empty());
    for (int m = 3; m <= 13; ++m) {
        std::vector<int> expected = range(1, m - 1), after = range(m + 1, 13);
        expected.insert(expected.end(), after.begin(), after.end());
        EXPECT_EQ(listOf(*c, m), expected);
    }
    EXPECT_EQ(listOf(*c, 2), (std::vector<int>{1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
    for (int i = 0; i < 14; ++i) EXPECT_EQ(c->capa[i], 0);
    EXPECT_EQ(c->classCountValid, 0);
}

TEST(Neighbours, WindowBuildWritesTheDiagnosticOncePerParticle)
{
    auto c = crowded14();
    testing::internal::CaptureStdout();
    buildNeighboursInWindow(*c, 0.01, 1.2);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(count(out, "Mas de 12 Vecinos"), 14);
    for (int m = 1; m <= 14; ++m) {
        std::vector<int> expected;
        for (int h = 1; h <= 14 && expected.size() < 12; ++h)
            if (h != m) expected.push_back(h);
        EXPECT_EQ(listOf(*c, m), expected);
    }
}

TEST(Neighbours, DiagnosticListsTheBondWindowInDefaultNotation)
{
    // Particle 1 has 13 others at distance 0.5 in the build's window (0.1, 0.6); the
    // listing uses the bond window (0.8, 1.2), where only particle 15 (0-based 14) lies.
    Positions p{{0, 0, 0}};
    for (int i = 0; i < 13; ++i) {
        const double a = 0.4 * i;
        p.push_back({0.5 * std::cos(a), 0.5 * std::sin(a), 0.0});
    }
    p.push_back({0, 0, 1.0 / 3.0 + 0.7});
    auto c = fixtures::load(p);
    std::cout << std::fixed;   // the listing does not depend on the caller's settings
    testing::internal::CaptureStdout();
    buildNeighboursInWindow(*c, 0.1, 0.6);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(std::cout.flags() & std::ios::fixed);
    std::cout << std::defaultfloat;
    EXPECT_EQ(out, "\n Mas de 12 Vecinos. Particula 0 \n14(1.03333)van1");
}

TEST(Neighbours, TypeRulesForParticularSizes)
{
    // Any cluster of 924 particles is of type 1; from 3872 on there is no type.
    auto c = fixtures::load(fixtures::cubicBall(924));
    EXPECT_EQ(structureType(*c), 1);
    EXPECT_EQ(structureLabel(*c), "IC");
    auto d = fixtures::load(fixtures::fccBall(3872));
    EXPECT_EQ(structureType(*d), 0);
    EXPECT_EQ(structureLabel(*d), "");
    // A face-centred cubic ball: class 3 inside, type 3.
    auto e = fixtures::load(fixtures::fccBall(201));
    EXPECT_EQ(e->particleClass[1], 3);
    EXPECT_EQ(structureType(*e), 3);
    EXPECT_EQ(structureLabel(*e), "FU");
}

TEST(Neighbours, ShellDataTravelsToAnotherCluster)
{
    auto source = fixtures::load(fixtures::icosahedron13());
    auto target = fixtures::load(fixtures::cuboctahedron13(), "other.txt");
    target->shellMin = 3;
    target->classCountValid = 0;
    adoptShellData(*target, shellData(*source));
    for (int i = 0; i < 13; ++i) EXPECT_EQ(target->capa[i], source->capa[i]);
    for (int m = 1; m <= 13; ++m) EXPECT_EQ(listOf(*target, m), listOf(*source, m));
    EXPECT_EQ(target->shellMax, 1);
    EXPECT_EQ(target->shellMin, 0);
    EXPECT_EQ(target->classCountValid, 1);
}

TEST(Neighbours, AdoptedListsKeepOnlyParticlesOfTheTarget)
{
    auto source = fixtures::load(fixtures::fccBall(19));
    Positions few = fixtures::fccBall(13);
    auto target = fixtures::load(few, "small.txt");
    adoptShellData(*target, shellData(*source));
    for (int m = 1; m <= 13; ++m)
        for (int k : listOf(*target, m)) EXPECT_LE(k, 13);
    shellsFromOnCentroid(*target);   // the layering walks only existing particles
    EXPECT_EQ(target->capa[0], 0);
}

TEST(NeighboursDeath, ShellDataOfASmallerClusterIsFatal)
{
    auto source = fixtures::load(fixtures::cuboctahedron13());
    auto target = fixtures::load(fixtures::fccBall(19), "big.txt");
    EXPECT_EXIT(adoptShellData(*target, shellData(*source)), testing::ExitedWithCode(1),
                "^\\*\\*\\*Error: indice ilegal  = \\[14\\] Rango=13 ,1\n$");
}
