// Picking: the hit test and what the pick commands do with a hit.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include <sys/stat.h>

#include "analysis/Geometry.h"
#include "analysis/Shells.h"
#include "analysis/Switches.h"
#include "platform/FolderLock.h"
#include "render/PickMath.h"
#include "viewer/Picking.h"
#include "tests/render/RenderTestSupport.h"

using cluster::Cluster;
using viewer::addParticleAtSelection;
using viewer::alignOverlayOnSelection;
using viewer::applySelectionWindow;
using viewer::moveOverlayToCentroid;
using viewer::pickCentre;
using viewer::pickCentreByNumber;
using viewer::pickOverlayAlign;
using viewer::pickToggle;

using render::hitTest;
using render::perspectiveMatrix;
using render::PickMatrices;
using render::pickMatricesSource;
using render::unProject;

using analysis::alignDirection;
using analysis::position;
using analysis::setOn;
using analysis::shellsFromCentre;

using view::ViewState;

namespace {

// Each test has its own ViewState rather than the program's global one, so nothing carries over
// from one test to the next.
struct PickTest : ::testing::Test {
    ViewState v;
    // The pick commands take their matrices from this replaceable source; with a fixed camera they
    // need no window.
    void SetUp() override { pickMatricesSource() = [] { return defaultMatrices(); }; }
    static PickMatrices defaultMatrices()
    {
        PickMatrices m;
        // A 45 degree field of view, square, with the near plane at 1 and the far plane at 425.
        // The model-view matrix keeps its default, the identity.
        perspectiveMatrix(45.0, 1.0, 1.0, 425.0, m.projection);
        return m;
    }
    // Puts the new cluster into the view and returns it for direct editing. A second call replaces
    // it, so a reference from an earlier call must not be used after that.
    Cluster& current(const Positions& pts)
    {
        v.currentCluster = makeCluster(pts);
        return *v.currentCluster;
    }
};

// ---- hit test ------------------------------------------------------------------------------

TEST_F(PickTest, LowerIndexWinsEvenWhenBehind)
{
    Cluster& c = current({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    // Particle 2 is the obvious target: exactly on the ray and 40 units nearer than particle 1.
    // Particle 1 is still the answer, because the first index within reach wins and depth is not
    // compared.
    putOnRay(c, 2, -280.0f);             // nearest to the viewer, on the ray
    c.eyeX[1] = 1.5f;                    // within 2 units, behind particle 2
    c.eyeY[1] = 0.0f;
    c.eyeZ[1] = -320.0f;
    EXPECT_EQ(hitTest(c, kCentreX, kCentreY, defaultMatrices()), 1);
}

TEST_F(PickTest, ParticleOutsideShellRangeCannotBeHitButNoShellCan)
{
    Cluster& c = current({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    // With all three on the ray, only the shell rule decides which one is found.
    for (int i = 0; i < 3; ++i) putOnRay(c, i);
    // Shell 5 lies above shellMax 3 and is passed over, while 99, which means "no shell", is
    // exempt from the limit, so particle 1 is hit.
    c.capa[0] = 5;
    c.capa[1] = 99;
    c.shellMax = 3;
    EXPECT_EQ(hitTest(c, kCentreX, kCentreY, defaultMatrices()), 1);
    // Shell 4 is an ordinary number above the limit, so particle 1 drops out too and the hit moves
    // on to particle 2.
    c.capa[1] = 4;
    EXPECT_EQ(hitTest(c, kCentreX, kCentreY, defaultMatrices()), 2);
    // Switch state and half-space filters are not consulted.
    c.onFlag[2] = -1;
    c.clipX = 2;
    EXPECT_EQ(hitTest(c, kCentreX, kCentreY, defaultMatrices()), 2);
}

TEST_F(PickTest, HitRadiusIsTwoEyeUnits)
{
    Cluster& c = current({{0, 0, 0}});
    c.eyeX[0] = 1.99f;
    c.eyeY[0] = 0.0f;
    EXPECT_EQ(hitTest(c, kCentreX, kCentreY, defaultMatrices()), 0);
    // The limit itself is outside: 1.99 is a hit and 2.0 is not.
    c.eyeX[0] = 2.0f;
    EXPECT_EQ(hitTest(c, kCentreX, kCentreY, defaultMatrices()), -1);
}

// With identity matrices the near point is (X, Y, -1) and the far point (X, Y, 1) for the
// pointer's normalised position (X, Y). The ray point is t times the far point, so a
// particle at depth -1 (t = 0) is found at the origin, not at (X, Y).
TEST_F(PickTest, RayPointIsTTimesFarPoint)
{
    // PickMatrices starts out as identity matrices, which keeps the ray simple enough to work out
    // by hand.
    PickMatrices identity;
    Cluster& c = current({{0, 0, 0}, {0, 0, 0}});
    c.eyeX[0] = -0.9f;                   // where the pointer's near point really is
    c.eyeY[0] = 0.9f;
    c.eyeZ[0] = -1.0f;
    c.eyeX[1] = 0.0f;
    c.eyeY[1] = 0.0f;
    c.eyeZ[1] = -1.0f;
    // Pointer (30, 29): X = 2*30/600 - 1 = -0.9, window row 570: Y = 0.9.
    EXPECT_EQ(hitTest(c, 30, 29, identity), 0);   // (0.9 apart: inside 2 units)
    // Particle 0 is now 2.5 from the origin along both axes and out of reach, so the answer passes
    // to particle 1, which lies at the origin.
    c.eyeX[0] = -2.5f;
    c.eyeY[0] = 2.5f;
    EXPECT_EQ(hitTest(c, 30, 29, identity), 1);
}

TEST_F(PickTest, UnProjectInvertsThePerspective)
{
    PickMatrices m = defaultMatrices();
    Point3 nearP, farP;
    // Window depth 0 is the near plane and depth 1 the far plane. The viewer looks along -z, so
    // the middle of the 600 by 600 window comes back as z = -1 and z = -425.
    ASSERT_TRUE(unProject(300, 300, 0.0, m.modelView, m.projection, m.viewport, nearP));
    ASSERT_TRUE(unProject(300, 300, 1.0, m.modelView, m.projection, m.viewport, farP));
    EXPECT_NEAR(nearP.z, -1.0, 1e-9);
    EXPECT_NEAR(farP.z, -425.0, 1e-6);
    EXPECT_NEAR(farP.x, 0.0, 1e-9);
    Point3 corner;
    ASSERT_TRUE(unProject(600, 600, 0.0, m.modelView, m.projection, m.viewport, corner));
    // At the window's edge the ray is half the field of view off the axis; on the near plane at
    // distance 1 this gives x = tan(22.5 degrees), about 0.414.
    EXPECT_NEAR(corner.x, std::tan(22.5 * M_PI / 180.0), 1e-9);
    // A projection of zeros has no inverse, and unProject has to say so by returning false.
    double singular[16] = {0};
    EXPECT_FALSE(unProject(1, 1, 0.0, m.modelView, singular, m.viewport, corner));
}

// ---- toggle pick -----------------------------------------------------------------------------

TEST_F(PickTest, NoHitDoesNothingAndPrintsNothing)
{
    // No particle is put on the ray, so the pointer at the window's centre finds nothing.
    Cluster& c = current({{0, 0, 0}, {1, 0, 0}});
    v.selected = 1;
    testing::internal::CaptureStdout();
    pickToggle(v, kCentreX, kCentreY);
    pickCentre(v, kCentreX, kCentreY);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(v.selected, 1);
    EXPECT_EQ(c.onFlag[0], 1);
    // A centre pick that misses is not counted either.
    EXPECT_EQ(v.centreCount, 0);
}

TEST_F(PickTest, FourTogglePicksFillSlotsThenOverwriteSlotZero)
{
    Cluster& c = current({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0.5, -1}});
    v.Menu = 1;
    c.capa[3] = 2;
    testing::internal::CaptureStdout();
    for (int i = 0; i < 4; ++i) {
        // Without this the particles picked earlier would still lie on the ray, and their lower
        // index would win over particle i.
        clearEyes(c);
        putOnRay(c, i);
        pickToggle(v, kCentreX, kCentreY);
    }
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(v.selected, 0);
    // Picks 0, 1 and 2 fill slots 0 to 2. The fourth pick starts again at slot 0, so the slots
    // hold 3, 1, 2 and selected is back at 0.
    EXPECT_EQ(v.selPoints[0], 3);
    EXPECT_EQ(v.selPoints[1], 1);
    EXPECT_EQ(v.selPoints[2], 2);
    // Each of the four particles was picked once and so switched off once.
    EXPECT_EQ(c.onCount, 0);
    // The printed "pto" is the slot plus one, so the first and the fourth pick both show 1. "flg"
    // is the state after the toggle.
    EXPECT_NE(out.find("Cto sel pto=1 V=000 capa=0 flg=0\nV=000 [0.000000 0.000000 0.000000]\n"),
              std::string::npos);
    EXPECT_NE(out.find("Cto sel pto=1 V=003 capa=2 flg=0\nV=003 [3.000000 0.500000 -1.000000]\n"),
              std::string::npos);
    EXPECT_NE(out.find("Cto sel pto=3 V=002"), std::string::npos);
}

TEST_F(PickTest, EditModeTwoWritesSlotZeroAndSetsAlignPending)
{
    Cluster& c = current({{0, 0, 0}, {1, 0, 0}});
    v.Menu = 2;
    v.selected = 0;
    putOnRay(c, 1);
    testing::internal::CaptureStdout();
    // Picking twice in mode 2 uses slot 0 both times, where mode 1 would have moved on to the next
    // slot; slot 1 therefore keeps its 0.
    pickToggle(v, kCentreX, kCentreY);
    pickToggle(v, kCentreX, kCentreY);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(v.selected, 0);
    EXPECT_EQ(v.selPoints[0], 1);
    EXPECT_EQ(v.selPoints[1], 0);
    EXPECT_EQ(v.alignPending, 1);
    EXPECT_EQ(c.onFlag[1], 1);           // toggled off and on again
}

TEST_F(PickTest, ExcludedParticleIsSwitchedOn)
{
    Cluster& c = current({{0, 0, 0}, {1, 0, 0}});
    // -1 marks an excluded particle, a third state beside on and off. onCount is lowered by hand
    // to agree with it.
    c.onFlag[0] = -1;
    c.onCount = 1;
    putOnRay(c, 0);
    testing::internal::CaptureStdout();
    pickToggle(v, kCentreX, kCentreY);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Cto sel pto=1 V=000 capa=0 flg=1\nV=000 [0.000000 0.000000 0.000000]\n");
    // The pick brings it straight to 1, and onCount rises from 1 to 2.
    EXPECT_EQ(c.onFlag[0], 1);
    EXPECT_EQ(c.onCount, 2);
}

// ---- centre picks and shell numbering -----------------------------------------------------------

// A chain 0 - 1 - 2 - 3 - 4 plus the unconnected particle 5.
struct CentreTest : PickTest {
    Cluster* c = nullptr;
    void SetUp() override
    {
        // The base SetUp installs the matrices the picks need; an override that left it out would
        // pick with whatever source was there before.
        PickTest::SetUp();
        c = &current({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {9, 9, 9}});
        // Each bond is entered on both sides, since the numbering walks from a particle to the
        // neighbours in its own list. Particle 5 has none and cannot be reached.
        setNeighbours(*c, {{1}, {0, 2}, {1, 3}, {2, 4}, {3}, {}});
    }
    // Picks particle i alone: the other particles are taken off the ray first, so no lower index
    // can be hit instead. Returns what the pick printed.
    std::string pickAt(int i)
    {
        clearEyes(*c);
        putOnRay(*c, i);
        testing::internal::CaptureStdout();
        pickCentre(v, kCentreX, kCentreY);
        return testing::internal::GetCapturedStdout();
    }
    std::vector<int> shells() const
    {
        std::vector<int> s;
        for (int i = 0; i < c->particleCount; ++i) s.push_back(c->capa[i]);
        return s;
    }
};

TEST_F(CentreTest, FirstNumbersSecondAddsAgainRemovesLastLeavesAll99)
{
    EXPECT_EQ(pickAt(0), "Centro V=000 [0.000000 0.000000 0.000000] capa=0\n");
    EXPECT_EQ(shells(), (std::vector<int>{0, 1, 2, 3, 4, 99}));
    EXPECT_EQ(c->shellMax, 4);
    EXPECT_EQ(c->hasCentre, 1);
    EXPECT_EQ(v.centreParticle, 0);

    // With centres at both ends, each particle gets the distance to the nearer one: particle 3 is
    // three steps from 0 but one step from 4, so its shell is 1.
    pickAt(4);
    EXPECT_EQ(shells(), (std::vector<int>{0, 1, 2, 1, 0, 99}));
    EXPECT_EQ(c->shellMax, 2);

    // Removed as a centre, it is numbered again from particle 0.
    EXPECT_EQ(pickAt(4), "Centro V=004 [4.000000 0.000000 0.000000] capa=4\n");
    EXPECT_EQ(shells(), (std::vector<int>{0, 1, 2, 3, 4, 99}));

    pickAt(0);
    // When the last centre is removed there is nothing to number from, so every particle goes to
    // 99 and shellMax to 0.
    EXPECT_EQ(shells(), (std::vector<int>(6, 99)));
    EXPECT_EQ(c->shellMax, 0);
    // centreCount counts the picks, removals included, and not the centres that are left: four
    // picks, no centre.
    EXPECT_EQ(v.centreCount, 4);
}

TEST_F(CentreTest, CentreWithoutNeighboursGivesShellMaxZero)
{
    pickAt(5);
    EXPECT_EQ(shells(), (std::vector<int>{99, 99, 99, 99, 99, 0}));
    // The 99 of unreached particles does not count towards shellMax; the highest real shell is the
    // centre's own 0.
    EXPECT_EQ(c->shellMax, 0);
}

TEST_F(PickTest, OnlyTheFirstTwelveNeighboursPassTheNumbering)
{
    Positions pts(15);
    for (int i = 0; i < 15; ++i) pts[i] = {static_cast<double>(i), 0, 0};
    Cluster& c = current(pts);
    std::vector<std::vector<int>> lists(15);
    // Particle 0 gets exactly as many neighbours as a list can hold; 13 and 14 stand in no list at
    // all.
    for (int j = 1; j <= 12; ++j) lists[0].push_back(j);
    setNeighbours(c, lists);
    // The count may exceed the twelve stored entries, so it cannot serve as the loop limit over
    // them. Reading on to 14 would leave the list, and 13 and 14 are checked below to have stayed
    // at 99.
    c.neighbourCount[1] = 14;            // a crowded particle: more counted than stored
    shellsFromCentre(c, 0);
    for (int j = 1; j <= 12; ++j) EXPECT_EQ(c.capa[j], 1) << j;
    EXPECT_EQ(c.capa[13], 99);
    EXPECT_EQ(c.capa[14], 99);
    EXPECT_EQ(c.shellMax, 1);
}

TEST_F(PickTest, PiecesTheNumberingNeverReachesKeepNoShell)
{
    // A chain numbered from one end passes shell 99 on like any other; a separate pair
    // that the numbering never reaches keeps "no shell" (99) and never acts as shell 99.
    const int chain = 102;
    Positions pts(chain + 2);
    for (int i = 0; i < chain + 2; ++i) pts[i] = {static_cast<double>(i), 0, 0};
    Cluster& c = current(pts);
    std::vector<std::vector<int>> lists(chain + 2);
    for (int i = 0; i < chain; ++i) {
        if (i > 0) lists[i].push_back(i - 1);
        if (i + 1 < chain) lists[i].push_back(i + 1);
    }
    // The pair starts with the mark 99. If that were taken for a real shell 99, the step that
    // hands out shell 100 would give it to both of them.
    lists[chain] = {chain + 1};
    lists[chain + 1] = {chain};
    setNeighbours(c, lists);
    shellsFromCentre(c, 0);
    // Particle 99 really is in shell 99 and still passes the numbering on; otherwise particles 100
    // and 101 would never get their shells.
    EXPECT_EQ(c.capa[chain - 1], chain - 1);
    EXPECT_EQ(c.capa[chain], 99);
    EXPECT_EQ(c.capa[chain + 1], 99);
    EXPECT_EQ(c.shellMax, chain - 1);
}

TEST_F(PickTest, CentreByNumberRepeatsPromptUntilValid)
{
    Cluster& c = current({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    setNeighbours(c, {{1}, {0, 2}, {1}});
    // Three answers that must be refused (too high, not a number, negative) and then a valid one,
    // so the prompt is expected four times.
    std::istringstream in("7\nabc\n-1\n2\n");
    // std::cin reads from the string until its own buffer is put back. That has to happen before
    // the string stream goes out of scope, or cin would keep a pointer to a dead buffer.
    std::streambuf* old = std::cin.rdbuf(in.rdbuf());
    testing::internal::CaptureStdout();
    pickCentreByNumber(v);
    const std::string out = testing::internal::GetCapturedStdout();
    std::cin.rdbuf(old);
    const std::string prompt = "Give no. particle (0-2) =>\n";
    EXPECT_EQ(out, prompt + prompt + prompt + prompt +
                       "Centro V=002 [2.000000 0.000000 0.000000] capa=0\n");
    // The numbering starts at particle 2, so particle 0 at the other end of the chain is two steps
    // away.
    EXPECT_EQ(c.capa[0], 2);
    EXPECT_EQ(v.centreParticle, 0);      // unchanged by a typed index
    EXPECT_EQ(v.centreCount, 1);
}

TEST_F(PickTest, CentreByNumberAtEndOfInputChangesNothing)
{
    Cluster& c = current({{0, 0, 0}, {1, 0, 0}});
    setNeighbours(c, {{1}, {0}});
    // An ended input can never give a valid number, so the command has to give up and not repeat
    // its prompt for ever.
    std::istringstream in("");
    std::streambuf* old = std::cin.rdbuf(in.rdbuf());
    testing::internal::CaptureStdout();
    pickCentreByNumber(v);
    testing::internal::GetCapturedStdout();
    std::cin.rdbuf(old);
    EXPECT_EQ(v.centreCount, 0);
    // The shells are still 0, not 99, so no numbering was even begun.
    EXPECT_EQ(c.capa[0], 0);
    EXPECT_EQ(c.capa[1], 0);
}

// ---- overlay alignment ------------------------------------------------------------------------------

// Includes directions without a y part, which a turn about x made only for a y part
// would leave along x or z.
TEST_F(PickTest, AlignDirectionTurnsDifferenceOntoPlusY)
{
    // The differences between the two particles. {0, -1, 0} already lies on the y axis but points
    // the wrong way, so it needs a half turn.
    const Positions cases = {{1, 2, 3}, {-2, 0.5, -1}, {0, -1, 0}, {3, 0, 0}, {0, 0, -2}};
    for (const Point3& d : cases) {
        // The pair does not sit at the origin, so a turn that forgot to work with differences
        // would show.
        auto c = makeCluster({{0.5, -1, 2}, {0.5 + d.x, -1 + d.y, 2 + d.z}});
        alignDirection(*c, 1, 0);
        const Point3 a = position(*c, 1), b = position(*c, 0);
        const double len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        EXPECT_NEAR(a.x - b.x, 0.0, 1e-12);
        // A turn keeps the length: {3, 0, 0} has to end as (0, 3, 0). Checking the length with the
        // sign rules out both a flipped and a stretched result.
        EXPECT_NEAR(a.y - b.y, len, 1e-12);
        EXPECT_NEAR(a.z - b.z, 0.0, 1e-12);
    }
}

TEST_F(PickTest, PickOverlayAlignOnItsCentreRotatesNothing)
{
    v.overlayCluster = makeCluster({{1, 2, 3}, {0.5, 0.25, -1}});
    Cluster& o = *v.overlayCluster;
    // The picked particle is the overlay's centre itself, so there is no direction from one to the
    // other that could be turned.
    v.overlayCentreParticle = 1;
    putOnRay(o, 1);
    testing::internal::CaptureStdout();
    pickOverlayAlign(v, kCentreX, kCentreY);
    // This pick reports the particle as still on (flg=1): unlike pickToggle it does not switch it.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "pto=0 V=001 capa=0 flg=1\nV=001 [0.500000 0.250000 -1.000000]\n");
    // Compared exactly, since even a turn by zero degrees could leave rounding in the coordinates.
    EXPECT_EQ(o.positions[0].x, 1.0);
    EXPECT_EQ(o.positions[0].y, 2.0);
    EXPECT_EQ(o.positions[0].z, 3.0);
}

// ---- selection window -----------------------------------------------------------------------------

TEST_F(PickTest, SelectionWindowDefaultKeepsReferenceShellWithinThree)
{
    Cluster& c = current({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1.7, 0}, {0.5, 0, 0}, {5, 0, 0},
                          {0, 0, 1.75}});
    // Particle 0 is the reference, in shell 1. Particle 4 is close by but in shell 2; particle 5
    // is far away but in shell 0.
    const int shells[] = {1, 1, 1, 1, 2, 0, 1};
    for (int i = 0; i < 7; ++i) c.capa[i] = shells[i];
    v.selected = 0;
    v.selPoints[0] = 0;
    applySelectionWindow(v);
    // The window is in squared distance: 1.7 gives 2.89 and stays, 1.75 gives 3.0625 and goes, as
    // does particle 2 with 4. Particle 4 goes because of its shell, and particle 5 stays on
    // although its squared distance is 25.
    const int expected[] = {1, 1, 0, 1, 0, 1, 0};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(c.onFlag[i], expected[i]) << i;
    // vOn is the number of particles left on: 0, 1, 3 and 5.
    EXPECT_EQ(v.vOn, 4);
}

TEST_F(PickTest, SelectionWindowCentreIsMeanOfSelection)
{
    Cluster& c = current({{-1, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, 2}});
    // selected is the index of the last filled slot, so 1 means two particles. Their mean is the
    // origin, where particle 2 lies.
    v.selected = 1;
    v.selPoints[0] = 0;
    v.selPoints[1] = 1;
    v.windowLow = 0.5f;                  // drops the particle at the centre itself
    v.windowHigh = 3.0f;
    applySelectionWindow(v);
    // Both selected particles are at squared distance 1, inside the window from 0.5 to 3.
    EXPECT_EQ(c.onFlag[0], 1);
    EXPECT_EQ(c.onFlag[1], 1);
    EXPECT_EQ(c.onFlag[2], 0);
    EXPECT_EQ(c.onFlag[3], 0);           // squared distance 4
    ViewState none;
    applySelectionWindow(none);          // no selection, no cluster: nothing happens
}

// ---- moving the overlay -------------------------------------------------------------------------

TEST_F(PickTest, MoveOverlayToCentroidOfSwitchedOnParticles)
{
    Cluster& c = current({{2, 0, 0}, {4, 2, 0}, {100, 100, 100}});
    // The far particle is switched off and must not pull the centroid: the other two give (3, 1,
    // 0).
    setOn(c, 2, 0);
    v.overlayCluster = makeCluster({{0, 0, 0}, {1, 1, 1}}, "overlay.txt");
    moveOverlayToCentroid(v);
    EXPECT_DOUBLE_EQ(v.overlayCluster->positions[0].x, 3.0);
    // The whole overlay moves by (3, 1, 0): particle 0 goes from the origin to the centroid and
    // particle 1 has y = 1 + 1. The overlay's own centroid is not what is placed there, or x above
    // would be 2.5.
    EXPECT_DOUBLE_EQ(v.overlayCluster->positions[1].y, 2.0);
    EXPECT_EQ(v.vOn, 2);
}

TEST_F(PickTest, AlignOverlayOnSelectionPutsSingleCentreOnSelection)
{
    Cluster& c = current({{0, 0, 0}, {5, 6, 7}});
    setOn(c, 1, 0);                       // as the mode-2 pick left it
    v.overlayCluster = makeCluster({{1, 1, 1}, {2, 2, 2}}, "overlay.txt");
    Cluster& o = *v.overlayCluster;
    // An overlay centre is a particle in shell 0. Both start there, so giving particle 1 another
    // shell leaves just one.
    o.capa[1] = 3;                       // particle 0 is the only centre
    v.selPoints[0] = 1;
    v.alignPending = 1;
    alignOverlayOnSelection(v);
    EXPECT_EQ(v.alignPending, 0);
    EXPECT_EQ(c.onFlag[1], 1);
    // The centre goes from (1, 1, 1) to (5, 6, 7), a shift of (4, 5, 6). Particle 1 moves with it,
    // so its y is 2 + 5 = 7.
    EXPECT_DOUBLE_EQ(o.positions[0].x, 5.0);
    EXPECT_DOUBLE_EQ(o.positions[0].z, 7.0);
    EXPECT_DOUBLE_EQ(o.positions[1].y, 7.0);
    alignOverlayOnSelection(v);          // consumed: a second call does nothing
    // The undo is a toggle, so a second one would have switched the particle off again; the
    // cleared alignPending prevents that.
    EXPECT_EQ(c.onFlag[1], 1);
}

TEST_F(PickTest, AlignOverlayWithoutSingleCentreMovesNothingAndSaysSo)
{
    for (int centres : {0, 2}) {
        Cluster& c = current({{0, 0, 0}, {5, 6, 7}});
        v.overlayCluster = makeCluster({{1, 1, 1}, {2, 2, 2}}, "overlay.txt");
        Cluster& o = *v.overlayCluster;
        // Shell 1 for both gives no centre, shell 0 for both gives two. In either case it is not
        // clear which particle should go to the selection.
        o.capa[0] = centres == 0 ? 1 : 0;
        o.capa[1] = centres == 0 ? 1 : 0;
        v.selPoints[0] = 1;
        v.alignPending = 1;
        testing::internal::CaptureStdout();
        alignOverlayOnSelection(v);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
        EXPECT_EQ(o.positions[0].x, 1.0);
        EXPECT_EQ(o.positions[1].z, 2.0);
        // The test made no pick, so the particle was still on; undoing the toggle therefore
        // switches it off here.
        EXPECT_EQ(c.onFlag[1], 0);       // the pick's toggle is still undone
        EXPECT_EQ(v.alignPending, 0);
    }
}

// ---- adding a particle ----------------------------------------------------------------------------

TEST_F(PickTest, AddedParticleLiesOneAboveTheSelectedOne)
{
    Cluster& c = current({{0, 0, 0}, {1, 0.5, -2}});
    // Switched off as a pick would leave it, to show that the new cluster starts with all its
    // particles on.
    setOn(c, 1, 0);
    v.selected = 0;
    v.selPoints[0] = 1;
    addParticleAtSelection(v);
    ASSERT_TRUE(v.currentCluster);
    // The addition puts a new cluster into the view, so the result is read through v and c is not
    // used again.
    const Cluster& fresh = *v.currentCluster;
    ASSERT_EQ(fresh.particleCount, 3);
    EXPECT_DOUBLE_EQ(fresh.positions[2].x, 1.0);
    // Only y changes: 0.5 + 1. With a single selected particle its own place is taken, so the new
    // one has to be set apart from it.
    EXPECT_DOUBLE_EQ(fresh.positions[2].y, 1.5);
    EXPECT_DOUBLE_EQ(fresh.positions[2].z, -2.0);
    EXPECT_EQ(fresh.onCount, 3);
    EXPECT_EQ(v.currentCount, 3);
    // The selection is dropped along with the old cluster, so a second addition needs a new one.
    EXPECT_EQ(v.selected, -1);
    EXPECT_DOUBLE_EQ(v.pt, v.currentCluster->PotLj());
    std::ifstream work("da000.txt");
    EXPECT_TRUE(work.good());
}

TEST_F(PickTest, AddedParticleAtMidpointAndCentroid)
{
    current({{0, 0, 0}, {2, 0, 0}, {0, 3, 0}});
    // Two filled slots: the new particle goes halfway, to (1, 0, 0), with nothing added to y.
    v.selected = 1;
    v.selPoints[0] = 0;
    v.selPoints[1] = 1;
    addParticleAtSelection(v);
    ASSERT_EQ(v.currentCluster->particleCount, 4);
    EXPECT_DOUBLE_EQ(v.currentCluster->positions[3].x, 1.0);
    // Set again because the addition cleared it. New particles are appended, so 0, 1 and 2 are
    // still the same ones; their mean is (2/3, 1, 0).
    v.selected = 2;
    v.selPoints[0] = 0;
    v.selPoints[1] = 1;
    v.selPoints[2] = 2;
    addParticleAtSelection(v);
    ASSERT_EQ(v.currentCluster->particleCount, 5);
    EXPECT_NEAR(v.currentCluster->positions[4].x, 2.0 / 3.0, 1e-6);
    EXPECT_NEAR(v.currentCluster->positions[4].y, 1.0, 1e-6);
}

// da000.txt is the work file of the optimisation round trip too: the addition waits for
// another program's relaxation in this folder, and a work file it cannot write is
// reported while the current cluster stays.
TEST_F(PickTest, AddedParticleWaitsForTheFolderLockAndReportsAFailedWrite)
{
    current({{0, 0, 0}, {1, 0, 0}});
    v.selected = 0;
    v.selPoints[0] = 1;
    // A second lock object in this process plays the other program.
    platform::FolderLock other;
    ASSERT_TRUE(other.acquire(""));
    std::thread releaser([&] {
        // Long enough for the addition below to find the lock taken and print its notice. It can
        // finish only after the release, so no result is checked before that.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        other.release();
    });
    testing::internal::CaptureStdout();
    addParticleAtSelection(v);
    const std::string out = testing::internal::GetCapturedStdout();
    // The thread uses the local lock by reference, so it has to end before the test does; a
    // failing ASSERT above this line would be a problem, an EXPECT is not.
    releaser.join();
    EXPECT_EQ(out, "*** another relaxation is running in this folder (clusterlab.lock): waiting for it to end\n");
    ASSERT_EQ(v.currentCluster->particleCount, 3);

    std::remove("da000.txt");
    // A folder under the work file's name cannot be opened for writing, whatever rights the user
    // running the test has.
    ASSERT_EQ(mkdir("da000.txt", 0755), 0);
    const Cluster* before = v.currentCluster.get();
    // The first addition cleared the selection; without a new one this call would return before it
    // tried to write.
    v.selected = 0;
    testing::internal::CaptureStdout();
    addParticleAtSelection(v);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error al abrir el archivo da000.txt: Is a directory\n");
    // The same pointer, not just an equal cluster: nothing was swapped in before the write had
    // succeeded.
    EXPECT_EQ(v.currentCluster.get(), before);
    EXPECT_EQ(v.currentCount, 3);
}

TEST_F(PickTest, AddWithoutSelectionDoesNothing)
{
    // A new ViewState has nothing selected, so a cluster alone is not enough for an addition.
    current({{0, 0, 0}});
    Cluster* before = v.currentCluster.get();
    addParticleAtSelection(v);
    EXPECT_EQ(v.currentCluster.get(), before);
}

}  // namespace
