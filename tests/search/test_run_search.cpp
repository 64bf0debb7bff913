// The search run in the test's own process through runSearch, with a reporter that
// keeps every line: each size asked for has its summary, sizes the time did not reach
// are skipped (and the status says so), and a table line set aside is announced.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TestFiles.h"
#include "search/Campaign.h"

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

}  // namespace
