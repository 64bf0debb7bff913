// What a search leaves to be read later: the JSON Lines log (every line JSON, the last
// energies those of the table), the lowest distinct minima of a size as an XYZ
// trajectory the formats reader and the viewer open, the summary's header and columns,
// and the status line's clock from a size's first status on.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cluster/Cluster.h"
#include "formats/Formats.h"
#include "tests/support/FormatsTestSupport.h"
#include "tests/support/TestFiles.h"
#include "tool/SearchLog.h"
#include "tool/SearchCommand.h"
#include "tool/SearchEngine.h"
#include "tool/search/MinimaKeeper.h"
#include "viewer/Commands.h"

namespace {

struct KeptLines : SearchReporter {
    std::vector<SizeSummary> summaries;
    std::vector<std::string> problems;
    void recorded(int, double, double, long, double) override {}
    void problem(int, const std::string& what) override { problems.push_back(what); }
    void summary(const SizeSummary& s) override { summaries.push_back(s); }
};

SearchOptions quick(int first, int last, long steps)
{
    SearchOptions o;
    o.first = first;
    o.last = last;
    o.steps = steps;
    o.walkers = 2;
    o.hasSeed = true;
    o.seed = 5;
    return o;
}

// The table's entry of n as the table file prints it ("%22.14f", trimmed).
std::string tableEntryText(int n)
{
    for (const std::string& line : testsupport::readLines("TabPot.dat")) {
        std::istringstream in(line);
        int i = -1;
        std::string value;
        if (in >> i >> value && i == n) return value;
    }
    return "";
}

bool havePython() { return std::system("python3 -c 'import json' > /dev/null 2>&1") == 0; }

// Checks every line of the log as JSON with python3 and writes, for each size, the energy
// text of its last "size" line, its result and the energy of its last "best" line:
// "n energy result best" lines into `out`; a line that is not JSON or lacks a field
// makes the script fail.
int checkLogWithPython(const std::string& log, const std::string& out)
{
    testsupport::writeText("check_log.py", R"(import json, re, sys
last, best = {}, {}
for text in open(sys.argv[1]):
    e = json.loads(text)
    assert isinstance(e["t"], float) and e["t"] >= 0, text
    assert isinstance(e["n"], int) and isinstance(e["energy"], float), text
    if e["event"] == "best":
        assert isinstance(e["step"], int) and isinstance(e["walker"], int), text
        assert re.fullmatch(r"(start|move):[a-z]+", e["found"]), text
        assert e["n"] not in best or e["energy"] < best[e["n"]][0], text
        best[e["n"]] = (e["energy"], re.search(r'"energy":(-?[0-9.]+)', text).group(1))
    else:
        assert e["event"] == "size", text
        assert e["result"] in ("recorded", "kept", "failed", "skipped"), text
        assert isinstance(e["steps"], int) and isinstance(e["quenches"], int), text
        assert e["energy"] <= best[e["n"]][0] + 1e-9, text
        last[e["n"]] = (re.search(r'"energy":(-?[0-9.]+)', text).group(1), e["result"])
with open(sys.argv[2], "w") as f:
    for n in sorted(last):
        f.write("%d %s %s %s\n" % (n, last[n][0], last[n][1], best[n][1]))
)");
    return std::system(("python3 check_log.py " + log + " " + out).c_str());
}

}  // namespace

