// The record overview: rows of a small table against a reference list and its record
// files, the pair-energy rule, the reference list's reader, the smooth fit, and the
// records command with its plots, as a program.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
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
    // The number is padded to three digits with zeros, so 13 gives "da013.000"; a size of four
    // digits is written whole, 1612 as "da1612.000".
    std::snprintf(b, sizeof b, "da%03d.000", n);
    return b;
}

// Writes the record file of size n from positions and returns its energy.
double writeRecord(int n, const std::vector<Point3>& p)
{
    // The energy returned comes from the positions in memory, not from the text just written. A
    // row that agrees therefore also shows that the file's text holds enough digits.
    writeText(recordName(n), formats::clusterFileText(p));
    return clusterEnergy(p);
}

const records::Row& rowOf(const std::vector<records::Row>& rows, int n)
{
    for (const records::Row& r : rows)
        if (r.n == n) return r;
    // The function returns a reference, so the row for a missing size has to outlive the call.
    // ADD_FAILURE marks the test as failed but lets it run on, and the caller then compares
    // against this empty row.
    static const records::Row none;
    ADD_FAILURE() << "no row for " << n;
    return none;
}

// Five sizes: at, above and below their references, a missing record file and one that
// disagrees with its table entry, and one of the wrong size.
TEST(RecordOverview, RowsAgainstReferenceAndRecordFiles)
{
    // The index is the size and 0.0 stands for no record, so only the six sizes filled in below
    // become rows.
    std::vector<double> table(kBestEnergyCount, 0.0);
    table[13] = writeRecord(13, icosahedron13(1.0));
    table[20] = writeRecord(20, randomCluster(20, 3));
    table[21] = writeRecord(21, randomCluster(21, 4));
    table[30] = -120.0;                                     // no record file
    // The table entry is half a unit lower than the energy of the positions in the file, which is
    // far more than rounding could explain.
    table[38] = writeRecord(38, truncatedOctahedron38(1.0)) - 0.5;   // the file is worse
    // The returned energy is dropped on purpose: da040.000 holds 12 particles, and the entry for
    // 40 is set by hand on the next line.
    writeRecord(40, randomCluster(12, 5));                   // a file of 12 particles
    table[40] = -180.0;
    // Each reference is set relative to the table entry. For 13 the table is 4e-7 lower, which
    // still counts as At; for 20 it is 1.0 higher, so Above; for 21 it is 0.25 lower, so Below.
    // Sizes 30, 38 and 40 have no reference, which gives the verdict None checked for 30.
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
    // Sizes 13, 20 and 21 agree; with 30 missing, 38 differing and 40 of the wrong size, the four
    // counts add up to the six rows.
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
    // One header line and six rows, each ended by a line feed.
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

    // The entry of 14 counts against 13 unless its record file holds another energy.
    const struct { records::RecordFileCheck check; bool counts; } neighbours[] = {
        {records::RecordFileCheck::Agrees, true},      {records::RecordFileCheck::Missing, true},
        {records::RecordFileCheck::Unreadable, true},  {records::RecordFileCheck::WrongSize, true},
        {records::RecordFileCheck::Differs, false},
    };
    for (const auto& c : neighbours) {
        rows[1].breaksPairRule = false;
        rows[1].fromAbove = 0.0;
        rows[2].check = c.check;
        records::markPairRuleBreaks(rows);
        EXPECT_EQ(rows[1].breaksPairRule, c.counts) << records::checkName(c.check);
        EXPECT_EQ(rows[1].fromAbove != 0.0, c.check == records::RecordFileCheck::Agrees) << records::checkName(c.check);
    }
}

