// The record overview: rows of a small table against a reference list and its record
// files, the pair-energy rule, the reference list's reader, the smooth fit, and the
// records command with its plots, as a program.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "cluster/Energy.h"
#include "formats/Formats.h"
#include "cluster/Limits.h"
#include "records/Overview.h"
#include "tests/support/FormatsTestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace formatstest;

std::string recordName(int n)
{
    char b[32];
    std::snprintf(b, sizeof b, "da%03d.000", n);
    return b;
}

// Writes the record file of size n from positions and returns its energy.
double writeRecord(int n, const std::vector<Point3>& p)
{
    writeText(recordName(n), formats::clusterFileText(p));
    return clusterEnergy(p);
}

const records::Row& rowOf(const std::vector<records::Row>& rows, int n)
{
    for (const records::Row& r : rows)
        if (r.n == n) return r;
    static const records::Row none;
    ADD_FAILURE() << "no row for " << n;
    return none;
}

// Five sizes: at, above and below their references, a missing record file and one that
// disagrees with its table entry, and one of the wrong size.
TEST(RecordOverview, RowsAgainstReferenceAndRecordFiles)
{
    std::vector<double> table(kBestEnergyCount, 0.0);
    table[13] = writeRecord(13, icosahedron13(1.0));
    table[20] = writeRecord(20, randomCluster(20, 3));
    table[21] = writeRecord(21, randomCluster(21, 4));
    table[30] = -120.0;                                     // no record file
    table[38] = writeRecord(38, truncatedOctahedron38(1.0)) - 0.5;   // the file is worse
    writeRecord(40, randomCluster(12, 5));                   // a file of 12 particles
    table[40] = -180.0;
    const std::map<int, double> reference = {{13, table[13] + 4e-7}, {20, table[20] - 1.0}, {21, table[21] + 0.25}};

    const std::vector<records::Row> rows = records::overview(table, ".", reference, 3);
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rowOf(rows, 13).verdict, records::Verdict::At);
    EXPECT_EQ(rowOf(rows, 13).check, records::RecordFileCheck::Agrees);
    EXPECT_EQ(rowOf(rows, 13).label, "IC");
    EXPECT_EQ(rowOf(rows, 20).verdict, records::Verdict::Above);
    EXPECT_EQ(rowOf(rows, 21).verdict, records::Verdict::Below);
    EXPECT_EQ(rowOf(rows, 30).check, records::RecordFileCheck::Missing);
    EXPECT_EQ(rowOf(rows, 30).verdict, records::Verdict::None);
    EXPECT_EQ(rowOf(rows, 38).check, records::RecordFileCheck::Differs);
    EXPECT_EQ(rowOf(rows, 40).check, records::RecordFileCheck::WrongSize);

    const records::Summary s = records::summarize(rows);
    EXPECT_EQ(s.agree, 3);
    EXPECT_EQ(s.missing, 1);
    EXPECT_EQ(s.differ, 1);
    EXPECT_EQ(s.wrongSize, 1);
    EXPECT_EQ(s.belowSizes, std::vector<int>{21});
    const std::string summary = records::summaryLine(s, true);
    EXPECT_NE(summary.find("1 BELOW IT: NEW RECORD FOR N = 21"), std::string::npos) << summary;

    const std::string text = records::plainText(rows, true);
    EXPECT_EQ(text.substr(0, text.find('\n')).find("N"), 4u);
    EXPECT_NE(text.find("BELOW: NEW RECORD"), std::string::npos);
    const std::string csv = records::csvText(rows);
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 7);
    EXPECT_EQ(csv.rfind("n,energy,", 0), 0u);
}

// The known minima of 12, 13 and 14 keep the rule; a record of 13 too high for a minimum
// is flagged, with what the record of 14 less its least bound particle gives.
TEST(RecordOverview, PairEnergyRule)
{
    std::vector<records::Row> rows(3);
    const double known[3] = {-37.967600, -44.326801, -47.845157};
    for (int k = 0; k < 3; ++k) {
        rows[static_cast<std::size_t>(k)].n = 12 + k;
        rows[static_cast<std::size_t>(k)].energy = known[k];
    }
    records::markPairRuleBreaks(rows);
    for (const records::Row& r : rows) EXPECT_FALSE(r.breaksPairRule) << r.n;

    rows[1].energy = -40.0;
    rows[2].check = records::RecordFileCheck::Agrees;
    rows[2].positions = icosahedron13(1.0);
    rows[2].positions.push_back({0.0, 0.0, 50.0});   // a particle far away: least bound
    records::markPairRuleBreaks(rows);
    EXPECT_FALSE(rows[0].breaksPairRule);
    EXPECT_TRUE(rows[1].breaksPairRule);
    std::vector<Point3> thirteen = icosahedron13(1.0);
    EXPECT_NEAR(rows[1].fromAbove, clusterEnergy(thirteen), 1e-9);
    EXPECT_NE(records::plainText(rows, false).find("N=13: the average pair energy"), std::string::npos);
}

