// The cell-grid neighbour builds against the all-pairs forms: the same lists in the
// same order, the same counts, classes, shells and diagnostics.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "Fixtures.h"
#include "analysis/Load.h"
#include "analysis/Neighbours.h"
#include "analysis/NeighboursReference.h"
#include "analysis/Shells.h"

using analysis::buildNeighbours;
using analysis::buildNeighboursInWindow;
using analysis::buildNeighboursInWindowReference;
using analysis::buildNeighboursPairwise;
using analysis::buildNeighboursPairwiseReference;
using analysis::buildNeighboursReference;
using analysis::loadCluster;
using analysis::shellsBySphereQuiet;
using analysis::shellsFromStructuralCentre;
using analysis::structureType;
using cluster::Cluster;

namespace {

// Loads each point set twice, runs the fast build on one cluster and the all-pairs build on the
// other, and compares everything they leave behind, console text included. The builds overwrite
// lists and shells in the cluster itself, so both clusters must go through the same steps in the
// same order. Shells are computed by the same function on both sides, so a difference there points
// back to the lists or classes it started from.
struct Shape {
    const char* name;
    Positions points;
};

Positions shifted(Positions p, double dx, double dy, double dz)
{
    for (Point3& q : p) q = {q.x + dx, q.y + dy, q.z + dz};
    return p;
}

// With cubic spacing 1.2 the next distance is about 1.70, so only the pairs at the upper bound are
// in doubt. With 0.8 the face diagonals, about 1.13, are inside the bond window whatever happens
// to the pairs at the lower bound.
Positions scaled(Positions p, double f)
{
    for (Point3& q : p) q = {q.x * f, q.y * f, q.z * f};
    return p;
}

// Two balls of 400 points, each about 4 in radius and some 1158 apart, so nearly all of the box
// around them is empty and no pair across the gap falls in a window.
Positions twoFarGroups()
{
    Positions p = fixtures::fccBall(400);
    const Positions far = shifted(fixtures::fccBall(400), 1e3, -3e2, 5e2);
    p.insert(p.end(), far.begin(), far.end());
    return p;
}

std::vector<Shape> shapes()
{
    return {
        {"fccBall", fixtures::fccBall(2000)},
        {"cubicBall", fixtures::cubicBall(1500)},
        // Spacings at the window's bounds: whether a pair is in depends on the last bit
        // of the distance, so both builds must compute it the same way.
        {"cubicAtUpperBound", scaled(fixtures::cubicBall(700), 1.2)},
        {"cubicAtLowerBound", scaled(fixtures::cubicBall(700), 0.8)},
        {"fccFarFromOrigin", shifted(fixtures::fccBall(1200), 1e6, -2.5e6, 7e5)},
        {"randomDense", fixtures::randomCluster(1500, 8.0, 11)},
        {"randomSparse", fixtures::randomCluster(800, 20.0, 12)},
        {"twoFarGroups", twoFarGroups()},
    };
}

// Lists count from 1 and are compared slot by slot, so the order matters as well as the content.
// An ASSERT in this helper leaves only the helper; the calling test goes on.
void expectSameLists(const Cluster& fast, const Cluster& ref, const char* what)
{
    ASSERT_EQ(fast.neighbourCount.upBound(), ref.neighbourCount.upBound()) << what;
    for (int m = 1; m <= ref.particleCount; ++m) {
        ASSERT_EQ(fast.neighbourCount[m], ref.neighbourCount[m]) << what << " particle " << m;
        for (int k = 1; k <= ref.neighbourCount[m]; ++k)
            ASSERT_EQ(fast.neighbours[m][k], ref.neighbours[m][k]) << what << " particle " << m << " slot " << k;
    }
}

// Unlike the lists, capa is indexed from 0.
void expectSameShells(const Cluster& fast, const Cluster& ref, const char* what)
{
    EXPECT_EQ(fast.shellMax, ref.shellMax) << what;
    for (int i = 0; i < ref.particleCount; ++i) ASSERT_EQ(fast.capa[i], ref.capa[i]) << what << " particle " << i;
}

// Console text of the two builds; a mismatch is reported at its first differing
// place (a line diff of long texts would be far too costly).
void expectSameText(const std::string& fast, const std::string& ref)
{
    if (fast == ref) return;
    // If one text is a prefix of the other, the scan stops at the shorter length, where substr
    // gives an empty string instead of throwing.
    std::size_t at = 0;
    while (at < fast.size() && at < ref.size() && fast[at] == ref[at]) ++at;
    ADD_FAILURE() << "console text differs at offset " << at << ": fast [" << fast.substr(at, 80)
                  << "] reference [" << ref.substr(at, 80) << "]";
}

// Without this, googletest would print the parameter as raw bytes.
void PrintTo(const Shape& s, std::ostream* os) { *os << s.name; }

class FastNeighbours : public testing::TestWithParam<Shape> {};

}  // namespace