TEST(SearchLog, EveryLineIsJsonAndTheLastEnergiesAreTheTablesEntries)
{
    if (!havePython()) GTEST_SKIP() << "python3 not installed";
    testsupport::writeBestEnergyTable("TabPot.dat");
    testsupport::writeText("run.jsonl", "not a line of this run\n");   // emptied first
    SearchOptions o = quick(13, 15, 60);
    o.log = "run.jsonl";
    KeptLines lines;
    ASSERT_EQ(runSearch(o, lines), 0);
    ASSERT_EQ(lines.summaries.size(), 3u);
    EXPECT_TRUE(lines.problems.empty());

    ASSERT_EQ(checkLogWithPython("run.jsonl", "last.txt"), 0) << testsupport::readText("run.jsonl");
    const std::vector<std::string> last = testsupport::readLines("last.txt");
    ASSERT_EQ(last.size(), 3u) << testsupport::readText("run.jsonl");
    for (std::size_t k = 0; k < 3; ++k) {
        const SizeSummary& s = lines.summaries[k];
        std::istringstream in(last[k]);
        int n = 0;
        std::string energy, result, best;
        in >> n >> energy >> result >> best;
        EXPECT_EQ(n, s.n);
        EXPECT_EQ(result, sizeResultWord(s.result));
        ASSERT_EQ(s.result, SizeResult::Recorded);
        EXPECT_EQ(energy, tableEntryText(n)) << n;   // the same text as the table's line
        EXPECT_EQ(best, energy) << n;
        EXPECT_NEAR(std::atof(energy.c_str()), s.table, 1e-12);
    }
}

// A log read back size by size: the lines written by the log's own writers, a header of
// another event passed over, a line cut short listed; each size's start from its first
// end line, its time to the best and what found it.
TEST(SearchLog, ReadBackSizeBySize)
{
    SizeSummary s13;
    s13.n = 13, s13.best = -44.326801, s13.result = SizeResult::Recorded, s13.steps = 90, s13.seconds = 2.0;
    SizeSummary s14 = s13;
    s14.n = 14, s14.best = -47.845157, s14.result = SizeResult::Kept, s14.seconds = 1.5;
    const std::string text =
        "{\"event\":\"run\",\"argv\":[\"clustertool\",\"search\",\"13-15\"],\"host\":{\"name\":\"a,b}\"},\"seed\":5}\n" +
        bestLogLine(0.5, 13, -40.0, {1, 0, "start:lattice"}) + "\n" +
        bestLogLine(1.25, 13, -44.326801, {0, 60, "move:growth"}) + "\n\n" +
        sizeLogLine(2.5, s13) + "\n" +
        "{\"event\":\"best\",\"t\":2.6,\"n\":14,\"ener\n" +
        bestLogLine(2.75, 14, -47.845157, {2, 5, "move:random"}) + "\n" + sizeLogLine(4.0, s14) + "\n" +
        bestLogLine(4.5, 15, -52.3, {0, 0, "start:record"}) + "\n";
    const LogRead log = readSearchLogText(text);
    EXPECT_EQ(log.lines, 8);
    EXPECT_EQ(log.unread, std::vector<long>{6});
    ASSERT_EQ(log.bests.size(), 4u);
    EXPECT_EQ(log.bests[1].found, "move:growth");
    EXPECT_EQ(log.bests[1].step, 60);
    EXPECT_EQ(log.bests[3].energy, -52.3);
    ASSERT_EQ(log.ends.size(), 2u);
    EXPECT_EQ(log.ends[1].result, "kept");

    const std::vector<SizeHistory> sizes = sizeHistories(log);
    const struct {
        int n;
        double began, timeToBest, ended;
        std::size_t bests;
        const char* found;
        const char* result;
    } expected[] = {
        {13, 0.5, 0.75, 2.0, 2, "move:growth", "recorded"},   // began at 2.5 - 2.0, or its first best
        {14, 2.5, 0.25, 1.5, 1, "move:random", "kept"},
        {15, 4.0, 0.5, -1.0, 1, "start:record", ""},          // no end line: from the end of 14
    };
    ASSERT_EQ(sizes.size(), std::size(expected));
    for (std::size_t k = 0; k < sizes.size(); ++k) {
        const SizeHistory& h = sizes[k];
        const auto& e = expected[k];
        EXPECT_EQ(h.n, e.n);
        EXPECT_DOUBLE_EQ(h.began, e.began) << e.n;
        EXPECT_DOUBLE_EQ(h.timeToBest, e.timeToBest) << e.n;
        EXPECT_DOUBLE_EQ(h.ended, e.ended) << e.n;
        EXPECT_EQ(h.t.size(), e.bests) << e.n;
        EXPECT_EQ(h.best.found, e.found) << e.n;
        EXPECT_EQ(h.result, e.result) << e.n;
    }
    EXPECT_EQ(sizes[0].energy, (std::vector<double>{-40.0, -44.326801}));
}