TEST(RecordOverview, ReferenceList)
{
    std::map<int, double> list;
    std::string why;
    ASSERT_TRUE(records::parseReferenceList("\xEF\xBB\xBF# putative minima\n13, -44.326801\n\n19\t-72.659782  # ok\r\n"
                                            "  26 -108.315616\n",
                                            "ref.txt", &list, &why))
        << why;
    EXPECT_EQ(list, (std::map<int, double>{{13, -44.326801}, {19, -72.659782}, {26, -108.315616}}));

    const struct { const char* text; const char* message; } bad[] = {
        {"13 -44.3\nthirteen -44\n", "ref.txt: line 2: not a size and an energy"},
        {"13\n", "ref.txt: line 1: not a size and an energy"},
        {"13 -44.3 7\n", "ref.txt: line 1: more than a size and an energy"},
        {"1613 -9000\n", "ref.txt: line 1: size 1613 is outside 2..1612"},
        {"13 -44\n13 -44.3\n", "ref.txt: line 2: size 13 is given twice"},
        {"13 44.3\n", "ref.txt: line 1: the energy of a cluster is a negative number"},
        {"13 nan\n", "ref.txt: line 1: the energy of a cluster is a negative number"},
    };
    for (const auto& c : bad) {
        EXPECT_FALSE(records::parseReferenceList(c.text, "ref.txt", &list, &why)) << c.text;
        EXPECT_EQ(why, c.message);
    }
    fs::create_directory("folder");
    EXPECT_FALSE(records::readReferenceList("folder", &list, &why));
    EXPECT_EQ(why, "folder: not a regular file");
}

// The fit recovers the coefficients of energies made from it; the second difference is
// given only where both neighbours have records.
TEST(RecordOverview, SmoothFitAndSecondDifference)
{
    const double c[4] = {-8.5, 14.0, -3.0, 1.5};
    std::vector<records::Row> rows;
    for (int n = 13; n <= 150; ++n)
        if (n != 60) {
            records::Row r;
            r.n = n;
            r.energy = records::smoothFitAt(c, n);
            rows.push_back(r);
        }
    double fit[4];
    ASSERT_TRUE(records::smoothFit(rows, fit));
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(fit[k], c[k], 1e-7 * (1 + std::fabs(c[k])));
    const std::vector<records::SecondDifference> d = records::secondDifferences(rows);
    EXPECT_EQ(d.size(), rows.size() - 2 - 2);   // the two ends, and 59 and 61 beside the gap
    EXPECT_EQ(d.front().n, 14);
    for (const auto& x : d) EXPECT_NE(x.n, 59);
    rows.resize(3);
    EXPECT_FALSE(records::smoothFit(rows, fit));
}

// ---- the command ---------------------------------------------------------------------

void smallTable()
{
    std::vector<std::pair<int, double>> entries;
    for (int n = 13; n <= 20; ++n) entries.push_back({n, writeRecord(n, randomCluster(n, static_cast<unsigned>(n)))});
    testsupport::writeBestEnergyTable("TabPot.dat", entries);
}

unsigned bigEndian(const std::string& s, std::size_t at)
{
    unsigned v = 0;
    for (int k = 0; k < 4; ++k) v = v << 8 | static_cast<unsigned char>(s[at + static_cast<std::size_t>(k)]);
    return v;
}

TEST(RecordsCommand, PlotsAreFilesOfTheAskedSize)
{
    smallTable();
    ToolRun png = clustertool({"records", "--plot", "e.png", "--size", "640x480"});
    ASSERT_EQ(png.status, 0) << png.err;
    const std::string p = readText("e.png");
    ASSERT_GT(p.size(), 24u);
    EXPECT_EQ(p.substr(1, 3), "PNG");
    EXPECT_EQ(bigEndian(p, 16), 640u);
    EXPECT_EQ(bigEndian(p, 20), 480u);

    ASSERT_EQ(clustertool({"records", "--plot", "e.svg", "--size", "500x400"}).status, 0);
    const std::string svg = readText("e.svg");
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    EXPECT_NE(svg.find("width=\"500pt\" height=\"400pt\""), std::string::npos);
    EXPECT_NE(svg.rfind("</svg>"), std::string::npos);

    ASSERT_EQ(clustertool({"records", "--plot", "e.pdf", "--size=500x400"}).status, 0);
    const std::string pdf = readText("e.pdf");
    EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
    EXPECT_NE(pdf.find("/MediaBox [ 0 0 500 400 ]"), std::string::npos);
    EXPECT_NE(pdf.find("%%EOF"), std::string::npos);
}