// What readTable makes of a file: a whole table silently, a damaged one in one English
// line that quotes none of its bytes, and a file that is no table refused.
TEST(RecordOverview, TableReadJudged)
{
    testsupport::writeBestEnergyTable("whole.dat", {{13, -44.326801}, {38, -173.928427}});
    const std::string whole = readText("whole.dat");
    // Where the line of size n starts in a table's text, and the text without it, or with
    // another line in its place, or ending where it would start.
    const auto lineStart = [](const std::string& text, int n) {
        char prefix[16];
        std::snprintf(prefix, sizeof prefix, "\n%4d  ", n);
        return text.find(prefix) + 1;
    };
    const auto without = [&](const std::string& text, int n) {
        const std::size_t at = lineStart(text, n);
        return text.substr(0, at) + text.substr(text.find('\n', at) + 1);
    };
    const auto replaced = [&](int n, const std::string& line) {
        const std::size_t at = lineStart(whole, n);
        return whole.substr(0, at) + line + whole.substr(whole.find('\n', at));
    };
    const auto upTo = [&](const std::string& text, int n) { return text.substr(0, lineStart(text, n)); };
    const std::string damaged = "t.dat: a damaged table, read as far as it goes: ";
    const struct {
        const char* name;
        std::string text;
        bool table;
        std::string message;   // the damage, or why it is no table
    } cases[] = {
        {"whole", whole, true, ""},
        {"entries of 0 are no record", replaced(13, "  13  0"), true, ""},
        {"positive", replaced(7, "   7  3.5"), true, damaged + "a positive energy for N = 7 (read as no record)"},
        {"a missing line", without(whole, 40), true, damaged + "no line gives N = 40"},
        {"missing lines", upTo(without(whole, 41), 600), true,
         damaged + "no line gives N = 41; cut short after N = 599"},
        {"cut at the end of a line", upTo(whole, 800), true, damaged + "cut short after N = 799"},
        {"cut in a line", upTo(whole, 800).substr(0, upTo(whole, 800).size() - 3), true,
         damaged + "cut short after N = 799, its last line without a line end"},
        {"last line without its end", whole.substr(0, whole.size() - 1), true,
         damaged + "cut short: its last line has no line end"},
        {"raw bytes", replaced(20, "  20  \xff\x1b[2Jgarbage"), true,
         damaged + "line 21 does not read as 'size energy'; no line gives N = 20"},
        {"outside", whole + "1700  -5.0\n", true, damaged + "line 1614 names a size outside 0..1612"},
        {"twice", whole + "  13  -50.0\n  38  -1\n", true,
         damaged + "lines 1614, 1615 repeat a size (the lower energy counts)"},
        {"text", "Notes on last night's run\nLJ38 found after 2 h\n", false,
         "t.dat: not a best-energy table (no line of it reads as 'size energy')"},
        {"picture", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), false,
         "t.dat: not a best-energy table (no line of it reads as 'size energy')"},
        {"empty", "", false, "t.dat: not a best-energy table (no line of it reads as 'size energy')"},
        {"mostly text", "1 -2.0\nabc\ndef\n", false,
         "t.dat: not a best-energy table (2 of its 3 lines do not read as 'size energy')"},
    };
    for (const auto& c : cases) {
        writeText("t.dat", c.text);
        std::vector<double> entries;
        std::string damage = "stale", why;
        ASSERT_EQ(records::readTable("t.dat", &entries, &damage, &why), c.table) << c.name << ": " << why;
        EXPECT_EQ(c.table ? damage : why, c.message) << c.name;
        if (c.table) {
            ASSERT_EQ(entries.size(), static_cast<std::size_t>(kBestEnergyCount)) << c.name;
            EXPECT_EQ(entries[38], -173.928427) << c.name;
        }
    }
}

// Every energy of the CSV reads back as the number it was; one the table's 14 decimals
// give back exactly is written with them.
TEST(RecordOverview, CsvEnergiesReadBackAsTheSameNumber)
{
    const struct { double energy; const char* text; } cases[] = {
        {-44.326801, "-44.32680100000000"},
        {-173.92842700000001, "-173.92842700000000"},
        {-44.326801 / 13, nullptr},
        {-1e300, nullptr},
        {-1.7976931348623157e308, nullptr},
        {-1e21, nullptr},
        {-999999999999999.9, nullptr},
        {-1e-20, nullptr},
        {-4.9e-324, nullptr},
        {-0.00123456789012345678, nullptr},
    };
    for (const auto& c : cases) {
        const std::string text = records::csvEnergy(c.energy);
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), c.energy) << text;
        EXPECT_LE(text.size(), 40u) << text;
        if (c.text) {
            EXPECT_EQ(text, c.text);
        }
    }
    // A row of -1e300 keeps its energy in the CSV and its record file in the table.
    records::Row r;
    r.n = 13;
    r.energy = -1e300;
    r.recordFile = "da013.000";
    const std::string csv = records::csvText({r});
    const std::string row = csv.substr(csv.find('\n') + 1);
    EXPECT_EQ(std::strtod(row.c_str() + 3, nullptr), -1e300) << row;
    EXPECT_NE(records::plainText({r}, false).find("da013.000    missing"), std::string::npos);
}

