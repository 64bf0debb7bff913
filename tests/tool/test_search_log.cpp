// What a search leaves to be read later: the JSON Lines log (every line JSON, the last
// energies those of the table), the lowest distinct minima of a size as an XYZ
// trajectory the formats reader and the viewer open, the summary's header and columns,
// and the status line's clock from a size's first status on.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cluster/Cluster.h"
#include "formats/Formats.h"
#include "tests/support/TestFiles.h"
#include "tool/SearchCommand.h"
#include "tool/SearchEngine.h"
#include "tool/SearchMinima.h"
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
// text of its last "size" line, its result, the energy of its last "best" line and the
// energy of its last line of any kind: "n energy result best last" lines into `out` ("-"
// for a kind the size has no line of). A line that is not JSON or lacks a field, or a
// "best" or "pass" line that is no lower than the size's line before it, makes the
// script fail.
int checkLogWithPython(const std::string& log, const std::string& out)
{
    testsupport::writeText("check_log.py", R"(import json, re, sys
size, best, lowest, last = {}, {}, {}, {}
for text in open(sys.argv[1]):
    e = json.loads(text)
    assert isinstance(e["t"], float) and e["t"] >= 0, text
    assert isinstance(e["n"], int) and isinstance(e["energy"], float), text
    energy = re.search(r'"energy":(-?[0-9.]+)', text).group(1)
    if e["event"] in ("best", "pass"):
        if e["event"] == "best":
            assert isinstance(e["step"], int) and isinstance(e["walker"], int), text
            assert re.fullmatch(r"(start|move):[a-z]+", e["found"]), text
            best[e["n"]] = energy
        else:
            assert isinstance(e["round"], int) and e["round"] >= 1, text
            assert e["source"] in ("neighbour up", "neighbour down"), text
        assert e["n"] not in lowest or e["energy"] < lowest[e["n"]], text
        lowest[e["n"]] = e["energy"]
    else:
        assert e["event"] == "size", text
        assert e["result"] in ("recorded", "kept", "failed", "skipped"), text
        assert isinstance(e["steps"], int) and isinstance(e["quenches"], int), text
        assert e["energy"] <= lowest[e["n"]] + 1e-9, text
        size[e["n"]] = (energy, e["result"])
    last[e["n"]] = energy
with open(sys.argv[2], "w") as f:
    for n in sorted(last):
        s = size.get(n, ("-", "-"))
        f.write("%d %s %s %s %s\n" % (n, s[0], s[1], best.get(n, "-"), last[n]))
)");
    return std::system(("python3 check_log.py " + log + " " + out).c_str());
}

// The fields of one line of checkLogWithPython's output.
struct LoggedSize {
    int n = 0;
    std::string energy, result, best, last;
};

std::vector<LoggedSize> loggedSizes(const std::string& out)
{
    std::vector<LoggedSize> sizes;
    for (const std::string& line : testsupport::readLines(out)) {
        std::istringstream in(line);
        LoggedSize s;
        in >> s.n >> s.energy >> s.result >> s.best >> s.last;
        sizes.push_back(s);
    }
    return sizes;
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
    const std::vector<LoggedSize> last = loggedSizes("last.txt");
    ASSERT_EQ(last.size(), 3u) << testsupport::readText("run.jsonl");
    for (std::size_t k = 0; k < 3; ++k) {
        const SizeSummary& s = lines.summaries[k];
        const int n = last[k].n;
        const std::string& energy = last[k].energy;
        EXPECT_EQ(n, s.n);
        EXPECT_EQ(last[k].result, sizeResultWord(s.result));
        ASSERT_EQ(s.result, SizeResult::Recorded);
        EXPECT_EQ(energy, tableEntryText(n)) << n;   // the same text as the table's line
        EXPECT_EQ(last[k].best, energy) << n;
        EXPECT_EQ(last[k].last, energy) << n;
        EXPECT_NEAR(std::atof(energy.c_str()), s.table, 1e-12);
    }
}