// The plot is written through a link to the file it names; a FIFO, a device (its node
// made here, as the superuser may), a folder or a link to a FIFO at its name is refused
// in one line and stays what it was; "-" is refused, standard output holds the table.
TEST(RecordsCommand, ThePlotIsAFileOfItsOwn)
{
    smallTable();
    fs::create_directory("shared");
    fs::create_directory("folder.png");
    ASSERT_EQ(::symlink("shared/real.svg", "plot.svg"), 0);
    ASSERT_EQ(::mkfifo("fifo.png", 0644), 0);
    ASSERT_EQ(::symlink("fifo.png", "to-fifo.pdf"), 0);
    const bool device = ::geteuid() == 0 && ::mknod("device.png", S_IFCHR | 0666, makedev(1, 7)) == 0;
    const std::string notRegular = ": is not a regular file (a device, a pipe or a socket)\n";
    const struct {
        const char* plot;
        int status;
        std::string err;
        fs::file_type stays;   // what is at the name afterwards
    } cases[] = {
        {"plot.svg", 0, "plot written to plot.svg\n", fs::file_type::symlink},
        {"fifo.png", 1, "clustertool records: fifo.png" + notRegular, fs::file_type::fifo},
        {"to-fifo.pdf", 1, "clustertool records: to-fifo.pdf" + notRegular, fs::file_type::symlink},
        {"device.png", 1, "clustertool records: device.png" + notRegular, fs::file_type::character},
        {"folder.png", 1, "clustertool records: folder.png: is a folder, not a file\n", fs::file_type::directory},
        {"-", 2,
         "clustertool records: --plot -: standard output holds the table; give the plot a file name (.png, .svg or "
         ".pdf)\n",
         fs::file_type::not_found},
    };
    for (const auto& c : cases) {
        if (std::string(c.plot) == "device.png" && !device) continue;
        const ToolRun r = clustertool({"records", "--plot", c.plot});
        EXPECT_EQ(r.status, c.status) << c.plot;
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(fs::symlink_status(c.plot).type(), c.stays) << c.plot;
    }
    EXPECT_NE(readText("shared/real.svg").rfind("</svg>"), std::string::npos);
    EXPECT_TRUE(fs::is_empty("folder.png"));
    for (const auto& e : fs::directory_iterator(".")) EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
}

// A disk that fills up while the figure is written (a limit on the size of the files
// the command writes, as the disk would stop it) is one line and status 1, and the old
// figure stays whole: no "plot written".
TEST(RecordsCommand, AFullDiskKeepsTheOldPlot)
{
    smallTable();
    for (const char* plot : {"e.png", "e.svg", "e.pdf"}) {
        writeText(plot, "the old figure");
        const ToolRun r = runProgram("/bin/sh", {"-c", "trap '' XFSZ; ulimit -f 8; exec " + binary("clustertool") +
                                                           " records --plot " + plot + " > /dev/null"});
        EXPECT_EQ(r.status, 1) << plot;
        EXPECT_EQ(r.err, std::string("clustertool records: ") + plot + ": write failed (File too large)\n");
        EXPECT_EQ(readText(plot), "the old figure");
        // Without the limit the figure is larger than the limit allows.
        ASSERT_EQ(clustertool({"records", "--plot", std::string("big") + plot}).status, 0);
        EXPECT_GT(fs::file_size(std::string("big") + plot), 8u * 1024);
    }
    for (const auto& e : fs::directory_iterator(".")) EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
}

TEST(RecordsCommand, BadInputIsOneLineAndWritesNothing)
{
    smallTable();
    writeText("ref.txt", "13 -44 extra\n");
    const struct { std::vector<std::string> args; int status; const char* err; } cases[] = {
        {{"records", "--plot", "e.gif"}, 2, "clustertool records: e.gif: a plot is written as .png, .svg or .pdf\n"},
        {{"records", "none.dat"}, 1, "clustertool records: none.dat: No such file or directory\n"},
        {{"records", "--reference", "ref.txt", "--plot", "e.png"}, 1,
         "clustertool records: ref.txt: line 1: more than a size and an energy\n"},
        {{"records", "--json", "--csv"}, 2, "clustertool records: --json or --csv, not both (clustertool records --help)\n"},
        {{"records", "--size", "big", "--plot", "e.png"}, 2,
         "clustertool records: --size takes WxH, such as 1000x900 (clustertool records --help)\n"},
    };
    for (const auto& c : cases) {
        const ToolRun r = clustertool(c.args);
        EXPECT_EQ(r.status, c.status) << c.args.back();
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
    }
    // No figure, and no temporary of one, is left behind.
    for (const auto& e : fs::directory_iterator(".")) {
        const std::string name = e.path().filename().string();
        EXPECT_NE(name.rfind("e.", 0), 0u) << name;
        EXPECT_NE(name[0], '.') << name;
    }
}

// The JSON and CSV forms hold one entry per record; the JSON parses (checked with
// Python's reader where Python is there).
TEST(RecordsCommand, JsonAndCsvForScripts)
{
    smallTable();
    const ToolRun json = clustertool({"records", "--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_EQ(json.out.rfind("{\"table\": \"TabPot.dat\"", 0), 0u);
    writeText("out.json", json.out);
    if (access("/usr/bin/python3", X_OK) == 0) {
        const ToolRun check = runProgram("/usr/bin/python3",
                                         {"-c", "import json,sys; d=json.load(open('out.json')); "
                                                "print(len(d['records']), d['summary']['agree'])"});
        EXPECT_EQ(check.out, "8 8\n") << check.err;
    }
    const ToolRun csv = clustertool({"records", "--csv"});
    EXPECT_EQ(std::count(csv.out.begin(), csv.out.end(), '\n'), 9);
}

}  // namespace
