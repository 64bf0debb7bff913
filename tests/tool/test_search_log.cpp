// What a search leaves to be read later: the JSON Lines log (its run header first, every
// line JSON, the last energies those of the table), the lowest distinct minima of a size
// as an XYZ trajectory the formats reader and the viewer open, the summary's header and
// columns with the time to the best, and the status line: its clock from a size's first
// status on, its fields and its fit to the terminal's width.
#include <gtest/gtest.h>

#include <algorithm>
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
#include "search/Campaign.h"
#include "search/Engine.h"
#include "search/Log.h"
#include "search/MinimaFile.h"
#include "search/MinimaKeeper.h"
#include "tests/support/FormatsTestSupport.h"
#include "tests/support/TestFiles.h"
#include "tool/SearchReporter.h"
#include "viewer/Commands.h"

using cluster::Cluster;

using namespace search;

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
// for a kind the size has no line of). A line that is not JSON or lacks a field, a run
// header anywhere but on the first line (or none there), or a "best" or "pass" line that
// is no lower than the size's line before it, makes the script fail.
int checkLogWithPython(const std::string& log, const std::string& out)
{
    testsupport::writeText("check_log.py", R"(import json, re, sys
size, best, lowest, last = {}, {}, {}, {}
for number, text in enumerate(open(sys.argv[1])):
    e = json.loads(text)
    assert isinstance(e["t"], float) and e["t"] >= 0, text
    # The run's header is the first line, and only it.
    assert (e["event"] == "run") == (number == 0), text
    if e["event"] == "run":
        assert isinstance(e["seed"], int) and isinstance(e["walkers"], int) and isinstance(e["command"], list), text
        continue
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
            Positions p = formats::clusterFromText(testsupport::readText(above), above)->positions;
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

// The log's first line says what the run was started with, as JSON whatever bytes its
// command line held (quotes, control characters, bytes that are no UTF-8, which become
// U+FFFD as Python's own decoder makes them), with the seed also when it was drawn.
TEST(SearchLog, TheFirstLineIsTheRunHeader)
{
    if (!havePython()) GTEST_SKIP() << "python3 not installed";
    testsupport::writeText("check_header.py", R"(import datetime, json, socket, sys
lines = [json.loads(text) for text in open(sys.argv[1])]
h = lines[0]
words = open(sys.argv[2], "rb").read().split(b"\0")[:-1]
assert h["event"] == "run" and not [e for e in lines[1:] if e["event"] == "run"], h
assert h["command"] == [w.decode("utf-8", "replace") for w in words], h["command"]
assert (h["first"], h["last"], h["search"], h["walkers"]) == (13, 14, sys.argv[3], 2), h
assert isinstance(h["seed"], int) and h["seed"] >= 0 and sys.argv[4] in ("any", str(h["seed"])), h
assert h["budget"] == json.loads(sys.argv[5]), h["budget"]
assert isinstance(h["version"], str) and h["version"], h
assert h["build"] is None or (isinstance(h["build"], str) and h["build"]), h
assert h["host"] == socket.gethostname(), h
start = datetime.datetime.strptime(h["start"], "%Y-%m-%dT%H:%M:%SZ").replace(tzinfo=datetime.timezone.utc)
assert abs((datetime.datetime.now(datetime.timezone.utc) - start).total_seconds()) < 300, h
assert isinstance(h["t"], float) and 0 <= h["t"] <= lines[1]["t"], h
)");
    const struct {
        std::vector<std::string> words;
        bool plain;
        bool seeded;
        double seconds;
        long steps;
        bool hasTarget;
        const char* search;
        const char* seed;
        const char* budget;
    } cases[] = {
        {{"clustertool", "search", "13-14", "--steps", "40", "--log", "a \"quoted\" \\ name\t\n", "\x01\x7f",
          "\xcf\x80 \xff\xfe \x80 \xc0\xaf \xed\xa0\x80 \xe2\x82"},
         false, true, 0.0, 40, false, "full", "5", R"({"seconds": null, "steps": 40, "target": null})"},
        {{"clustertool", "search", "13-14", "--time", "0.4", "--plain", "--target", "-47.845157"},
         true, false, 0.4, 0, true, "plain", "any", R"({"seconds": 0.4, "steps": null, "target": -47.845157})"},
        {{}, false, true, 0.0, 30, false, "full", "5", R"({"seconds": null, "steps": 30, "target": null})"},
    };
    for (const auto& c : cases) {
        testsupport::writeBestEnergyTable("TabPot.dat");
        SearchOptions o = quick(13, 14, c.steps);
        o.commandLine = c.words;
        o.plain = c.plain;
        o.hasSeed = c.seeded;
        o.seconds = c.seconds;
        o.hasTarget = c.hasTarget;
        o.target = -47.845157;
        o.noTablePass = true;
        o.log = "run.jsonl";
        KeptLines lines;
        runSearch(o, lines);
        ASSERT_EQ(lines.summaries.size(), 2u);
        std::string words;
        for (const std::string& w : c.words) words += w + '\0';
        testsupport::writeText("words.bin", words);
        const std::string check = std::string("python3 check_header.py run.jsonl words.bin ") + c.search + " " + c.seed +
                                  " '" + c.budget + "'";
        EXPECT_EQ(std::system(check.c_str()), 0) << c.search << "\n" << testsupport::readText("run.jsonl");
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

// The minima file is a playback that neither slides nor spins: every frame centred on
// the origin and turned onto the lowest (particle by particle), which brings the frames
// closer to it than centring alone, with every energy as it was.
TEST(SearchMinima, FramesAreCentredAndTurnedOntoTheLowest)
{
    // The same 13 particles three times: lowest first as the keeper hands them over,
    // the others turned, moved and shaken a little, one of them more.
    Positions base;
    for (int i = 0; i < 13; ++i) base.push_back({std::cos(1.7 * i) * (1 + 0.1 * i), std::sin(2.3 * i), 0.2 * i - 1.0});
    const auto keep = [](const Positions& p, double angle, Point3 by, double shake, double energy) {
        KeptMinimum m;
        m.energy = energy;
        for (std::size_t i = 0; i < p.size(); ++i) {
            const double c = std::cos(angle), s = std::sin(angle);
            const double x = c * p[i].x - s * p[i].z, z = s * p[i].x + c * p[i].z;
            m.x.push_back({x + by.x + shake * std::sin(7.0 * i), p[i].y + by.y, z + by.z});
        }
        return m;
    };
    const std::vector<KeptMinimum> minima = {keep(base, 0.0, {3, 4, 5}, 0.0, -30.0),
                                             keep(base, 1.1, {-2, 0, 1}, 0.01, -29.0),
                                             keep(base, -2.5, {0, 7, 0}, 0.05, -28.0)};
    const auto energyOf = [](const Positions& p) {
        return formats::clusterFromText(formats::clusterFileText(p), "e")->PotLj();
    };
    formats::Structure s;
    std::string why;
    ASSERT_TRUE(formats::readStructureText(minimaText(minima), "da013.min.xyz", {}, &s, &why)) << why;
    ASSERT_EQ(s.frames.size(), 3u);
    const Positions& lowest = s.frames[0].positions;
    for (std::size_t k = 0; k < minima.size(); ++k) {
        SCOPED_TRACE(k);
        const Positions& f = s.frames[k].positions;
        double cx = 0, cy = 0, cz = 0;
        for (const Point3& p : f) cx += p.x, cy += p.y, cz += p.z;
        EXPECT_NEAR(cx / 13, 0.0, 1e-12);
        EXPECT_NEAR(cy / 13, 0.0, 1e-12);
        EXPECT_NEAR(cz / 13, 0.0, 1e-12);
        const std::size_t at = s.frames[k].comment.find("energy=");
        EXPECT_NEAR(std::atof(s.frames[k].comment.c_str() + at + 7), minima[k].energy, 1e-9);
        // Centred only, as the frame came: the distance to the lowest frame, particle by
        // particle, is what the turn lowered; the energy of its positions is kept.
        Positions centred = minima[k].x;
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
Positions dimer(double d) { return {{0, 0, 0}, {d, 0, 0}}; }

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
    s.secondsToBest = 0.5183;
    const std::string header = summaryHeader();
    const std::string line = summaryLine(s);
    // The columns of old come first, as they were; the time to the best follows them.
    EXPECT_EQ(header, "    N            best           table  result       steps  quenches  seconds  to_best");
    EXPECT_EQ(header.substr(0, 76), "    N            best           table  result       steps  quenches  seconds");
    EXPECT_EQ(line, "   38     -173.928427     -173.928427  recorded      2000      2007     3.14     0.52");
    EXPECT_EQ(line.substr(0, 76), "   38     -173.928427     -173.928427  recorded      2000      2007     3.14");
    // Numbers end under the end of their column's name; the result starts under its own.
    for (const char* name : {"N", "best", "table", "steps", "quenches", "seconds", "to_best"}) {
        const std::size_t end = header.find(std::string(" ") + name) + 1 + std::string(name).size();
        EXPECT_TRUE(end == line.size() || line[end] == ' ') << name;
        EXPECT_NE(line[end - 1], ' ') << name;
    }
    EXPECT_EQ(line.find("recorded"), header.find("result"));
    s.best = s.table = 0.0;
    s.result = SizeResult::Skipped;
    EXPECT_EQ(summaryLine(s).substr(0, 37), "   38            none            none");
    // A size that found nothing has no time to its best either.
    EXPECT_EQ(summaryLine(s).substr(76), "     none");
    EXPECT_EQ(summaryLine(s).size(), header.size());

    // A campaign's summary has the rounds after them, the columns before as they were.
    s.rounds = 12;
    const std::string campaignHeader = summaryHeader(true);
    EXPECT_EQ(campaignHeader, header + "  rounds");
    EXPECT_EQ(summaryLine(s, true), summaryLine(s) + "      12");
    EXPECT_EQ(summaryLine(s, true).size(), campaignHeader.size());
}

// The summary's time to the best is the size's own: a search that starts from the
// table's record of 13 has its best at once however long it runs, and a search that
// finds its best later has it no later than the size's time.
TEST(SearchSummary, TheTimeToTheBestIsWhenTheSizeFirstReachedIt)
{
    testsupport::writeBestEnergyTable("TabPot.dat");
    KeptLines first;
    ASSERT_EQ(runSearch(quick(13, 16, 300), first), 0);
    ASSERT_EQ(first.summaries.size(), 4u);
    for (const SizeSummary& s : first.summaries) {
        EXPECT_GE(s.secondsToBest, 0.0) << s.n;
        EXPECT_LE(s.secondsToBest, s.seconds) << s.n;
    }
    SearchOptions again = quick(13, 13, 0);
    again.seconds = 1.0;
    KeptLines second;
    ASSERT_EQ(runSearch(again, second), 0);
    ASSERT_EQ(second.summaries.size(), 1u);
    EXPECT_NEAR(second.summaries[0].best, first.summaries[0].best, 1e-6);
    EXPECT_GE(second.summaries[0].seconds, 0.9);
    EXPECT_LT(second.summaries[0].secondsToBest, 0.2);   // the record itself, its first start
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

// The status line names the size's place in the range, the budget used and left, the best
// and when it came, and the rate with its unit; on a narrow terminal it leaves out whole
// fields from the end rather than wrap.
TEST(SearchStatus, TheStatusLineSaysWhereTheRunStands)
{
    clusterlab::SizeStatus base;
    base.n = 38;
    base.index = 2;
    base.count = 3;
    base.steps = 1200;
    base.quenchesPerSecond = 2345.4;
    base.best = -173.928427;
    base.table = -173.928427;
    base.seconds = 3.14;
    base.runSeconds = 9.31;
    base.improved = true;
    base.improvedSeconds = 2.08;
    base.improvedStep = 1100;
    const std::string tail = "  best -173.928427 at 2.1 s, step 1100  table -173.928427  2345 quenches/s";
    const struct {
        const char* what;
        double budgetSeconds;
        long budgetSteps;
        int round;
        bool hasTarget;
        bool improved;
        int columns;
        std::string line;
    } cases[] = {
        {"a time budget", 30.0, 0, 0, false, true, 0,
         "38 (2 of 3)  9.3 s used, 20.7 s left" + tail + "  steps 1200  searched 3.1 s"},
        {"a long budget in minutes and hours", 8 * 3600.0, 0, 0, false, true, 0,
         "38 (2 of 3)  9.3 s used, 7h59m51s left" + tail + "  steps 1200  searched 3.1 s"},
        {"a step budget", 0.0, 2000, 0, false, true, 0, "38 (2 of 3)  1200 steps, 800 left" + tail + "  searched 3.1 s"},
        {"rounds without a budget", 0.0, 0, 2, false, true, 0, "38 (2 of 3)  round 2" + tail + "  steps 1200  searched 3.1 s"},
        {"a target alone", 0.0, 0, 0, true, true, 0,
         "38 (2 of 3)  until -173.928427" + tail + "  steps 1200  searched 3.1 s"},
        {"no budget", 0.0, 0, 0, false, true, 0, "38 (2 of 3)  until Ctrl-C" + tail + "  steps 1200  searched 3.1 s"},
        {"no best yet", 0.0, 2000, 0, false, false, 0,
         "38 (2 of 3)  1200 steps, 800 left  best none  table -173.928427  2345 quenches/s  searched 3.1 s"},
        {"80 columns: the best, when it came and the budget first", 30.0, 0, 0, false, true, 80,
         "38 (2 of 3)  9.3 s used, 20.7 s left  best -173.928427 at 2.1 s, step 1100"},
        {"90 columns: then what else still fits", 30.0, 0, 0, false, true, 90,
         "38 (2 of 3)  9.3 s used, 20.7 s left  best -173.928427 at 2.1 s, step 1100  steps 1200"},
        {"the size and its place are always there", 30.0, 0, 0, false, true, 10, "38 (2 of 3)"},
    };
    for (const auto& c : cases) {
        clusterlab::SizeStatus s = base;
        s.budgetSeconds = c.budgetSeconds;
        s.budgetSteps = c.budgetSteps;
        s.round = c.round;
        s.hasTarget = c.hasTarget;
        s.target = -173.928427;
        s.improved = c.improved;
        if (!c.improved) s.best = 0.0;
        EXPECT_EQ(statusLine(s, c.columns), c.line) << c.what;
        // Every line fits the width it was given, but for the size itself.
        if (c.columns > 10) {
            EXPECT_LT(statusLine(s, c.columns).size(), static_cast<std::size_t>(c.columns)) << c.what;
        }
    }
    // Spent budget is no negative time left.
    clusterlab::SizeStatus over = base;
    over.budgetSeconds = 5.0;
    EXPECT_NE(statusLine(over).find("9.3 s used, 0.0 s left"), std::string::npos) << statusLine(over);
}

// The live figures: each size's place in the range, and the last improvement on the size's
// clock, whose step is that of the size's last "best" line in the log.
TEST(SearchStatus, StatusesCountTheSizesAndTheLastImprovement)
{
    struct Statuses : KeptLines {
        std::vector<SizeStatus> shown, ended;
        bool wantsStatus() const override { return true; }
        void status(const SizeStatus& s) override { shown.push_back(s); }
        void sizeEnded(const SizeStatus& s) override { ended.push_back(s); }
    } lines;
    testsupport::writeBestEnergyTable("TabPot.dat");
    SearchOptions o = quick(13, 16, 400);
    o.walkers = 1;
    o.log = "run.jsonl";
    ASSERT_EQ(runSearch(o, lines), 0);
    ASSERT_EQ(lines.ended.size(), 4u);
    for (const SizeStatus& s : lines.shown) {
        EXPECT_EQ(s.index, s.n - 12);
        EXPECT_EQ(s.count, 4);
        EXPECT_EQ(s.budgetSteps, 400);
        if (s.improved) {
            EXPECT_LE(s.improvedSeconds, s.seconds) << s.n;
        }
    }
    const std::string log = testsupport::readText("run.jsonl");
    for (const SizeStatus& s : lines.ended) {
        EXPECT_EQ(s.index, s.n - 12);
        ASSERT_TRUE(s.improved) << s.n;
        EXPECT_LT(s.best, 0.0) << s.n;
        EXPECT_LE(s.improvedSeconds, s.seconds) << s.n;
        EXPECT_LE(s.improvedStep, s.steps) << s.n;
        const std::string key = "\"n\":" + std::to_string(s.n) + ",";
        long lastStep = -1;
        for (const std::string& line : testsupport::readLines("run.jsonl")) {
            if (line.rfind("{\"event\":\"best\",", 0) != 0 || line.find(key) == std::string::npos) continue;
            lastStep = std::atol(line.c_str() + line.find("\"step\":") + 7);
        }
        EXPECT_EQ(s.improvedStep, lastStep) << s.n << "\n" << log;
    }
}