// The fit recovers the coefficients of energies made from it; the second difference is
// given only where both neighbours have records.
TEST(RecordOverview, SmoothFitAndSecondDifference)
{
    const double c[4] = {-8.5, 14.0, -3.0, 1.5};
    std::vector<records::Row> rows;
    // Sizes 13 to 150 without 60 make 137 rows; the gap is there for the second differences.
    for (int n = 13; n <= 150; ++n)
        if (n != 60) {
            records::Row r;
            r.n = n;
            r.energy = records::smoothFitAt(c, n);
            rows.push_back(r);
        }
    double fit[4];
    ASSERT_TRUE(records::smoothFit(rows, fit));
    // The tolerance grows with the coefficient: for 14.0 it is 1e-7 * 15 = 1.5e-6.
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(fit[k], c[k], 1e-7 * (1 + std::fabs(c[k])));
    const std::vector<records::SecondDifference> d = records::secondDifferences(rows);
    // Size n needs rows for both n - 1 and n + 1, so 137 rows give 133 differences, starting at
    // 14.
    EXPECT_EQ(d.size(), rows.size() - 2 - 2);   // the two ends, and 59 and 61 beside the gap
    EXPECT_EQ(d.front().n, 14);
    for (const auto& x : d) EXPECT_NE(x.n, 59);
    // Three rows cannot determine four coefficients, so the fit has to refuse them.
    rows.resize(3);
    EXPECT_FALSE(records::smoothFit(rows, fit));
}

// ---- the command ---------------------------------------------------------------------

void smallTable()
{
    // The table and its eight record files go into the current folder, where the command finds
    // TabPot.dat without being given its name. The size is also the random seed, so each run gets
    // the same clusters.
    std::vector<std::pair<int, double>> entries;
    for (int n = 13; n <= 20; ++n) entries.push_back({n, writeRecord(n, randomCluster(n, static_cast<unsigned>(n)))});
    testsupport::writeBestEnergyTable("TabPot.dat", entries);
}

unsigned bigEndian(const std::string& s, std::size_t at)
{
    unsigned v = 0;
    // The most significant byte comes first. The cast keeps a byte of 0x80 or more from being
    // sign-extended over the higher bits: 640 is stored as 00 00 02 80, read as 2 * 256 + 128. The
    // caller makes sure that four bytes are there.
    for (int k = 0; k < 4; ++k) v = v << 8 | static_cast<unsigned char>(s[at + static_cast<std::size_t>(k)]);
    return v;
}

TEST(RecordsCommand, PlotsAreFilesOfTheAskedSize)
{
    smallTable();
    ToolRun png = clustertool({"records", "--plot", "e.png", "--size", "640x480"});
    ASSERT_EQ(png.status, 0) << png.err;
    const std::string p = readText("e.png");
    // A PNG starts with 8 signature bytes, then the length and type of the IHDR chunk, 4 bytes
    // each. The width is therefore at 16 and the height at 20, and the text must reach past byte
    // 23 before they are read.
    ASSERT_GT(p.size(), 24u);
    EXPECT_EQ(p.substr(1, 3), "PNG");
    EXPECT_EQ(bigEndian(p, 16), 640u);
    EXPECT_EQ(bigEndian(p, 20), 480u);

    ASSERT_EQ(clustertool({"records", "--plot", "e.svg", "--size", "500x400"}).status, 0);
    const std::string svg = readText("e.svg");
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    EXPECT_NE(svg.find("width=\"500pt\" height=\"400pt\""), std::string::npos);
    // The closing tag shows that the drawing was finished, not just begun; %%EOF does the same for
    // the PDF below.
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
    writeText("notes.txt", "Notes on last night's run\n\xc3\xa9t\xe9 LJ38 found after 2 h\n");
    writeText("picture.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x02\x80", 20));
    const struct { std::vector<std::string> args; int status; const char* err; } cases[] = {
        {{"records", "--plot", "e.gif"}, 2, "clustertool records: e.gif: a plot is written as .png, .svg or .pdf\n"},
        {{"records", "none.dat"}, 1, "clustertool records: none.dat: No such file or directory\n"},
        {{"records", "--reference", "ref.txt", "--plot", "e.png"}, 1,
         "clustertool records: ref.txt: line 1: more than a size and an energy\n"},
        {{"records", "--json", "--csv"}, 2, "clustertool records: --json or --csv, not both (clustertool records --help)\n"},
        {{"records", "--size", "big", "--plot", "e.png"}, 2,
         "clustertool records: --size takes WxH, such as 1000x900 (clustertool records --help)\n"},
        {{"records", "--plot", "e.png", "--size", "+640x480"}, 2,
         "clustertool records: --size takes WxH, such as 1000x900 (clustertool records --help)\n"},
        {{"records", "--plot", "e.png", "--size", "640x480x2"}, 2,
         "clustertool records: --size takes WxH, such as 1000x900 (clustertool records --help)\n"},
        {{"records", "--plot", "e.png", "--size", "50x480"}, 2,
         "clustertool records: --size 50x480: a plot is 100 to 20000 wide and high (clustertool records --help)\n"},
        {{"records", "--plot", "e.png", "--size=640x99999999"}, 2,
         "clustertool records: --size 640x99999999: a plot is 100 to 20000 wide and high (clustertool records "
         "--help)\n"},
        {{"records", "--size", "640x480"}, 2,
         "clustertool records: --size is the size of the plot: give --plot OUT as well (clustertool records "
         "--help)\n"},
        {{"records", "notes.txt", "--plot", "e.png"}, 1,
         "clustertool records: notes.txt: not a best-energy table (no line of it reads as 'size energy')\n"},
        {{"records", "picture.png"}, 1,
         "clustertool records: picture.png: not a best-energy table (no line of it reads as 'size energy')\n"},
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
        // Eight records, and all eight agree with their files, since smallTable wrote both from
        // the same positions.
        EXPECT_EQ(check.out, "8 8\n") << check.err;
    }
    const ToolRun csv = clustertool({"records", "--csv"});
    // A header line and the eight records.
    EXPECT_EQ(std::count(csv.out.begin(), csv.out.end(), '\n'), 9);
}

