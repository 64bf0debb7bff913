// Edit modes 1 and 2: shell index ranges, the range switches, the overlay commands.

#include <cmath>

#include "ViewerFixture.h"
#include "analysis/Switches.h"
#include "viewer/EditCommands.h"

using cluster::Cluster;
using viewer::fcRange;
using viewer::icRange;
using viewer::rangeFits;
using viewer::ShellRange;
using viewer::shellSumQ;
using viewer::shellSumS;
using viewer::table1;
using viewer::table2;

using analysis::setOn;

namespace viewertest {

using view::view;

namespace {

// A shell index maps to two half-open index ranges, [in, fi), one from icRange and one from
// fcRange. The table pins exact bounds, including shells at and below zero, and the loop after it
// checks the pattern that links neighbouring shells. The range keys of table 1 switch particles by
// these numbers, so a change here moves which particles they reach.
TEST(ShellRanges, FollowTheShellByShellLayout)
{
    struct Case { int shell; ShellRange ic, fc; };
    // Shell 1 has an empty FC range, {13, 13}: its IC block [1, 13) is followed directly by shell
    // 2's at 13. Shells below 1 give ranges with negative bounds, except FC of shell 0, which is
    // {0, 1} and so names particle 0 alone.
    const Case cases[] = {
        {-2, {-55, -54}, {-54, -13}},
        {-1, {-13, -12}, {-12, -1}},
        {0, {-1, 0}, {0, 1}},
        {1, {1, 13}, {13, 13}},
        {2, {13, 55}, {55, 75}},
        {3, {75, 167}, {167, 227}},
        {4, {227, 389}, {389, 509}},
    };
    for (const Case& c : cases) {
        const ShellRange ic = icRange(c.shell), fc = fcRange(c.shell);
        EXPECT_EQ(ic.in, c.ic.in) << c.shell;
        EXPECT_EQ(ic.fi, c.ic.fi) << c.shell;
        EXPECT_EQ(fc.in, c.fc.in) << c.shell;
        EXPECT_EQ(fc.fi, c.fc.fi) << c.shell;
    }
    // Shells 1..10 are contiguous: each IC block holds 10c^2 + 2 particles and the FC
    // block of shell c ends where the IC block of shell c+1 starts.
    for (int c = 1; c <= 10; ++c) {
        // For c = 2 the IC range is [13, 55), which is 42 = 10 * 4 + 2 particles, and its FC range
        // ends at 75, where shell 3 starts.
        EXPECT_EQ(icRange(c).fi - icRange(c).in, 10 * c * c + 2);
        EXPECT_EQ(fcRange(c).fi, icRange(c + 1).in);
    }
    EXPECT_EQ(shellSumS(-1), 0);
    EXPECT_EQ(shellSumQ(3), 20);
}

TEST(ShellRanges, FarShellsSaturateInsteadOfOverflowing)
{
    // The particle count grows with the cube of the shell, so a shell of two thousand million is
    // far beyond int. The end stays at the largest 32-bit int; a wrapped value could turn small or
    // negative and be taken for a range that fits.
    const ShellRange far = fcRange(2000000000);
    EXPECT_EQ(far.fi, 2147483647);
    EXPECT_FALSE(rangeFits(far, 1000));
    EXPECT_FALSE(rangeFits(icRange(-2000000000), 1000));
    // The end is exclusive, so it may equal the particle count: {0, 1} fits one particle, {0, 2}
    // does not.
    EXPECT_TRUE(rangeFits({0, 1}, 1));
    EXPECT_FALSE(rangeFits({0, 2}, 1));
}

using SelectionTable = ViewerTest;

// One key of table 1 on a grid cluster, all particles starting on or off.
struct RangeCase {
    int particles;
    int shellMax;
    char key;
    bool startOn;
    const char* printed;
    // An empty pair, 0 and 0, means that the key must leave the particles as they were.
    int from, to;   // the particles whose state flips, [from, to)
};

// The keys print a range before testing whether it fits, so the text appears even when nothing is
// switched. A range that runs past the last particle or starts below zero is skipped whole and not
// trimmed.
TEST_F(SelectionTable, RangeKeysSwitchTheIndexRangesThatFit)
{
    // With 60 particles the range [55, 75) would reach five of them, yet none flips. Key k goes
    // from shell 2 up to shellMax - 1: shellMax 4 gives shells 2 and 3, shellMax 2 gives none and
    // prints nothing. Each range is judged by itself, so with 147 particles shell 2 is switched
    // although shell 3, ending at 227, is not.
    const RangeCase cases[] = {
        {147, 2, 'I', false, "Capa=2 in_FC=55 fi_FC=75\n", 55, 75},
        {60, 2, 'I', false, "Capa=2 in_FC=55 fi_FC=75\n", 0, 0},
        {147, 2, 'i', true, "Capa=2 in_FC=55 fi_FC=75\n", 55, 75},
        {147, 1, 'j', true, "Capa=1 in_IC=1 fi_IC=13\n", 1, 13},
        {147, 3, 'J', false, "Capa=3 in_IC=75 fi_IC=167\n", 0, 0},   // 167 > 147: nothing
        {147, 4, 'k', true, "Capa=2 in_FC=55 fi_FC=75\nCapa=3 in_FC=167 fi_FC=227\n", 55, 75},
        {147, 2, 'k', true, "", 0, 0},
        {147, 0, 'J', false, "Capa=0 in_IC=-1 fi_IC=0\n", 0, 0},
        {147, 0, 'I', false, "Capa=0 in_FC=0 fi_FC=1\n", 0, 1},
        {147, -1, 'I', false, "Capa=-1 in_FC=-12 fi_FC=-1\n", 0, 0},
        {147, -1, 'j', true, "Capa=-1 in_IC=-13 fi_IC=-12\n", 0, 0},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(std::string("key ") + c.key + " N=" + std::to_string(c.particles) +
                     " shellMax=" + std::to_string(c.shellMax));
        loadCurrent("grid" + std::to_string(c.particles) + ".txt", gridPoints(c.particles));
        Cluster& k = *view.currentCluster;
        // A loaded cluster has its particles on, so just the cases that start off need this pass.
        if (!c.startOn)
            for (int i = 0; i < k.particleCount; ++i) setOn(k, i, 0);
        k.shellMax = c.shellMax;
        const std::string out = captured([&] { table1(view, c.key, 0, 0); });
        EXPECT_EQ(out, c.printed);
        int flipped = 0;
        for (int i = 0; i < k.particleCount; ++i) {
            const bool inRange = i >= c.from && i < c.to;
            if (inRange) ++flipped;
            // A particle in the range ends opposite to its start state and the others keep theirs:
            // started on, it is 0 inside and 1 outside; started off, the reverse.
            EXPECT_EQ(k.onFlag[i], (inRange != c.startOn) ? 1 : 0) << i;
        }
        EXPECT_EQ(k.onCount, c.startOn ? k.particleCount - flipped : flipped);
    }
    // The k case on 227 particles also switches shell 3's FC range [167, 227).
    loadCurrent("grid227.txt", gridPoints(227));
    view.currentCluster->shellMax = 4;
    captured([] { table1(view, 'k', 0, 0); });
    // Now shell 3 ends exactly at the particle count, 227, and fits: 20 particles of shell 2 and
    // 60 of shell 3 go off, leaving 147.
    EXPECT_EQ(view.currentCluster->onCount, 227 - 20 - 60);
    EXPECT_EQ(view.currentCluster->onFlag[167], 0);
    EXPECT_EQ(view.currentCluster->onFlag[226], 0);
    EXPECT_EQ(view.currentCluster->onFlag[166], 1);
}

TEST_F(SelectionTable, RangeKeysWithoutClusterPrintNothing)
{
    for (char key : {'I', 'i', 'J', 'j', 'k', 'H', 'h', 'G', 'o', 'p'})
        EXPECT_EQ(captured([&] { table1(view, key, 0, 0); }), "") << key;
}

TEST_F(SelectionTable, WholeShellKeysAndShellBounds)
{
    loadCurrent("grid60.txt", gridPoints(60));
    Cluster& k = *view.currentCluster;
    // The 60 particles fall evenly into shells 0, 1 and 2, so switching off the shell at shellMax
    // = 2 takes away 20 and leaves 40.
    for (int i = 0; i < k.particleCount; ++i) k.capa[i] = i % 3;
    k.shellMax = 2;
    table1(view, 'h', 0, 0);
    EXPECT_EQ(k.onCount, 40);
    EXPECT_EQ(k.onFlag[2], 0);
    EXPECT_EQ(k.onFlag[1], 1);
    table1(view, 'H', 0, 0);
    EXPECT_EQ(k.onCount, 60);
    table1(view, 'G', 0, 0);
    table1(view, 'G', 0, 0);
    table1(view, 'g', 0, 0);
    // Two steps up and one down from 2.
    EXPECT_EQ(k.shellMax, 3);
}

TEST_F(SelectionTable, WindowAndResetKeys)
{
    table1(view, 'c', 0, 0);
    table1(view, 'D', 0, 0);
    // Half steps are exact in float, so the bounds can be compared for equality, also after the
    // opposite keys have undone them.
    EXPECT_EQ(view.windowLow, 0.5f);
    EXPECT_EQ(view.windowHigh, 3.5f);
    table1(view, 'C', 0, 0);
    table1(view, 'd', 0, 0);
    EXPECT_EQ(view.windowLow, 0.0f);
    EXPECT_EQ(view.windowHigh, 3.0f);

    view.selected = 2;
    view.rotY = 45;
    view.x_sph = 1;
    view.r_sph = 3;
    table1(view, 'r', 0, 0);
    // The reset gives the window fixed bounds, 0 and 90, and not the 3 it held just before. The
    // sphere's centre goes back to 0 but its radius stays.
    EXPECT_EQ(view.windowHigh, 90.0f);
    EXPECT_EQ(view.windowLow, 0.0f);
    EXPECT_EQ(view.selected, -1);
    EXPECT_EQ(view.rotY, 0);
    EXPECT_EQ(view.x_sph, 0);
    EXPECT_EQ(view.r_sph, 3);
}

TEST_F(SelectionTable, FlatMapKeyReachesBothClusters)
{
    loadCurrent("a.txt", gridPoints(8));
    loadOverlay("b.txt", gridPoints(8));
    table1(view, 'f', 0, 0);
    EXPECT_EQ(view.flatMapMode, 1);
    EXPECT_EQ(view.currentCluster->flatMap, 1);
    EXPECT_EQ(view.overlayCluster->flatMap, 1);
    table1(view, 'F', 0, 0);
    EXPECT_EQ(view.overlayCluster->flatMap, 0);
}

using OverlayTable = ViewerTest;

TEST_F(OverlayTable, ClipKeysCycleThroughThreeSettingsInBothClusters)
{
    loadCurrent("a.txt", gridPoints(8));
    loadOverlay("b.txt", gridPoints(8));
    // The setting lives in the view and is copied into both clusters at each key press. The third
    // press wraps from 2 to 0.
    for (int expected : {1, 2, 0}) {
        table2(view, 'e', 0, 0);
        EXPECT_EQ(view.clipXSetting, expected);
        EXPECT_EQ(view.currentCluster->clipX, expected);
        EXPECT_EQ(view.overlayCluster->clipX, expected);
    }
    table2(view, 'f', 0, 0);
    table2(view, 'G', 0, 0);
    table2(view, 'G', 0, 0);
    EXPECT_EQ(view.overlayCluster->clipY, 1);
    EXPECT_EQ(view.currentCluster->clipZ, 2);
    // R clears the settings but leaves the clusters' own filters.
    view.centreCount = 4;
    // After this key the view and the clusters disagree: clipZSetting is 0 while the cluster still
    // filters with 2.
    table2(view, 'R', 0, 0);
    EXPECT_EQ(view.clipYSetting, 0);
    EXPECT_EQ(view.clipZSetting, 0);
    EXPECT_EQ(view.centreCount, 0);
    EXPECT_EQ(view.currentCluster->clipZ, 2);
    // r also clears the clusters' filters and the scale.
    view.sceneScale = 7;
    view.fac_exp_comp = 2;
    table2(view, 'r', 0, 0);
    EXPECT_EQ(view.currentCluster->clipZ, 0);
    EXPECT_EQ(view.overlayCluster->clipY, 0);
    EXPECT_EQ(view.sceneScale, 5.0f);
    EXPECT_EQ(view.fac_exp_comp, 1.0);
}

TEST_F(OverlayTable, NudgeThereAndBackLeavesTheOverlayInPlace)
{
    loadOverlay("b.txt", gridPoints(8));
    // This is a copy, since the keys move the overlay's own positions in place.
    const Positions before = view.overlayCluster->positions;
    table2(view, 'i', 0, 0);
    EXPECT_NEAR(view.overlayCluster->positions[1].x, before[1].x + 0.01, 1e-12);
    table2(view, 'I', 0, 0);
    table2(view, 'k', 0, 0);
    table2(view, 'K', 0, 0);
    // Adding and then taking away 0.01 can leave a rounding remainder, hence a tolerance instead
    // of equality.
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_NEAR(view.overlayCluster->positions[i].x, before[i].x, 1e-12);
        EXPECT_NEAR(view.overlayCluster->positions[i].z, before[i].z, 1e-12);
    }
}

TEST_F(OverlayTable, OverlayKeysWithoutOverlayDoNothing)
{
    loadCurrent("a.txt", gridPoints(8));
    const Positions before = view.currentCluster->positions;
    // A current cluster is loaded so that a key falling back to it when the overlay is absent
    // would show up as moved particles.
    for (char key : {'@', '!', '1', '2', '3', 'X', 'x', 'H', 'I', 'j', 'K', 'A', 'B', 'L', 'l', 't', 'W', 'm', '6'})
        table2(view, key, 0, 0);
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(view.currentCluster->positions[i].x, before[i].x);
    EXPECT_FALSE(view.overlayCluster);
}

TEST_F(OverlayTable, ShellBoundKeysActOnTheirCluster)
{
    loadCurrent("a.txt", gridPoints(8));
    loadOverlay("b.txt", gridPoints(8));
    // Both clusters start from the same upper bound, 5, so the 6 and the 4 below show that each
    // key press reached one cluster and not both.
    view.currentCluster->shellMax = 5;
    view.overlayCluster->shellMax = 5;
    table2(view, 'B', 0, 0);
    table2(view, 'a', 0, 0);
    table2(view, 'd', 0, 0);
    table2(view, 'C', 0, 0);
    EXPECT_EQ(view.overlayCluster->shellMax, 6);
    EXPECT_EQ(view.overlayCluster->shellMin, 1);
    EXPECT_EQ(view.currentCluster->shellMax, 4);
    EXPECT_EQ(view.currentCluster->shellMin, -1);
}

// The size limit is applied to each cluster separately: a current cluster of 1613 particles is
// skipped while the overlay of 27 is analysed in the same key press.
TEST_F(OverlayTable, ReanalysisLeavesClustersAboveTheTableSizeUntouched)
{
    loadCurrent("grid1613.txt", gridPoints(1613));
    loadOverlay("b.txt", gridPoints(27));
    Cluster& k = *view.currentCluster;
    for (char key : {'P', 'p'}) {
        // The values 77 and 123 are markers that an analysis would overwrite. They are set again
        // for each key, so the second key cannot pass on what the first one did.
        k.capa[0] = 77;
        k.shellMax = 123;
        k.neighboursBuilt = 0;
        view.overlayCluster->neighboursBuilt = 0;
        view.overlayCluster->capa[0] = 77;
        table2(view, key, 0, 0);
        EXPECT_EQ(k.capa[0], 77) << key;
        EXPECT_EQ(k.shellMax, 123) << key;
        EXPECT_EQ(k.neighboursBuilt, 0) << key;
        EXPECT_EQ(view.overlayCluster->neighboursBuilt, 1) << key;
        EXPECT_NE(view.overlayCluster->capa[0], 77) << key;
    }
    // A current cluster within the table size is re-analysed too.
    loadCurrent("a.txt", gridPoints(27));
    view.currentCluster->neighboursBuilt = 0;
    view.currentCluster->capa[0] = 77;
    table2(view, 'p', 0, 0);
    EXPECT_EQ(view.currentCluster->neighboursBuilt, 1);
    EXPECT_NE(view.currentCluster->capa[0], 77);
}

// The two files follow different rules. The overlay is written with its switched-off particle 5
// included, so its name and header count 40. The cut leaves out its two switched-off particles and
// is named after the remaining 12.
TEST_F(OverlayTable, SaveWritesTheOverlayWholeAndTheCutSwitchedOn)
{
    loadOverlay("lattice.txt", gridPoints(40));
    loadCurrent("cut.txt", gridPoints(14));
    setOn(*view.currentCluster, 0, 0);
    setOn(*view.currentCluster, 1, 0);
    setOn(*view.overlayCluster, 5, 0);
    const std::string out = captured([] { table2(view, 'w', 0, 0); });
    EXPECT_EQ(out,
              "File in new position =>da040.000\n"
              "Escribo cluster inicial (corte) de la latice ->da012.015\n");
    const std::vector<std::string> lattice = readLines("da040.000");
    ASSERT_GE(lattice.size(), 43u);
    // The first header line holds three times the number of particles written: 120 for 40 here, 36
    // for 12 in the cut.
    EXPECT_EQ(lattice[0], "  120");
    EXPECT_EQ(lattice.back().find("Centro de"), std::string::npos);
    const std::vector<std::string> cut = readLines("da012.015");
    ASSERT_EQ(cut.size(), 3u + 12 + 1 + 2);   // header, particles, empty trailer, centre lines
    EXPECT_EQ(cut[0], "   36");
    EXPECT_EQ(cut[16].rfind("Centro de Latice ", 0), 0u) << cut[16];
}

// Each name line follows its written file: the one that cannot be written is reported
// instead, the other is still written and announced.
TEST_F(OverlayTable, SaveReportsTheFileThatCannotBeWritten)
{
    loadOverlay("lattice.txt", gridPoints(40));
    loadCurrent("cut.txt", gridPoints(14));
    // A folder with the overlay's file name makes opening that file for writing fail.
    std::filesystem::create_directory("da040.000");
    const std::string out = captured([] { table2(view, 'w', 0, 0); });
    EXPECT_EQ(out,
              "Error al abrir el archivo da040.000: Is a directory\n"
              "Escribo cluster inicial (corte) de la latice ->da014.015\n");
    EXPECT_EQ(readLines("da014.015")[0], "   42");
}

TEST_F(OverlayTable, OpenReplacesTheOverlayAndCancelKeepsIt)
{
    loadOverlay("b.txt", gridPoints(8));
    writeClusterFile("other.txt", gridPoints(12));
    nextPath = "other.txt";
    view.centreCount = 3;
    table2(view, 'o', 0, 0);
    ASSERT_TRUE(view.overlayCluster);
    EXPECT_EQ(view.overlayCluster->particleCount, 12);
    EXPECT_EQ(view.openedCount, 12);
    EXPECT_EQ(view.centreCount, 0);
    const Cluster* opened = view.overlayCluster.get();
    // An empty path stands for a cancelled dialog. The pointer comparison shows that the same
    // cluster object stays, not a reloaded equal one.
    nextPath.reset();
    table2(view, 'o', 0, 0);
    EXPECT_EQ(view.overlayCluster.get(), opened);
}

}  // namespace
}  // namespace viewertest
