// The console status report.

#include <cstdio>
#include <functional>
#include <regex>
#include <utility>
#include <vector>

#include "ViewerFixture.h"
#include "analysis/Switches.h"
#include "workflows/FolderRecords.h"

using viewer::kTableWatchMilliseconds;
using viewer::noticeNewRecord;
using viewer::printStatus;
using viewer::startTableWatch;
using viewer::statusReport;

using analysis::setOn;

using view::hooks;

namespace viewertest {
using namespace workflows;

using view::view;

namespace {

using StatusReport = ViewerTest;

TEST_F(StatusReport, WithoutClusterShowsZerosAndTheEntryForZero)
{
    view.bestEnergy[0] = -0.5;
    // The report prints selected plus one, so -1, meaning no selection, appears as 0.
    view.selected = -1;
    const std::string out = captured([] { printStatus(view); });
    EXPECT_EQ(out,
              "\nMenu = 0\nV.On=     0 r_sph=7.500000 x_sph=0.000000 y_sph=0.000000 z_sph=0.000000"
              "\nselected=0, fac_exp_comp =1.000000, dsp_wire_flag = 1\n"
              "V=     0    *pot*=    -0.5000000\n"
              "V=     0 T=0 pot =     0.0000000 |g|=                   0 dpot=-0.500000\n");
}

TEST_F(StatusReport, WithoutClusterKeepsTheLastValuesButClearsTheEnergy)
{
    // With no cluster to count, these numbers are printed as they stand, and currentCount still
    // picks the table entry, here the one for 38.
    view.vOn = 35;
    view.currentCount = 38;
    view.clusterType = 2;
    view.gradientNorm = 0.25;
    view.pt = -100;
    view.Menu = 2;
    view.selected = 1;
    view.r_sph = 1.25;
    view.x_sph = -0.5;
    view.fac_exp_comp = 0.9375;
    view.dsp_wire_flag = 3;
    view.bestEnergy[38] = -173.928427;
    EXPECT_EQ(statusReport(view),
              "\nMenu = 2\nV.On=    35 r_sph=1.250000 x_sph=-0.500000 y_sph=0.000000 z_sph=0.000000"
              "\nselected=2, fac_exp_comp =0.937500, dsp_wire_flag = 3\n"
              "V=    38    *pot*=  -173.9284270\n"
              "V=    38 T=2 pot =     0.0000000 |g|=                0.25 dpot=-173.928427\n");
    // Building the report also writes to the view: the stale -100 is replaced by 0, and dpot, the
    // table entry minus pot, becomes the whole entry.
    EXPECT_EQ(view.pt, 0);
}

TEST_F(StatusReport, ThirtyEightParticlesAgainstTheirTableEntry)
{
    loadCurrent("dimers38.txt", dimerPoints(38));   // 19 unit dimers: energy -19
    // A wrong count on purpose: the report must take 38 from the cluster before it looks up the
    // table entry.
    view.currentCount = 0;
    view.bestEnergy[38] = -173.928427;
    const std::string out = statusReport(view);
    EXPECT_EQ(view.currentCount, 38);
    EXPECT_EQ(view.vOn, 38);
    EXPECT_NEAR(view.pt, -19.0, 1e-9);
    const std::string head =
        "\nMenu = 0\nV.On=    38 r_sph=7.500000 x_sph=0.000000 y_sph=0.000000 z_sph=0.000000"
        "\nselected=0, fac_exp_comp =1.000000, dsp_wire_flag = 1\n"
        "V=    38    *pot*=  -173.9284270\n";
    ASSERT_EQ(out.substr(0, head.size()), head);
    // The type and the gradient norm are matched only by pattern, while dpot is fixed: -173.928427
    // - (-19) = -154.928427.
    const std::string last = out.substr(head.size());
    EXPECT_TRUE(std::regex_match(
        last, std::regex(R"(V=    38 T=-?\d+ pot =   -19\.0000000 \|g\|=[ 0-9.e+-]{20} dpot=-154\.928427\n)")))
        << last;
}

TEST_F(StatusReport, FarOutProbeSphereIsPrintedInFull)
{
    // Four such numbers make the line well over 1200 characters long, so a report built in a small
    // fixed buffer would be cut off.
    view.r_sph = view.x_sph = view.y_sph = view.z_sph = 1e300;   // 301 digits each
    std::vector<char> line(2048);
    std::snprintf(line.data(), line.size(), "\nMenu = 0\nV.On=     0 r_sph=%f x_sph=%f y_sph=%f z_sph=%f"
                  "\nselected=0,", 1e300, 1e300, 1e300, 1e300);
    EXPECT_EQ(statusReport(view).rfind(line.data(), 0), 0u);
}

TEST_F(StatusReport, SwitchedOffParticlesLeaveTheEnergy)
{
    loadCurrent("dimers4.txt", dimerPoints(4));
    // Particle 2 stays on but has lost its partner, so only the first dimer's -1 remains.
    setOn(*view.currentCluster, 3, 0);
    statusReport(view);
    EXPECT_EQ(view.vOn, 3);
    EXPECT_NEAR(view.pt, -1.0, 1e-9);
}

TEST_F(StatusReport, LargeCountsPrintTheShortForm)
{
    for (int count : {1613, 2000, 123456}) {
        // No cluster is loaded here, so the stored count alone selects the short form, which has
        // neither the *pot* line nor dpot.
        view.currentCount = count;
        view.clusterType = 3;
        const std::string out = statusReport(view);
        // The search finds the start of the last line; the earlier "V.On=" line does not match
        // because of its dot.
        const std::string last = out.substr(out.rfind("\nV=") + 1);
        char expected[128];
        // The short form pads the count with zeros, so 1613 becomes 001613, where the long form
        // pads with spaces.
        std::snprintf(expected, sizeof expected, "V=%6.6d T=3 pot =     0.0000000 |g|=                   0\n",
                      count);
        EXPECT_EQ(last, expected);
        EXPECT_EQ(out.find("*pot*"), std::string::npos);
    }
    view.currentCount = 1613;
    EXPECT_NE(statusReport(view).find("V=001613 T=3 pot"), std::string::npos);
}

TEST_F(StatusReport, LargeClusterPrintsTheShortForm)
{
    // The same form must result when the count comes from a loaded cluster; the type is left open
    // in the check.
    loadCurrent("grid1613.txt", gridPoints(1613));
    const std::string out = statusReport(view);
    EXPECT_EQ(view.currentCount, 1613);
    EXPECT_NE(out.find("\nV=001613 T="), std::string::npos) << out;
    EXPECT_EQ(out.find("*pot*"), std::string::npos);
}

// A search or another viewer records a best by renaming a new TabPot.dat over the old
// one; the next report shows that entry. An unchanged table is not read again (a value
// put into memory stays), and a table that is gone or is no file leaves the entries as
// they were.
TEST_F(StatusReport, ReadsTheTableAgainWhenAnotherProgramReplacedIt)
{
    loadCurrent("dimers38.txt", dimerPoints(38));
    testsupport::writeBestEnergyTable("TabPot.dat", {{38, -170.0}});
    ASSERT_TRUE(reloadBestEnergy(view));
    // Prints a full report each time, since the check for a changed table happens there, and
    // returns the *pot* number as text, or "?" if that line is absent.
    const auto starPot = [this] {
        const std::string out = captured([] { printStatus(view); });
        std::smatch m;
        return std::regex_search(out, m, std::regex(R"(\*pot\*= *(\S+))")) ? m[1].str() : "?";
    };
    EXPECT_EQ(starPot(), "-170.0000000");

    // The file still holds -170, so a needless re-read would bring that value back and show up in
    // the next check.
    view.bestEnergy[38] = -171.0;   // the table file did not change: no re-read
    EXPECT_EQ(starPot(), "-171.0000000");

    // The table is completed under another name first, so the rename swaps it in whole and a
    // reader never meets a half-written one.
    testsupport::writeBestEnergyTable("TabPot.new", {{38, -173.928427}});
    ASSERT_EQ(std::rename("TabPot.new", "TabPot.dat"), 0);
    EXPECT_EQ(starPot(), "-173.9284270");

    ASSERT_EQ(std::remove("TabPot.dat"), 0);
    EXPECT_EQ(starPot(), "-173.9284270");
    // A directory now answers to the table's name, so a check that the name merely exists would
    // not be enough to keep the entry.
    std::filesystem::create_directory("TabPot.dat");
    EXPECT_EQ(starPot(), "-173.9284270");
}

// A table another program put in place: written beside it and renamed over it, as every
// writer of ours does (a new file, so its stamp differs even within one clock tick).
void replaceTable(const std::vector<std::pair<int, double>>& entries)
{
    testsupport::writeBestEnergyTable("TabPot.new", entries);
    ASSERT_EQ(std::rename("TabPot.new", "TabPot.dat"), 0);
}

// While a search records into the folder, a record of the shown size is said in one line
// at the next tick of the timer, which starts itself again each time; the rest is
// silent: no change, another size's record, an entry no lower, a newly shown size, and
// a record the viewer made itself.
TEST_F(StatusReport, ARecordOfTheShownSizeIsSaidAtTheNextTick)
{
    std::vector<std::pair<int, std::function<void()>>> timers;
    hooks().startTimer = [&timers](int ms, std::function<void()> tick) { timers.push_back({ms, std::move(tick)}); };
    loadCurrent("dimers38.txt", dimerPoints(38));
    view.pt = -19.0;   // as the last report left it
    replaceTable({{13, -44.0}});
    ASSERT_TRUE(reloadBestEnergy(view));
    startTableWatch(view);
    ASSERT_EQ(timers.size(), 1u);
    EXPECT_EQ(timers[0].first, kTableWatchMilliseconds);

    const struct {
        const char* what;
        std::function<void()> change;
        std::string line;
    } steps[] = {
        {"nothing changed", [] {}, ""},
        {"another size's record", [] { replaceTable({{13, -44.3}}); }, ""},
        {"a first record of the shown size", [] { replaceTable({{13, -44.3}, {38, -170.0}}); },
         "*** TabPot.dat: a new record for V=38 written by another program: *pot*=-170.0000000 (before: none), "
         "dpot=-151.000000\n"},
        {"the same record, another size changed", [] { replaceTable({{13, -44.32}, {38, -170.0}}); }, ""},
        {"a lower one", [] { replaceTable({{13, -44.32}, {38, -173.928427}}); },
         "*** TabPot.dat: a new record for V=38 written by another program: *pot*=-173.9284270 (before: "
         "-170.0000000), dpot=-154.928427\n"},
        {"a higher entry (an old table put back)", [] { replaceTable({{38, -172.0}}); }, ""},
        {"an entry that is no record", [] { replaceTable({{13, -44.32}}); }, ""},
        {"the first record again", [] { replaceTable({{38, -172.5}}); },
         "*** TabPot.dat: a new record for V=38 written by another program: *pot*=-172.5000000 (before: none), "
         "dpot=-153.500000\n"},
        {"another size shown, with a record of its own just written",
         [this] {
             loadCurrent("dimers40.txt", dimerPoints(40));
             replaceTable({{38, -172.5}, {40, -15.0}});
         },
         ""},
        {"the viewer's own record",
         [this] {
             platform::FolderLock lock;
             ASSERT_TRUE(lockFolderForRoundTrip(lock));
             // The shown cluster itself, 20 unit dimers, about -20: below the entry -15.
             captured([&] { recordInTable(view, lock, *view.currentCluster); });
         },
         ""},
    };
    for (const auto& step : steps) {
        step.change();
        ASSERT_EQ(timers.size(), 1u) << step.what;
        const std::function<void()> tick = std::move(timers.back().second);
        timers.clear();
        EXPECT_EQ(captured(tick), step.line) << step.what;
        ASSERT_EQ(timers.size(), 1u) << step.what << ": the timer starts again";
        EXPECT_EQ(timers[0].first, kTableWatchMilliseconds);
    }
    EXPECT_EQ(view.bestEnergy[40], view.currentCluster->PotLj());
    EXPECT_LT(view.bestEnergy[40], -15.0);

    // A table whose stamp did not change is not read again: a value put into memory stays.
    view.bestEnergy[13] = -1.0;
    EXPECT_FALSE(noticeNewRecord(view));
    EXPECT_EQ(view.bestEnergy[13], -1.0);
}

}  // namespace
}  // namespace viewertest
