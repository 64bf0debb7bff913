// The probe sphere: switching by the sphere, fitting it, switching all on, off lists.

#include <gtest/gtest.h>

#include <fstream>

#include <sys/stat.h>

#include "analysis/Switches.h"
#include "view/Hooks.h"
#include "viewer/ProbeSphere.h"
#include "tests/render/RenderTestSupport.h"

using cluster::Cluster;
using viewer::applyProbeSphere;
using viewer::fitProbeSphere;
using viewer::loadSwitchOffList;
using viewer::probeSphereToCentroid;
using viewer::switchAllOn;

using analysis::setOn;

using view::hooks;
using view::ViewerHooks;
using view::ViewState;

namespace {

// Each test gets its own ViewState, but hooks() is shared by the whole process. TearDown therefore
// puts back a chooseFile that picks nothing, so no hook holding references to a finished test's
// locals is left behind.
struct ProbeSphereTest : ::testing::Test {
    ViewState v;
    // The returned reference belongs to v.currentCluster and holds only until another cluster is
    // put there.
    Cluster& current(const Positions& pts)
    {
        v.currentCluster = makeCluster(pts);
        return *v.currentCluster;
    }
    void TearDown() override { hooks().chooseFile = [](const char*) { return std::optional<std::string>(); }; }
};

TEST_F(ProbeSphereTest, ZeroRadiusKeepsOnlyParticlesAtTheCentre)
{
    Cluster& c = current({{1, 1, 1}, {1, 1, 1.001}, {0, 0, 0}, {1, 1, 1}});
    // Writing onFlag directly bypasses setOn, so onCount has to be set by hand: four particles
    // less the excluded one is 3.
    c.onFlag[2] = -1;
    c.onCount = 3;
    v.x_sph = v.y_sph = v.z_sph = 1.0;
    // Distance 0 still counts as inside, so both coincident particles at the centre stay on while
    // the one 0.001 away goes off.
    v.r_sph = 0.0;
    applyProbeSphere(v);
    EXPECT_EQ(c.onFlag[0], 1);
    EXPECT_EQ(c.onFlag[1], 0);
    EXPECT_EQ(c.onFlag[2], 0);           // excluded before: switched on, then off
    EXPECT_EQ(c.onFlag[3], 1);
    EXPECT_EQ(v.vOn, 2);
    EXPECT_EQ(c.onCount, 2);
}

TEST_F(ProbeSphereTest, KeepOutsideSwitchesTheReverseAndSurfaceCountsInside)
{
    Cluster& c = current({{0, 0, 0}, {2, 0, 0}, {0, 3, 0}});
    v.r_sph = 2.0;
    v.keepOutsideSphere = 1;
    applyProbeSphere(v);
    EXPECT_EQ(c.onFlag[0], 0);
    EXPECT_EQ(c.onFlag[1], 0);           // exactly on the sphere: inside
    EXPECT_EQ(c.onFlag[2], 1);
    // The second pass starts with particles 0 and 1 off and must bring them back: flags are set
    // both ways from the position, not merely cleared.
    v.keepOutsideSphere = 0;
    applyProbeSphere(v);
    EXPECT_EQ(c.onFlag[0], 1);
    EXPECT_EQ(c.onFlag[1], 1);
    EXPECT_EQ(c.onFlag[2], 0);
}

TEST_F(ProbeSphereTest, FitThenApplySwitchesExcludedInsideOnAndKeepsAllOn)
{
    Cluster& c = current({{1, 0, 0}, {3, 0, 0}, {2, 0.5, 0}, {2, 9, 0}});
    setOn(c, 2, 0);
    c.onFlag[3] = -1;                    // outside the fitted sphere
    c.onFlag[2] = -1;                    // inside it
    c.onCount = 2;
    v.r_sph = 0.5;
    // Only switched-on particles enter the fit: x = (1 + 3) / 2 = 2 and y = 0, whereas counting
    // the excluded ones would pull y up. Both lie 1 from that centre, so the radius grows from 0.5
    // to 1.
    fitProbeSphere(v);
    EXPECT_DOUBLE_EQ(v.x_sph, 2.0);
    EXPECT_DOUBLE_EQ(v.y_sph, 0.0);
    EXPECT_DOUBLE_EQ(v.r_sph, 1.0);      // grown to the farthest switched-on particle
    EXPECT_FLOAT_EQ(v.driftStep[0], 0.05f);
    EXPECT_FLOAT_EQ(v.driftStep[1], 0.0f);
    // Exclusion does not survive this call: particle 2, 0.5 from the centre, goes from -1 to 1,
    // and particle 3, 9 away, goes from -1 to 0.
    applyProbeSphere(v);
    EXPECT_EQ(c.onFlag[0], 1);
    EXPECT_EQ(c.onFlag[1], 1);
    EXPECT_EQ(c.onFlag[2], 1);
    EXPECT_EQ(c.onFlag[3], 0);
}

TEST_F(ProbeSphereTest, FitNeverShrinksAndCentredClusterKeepsDriftStep)
{
    // The centroid is exactly the origin, and a zero coordinate leaves its drift step alone. The
    // farthest particle is 1 away, well within the 7.5 already set.
    current({{1, 0, 0}, {-1, 0, 0}});
    v.driftStep[0] = 0.01f;
    v.driftStep[2] = -0.02f;
    v.r_sph = 7.5;
    fitProbeSphere(v);
    EXPECT_EQ(v.x_sph, 0.0);
    EXPECT_FLOAT_EQ(v.driftStep[0], 0.01f);
    EXPECT_FLOAT_EQ(v.driftStep[2], -0.02f);
    EXPECT_DOUBLE_EQ(v.r_sph, 7.5);
}

TEST_F(ProbeSphereTest, CentroidWithNothingOnIsOrigin)
{
    Cluster& c = current({{1, 2, 3}});
    // With no particle on there is nothing to average, so the expected centre is the origin rather
    // than a division by zero. Starting x_sph at 4 shows that it really is written.
    setOn(c, 0, 0);
    v.x_sph = 4.0;
    probeSphereToCentroid(v);
    EXPECT_EQ(v.x_sph, 0.0);
    EXPECT_EQ(v.vOn, 0);
}

TEST_F(ProbeSphereTest, SwitchAllOnCountsEveryParticle)
{
    Cluster& c = current({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    setOn(c, 1, 0);
    // One particle is off (0) and one excluded (-1); both states must end as 1.
    c.onFlag[2] = -1;
    c.onCount = 1;
    switchAllOn(v);
    EXPECT_EQ(c.onCount, 3);
    EXPECT_EQ(v.vOn, 3);
    EXPECT_EQ(c.onFlag[2], 1);
}

TEST_F(ProbeSphereTest, LoadSwitchOffListExcludesAndPrintsEnergy)
{
    Cluster& c = current({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    {
        // The inner scope closes the stream, so the list is on disk before it is loaded.
        std::ofstream list("LJ003.001");
        // List numbers count from 1, so 3 excludes index 2, and the blank line adds nothing.
        // Particles 0 and 1 remain at distance 1, a pair energy of -1.
        list << "3\n\n";
    }
    std::string filterSeen;
    hooks().chooseFile = [&](const char* filter) {
        filterSeen = filter;
        return std::optional<std::string>("LJ003.001");
    };
    testing::internal::CaptureStdout();
    loadSwitchOffList(v);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "pt=-1.000000 \n");
    EXPECT_EQ(filterSeen, "LJ*.*");
    EXPECT_EQ(c.onFlag[2], -1);
    EXPECT_EQ(v.vOn, 2);
    EXPECT_DOUBLE_EQ(v.pt, -1.0);
}

TEST_F(ProbeSphereTest, CancelledListDialogChangesNothing)
{
    Cluster& c = current({{0, 0, 0}, {1, 0, 0}});
    setOn(c, 1, 0);
    // An arbitrary value that a recomputed energy would overwrite.
    v.pt = 5.0;
    hooks().chooseFile = [](const char*) { return std::optional<std::string>(); };
    testing::internal::CaptureStdout();
    loadSwitchOffList(v);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(c.onFlag[1], 0);
    EXPECT_EQ(v.pt, 5.0);
}

// A chosen list that cannot be read is reported and changes nothing: the viewer goes on.
TEST_F(ProbeSphereTest, UnreadableListChangesNothing)
{
    Cluster& c = current({{0, 0, 0}, {1, 0, 0}});
    setOn(c, 1, 0);
    v.pt = 5.0;
    // These calls fail if the names already exist, so the test needs a working directory without
    // them.
    ASSERT_EQ(mkdir("folder", 0755), 0);
    // Nobody writes to this fifo, so an ordinary blocking open for reading would hang the test
    // instead of failing.
    ASSERT_EQ(mkfifo("fifo", 0644), 0);
    for (const char* name : {"missing", "folder", "fifo"}) {
        SCOPED_TRACE(name);
        hooks().chooseFile = [name](const char*) { return std::optional<std::string>(name); };
        testing::internal::CaptureStdout();
        loadSwitchOffList(v);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string("Error al abrir el archivo ") + name + "\n");
        EXPECT_EQ(c.onFlag[1], 0);
        EXPECT_EQ(c.onCount, 1);
        EXPECT_EQ(v.pt, 5.0);
    }
}

TEST_F(ProbeSphereTest, NoClusterDoesNothing)
{
    // Without a cluster the centre stays at 3; a cluster with nothing switched on would have moved
    // it to the origin.
    v.x_sph = 3.0;
    applyProbeSphere(v);
    probeSphereToCentroid(v);
    fitProbeSphere(v);
    switchAllOn(v);
    loadSwitchOffList(v);
    EXPECT_EQ(v.x_sph, 3.0);
}

TEST(HooksTest, DefaultsAreInstalledAndQuitEndsWithStatus)
{
    ViewerHooks& h = hooks();
    ASSERT_TRUE(h.requestRedisplay && h.quitProgram && h.chooseFile && h.pause && h.setIdleActive);
    h.requestRedisplay();
    h.setIdleActive(true);
    // The exit happens in a child process, so the remaining tests still run.
    EXPECT_EXIT(hooks().quitProgram(3), ::testing::ExitedWithCode(3), "");
}

}  // namespace