// The status says whether the folder holds every record of the table: a record file that
// is missing, unreadable or of the wrong size is status 1 with one line naming its size,
// the rows all written; one that differs, or an entry of 0 with no file, is not.
TEST(RecordsCommand, StatusSaysWhetherTheFolderHoldsEveryRecord)
{
    const struct {
        const char* name;
        void (*change)();
        int status;
        const char* err;
        int rows;
    } cases[] = {
        {"all there", [] {}, 0, "", 8},
        {"missing", [] { fs::remove("da015.000"); }, 1,
         "clustertool records: 1 record file does not hold the table's record: missing for N = 15\n", 8},
        {"unreadable", [] { writeText("da015.000", "   45\n    0\n    0\n0 0 0\n"); }, 1,
         "clustertool records: 1 record file does not hold the table's record: unreadable for N = 15\n", 8},
        {"wrong size", [] { writeRecord(15, randomCluster(12, 5)); }, 1,
         "clustertool records: 1 record file does not hold the table's record: of the wrong size for N = 15\n", 8},
        {"three of them",
         [] {
             fs::remove("da014.000");
             fs::remove("da015.000");
             writeRecord(20, randomCluster(12, 5));
         },
         1,
         "clustertool records: 3 record files do not hold the table's record: missing for N = 14, 15; of the wrong "
         "size for N = 20\n",
         8},
        {"differs", [] { writeRecord(15, randomCluster(15, 99)); }, 0, "", 8},
        {"an entry of 0 without its file",
         [] {
             std::vector<std::pair<int, double>> entries;
             for (int n = 13; n <= 20; ++n)
                 if (n != 15) entries.push_back({n, clusterEnergy(randomCluster(n, static_cast<unsigned>(n)))});
             testsupport::writeBestEnergyTable("TabPot.dat", entries);
             fs::remove("da015.000");
         },
         0, "", 7},
    };
    for (const auto& c : cases) {
        smallTable();
        c.change();
        for (const char* form : {"", "--csv", "--json"}) {
            const ToolRun r = clustertool(*form ? std::vector<std::string>{"records", form}
                                                : std::vector<std::string>{"records"});
            EXPECT_EQ(r.status, c.status) << c.name << " " << form;
            EXPECT_EQ(r.err, c.err) << c.name << " " << form;
            int rows = 0;
            for (std::size_t at = 0; (at = r.out.find(".000", at)) != std::string::npos; ++at) ++rows;
            EXPECT_EQ(rows, c.rows) << c.name << " " << form;
        }
    }
}

// A damaged table is said once, in English, on standard error, and read as far as it
// goes; the viewer's reader says nothing of it here.
TEST(RecordsCommand, DamagedTableIsSaidOnce)
{
    smallTable();
    std::string table = readText("TabPot.dat");
    table.replace(table.find("\n   7  "), 0, "\n   7  3.5");   // a second line for 7
    table = table.substr(0, table.find("\n 900  ") + 1);         // cut short after 899
    writeText("TabPot.dat", table);
    for (const char* form : {"--csv", "--json", "--reference"}) {
        std::vector<std::string> args = {"records", form};
        if (std::string(form) == "--reference") {
            writeText("ref.txt", "13 -1\n");
            args.push_back("ref.txt");
        }
        const ToolRun r = clustertool(args);
        EXPECT_EQ(r.status, 0) << form;
        EXPECT_EQ(r.err,
                  "clustertool records: TabPot.dat: a damaged table, read as far as it goes: line 9 repeats a size "
                  "(the lower energy counts); cut short after N = 899\n")
            << form;
        EXPECT_NE(r.out.find("da020.000"), std::string::npos) << form;
    }
}

}  // namespace