// The records the table pass makes are in the log as it makes them, one "pass" line
// each, so the last energy the log holds of a size is its table entry also when the pass
// recorded it: the pass alone on poor records (every other size's record the record of
// the size above less its last particle, unrelaxed), which it beats from the neighbours.
TEST(SearchLog, TheTablePassLogsEveryRecordItMakes)
{
    if (!havePython()) GTEST_SKIP() << "python3 not installed";
    testsupport::writeBestEnergyTable("TabPot.dat");
    SearchOptions o = quick(20, 28, 40);
    o.walkers = 1;
    o.noTablePass = true;
    KeptLines searched;
    ASSERT_EQ(runSearch(o, searched), 0);
    std::vector<std::pair<int, double>> table;
    for (int n = 20; n <= 28; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "da%03d.000", n);
        if (n % 2 == 1) {
            char above[32];
            std::snprintf(above, sizeof above, "da%03d.000", n + 1);
            std::vector<Point3> p = formats::clusterFromText(testsupport::readText(above), above)->positions;
            p.pop_back();
            testsupport::writeText(name, formats::clusterFileText(p));
        }
        table.emplace_back(n, formats::clusterFromText(testsupport::readText(name), name)->PotLj());
    }
    testsupport::writeBestEnergyTable("TabPot.dat", table);

    SearchOptions pass = quick(20, 27, 0);
    pass.tablePassOnly = true;
    pass.log = "pass.jsonl";
    struct PassLines : KeptLines {
        std::vector<int> passed;
        void passRecorded(int n, double, const char*) override { passed.push_back(n); }
    } lines;
    EXPECT_EQ(runSearch(pass, lines), 0);
    ASSERT_GE(lines.passed.size(), 4u);   // 21, 23, 25 and 27 at least
    const std::string log = testsupport::readText("pass.jsonl");
    ASSERT_EQ(checkLogWithPython("pass.jsonl", "last.txt"), 0) << log;
    std::size_t passLines = 0;
    for (std::size_t at = 0; (at = log.find("{\"event\":\"pass\",", at)) != std::string::npos; ++at) ++passLines;
    EXPECT_EQ(passLines, lines.passed.size()) << log;
    const std::vector<LoggedSize> logged = loggedSizes("last.txt");
    for (int n : {21, 23, 25, 27})
        EXPECT_TRUE(std::any_of(logged.begin(), logged.end(), [n](const LoggedSize& s) { return s.n == n; })) << n << "\n" << log;
    for (const LoggedSize& s : logged) EXPECT_EQ(s.last, tableEntryText(s.n)) << s.n << "\n" << log;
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

// The minima file is a playback that neither slides nor spins: every frame centred on
// the origin and turned onto the lowest (particle by particle), which brings the frames
// closer to it than centring alone, with every energy as it was.
TEST(SearchMinima, FramesAreCentredAndTurnedOntoTheLowest)
{
    // The same 13 particles three times: lowest first as the keeper hands them over,
    // the others turned, moved and shaken a little, one of them more.
    std::vector<Point3> base;
    for (int i = 0; i < 13; ++i) base.push_back({std::cos(1.7 * i) * (1 + 0.1 * i), std::sin(2.3 * i), 0.2 * i - 1.0});
    const auto keep = [](const std::vector<Point3>& p, double angle, Point3 by, double shake, double energy) {
        KeptMinimum m;
        m.energy = energy;
        for (std::size_t i = 0; i < p.size(); ++i) {
            const double c = std::cos(angle), s = std::sin(angle);
            const double x = c * p[i].x - s * p[i].z, z = s * p[i].x + c * p[i].z;
            m.x.insert(m.x.end(), {x + by.x + shake * std::sin(7.0 * i), p[i].y + by.y, z + by.z});
        }
        return m;
    };
    const std::vector<KeptMinimum> minima = {keep(base, 0.0, {3, 4, 5}, 0.0, -30.0),
                                             keep(base, 1.1, {-2, 0, 1}, 0.01, -29.0),
                                             keep(base, -2.5, {0, 7, 0}, 0.05, -28.0)};
    const auto energyOf = [](const std::vector<Point3>& p) {
        return formats::clusterFromText(formats::clusterFileText(p), "e")->PotLj();
    };
    formats::Structure s;
    std::string why;
    ASSERT_TRUE(formats::readStructureText(minimaText(minima), "da013.min.xyz", {}, &s, &why)) << why;
    ASSERT_EQ(s.frames.size(), 3u);
    const std::vector<Point3>& lowest = s.frames[0].positions;
    for (std::size_t k = 0; k < minima.size(); ++k) {
        SCOPED_TRACE(k);
        const std::vector<Point3>& f = s.frames[k].positions;
        double cx = 0, cy = 0, cz = 0;
        for (const Point3& p : f) cx += p.x, cy += p.y, cz += p.z;
        EXPECT_NEAR(cx / 13, 0.0, 1e-12);
        EXPECT_NEAR(cy / 13, 0.0, 1e-12);
        EXPECT_NEAR(cz / 13, 0.0, 1e-12);
        const std::size_t at = s.frames[k].comment.find("energy=");
        EXPECT_NEAR(std::atof(s.frames[k].comment.c_str() + at + 7), minima[k].energy, 1e-9);
        // Centred only, as the frame came: the distance to the lowest frame, particle by
        // particle, is what the turn lowered; the energy of its positions is kept.
        std::vector<Point3> centred;
        for (std::size_t i = 0; i < minima[k].x.size(); i += 3)
            centred.push_back({minima[k].x[i], minima[k].x[i + 1], minima[k].x[i + 2]});
        EXPECT_NEAR(energyOf(f), energyOf(centred), 1e-9);
        double mx = 0, my = 0, mz = 0;
        for (const Point3& p : centred) mx += p.x, my += p.y, mz += p.z;
        for (Point3& p : centred) p = {p.x - mx / 13, p.y - my / 13, p.z - mz / 13};
        double before = 0, after = 0;
        for (std::size_t i = 0; i < 13; ++i) {
            const auto sq = [](const Point3& a, const Point3& b) {
                return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z);
            };
            before += sq(centred[i], lowest[i]);
            after += sq(f[i], lowest[i]);
        }
        if (k == 0) {
            EXPECT_LT(after, 1e-20);
        } else {
            EXPECT_LT(after, 0.01 * before);
            EXPECT_LT(std::sqrt(after / 13), 0.05);
        }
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
