// The search run in the test's own process through runSearch, with a reporter that
// keeps every line: each size asked for has its summary, sizes the time did not reach
// are skipped (and the status says so), and a table line set aside is announced; the plan
// of a campaign's round from the sizes' states.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TestFiles.h"
#include "search/Campaign.h"
#include "search/Log.h"
#include "search/RoundPlan.h"

using namespace search;

namespace {

namespace fs = std::filesystem;

struct KeptLines : SearchReporter {
    std::vector<SizeSummary> summaries;
    std::vector<std::pair<int, std::string>> problems;
    std::vector<double> records;
    std::vector<std::pair<int, double>> belowReference_;
    void recorded(int, double energy, double, long, double) override { records.push_back(energy); }
    void belowReference(int n, double energy, double) override { belowReference_.emplace_back(n, energy); }
    void problem(int n, const std::string& what) override { problems.emplace_back(n, what); }
    void summary(const SizeSummary& s) override { summaries.push_back(s); }
};

// An empty table, its line of size 500 replaced by badLine when one is given.
void writeTable(const std::string& badLine = "")
{
    std::string t = testsupport::bestEnergyTableText();
    if (!badLine.empty()) {
        const std::size_t at = t.find("\n 500  ") + 1;
        t.replace(at, t.find('\n', at) - at, badLine);
    }
    testsupport::writeText("TabPot.dat", t);
}

SearchOptions quick(int first, int last)
{
    SearchOptions o;
    o.first = first;
    o.last = last;
    o.steps = 20;
    o.walkers = 1;
    o.hasSeed = true;
    o.seed = 1;
    return o;
}

TEST(RunSearch, EverySizeHasItsSummaryAndTheSkippedOnesFailTheRun)
{
    writeTable();
    KeptLines lines;
    ASSERT_EQ(runSearch(quick(13, 14), lines), 0);
    ASSERT_EQ(lines.summaries.size(), 2u);
    for (const SizeSummary& s : lines.summaries) {
        EXPECT_EQ(s.result, SizeResult::Recorded) << s.n;
        EXPECT_LT(s.best, 0.0);
        EXPECT_EQ(s.best, s.table);
    }
    EXPECT_NEAR(lines.summaries[0].best, -44.326801, 1e-6);
    EXPECT_TRUE(lines.problems.empty());

    // The first size of a large range takes the whole of a tiny budget: the others are
    // not reached, and each still has its line.
    writeTable();
    KeptLines late;
    SearchOptions o = quick(1500, 1503);
    o.steps = 0;
    o.seconds = 0.001;
    EXPECT_EQ(runSearch(o, late), 1);
    ASSERT_EQ(late.summaries.size(), 4u);
    EXPECT_NE(late.summaries[0].result, SizeResult::Skipped);
    for (std::size_t k = 1; k < 4; ++k) {
        EXPECT_EQ(late.summaries[k].n, 1500 + static_cast<int>(k));
        EXPECT_EQ(late.summaries[k].result, SizeResult::Skipped);
        EXPECT_EQ(late.summaries[k].steps, 0);
        EXPECT_EQ(late.summaries[k].best, 0.0);
    }
    EXPECT_STREQ(sizeResultWord(SizeResult::Skipped), "skipped");
}

TEST(RunSearch, ATableLineSetAsideIsAnnouncedOnce)
{
    writeTable(" 500  garbage");
    KeptLines lines;
    EXPECT_EQ(runSearch(quick(13, 13), lines), 0);
    ASSERT_EQ(lines.problems.size(), 1u);
    EXPECT_EQ(lines.problems[0].first, 13);
    EXPECT_NE(lines.problems[0].second.find("TabPot.dat~"), std::string::npos) << lines.problems[0].second;
    EXPECT_TRUE(fs::exists("TabPot.dat~"));
    EXPECT_FALSE(lines.records.empty());
}

TEST(RunSearch, StartProblemsEndTheRunBeforeAnySearch)
{
    writeTable();
    testsupport::writeText("five.txt", "   15\n    0\n    0\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n1 1 1\n");
    const struct {
        const char* table;
        const char* from;
        const char* line;
    } cases[] = {
        {"missing.dat", "", "missing.dat: cannot be read"},
        {"TabPot.dat", "five.txt", "five.txt holds 5 particles, not 13"},
        {"TabPot.dat", "none.txt", "none.txt: cannot be opened"},
    };
    for (const auto& c : cases) {
        SearchOptions o = quick(13, 13);
        o.table = c.table;
        o.from = c.from;
        KeptLines lines;
        EXPECT_EQ(runSearch(o, lines), 1) << c.line;
        ASSERT_EQ(lines.problems.size(), 1u) << c.line;
        EXPECT_EQ(lines.problems[0].first, 0);
        EXPECT_NE(lines.problems[0].second.find(c.line), std::string::npos) << lines.problems[0].second;
        EXPECT_TRUE(lines.summaries.empty());
    }
    EXPECT_FALSE(fs::exists("da013.000"));
}

// --reference: a size stops at its reference energy, so a range's time goes to the sizes
// after it; a size that goes below its reference is announced as a new record.
TEST(RunSearch, SizesStopAtTheirReferenceAndOneBelowItIsANewRecord)
{
    writeTable();
    testsupport::writeText("ref.txt", "# known\n13 -44.326801\n14, -47.0\n");
    KeptLines lines;
    SearchOptions o = quick(13, 14);
    o.steps = 0;
    o.seconds = 60;
    o.noTablePass = true;
    o.reference = "ref.txt";
    ASSERT_EQ(runSearch(o, lines), 0);
    ASSERT_EQ(lines.summaries.size(), 2u);
    EXPECT_NEAR(lines.summaries[0].best, -44.326801, 1e-6);
    EXPECT_LT(lines.summaries[0].seconds + lines.summaries[1].seconds, 30.0);   // both stopped early
    ASSERT_EQ(lines.belowReference_.size(), 1u);
    EXPECT_EQ(lines.belowReference_[0].first, 14);
    EXPECT_LT(lines.belowReference_[0].second, -47.0);

    testsupport::writeText("bad.txt", "13 lots\n");
    KeptLines bad;
    o.reference = "bad.txt";
    EXPECT_EQ(runSearch(o, bad), 1);
    ASSERT_EQ(bad.problems.size(), 1u);
    EXPECT_EQ(bad.problems[0].second, "bad.txt: line 1: not a size and an energy");
    EXPECT_TRUE(bad.summaries.empty());
}

// A campaign's round: which sizes get time, why, and how much. The states are of 13..16
// at their known minima (17's minimum next), with one thing changed a case; the first
// share is 1 s.
TEST(RoundPlan, TheTimeGoesToTheSizesThatNeedItOrToAllWhenNoneIsFlagged)
{
    const double minima[] = {-44.326801, -47.845157, -52.322627, -56.815742};
    const double next = -61.317995;
    struct Change {
        int n;
        double energy;   // 1: kept
        bool passImproved, improved;
    };
    const struct {
        const char* what;
        std::vector<Change> changes;
        double nextEnergy, left;
        std::vector<RoundShare> expected;
    } cases[] = {
        {"nothing flagged: a sweep, each share at most four first shares", {}, next, 100,
         {{13, 4, kSweep}, {14, 4, kSweep}, {15, 4, kSweep}, {16, 4, kSweep}}},
        {"the sweep's shares are a quarter of the time left over the sizes", {}, next, 24,
         {{13, 1.5, kSweep}, {14, 1.5, kSweep}, {15, 1.5, kSweep}, {16, 1.5, kSweep}}},
        {"an entry above the pair-energy rule's bound", {{14, -45.0, false, false}}, next, 100, {{14, 4, kPairRule}}},
        {"the last size judged against the entry after the range", {{16, -54.0, false, false}}, next, 100,
         {{16, 4, kPairRule}}},
        {"the last size is not judged without an entry after the range", {{16, -54.0, false, false}}, 0.0, 8,
         {{13, 1, kSweep}, {14, 1, kSweep}, {15, 1, kSweep}, {16, 1, kSweep}}},
        {"no record, the table pass's and an improvement, one reason each",
         {{13, 0.0, false, false}, {15, 1, true, false}, {16, 1, false, true}}, next, 12,
         {{13, 1, kNoRecord}, {15, 1, kTablePass}, {16, 1, kImproved}}},
        {"a size with every reason at once", {{14, -45.0, true, true}}, next, 100,
         {{14, 4, kPairRule | kTablePass | kImproved}}},
        {"too little for all: evidence before improvements, then as many as get a first share",
         {{13, 1, false, true}, {14, -45.0, false, false}, {15, 1, true, false}, {16, 1, false, true}}, next, 2.5,
         {{14, 1.25, kPairRule}, {15, 1.25, kTablePass}}},
        {"half a first share left goes to the first size with evidence",
         {{13, 1, false, true}, {15, 1, true, false}, {16, -54.0, false, false}}, next, 0.6, {{15, 0.6, kTablePass}}},
        {"less than half a first share: no round", {{14, -45.0, false, false}}, next, 0.4, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<SizeState> states;
        for (int k = 0; k < 4; ++k) states.push_back({13 + k, minima[k], false, false});
        for (const Change& ch : c.changes) {
            SizeState& s = states[static_cast<std::size_t>(ch.n - 13)];
            if (ch.energy != 1) s.energy = ch.energy;
            s.passImproved = ch.passImproved;
            s.improved = ch.improved;
        }
        const RoundPlan plan = planRound(states, c.nextEnergy, c.left, 1.0);
        ASSERT_EQ(plan.shares.size(), c.expected.size());
        double total = 0;
        for (std::size_t k = 0; k < plan.shares.size(); ++k) {
            EXPECT_EQ(plan.shares[k].n, c.expected[k].n);
            EXPECT_DOUBLE_EQ(plan.shares[k].seconds, c.expected[k].seconds) << plan.shares[k].n;
            EXPECT_EQ(plan.shares[k].reasons, c.expected[k].reasons) << plan.shares[k].n;
            total += plan.shares[k].seconds;
        }
        EXPECT_LE(plan.seconds(), c.left);
        EXPECT_DOUBLE_EQ(plan.seconds(), total);
    }
    EXPECT_DOUBLE_EQ(firstShareSeconds(98, 49), 0.5);
}

// The log's line of a round names each size with its seconds and reasons, in the words
// of the log, and a reader of the log passes it over as the line of another event.
TEST(RoundPlan, ItsLogLineNamesEverySizeWithItsSecondsAndReasons)
{
    RoundPlan plan;
    plan.shares = {{19, 0.5, kPairRule | kTablePass}, {20, 1.25, kImproved}};
    const std::string line = roundLogLine(4.0125, 3, plan);
    EXPECT_EQ(line,
              "{\"event\":\"round\",\"t\":4.013,\"round\":3,\"seconds\":1.750,\"sizes\":["
              "{\"n\":19,\"seconds\":0.500,\"why\":[\"pair rule\",\"table pass\"]},"
              "{\"n\":20,\"seconds\":1.250,\"why\":[\"improved\"]}]}");
    const LogRead read = readSearchLogText(line + "\n");
    EXPECT_TRUE(read.unread.empty());
    EXPECT_EQ(read.lines, 1);
    EXPECT_EQ(roundReasonWords(kFirstShare | kNoRecord | kSweep),
              (std::vector<std::string>{"first share", "no record", "sweep"}));
}

}  // namespace