TEST_P(FastNeighbours, SameAsAllPairs)
{
    fixtures::writeClusterFile("shape.txt", GetParam().points);
    const std::unique_ptr<Cluster> fastLoaded = loadCluster("shape.txt"), refLoaded = loadCluster("shape.txt");
    Cluster& fast = *fastLoaded;
    Cluster& ref = *refLoaded;

    buildNeighbours(fast);
    buildNeighboursReference(ref);
    expectSameLists(fast, ref, "classifying build");
    for (int m = 1; m <= ref.particleCount; ++m) ASSERT_EQ(fast.particleClass[m], ref.particleClass[m]) << m;
    EXPECT_EQ(structureType(fast), structureType(ref));
    for (int c = 0; c <= 6; ++c) EXPECT_EQ(fast.classCount[c], ref.classCount[c]);
    shellsFromStructuralCentre(fast);
    shellsFromStructuralCentre(ref);
    expectSameShells(fast, ref, "structural centre");

    // Replaces the lists of the classifying build in both clusters, so that build had to be
    // compared before this point.
    buildNeighboursPairwise(fast);
    buildNeighboursPairwiseReference(ref);
    expectSameLists(fast, ref, "pairwise build");
    // Checked before the sphere shells are computed, because those overwrite what the build itself
    // left in capa.
    for (int i = 0; i < ref.particleCount; ++i) ASSERT_EQ(fast.capa[i], ref.capa[i]);
    shellsBySphereQuiet(fast);
    shellsBySphereQuiet(ref);
    expectSameShells(fast, ref, "sphere");

    // In the face-centred cubic ball the first window holds just the 12 nearest at distance 1. The
    // second also takes in the 6 at about 1.414, so inner particles have 18 and exceed the cap of
    // twelve.
    for (const auto& [low, high] : {std::pair{0.9, 1.1}, std::pair{0.5, 1.45}}) {
        // Googletest allows one stdout capture at a time, so each build's text is fetched before
        // the next capture starts.
        testing::internal::CaptureStdout();
        buildNeighboursInWindow(fast, low, high);
        const std::string fastOut = testing::internal::GetCapturedStdout();
        testing::internal::CaptureStdout();
        buildNeighboursInWindowReference(ref, low, high);
        const std::string refOut = testing::internal::GetCapturedStdout();
        expectSameLists(fast, ref, "window build");
        expectSameText(fastOut, refOut);
    }
}

// The shape name becomes part of the test name, so it must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Shapes, FastNeighbours, testing::ValuesIn(shapes()),
                         [](const testing::TestParamInfo<Shape>& info) { return std::string(info.param.name); });

TEST(FastNeighboursCrowded, WindowDiagnosticsMatchOnAWideWindow)
{
    // Many particles beyond the twelfth: every diagnostic, with its listing, must
    // come out the same and in the same order.
    fixtures::writeClusterFile("crowd.txt", fixtures::randomCluster(250, 4.5, 5));
    const std::unique_ptr<Cluster> fastLoaded = loadCluster("crowd.txt"), refLoaded = loadCluster("crowd.txt");
    Cluster& fast = *fastLoaded;
    Cluster& ref = *refLoaded;
    testing::internal::CaptureStdout();
    // At 250 points in a cube of side 4.5, an inner particle has on average about 47 others in
    // this window, far above twelve.
    buildNeighboursInWindow(fast, 0.3, 1.6);
    const std::string fastOut = testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    buildNeighboursInWindowReference(ref, 0.3, 1.6);
    const std::string refOut = testing::internal::GetCapturedStdout();
    expectSameLists(fast, ref, "wide window");
    // Guards against two empty outputs passing as equal.
    EXPECT_GT(fastOut.size(), 1000u);
    expectSameText(fastOut, refOut);
}

TEST(FastNeighboursCrowded, WindowsWithoutAGridFallBackToAllPairs)
{
    // An empty or unbounded window cannot use cells; the results still agree.
    fixtures::writeClusterFile("few.txt", fixtures::randomCluster(60, 3.0, 9));
    const std::unique_ptr<Cluster> fastLoaded = loadCluster("few.txt"), refLoaded = loadCluster("few.txt");
    Cluster& fast = *fastLoaded;
    Cluster& ref = *refLoaded;
    // The first window has its bounds reversed and the second ends at 0, so no distance fits
    // either. The third takes in every pair farther apart than 2, which the cube of side 3 allows.
    for (const auto& [low, high] : {std::pair{0.5, -1.0}, std::pair{-1.0, 0.0}, std::pair{2.0, std::numeric_limits<double>::infinity()}}) {
        testing::internal::CaptureStdout();
        buildNeighboursInWindow(fast, low, high);
        const std::string fastOut = testing::internal::GetCapturedStdout();
        testing::internal::CaptureStdout();
        buildNeighboursInWindowReference(ref, low, high);
        expectSameText(fastOut, testing::internal::GetCapturedStdout());
        expectSameLists(fast, ref, "odd window");
    }
}