// clustertool log on the log of a short search: a line per size naming the part that
// found its best (the log's lines carry it), and a plot that is a whole figure; a file
// that holds no best is refused in one line.
TEST(SearchLog, TheLogCommandOnASmallSearch)
{
    testsupport::writeBestEnergyTable("TabPot.dat");
    SearchOptions o = quick(13, 14, 40);
    o.log = "run.jsonl";
    KeptLines lines;
    ASSERT_EQ(runSearch(o, lines), 0);

    const formatstest::ToolRun r = formatstest::clustertool({"log", "run.jsonl", "--plot", "log.svg"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "plot written to log.svg\n");
    const std::vector<std::string> rows = [&r] {
        std::vector<std::string> out;
        std::istringstream in(r.out);
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }();
    ASSERT_EQ(rows.size(), 3u) << r.out;
    EXPECT_EQ(rows[0].rfind("    N             best  to best (s)", 0), 0u) << rows[0];
    for (std::size_t k = 1; k < rows.size(); ++k) {
        std::istringstream in(rows[k]);
        int n = 0, walker = -1;
        double best = 0, seconds = -1;
        long step = -1;
        std::string found, result;
        in >> n >> best >> seconds >> step >> walker >> found >> result;
        EXPECT_EQ(n, 12 + static_cast<int>(k));
        EXPECT_NEAR(best, lines.summaries[k - 1].best, 1e-9) << rows[k];   // nine decimals shown
        EXPECT_GE(seconds, 0.0);
        EXPECT_TRUE(found.rfind("start:", 0) == 0 || found.rfind("move:", 0) == 0) << rows[k];
        EXPECT_EQ(result, "recorded");
    }
    const std::string svg = testsupport::readText("log.svg");
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    EXPECT_NE(svg.rfind("</svg>"), std::string::npos);
    if (havePython()) {
        EXPECT_EQ(std::system("python3 -c \"import xml.etree.ElementTree as t; t.parse('log.svg')\""), 0);
    }

    const formatstest::ToolRun png = formatstest::clustertool({"log", "run.jsonl", "--plot", "log.png", "--size", "400x300"});
    ASSERT_EQ(png.status, 0) << png.err;
    EXPECT_EQ(testsupport::readText("log.png").rfind("\x89PNG\r\n\x1a\n", 0), 0u);

    testsupport::writeText("notes.txt", "a night of searching\n");
    const struct { std::vector<std::string> args; int status; const char* err; } bad[] = {
        {{"log", "notes.txt"}, 1,
         "clustertool log: notes.txt: line 1 is no line of a search log (passed over)\n"
         "clustertool log: notes.txt: no best of any size in it: not the log of a search\n"},
        {{"log", "none.jsonl"}, 1, "clustertool log: none.jsonl: No such file or directory\n"},
        {{"log", "run.jsonl", "--plot", "log.gif"}, 2, "clustertool log: log.gif: a plot is written as .png, .svg or .pdf\n"},
        {{"log"}, 2, "clustertool log: name the log: clustertool log FILE (clustertool log --help)\n"},
    };
    for (const auto& c : bad) {
        const formatstest::ToolRun b = formatstest::clustertool(c.args);
        EXPECT_EQ(b.status, c.status) << c.args.back();
        EXPECT_EQ(b.err, c.err);
        EXPECT_EQ(b.out, "");
    }
}

TEST(SearchLog, ALogThatCannotBeOpenedStopsTheRunBeforeItBegins)
{
    testsupport::writeBestEnergyTable("TabPot.dat");
    SearchOptions o = quick(13, 13, 5);
    o.log = "no/such/folder/run.jsonl";
    KeptLines lines;
    EXPECT_EQ(runSearch(o, lines), 1);
    ASSERT_EQ(lines.problems.size(), 1u);
    EXPECT_NE(lines.problems[0].find("no/such/folder/run.jsonl: "), std::string::npos) << lines.problems[0];
    EXPECT_TRUE(lines.summaries.empty());
    EXPECT_EQ(tableEntryText(13), "0.00000000000000");
}

TEST(SearchMinima, KeepThreeWritesDistinctMinimaInRisingEnergyThatTheViewerOpens)
{
    testsupport::writeBestEnergyTable("TabPot.dat");
    SearchOptions o = quick(13, 14, 150);
    o.keep = 3;
    KeptLines lines;
    ASSERT_EQ(runSearch(o, lines), 0);
    for (int n : {13, 14}) {
        char name[32];
        std::snprintf(name, sizeof name, "da%03d.min.xyz", n);
        formats::Structure s;
        std::string why;
        ASSERT_TRUE(formats::readStructureFile(name, formats::ReadOptions{}, &s, &why)) << why;
        EXPECT_EQ(s.format, formats::FileFormat::Xyz);
        ASSERT_EQ(s.frames.size(), 3u) << n;
        double previous = -1e300;
        for (const formats::Frame& f : s.frames) {
            ASSERT_EQ(f.positions.size(), static_cast<std::size_t>(n));
            const std::size_t at = f.comment.find("energy=");
            ASSERT_NE(at, std::string::npos) << f.comment;
            const double e = std::atof(f.comment.c_str() + at + 7);
            EXPECT_GT(e, previous + MinimaKeeper::kSameEnergy) << n << ": " << f.comment;
            previous = e;
            // The frame is the minimum its comment names, in the viewer's energy.
            EXPECT_NEAR(formats::clusterFromText(formats::clusterFileText(f.positions), name)->PotLj(), e, 1e-6) << n;
        }
        const double lowest = std::atof(s.frames[0].comment.c_str() + s.frames[0].comment.find("energy=") + 7);
        EXPECT_NEAR(lowest, lines.summaries[static_cast<std::size_t>(n - 13)].best, 1e-6);

        // The viewer opens the file as XYZ (its last frame).
        EXPECT_TRUE(formats::isXyzOrList(name));
        const std::unique_ptr<Cluster> opened = formats::loadClusterFile(name, &why);
        ASSERT_TRUE(opened) << why;
        EXPECT_EQ(opened->particleCount, n);
    }
}

// Minima as the keeper sees them: a dimer at distance d (energy given), whose
// fingerprint tells a bound pair ({1, 1}) from a stretched one ({0, 0}).
Coordinates dimer(double d) { return {0, 0, 0, d, 0, 0}; }

TEST(SearchMinima, TheKeeperHoldsTheLowestDistinctMinimaOnceEach)
{
    const struct {
        const char* what;
        std::vector<std::pair<double, double>> offers;   // distance, energy
        std::vector<double> kept;                        // energies, lowest first
    } cases[] = {
        {"the same minimum twice is kept once, at its lower energy",
         {{1.0, -1.0}, {1.0, -1.0 - 5e-7}, {1.0, -1.0 + 4e-7}}, {-1.0 - 5e-7}},
        {"the same energy, another structure: two minima", {{1.0, -1.0}, {1.5, -1.0}}, {-1.0, -1.0}},
        {"energies further apart than the tolerance are two minima", {{1.0, -1.0}, {1.0, -1.0 + 2e-6}}, {-1.0, -1.0 + 2e-6}},
        {"only the three lowest, in rising energy", {{1.0, -2}, {1.0, -5}, {1.0, -1}, {1.0, -4}, {1.0, -3}}, {-5, -4, -3}},
        {"a higher one than the three kept is turned away", {{1.0, -5}, {1.0, -4}, {1.0, -3}, {1.0, -2}}, {-5, -4, -3}},
    };
    for (const auto& c : cases) {
        MinimaKeeper keeper(3);
        for (const auto& o : c.offers) keeper.offer(dimer(o.first), o.second);
        const std::vector<KeptMinimum> kept = keeper.minima();
        ASSERT_EQ(kept.size(), c.kept.size()) << c.what;
        for (std::size_t k = 0; k < kept.size(); ++k) EXPECT_DOUBLE_EQ(kept[k].energy, c.kept[k]) << c.what;
    }
    EXPECT_EQ(neighbourFingerprint(dimer(1.0)), (std::vector<int>{1, 1}));
    EXPECT_EQ(neighbourFingerprint(dimer(1.5)), (std::vector<int>{0, 0}));
}

TEST(SearchMinima, WalkersOfferingAtOnceLeaveTheLowestDistinctOnes)
{
    MinimaKeeper keeper(5);
    std::vector<std::thread> walkers;
    for (int w = 0; w < 4; ++w)
        walkers.emplace_back([&keeper, w] {
            for (int k = 0; k < 2000; ++k) keeper.offer(dimer(1.0), -static_cast<double>((k * 7 + w) % 100));
        });
    for (auto& t : walkers) t.join();
    const std::vector<KeptMinimum> kept = keeper.minima();
    ASSERT_EQ(kept.size(), 5u);
    for (std::size_t k = 0; k < 5; ++k) EXPECT_EQ(kept[k].energy, -99.0 + static_cast<double>(k));
}

TEST(SearchSummary, OneHeaderAboveColumnsThatLineUp)
{
    SizeSummary s;
    s.n = 38;
    s.best = -173.928427;
    s.table = -173.928427;
    s.result = SizeResult::Recorded;
    s.steps = 2000;
    s.quenches = 2007;
    s.seconds = 3.14159;
    const std::string header = summaryHeader();
    const std::string line = summaryLine(s);
    EXPECT_EQ(header, "    N            best           table  result       steps  quenches  seconds");
    EXPECT_EQ(line, "   38     -173.928427     -173.928427  recorded      2000      2007     3.14");
    // Numbers end under the end of their column's name; the result starts under its own.
    for (const char* name : {"N", "best", "table", "steps", "quenches", "seconds"}) {
        const std::size_t end = header.find(std::string(" ") + name) + 1 + std::string(name).size();
        EXPECT_TRUE(end == line.size() || line[end] == ' ') << name;
        EXPECT_NE(line[end - 1], ' ') << name;
    }
    EXPECT_EQ(line.find("recorded"), header.find("result"));
    s.best = s.table = 0.0;
    s.result = SizeResult::Skipped;
    EXPECT_EQ(summaryLine(s).substr(0, 37), "   38            none            none");
}

// The first status of every size reports the time since that size began.
TEST(SearchStatus, TheFirstStatusOfASizeShowsItsOwnClock)
{
    struct FirstStatus : KeptLines {
        std::map<int, SizeStatus> first;
        bool wantsStatus() const override { return true; }
        void status(const SizeStatus& s) override { first.emplace(s.n, s); }
    } lines;
    testsupport::writeBestEnergyTable("TabPot.dat");
    SearchOptions o = quick(13, 24, 30);
    o.walkers = 1;
    ASSERT_EQ(runSearch(o, lines), 0);
    ASSERT_FALSE(lines.first.empty());   // a size over before its first status has none
    for (const auto& f : lines.first) {
        EXPECT_GE(f.second.seconds, 0.0) << f.first;
        EXPECT_LT(f.second.seconds, 1.0) << f.first;
        EXPECT_TRUE(std::isfinite(f.second.quenchesPerSecond)) << f.first;
    }
    // Before its walkers start a search has taken no time.
    SearchSettings settings;
    SearchLimits limits;
    limits.steps = 1;
    SizeSearch idle(13, settings, limits, {}, nullptr);
    EXPECT_EQ(idle.elapsedSeconds(), 0.0);
}
