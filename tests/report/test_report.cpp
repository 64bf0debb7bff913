// The record overview: rows of a small table against a reference list and its record
// files, the pair-energy rule, the reference list's reader, the smooth fit, and the
// records command with its plots, as a program.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>

#include "cluster/Cluster.h"
#include "cluster/Energy.h"
#include "formats/Formats.h"
#include "cluster/Limits.h"
#include "report/Overview.h"
#include "tests/support/FormatsTestSupport.h"

using cluster::Cluster;
using cluster::clusterEnergy;
using cluster::kBestEnergyCount;

namespace {

namespace fs = std::filesystem;
using namespace formatstest;

// The size is padded to three digits, so 13 gives da013.000. A size of four digits takes one more
// character, as in da1612.000, and still fits the buffer.
std::string recordName(int n)
{
    char b[32];
    std::snprintf(b, sizeof b, "da%03d.000", n);
    return b;
}

// Writes the record file of size n from positions and returns its energy.
double writeRecord(int n, const Positions& p)
{
    // The energy returned is computed from the positions in memory and not from the file. A test
    // that puts it in a table therefore also checks that the file's text keeps enough digits for
    // the two to agree.
    writeText(recordName(n), formats::clusterFileText(p));
    return clusterEnergy(p);
}

// The result is a reference into rows, so rows must outlive it. A size that is not there is
// recorded as a failure and answered with an empty static row, so the caller's other expectations
// still run on something valid.
const report::Row& rowOf(const std::vector<report::Row>& rows, int n)
{
    for (const report::Row& r : rows)
        if (r.n == n) return r;
    static const report::Row none;
    ADD_FAILURE() << "no row for " << n;
    return none;
}

// Five sizes: at, above and below their references, a missing record file and one that
// disagrees with its table entry, and one of the wrong size.
TEST(RecordOverview, RowsAgainstReferenceAndRecordFiles)
{
    // The table is indexed by size, and an entry of 0 means no record. Of all its entries only the
    // six set below are not 0, hence the six rows expected from overview.
    std::vector<double> table(kBestEnergyCount, 0.0);
    table[13] = writeRecord(13, icosahedron13(1.0));
    table[20] = writeRecord(20, randomCluster(20, 3));
    table[21] = writeRecord(21, randomCluster(21, 4));
    table[30] = -120.0;                                     // no record file
    // The table claims an energy 0.5 lower than the file's positions give, so the check has to
    // come out as Differs.
    table[38] = writeRecord(38, truncatedOctahedron38(1.0)) - 0.5;   // the file is worse
    // The name says 40 but the content has 12 particles. Its energy does not match the -180 of the
    // table either, and the check is expected to report the size and not the energy.
    writeRecord(40, randomCluster(12, 5));                   // a file of 12 particles
    table[40] = -180.0;
    // The reference is made from the table's own energies. 13 is off by 4e-7, close enough to
    // count as At; 20 has a reference 1.0 lower, so its record is Above; 21 has one 0.25 higher,
    // so its record is Below. 30 is not in the list and gets the verdict None.
    const std::map<int, double> reference = {{13, table[13] + 4e-7}, {20, table[20] - 1.0}, {21, table[21] + 0.25}};

    const std::vector<report::Row> rows = report::overview(table, ".", reference, 3);
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rowOf(rows, 13).verdict, report::Verdict::At);
    EXPECT_EQ(rowOf(rows, 13).check, report::RecordFileCheck::Agrees);
    EXPECT_EQ(rowOf(rows, 13).label, "IC");
    EXPECT_EQ(rowOf(rows, 20).verdict, report::Verdict::Above);
    EXPECT_EQ(rowOf(rows, 21).verdict, report::Verdict::Below);
    EXPECT_EQ(rowOf(rows, 30).check, report::RecordFileCheck::Missing);
    EXPECT_EQ(rowOf(rows, 30).verdict, report::Verdict::None);
    EXPECT_EQ(rowOf(rows, 38).check, report::RecordFileCheck::Differs);
    EXPECT_EQ(rowOf(rows, 40).check, report::RecordFileCheck::WrongSize);

    const report::Summary s = report::summarize(rows);
    // 13, 20 and 21 agree, while 30, 38 and 40 fall one each into missing, differ and wrongSize.
    // The four counts add up to the six rows, so a row counted twice or not at all would show
    // here.
    EXPECT_EQ(s.agree, 3);
    EXPECT_EQ(s.missing, 1);
    EXPECT_EQ(s.differ, 1);
    EXPECT_EQ(s.wrongSize, 1);
    EXPECT_EQ(s.belowSizes, std::vector<int>{21});
    const std::string summary = report::summaryLine(s, true);
    EXPECT_NE(summary.find("1 BELOW IT: NEW RECORD FOR N = 21"), std::string::npos) << summary;

    const std::string text = report::plainText(rows, true);
    // The N of the header stands at index 4, the last place of the five wide size column, so it
    // lines up with the last digit of the sizes below it.
    EXPECT_EQ(text.substr(0, text.find('\n')).find("N"), 4u);
    EXPECT_NE(text.find("BELOW: NEW RECORD"), std::string::npos);
    const std::string csv = report::csvText(rows);
    // The header and the six rows each end with a line end, which makes seven.
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 7);
    EXPECT_EQ(csv.rfind("n,energy,", 0), 0u);
}

// The known minima of 12, 13 and 14 keep the rule; a record of 13 too high for a minimum
// is flagged, with what the record of 14 less its least bound particle gives.
TEST(RecordOverview, PairEnergyRule)
{
    std::vector<report::Row> rows(3);
    // The rule compares the energy per pair, E divided by N(N-1)/2, and it may not fall from one
    // size to the next. Here it is -37.967600/66 = -0.5753, -44.326801/78 = -0.5683 and
    // -47.845157/91 = -0.5258, which rises throughout, so no row is flagged.
    const double known[3] = {-37.967600, -44.326801, -47.845157};
    for (int k = 0; k < 3; ++k) {
        rows[static_cast<std::size_t>(k)].n = 12 + k;
        rows[static_cast<std::size_t>(k)].energy = known[k];
    }
    report::markPairRuleBreaks(rows);
    for (const report::Row& r : rows) EXPECT_FALSE(r.breaksPairRule) << r.n;

    // Now 13 has -40/78 = -0.5128, which lies above the -0.5258 of 14, and it breaks the rule. 12
    // at -0.5753 is still below 13 and stays unflagged.
    rows[1].energy = -40.0;
    rows[2].check = report::RecordFileCheck::Agrees;
    // The rule is judged from the energy field, while fromAbove is computed from the positions, so
    // the two need not belong together here. The energy of 14 stays -47.845157 although these
    // positions do not give it.
    rows[2].positions = icosahedron13(1.0);
    rows[2].positions.push_back({0.0, 0.0, 50.0});   // a particle far away: least bound
    report::markPairRuleBreaks(rows);
    EXPECT_FALSE(rows[0].breaksPairRule);
    EXPECT_TRUE(rows[1].breaksPairRule);
    // With the distant particle dropped, what is left of 14 is the plain icosahedron, so fromAbove
    // must be its unrelaxed energy.
    Positions thirteen = icosahedron13(1.0);
    EXPECT_NEAR(rows[1].fromAbove, clusterEnergy(thirteen), 1e-9);
    EXPECT_NE(report::plainText(rows, false).find("N=13: the average pair energy"), std::string::npos);

    // The entry of 14 counts against 13 unless its record file holds another energy.
    const struct { report::RecordFileCheck check; bool counts; } neighbours[] = {
        {report::RecordFileCheck::Agrees, true},      {report::RecordFileCheck::Missing, true},
        {report::RecordFileCheck::Unreadable, true},  {report::RecordFileCheck::WrongSize, true},
        {report::RecordFileCheck::Differs, false},
    };
    // Each turn marks the same rows again, so the flag and the energy of the turn before are
    // cleared first. Otherwise a stale true or a stale energy could pass for a new result.
    for (const auto& c : neighbours) {
        rows[1].breaksPairRule = false;
        rows[1].fromAbove = 0.0;
        rows[2].check = c.check;
        report::markPairRuleBreaks(rows);
        EXPECT_EQ(rows[1].breaksPairRule, c.counts) << report::checkName(c.check);
        // The row of 14 keeps its positions in each turn, so it is the check alone that decides
        // whether they are used. Only a file that agrees with the table gives an energy from
        // above; in the other cases the field stays 0, even where the rule is broken.
        EXPECT_EQ(rows[1].fromAbove != 0.0, c.check == report::RecordFileCheck::Agrees) << report::checkName(c.check);
    }
}

// What readTable makes of a file: a whole table silently, a damaged one in one English
// line that quotes none of its bytes, and a file that is no table refused.
TEST(RecordOverview, TableReadJudged)
{
    // The table written has one line for each size from 0 to 1612, with 0 for the sizes not named
    // here. The line of size n is therefore line n + 1, and the whole table has 1613 lines.
    testsupport::writeBestEnergyTable("whole.dat", {{13, -44.326801}, {38, -173.928427}});
    const std::string whole = readText("whole.dat");
    // Where the line of size n starts in a table's text, and the text without it, or with
    // another line in its place, or ending where it would start.
    const auto lineStart = [](const std::string& text, int n) {
        // The pattern starts with a line end, so the size is matched only at the start of a line,
        // and the + 1 steps over that line end. A size that is not in the text gives npos, which
        // wraps to 0 with the + 1, so callers have to name a size that is there.
        char prefix[16];
        std::snprintf(prefix, sizeof prefix, "\n%4d  ", n);
        return text.find(prefix) + 1;
    };
    const auto without = [&](const std::string& text, int n) {
        const std::size_t at = lineStart(text, n);
        // The second find starts at the line itself, so the line goes together with its own line
        // end and the next line moves up into its place.
        return text.substr(0, at) + text.substr(text.find('\n', at) + 1);
    };
    // The tail begins with the old line's line end, so the new line is passed without one. This
    // helper works on the whole table only, while the other two take a text, so that two kinds of
    // damage can be combined as in the case of the missing lines.
    const auto replaced = [&](int n, const std::string& line) {
        const std::size_t at = lineStart(whole, n);
        return whole.substr(0, at) + line + whole.substr(whole.find('\n', at));
    };
    // The cut falls just after the line end of n - 1, so upTo(whole, 800) ends with the complete
    // line of 799. Taking 3 characters off that leaves a last line without its end, which is
    // reported as a damage of its own.
    const auto upTo = [&](const std::string& text, int n) { return text.substr(0, lineStart(text, n)); };
    const std::string damaged = "t.dat: a damaged table, read as far as it goes: ";
    const struct {
        const char* name;
        // The text is a std::string and not a char pointer because the picture holds NUL bytes. It
        // is built with its length of 16, as it would otherwise end at the first of them.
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
        // The damage starts out as a word that no case expects, so a whole table passes only if
        // readTable empties the string itself.
        std::string damage = "stale", why;
        ASSERT_EQ(report::readTable("t.dat", &entries, &damage, &why), c.table) << c.name << ": " << why;
        // One field of the case serves for both outcomes: it is compared with the damage when the
        // file is read and with the reason when it is refused. The comparison is exact, so any
        // byte of the file quoted in the message would fail it.
        EXPECT_EQ(c.table ? damage : why, c.message) << c.name;
        if (c.table) {
            // A table that was cut short still comes back at full length, so that callers can
            // index it by size; the size is asserted before entry 38 is read.
            ASSERT_EQ(entries.size(), static_cast<std::size_t>(kBestEnergyCount)) << c.name;
            // No case touches the first line of 38, so its energy has to come through exactly. In
            // the case with repeated sizes a later line gives -1 for 38, and the lower -173.928427
            // wins.
            EXPECT_EQ(entries[38], -173.928427) << c.name;
        }
    }
}

// Every energy of the CSV reads back as the number it was; one the table's 14 decimals
// give back exactly is written with them.
TEST(RecordOverview, CsvEnergiesReadBackAsTheSameNumber)
{
    // A text is given where 14 decimals are enough; nullptr leaves the form open and asks only
    // that the number reads back exactly within 40 characters. Plain decimals cannot serve for the
    // extremes: -1e300 has 301 digits before the point, and -4.9e-324 would be written as zero.
    // The second number ends in 01 here but not in its text, as doubles near 174 lie about 2.8e-14
    // apart and both spellings name the same one.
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
        const std::string text = report::csvEnergy(c.energy);
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), c.energy) << text;
        EXPECT_LE(text.size(), 40u) << text;
        if (c.text) {
            EXPECT_EQ(text, c.text);
        }
    }
    // A row of -1e300 keeps its energy in the CSV and its record file in the table.
    report::Row r;
    r.n = 13;
    r.energy = -1e300;
    r.recordFile = "da013.000";
    const std::string csv = report::csvText({r});
    const std::string row = csv.substr(csv.find('\n') + 1);
    // The row starts with the three characters of "13,", so + 3 points at the energy, and strtod
    // stops at the comma after it.
    EXPECT_EQ(std::strtod(row.c_str() + 3, nullptr), -1e300) << row;
    // The row sets no check, and the default prints as missing. The text looked for stands after
    // the energy column, so an energy that overran or cut the line would lose it.
    EXPECT_NE(report::plainText({r}, false).find("da013.000    missing"), std::string::npos);
}

// The fit recovers the coefficients of energies made from it; the second difference is
// given only where both neighbours have records.
TEST(RecordOverview, SmoothFitAndSecondDifference)
{
    // Energies made from these coefficients have no noise, so the fit has to give back the same
    // four numbers up to rounding.
    const double c[4] = {-8.5, 14.0, -3.0, 1.5};
    std::vector<report::Row> rows;
    // 13 to 150 without 60 gives 137 rows. The gap lies inside the range, so that sizes next to a
    // missing record are tested as well as the two ends.
    for (int n = 13; n <= 150; ++n)
        if (n != 60) {
            report::Row r;
            r.n = n;
            r.energy = report::smoothFitAt(c, n);
            rows.push_back(r);
        }
    double fit[4];
    ASSERT_TRUE(report::smoothFit(rows, fit));
    // The tolerance grows with the coefficient: 1.5e-6 for the 14.0 and 2.5e-7 for the 1.5.
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(fit[k], c[k], 1e-7 * (1 + std::fabs(c[k])));
    const std::vector<report::SecondDifference> d = report::secondDifferences(rows);
    // A second difference needs the sizes N - 1 and N + 1 besides N itself. Of the 137 rows four
    // lack one of them, which leaves 133, the first at 14.
    EXPECT_EQ(d.size(), rows.size() - 2 - 2);   // the two ends, and 59 and 61 beside the gap
    EXPECT_EQ(d.front().n, 14);
    for (const auto& x : d) EXPECT_NE(x.n, 59);
    // Three energies cannot settle four coefficients, so smoothFit must return false.
    rows.resize(3);
    EXPECT_FALSE(report::smoothFit(rows, fit));
}

// A row of a known size, energy, record file check and structure.
report::Row row(int n, double energy, report::RecordFileCheck check = report::RecordFileCheck::Agrees, int type = 1,
                 const char* label = "IC")
{
    // What is not an argument, such as the reference and the verdict, keeps the default of Row; a
    // test that needs those fields sets them afterwards.
    report::Row r;
    r.n = n;
    r.energy = energy;
    r.check = check;
    r.type = type;
    r.label = label;
    return r;
}

// Two known tables side by side: a record the same in both (within 1e-6), lower in A,
// lower in B, in one only; the record files of each; the summary naming both.
TEST(RecordCompare, TwoKnownTablesSizeBySize)
{
    using report::RecordFileCheck;
    // 15: the same energy but for the last bits (a record relaxed again): 0, not -0.
    const std::vector<report::Row> a = {row(13, -44.326801), row(14, -47.845157, RecordFileCheck::Missing),
                                         row(15, -52.322627 - 1e-12), row(19, -72.659782), row(26, -108.315616)};
    // Against the first table 13 differs by 4e-7, within the limit, and counts as the same; 14 is
    // 0.045157 lower in A, and 19 is 0.040218 lower in B. 20 is missing from A and 26 from B.
    const std::vector<report::Row> b = {row(13, -44.3268014), row(14, -47.8), row(15, -52.322627),
                                         row(19, -72.7, RecordFileCheck::Differs), row(20, -77.177043)};
    // The two lists of five sizes share four, so the comparison holds six, in rising N whichever
    // table a size comes from.
    const std::vector<report::ComparedSize> sizes = report::compareRows(a, b);
    const struct { int n; report::Lower lower; } expected[] = {
        {13, report::Lower::Same}, {14, report::Lower::A},     {15, report::Lower::Same}, {19, report::Lower::B},
        {20, report::Lower::OnlyB}, {26, report::Lower::OnlyA},
    };
    // The loop below uses the index of sizes for expected too, so a different length has to stop
    // the test here.
    ASSERT_EQ(sizes.size(), std::size(expected));
    for (std::size_t k = 0; k < sizes.size(); ++k) {
        EXPECT_EQ(sizes[k].n, expected[k].n);
        EXPECT_EQ(sizes[k].lower, expected[k].lower) << sizes[k].n;
    }
    // The whole text is compared, with its column widths and the dashes for a side that has no
    // record. The difference at 15 is -1e-12, which nine decimals would print as -0.000000000, and
    // the line expected here has no minus sign.
    EXPECT_EQ(report::compareText(sizes),
              "    N           energy A           energy B          A - B  lower   record A    record B\n"
              "   13      -44.326801000      -44.326801400    0.000000400  same    ok          ok\n"
              "   14      -47.845157000      -47.800000000   -0.045157000  A       missing     ok\n"
              "   15      -52.322627000      -52.322627000    0.000000000  same    ok          ok\n"
              "   19      -72.659782000      -72.700000000    0.040218000  B       ok          differs\n"
              "   20                  -      -77.177043000              -  B only  -           ok\n"
              "   26     -108.315616000                  -              -  A only  ok          -\n");
    // The sizes counted as the same are 13 and 15. In the part about the record files a count of 0
    // is left out: A shows no differing file and B no missing one.
    EXPECT_EQ(report::compareSummaryLine("a/TabPot.dat", report::summarize(a), "b/TabPot.dat", report::summarize(b),
                                          report::summarizeCompare(sizes)),
              "6 sizes of A = a/TabPot.dat and B = b/TabPot.dat: 2 the same, 1 lower in A (N = 14), 1 lower in B "
              "(N = 19), 1 only in A, 1 only in B; record files of A: 4 agree, 1 missing; of B: 4 agree, 1 differ "
              "from the table");
    const std::string csv = report::compareCsv(sizes);
    EXPECT_EQ(csv.substr(0, csv.find('\n')), "n,energy_a,energy_b,difference,lower,check_a,check_b");
    // A side without a record leaves its energy, its check and the difference empty instead of
    // writing 0, so the line still has its seven fields and a script cannot take the gap for an
    // energy.
    EXPECT_NE(csv.find("\n20,,-77.17704300000000,,B only,,ok\n"), std::string::npos) << csv;
}

// A best-energy table given as the reference is read as one: its records are the
// reference and its 0 lines none; a reference list is read as before, and a list with a
// bad line is still refused with that line.
TEST(RecordOverview, ATableServesAsReference)
{
    fs::create_directory("ref");
    testsupport::writeBestEnergyTable("ref/TabPot.dat", {{13, -44.326801}, {38, -173.928427}});
    writeText("list.txt", "13 -44.326801\n");
    writeText("bad.txt", "13 -44 extra\n");
    writeText("zero.txt", "13 0\n");
    // The files of one name and size list are told apart by content: a table may hold lines with
    // 0, as they mean no record, but in a list an energy of 0 is an error. For the files that are
    // refused only the reason is compared, since the loop goes on before it looks at the outputs.
    const struct {
        const char* file;
        bool read, table;
        std::map<int, double> reference;
        const char* why;
    } cases[] = {
        {"ref/TabPot.dat", true, true, {{13, -44.326801}, {38, -173.928427}}, ""},
        {"list.txt", true, false, {{13, -44.326801}}, ""},
        {"bad.txt", false, false, {}, "bad.txt: line 1: more than a size and an energy"},
        {"zero.txt", false, false, {}, "zero.txt: line 1: the energy 0 is zero; the energy of a cluster is a negative number"},
        {"none.txt", false, false, {}, "none.txt: No such file or directory"},
    };
    for (const auto& c : cases) {
        std::map<int, double> reference;
        // The flag starts as the opposite of what is expected and the damage as a question mark.
        // Both therefore pass only if readReference sets them, for a plain list as well as for a
        // table.
        bool table = !c.table;
        std::string damage = "?", why;
        EXPECT_EQ(report::readReference(c.file, &reference, &table, &damage, &why), c.read) << c.file << ": " << why;
        EXPECT_EQ(why, c.why);
        if (!c.read) continue;
        EXPECT_EQ(table, c.table) << c.file;
        EXPECT_EQ(reference, c.reference) << c.file;
        EXPECT_EQ(damage, "") << c.file;
    }
    // A damaged table is read as far as it goes, and says so.
    std::string text = readText("ref/TabPot.dat");
    // The + 1 keeps the line end of 99, so the text ends with a complete line and the message
    // speaks only of the cut, not of a missing line end.
    writeText("ref/TabPot.dat", text.substr(0, text.find("\n 100 ") + 1));
    std::map<int, double> reference;
    bool table = false;
    std::string damage, why;
    ASSERT_TRUE(report::readReference("ref/TabPot.dat", &reference, &table, &damage, &why)) << why;
    EXPECT_TRUE(table);
    EXPECT_EQ(damage, "ref/TabPot.dat: a damaged table, read as far as it goes: cut short after N = 99");
}

// Sizes 13..40 from a smooth curve with dips at 19, 23 and 26: the structure types
// named in words, one N axis for the two panels, lines through the points, the magic
// sizes labelled, the reference's marks, and the panel that --what asks for.
TEST(RecordPlots, PanelsOfWhatIsAsked)
{
    const double c[4] = {-7.0, 14.0, -3.0, 1.5};
    std::vector<report::Row> rows;
    for (int n = 13; n <= 40; ++n) {
        // A dip lowers one energy and leaves its neighbours on the curve. In E(N-1) + E(N+1) -
        // 2E(N) it counts twice, so the 1.0 at 19 adds 2.0 there, and the three sizes stand out
        // from the smooth background.
        const double dip = n == 19 ? 1.0 : n == 23 ? 0.8 : n == 26 ? 0.9 : 0.0;
        // 38 alone gets another structure type, which gives the plots a second named set besides
        // the icosahedral one.
        rows.push_back(row(n, report::smoothFitAt(c, n) - dip, report::RecordFileCheck::Agrees, n == 38 ? 3 : 1,
                           n == 38 ? "FU" : "IC"));
    }
    EXPECT_EQ(report::magicSizes(rows), (std::vector<int>{19, 23, 26}));
    // From here on 13 counts as a size without a structure, so the icosahedral points start at 14.
    // The checks of the single panels below depend on that.
    rows[0].type = -1, rows[0].label = "";   // a record file that could not be read

    // Sets without a legend text are skipped. The line that joins the points is one of them, so it
    // does not appear in the lists compared below.
    const auto legends = [](const report::Panel& p) {
        std::vector<std::string> out;
        for (const report::PointSet& s : p.sets)
            if (!s.legend.empty()) out.push_back(s.legend);
        return out;
    };
    // Besides collecting the texts, this checks the side of each label: below the points in the
    // first panel, where a magic size is a dip, and above them in the second, where it is a peak.
    const auto labels = [](const report::Panel& p, bool below) {
        std::vector<std::string> out;
        for (const report::Label& l : p.labels) {
            EXPECT_EQ(l.below, below) << l.text;
            out.push_back(l.text);
        }
        return out;
    };
    std::vector<report::Panel> panels;
    std::string why;
    report::PlotOptions options;
    ASSERT_TRUE(report::plotPanels(rows, options, &panels, &why)) << why;
    ASSERT_EQ(panels.size(), 2u);
    // In the double figure the first panel shares its N axis with the one after it and alone
    // carries the legend, so neither is drawn twice.
    EXPECT_TRUE(panels[0].sharesXWithNext);
    EXPECT_FALSE(panels[1].sharesXWithNext);
    EXPECT_TRUE(panels[0].legend);
    EXPECT_FALSE(panels[1].legend);
    EXPECT_EQ(legends(panels[0]), (std::vector<std::string>{"no record file", "icosahedral (IC)", "fcc (FU)"}));
    EXPECT_NE(panels[0].yLabel.find("#ge"), std::string::npos) << "epsilon as a letter";
    for (const report::Panel& p : panels) {
        EXPECT_TRUE(p.labels.empty());
        // One grey line through every point, in rising N.
        const auto line = std::find_if(p.sets.begin(), p.sets.end(), [](const report::PointSet& s) { return s.line; });
        // The line is dereferenced next, so a panel without one has to stop the test here.
        ASSERT_NE(line, p.sets.end());
        EXPECT_FALSE(line->markers);
        EXPECT_TRUE(std::is_sorted(line->x.begin(), line->x.end()));
        std::size_t points = 0;
        for (const report::PointSet& s : p.sets)
            if (s.markers) points += s.x.size();
        // The line has no markers of its own and is not in the sum. The two numbers agree only if
        // each size is drawn as a marker once: a size lost from the structure sets, or put in two
        // of them, would break the balance.
        EXPECT_EQ(line->x.size(), points);
    }

    options.labelMagic = true;
    ASSERT_TRUE(report::plotPanels(rows, options, &panels, &why));
    // With labelMagic set, both panels name the same three sizes; before it was set, the labels of
    // both were empty.
    EXPECT_EQ(labels(panels[0], true), (std::vector<std::string>{"19", "23", "26"}));
    EXPECT_EQ(labels(panels[1], false), (std::vector<std::string>{"19", "23", "26"}));

    // Rows start at 13, so these are the sizes 18, 19 and 20. Verdict and reference are set by
    // hand because these rows were never compared with a reference list.
    rows[5].verdict = report::Verdict::At, rows[5].reference = rows[5].energy;
    rows[6].verdict = report::Verdict::Above, rows[6].reference = rows[6].energy - 0.5;
    rows[7].verdict = report::Verdict::Below, rows[7].reference = rows[7].energy + 0.5;
    options.reference = true;
    ASSERT_TRUE(report::plotPanels(rows, options, &panels, &why));
    // The marks of the reference come after the structure types, and each legend text carries its
    // count, one for each of the three verdicts just set.
    EXPECT_EQ(legends(panels[0]), (std::vector<std::string>{"no record file", "icosahedral (IC)", "fcc (FU)",
                                                            "reference: 1 at", "above it: 1", "below: 1 new record"}));
    EXPECT_EQ(legends(panels[1]).size(), 3u) << "the second difference has no reference";

    const struct {
        report::PlotWhat what;
        // The lambdas of the cases capture nothing, so they convert to a plain function pointer.
        double (*y)(const report::Row&);
    } single[] = {
        {report::PlotWhat::Energy, [](const report::Row& r) { return r.energy; }},
        {report::PlotWhat::PerParticle, [](const report::Row& r) { return r.energy / r.n; }},
    };
    for (const auto& w : single) {
        // Fresh options drop the reference and the magic labels of the steps before, so the panel
        // shows nothing but the chosen quantity.
        options = report::PlotOptions();
        options.what = w.what;
        ASSERT_TRUE(report::plotPanels(rows, options, &panels, &why));
        ASSERT_EQ(panels.size(), 1u);
        // The icosahedral set has index 2 because the set without a legend and the one for sizes
        // without a record file are in front of it. The legend is asserted first, so a change of
        // that order stops the test before the wrong points are compared.
        const report::PointSet& ico = panels[0].sets[2];
        ASSERT_EQ(ico.legend, "icosahedral (IC)");
        EXPECT_EQ(ico.x.front(), 14);
        // The plotted value must equal the row's own value exactly. rows[1] is size 14, the first
        // icosahedral one.
        EXPECT_EQ(ico.y.front(), w.y(rows[1]));
    }
    for (const report::PlotWhat what : {report::PlotWhat::Fit, report::PlotWhat::SecondDifference}) {
        options.what = what;
        ASSERT_TRUE(report::plotPanels(rows, options, &panels, &why));
        ASSERT_EQ(panels.size(), 1u);
        // Drawn alone, the second difference has to bring its own legend, which it leaves to the
        // first panel when the two are drawn together.
        EXPECT_TRUE(panels[0].legend);
        EXPECT_TRUE(panels[0].zeroLine);
    }
    // Three sizes: no fit, but their energies and their one second difference.
    rows.resize(3);
    // The double figure is refused as a whole when its fit cannot be made, although its other half
    // could be drawn: 13, 14 and 15 still give one second difference, at 14.
    const struct { report::PlotWhat what; bool drawn; } few[] = {
        {report::PlotWhat::FitAndSecondDifference, false}, {report::PlotWhat::Fit, false},
        {report::PlotWhat::SecondDifference, true},      {report::PlotWhat::Energy, true},
    };
    for (const auto& f : few) {
        options.what = f.what;
        EXPECT_EQ(report::plotPanels(rows, options, &panels, &why), f.drawn);
    }
    // The message is that of the last refusal, the fit. The two plots drawn after it succeed and
    // leave the string as it was.
    EXPECT_EQ(why, "a plot needs records of at least four sizes (the table has 3)");
}

// Types 1 to 5 are named with the label in brackets. Types 0, 6 and -1 come with an empty label,
// and their names must not end in empty brackets.
TEST(RecordPlots, StructureTypesInWords)
{
    const struct { int type; const char* label; const char* name; } names[] = {
        {1, "IC", "icosahedral (IC)"}, {2, "IR", "decahedral (IR)"}, {3, "FU", "fcc (FU)"},
        {4, "FR", "hcp (FR)"}, {5, "CB", "other 12-neighbour (CB)"}, {0, "", "no 12-neighbour site"},
        {6, "", "loose particles"}, {-1, "", "no record file"},
    };
    for (const auto& c : names) EXPECT_EQ(report::structureTypeName(c.type, c.label), c.name);
}

// ---- the command ---------------------------------------------------------------------

void smallTable()
{
    // Each cluster is seeded with its own size, so a second call writes the same eight files and
    // the same table again. Tests that spoil a file rely on this to start afresh.
    std::vector<std::pair<int, double>> entries;
    for (int n = 13; n <= 20; ++n) entries.push_back({n, writeRecord(n, randomCluster(n, static_cast<unsigned>(n)))});
    testsupport::writeBestEnergyTable("TabPot.dat", entries);
}

// PNG stores its numbers with the high byte first, so each step shifts what it has by 8 bits and
// adds the next byte. The cast matters where char is signed: 640 is stored as 0, 0, 2, 128, and
// 128 read as a negative char would fill the upper bits. With the cast it is 2 * 256 + 128. The
// caller must make sure that four bytes are there.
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
    // The width stands at bytes 16 to 19 and the height at 20 to 23, behind the signature and the
    // head of the first chunk. A shorter file has to stop here, before bigEndian reads past its
    // end.
    ASSERT_GT(p.size(), 24u);
    EXPECT_EQ(p.substr(1, 3), "PNG");
    EXPECT_EQ(bigEndian(p, 16), 640u);
    EXPECT_EQ(bigEndian(p, 20), 480u);

    ASSERT_EQ(clustertool({"records", "--plot", "e.svg", "--size", "500x400"}).status, 0);
    const std::string svg = readText("e.svg");
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    EXPECT_NE(svg.find("width=\"500pt\" height=\"400pt\""), std::string::npos);
    EXPECT_NE(svg.rfind("</svg>"), std::string::npos);

    // This run joins the option and its value with an equals sign, while the two before it pass
    // them as separate arguments. Both spellings have to be understood.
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
    // Making a device node needs the superuser, so mknod is tried only as one. If it is not tried
    // or does not work, the flag is false and the device's case is skipped.
    const bool device = ::geteuid() == 0 && ::mknod("device.png", S_IFCHR | 0666, makedev(1, 7)) == 0;
    const std::string notRegular = ": is not a regular file (a device, a pipe or a socket)\n";
    // Something unsuitable at the plot's name gives status 1, while the dash is a mistake in the
    // command line and gives status 2. The link to the FIFO shows that the kind is judged by what
    // a link points to, and the message still names the link.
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
        // symlink_status looks at the name itself and does not follow it. A plot that replaced the
        // link by a file of its own would show up here as a regular file, and for the dash no file
        // of that name may appear.
        EXPECT_EQ(fs::symlink_status(c.plot).type(), c.stays) << c.plot;
    }
    // The figure has arrived in the file behind the link, in the other folder.
    EXPECT_NE(readText("shared/real.svg").rfind("</svg>"), std::string::npos);
    EXPECT_TRUE(fs::is_empty("folder.png"));
    // The iterator leaves out the entries for the folder itself and its parent, so a name with a
    // leading dot could only be a temporary file left behind.
    for (const auto& e : fs::directory_iterator(".")) EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
}

// A disk that fills up while the figure is written (a limit on the size of the files
// the command writes, as the disk would stop it) is one line and status 1, and the old
// figure stays whole: no "plot written".
TEST(RecordsCommand, AFullDiskKeepsTheOldPlot)
{
    smallTable();
    for (const char* plot : {"e.png", "e.svg", "e.pdf"}) {
        // The old content is no figure at all, so any part of a new one written over it would be
        // noticed.
        writeText(plot, "the old figure");
        // With the signal ignored, which survives exec, a write beyond the limit fails with an
        // error instead of ending the program, and the command can report it. The limit counts
        // blocks of 512 or 1024 bytes depending on the shell, so it is 8192 bytes at the most, the
        // size the full figures must exceed below. The table goes to /dev/null, so only the figure
        // can meet the limit, and exec makes the status that of the command itself.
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
    // The text holds bytes outside ASCII, and the message expected for this file quotes none of
    // its content.
    writeText("notes.txt", "Notes on last night's run\n\xc3\xa9t\xe9 LJ38 found after 2 h\n");
    // The length is given because the bytes include NULs, at which a plain string literal would
    // end.
    writeText("picture.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x02\x80", 20));
    // Status 2 stands for a command line that cannot be carried out as it is written, status 1 for
    // a file that cannot be used. The limits are tried from just outside: sizes 0 and 1613 around
    // a table of 1 to 1612, a width of 50 below the least of 100, and 0 threads. The sign, the
    // third number and the open range test that the whole word is read and not just its beginning.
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
        {{"records", "--check-neighbours", "--range", "20-13"}, 2,
         "clustertool records: --range 20-13 is reversed: give the smaller size first, 13-20 (clustertool records "
         "--help)\n"},
        {{"records", "--range", "0-5"}, 2,
         "clustertool records: --range 0-5: the table's sizes are 1 to 1612 (clustertool records --help)\n"},
        {{"records", "--range=13-1613"}, 2,
         "clustertool records: --range 13-1613: the table's sizes are 1 to 1612 (clustertool records --help)\n"},
        {{"records", "--range", "13-"}, 2,
         "clustertool records: --range takes sizes N-M or a size N, such as 13-309 (clustertool records --help)\n"},
        {{"records", "--range", "13..20"}, 2,
         "clustertool records: --range takes sizes N-M or a size N, such as 13-309 (clustertool records --help)\n"},
        {{"records", "--range"}, 2, "clustertool records: --range needs a value (clustertool records --help)\n"},
        {{"records", "--check-neighbours", "-j", "0"}, 2,
         "clustertool records: -j takes a number of threads from 1 to 4096 (clustertool records --help)\n"},
        {{"records", "--check-neighbours", "-jx"}, 2,
         "clustertool records: -j takes a number of threads from 1 to 4096 (clustertool records --help)\n"},
        {{"records", "--check-neighbours", "--compare", "TabPot.dat"}, 2,
         "clustertool records: --check-neighbours checks one table: not with --compare (clustertool records "
         "--help)\n"},
    };
    for (const auto& c : cases) {
        const ToolRun r = clustertool(c.args);
        EXPECT_EQ(r.status, c.status) << c.args.back();
        EXPECT_EQ(r.err, c.err);
        // Standard output stays empty even where the table itself is fine and only the reference
        // is bad, so everything has to be judged before the first row is printed.
        EXPECT_EQ(r.out, "");
    }
    // No figure, and no temporary of one, is left behind.
    for (const auto& e : fs::directory_iterator(".")) {
        const std::string name = e.path().filename().string();
        // The cases name their figures e.png and e.gif, so a name that starts with "e." would be a
        // figure written in spite of the error.
        EXPECT_NE(name.rfind("e.", 0), 0u) << name;
        EXPECT_NE(name[0], '.') << name;
    }
}

// The figure files are whole (a PNG's signature and size, an SVG that parses, a PDF
// with its header and end), and each option draws another figure.
TEST(RecordsCommand, PlotOptionsChangeTheFigure)
{
    smallTable();
    // No cluster of 14 particles gets near -1000, so the record of 14 lies above its reference and
    // the plot with --reference has a mark that the plain one lacks.
    writeText("ref.txt", "14 -1000\n15 -1\n");
    // Each run writes to the same file name, so the text is read and returned before the next run
    // replaces it. Every figure passes the same checks of status, message and form on the way.
    const auto svgOf = [](std::vector<std::string> options) {
        std::vector<std::string> args = {"records", "--plot", "e.svg", "--size", "600x500"};
        args.insert(args.end(), options.begin(), options.end());
        const ToolRun r = clustertool(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "plot written to e.svg\n");
        const std::string svg = readText("e.svg");
        if (access("/usr/bin/python3", X_OK) == 0) {
            // Python prints the root element with its namespace. If the file does not parse,
            // nothing reaches standard output and the comparison fails.
            EXPECT_EQ(runProgram("/usr/bin/python3", {"-c", "import xml.etree.ElementTree as t; "
                                                            "print(t.parse('e.svg').getroot().tag)"})
                          .out,
                      "{http://www.w3.org/2000/svg}svg\n");
        }
        EXPECT_NE(svg.rfind("</svg>"), std::string::npos);
        return svg;
    };
    const std::string plain = svgOf({});
    const std::vector<std::vector<std::string>> options = {
        {"--label-magic"},         {"--what", "energy"},          {"--what=fit"},
        {"--what", "per-particle"}, {"--what", "second-difference"}, {"--reference", "ref.txt"},
    };
    std::vector<std::string> drawn = {plain};
    for (const auto& o : options) {
        const std::string svg = svgOf(o);
        // Each figure is compared with all those drawn before it and not only with the plain one,
        // so two options that draw the same picture are caught as well as one that has no effect.
        EXPECT_EQ(std::find(drawn.begin(), drawn.end(), svg), drawn.end()) << o[0] << " draws a figure of its own";
        drawn.push_back(svg);
    }
    for (const char* name : {"m.png", "m.pdf"}) {
        const ToolRun r = clustertool({"records", "--plot", name, "--label-magic", "--what", "per-particle"});
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string f = readText(name);
        // The character at index 3 tells the two names apart: it is n in m.png and d in m.pdf.
        if (name[3] == 'n') {
            EXPECT_EQ(f.rfind("\x89PNG\r\n\x1a\n", 0), 0u);
        } else {
            EXPECT_EQ(f.rfind("%PDF-", 0), 0u);
            EXPECT_NE(f.find("%%EOF"), std::string::npos);
        }
    }
    // The options of the plot need a plot, and --what a word it knows.
    const struct { std::vector<std::string> args; const char* err; } bad[] = {
        {{"records", "--label-magic"},
         "clustertool records: --label-magic is about the plot: give --plot OUT as well (clustertool records --help)\n"},
        {{"records", "--what", "energy"},
         "clustertool records: --what is about the plot: give --plot OUT as well (clustertool records --help)\n"},
        {{"records", "--plot", "e.png", "--what", "volume"},
         "clustertool records: --what volume: energy, fit, second-difference or per-particle (clustertool records "
         "--help)\n"},
    };
    // These are mistakes in the command line, so the table is not printed even though it could be
    // read.
    for (const auto& c : bad) {
        const ToolRun r = clustertool(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
    }
}

// Another folder's TabPot.dat as the reference: its records are the reference, its 0
// lines none (the row says "-"), and the verdicts and summary come out as for a list.
TEST(RecordsCommand, ATableAsTheReference)
{
    smallTable();
    std::vector<double> table;
    std::string damage, why;
    // The reference is built from the energies as they read back from the table and not from those
    // of the clusters, so the digits lost or kept in the file are the same on both sides.
    ASSERT_TRUE(report::readTable("TabPot.dat", &table, &damage, &why)) << why;
    fs::create_directory("old");
    // 13 is copied and comes out as at. The reference of 14 is 1.0 higher, so the record is below
    // it; that of 16 is 1.0 lower, so the record is above. 15 and 17 to 20 have lines with 0 and
    // so no reference.
    testsupport::writeBestEnergyTable("old/TabPot.dat", {{13, table[13]}, {14, table[14] + 1.0}, {16, table[16] - 1.0}});
    const ToolRun r = clustertool({"records", "--reference", "old/TabPot.dat"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // The size is looked for behind a line end and with its padding, so it cannot match digits
    // inside an energy. The line comes back without its line end, or empty if the size has no row.
    const auto line = [&r](int n) {
        const std::string start = "\n   " + std::to_string(n) + " ";
        const std::size_t at = r.out.find(start);
        return at == std::string::npos ? std::string() : r.out.substr(at + 1, r.out.find('\n', at + 1) - at - 1);
    };
    EXPECT_NE(line(13).find("  at"), std::string::npos) << line(13);
    EXPECT_NE(line(14).find("BELOW: NEW RECORD"), std::string::npos) << line(14);
    EXPECT_NE(line(16).find("above"), std::string::npos) << line(16);
    // These four characters are the dash of the difference, two blanks and the dash of the
    // verdict.
    EXPECT_EQ(line(15).substr(line(15).size() - 4), "-  -") << line(15);
    EXPECT_NE(r.out.find("; reference: 1 at, 1 above, 1 BELOW IT: NEW RECORD FOR N = 14"), std::string::npos) << r.out;
}

// records A --compare B on two folders: the rows, the summary line, the JSON for scripts,
// and status 1 with one line when a record file of B is missing.
TEST(RecordsCommand, CompareTwoFolders)
{
    for (const char* folder : {"a", "b"}) fs::create_directory(folder);
    // Each call writes one record file into the folder and returns the pair for that folder's
    // table, so a table and its files agree. The same size and seed give the same cluster in both
    // folders.
    const auto record = [](const std::string& folder, int n, unsigned seed) {
        char name[32];
        std::snprintf(name, sizeof name, "/da%03d.000", n);
        const Positions p = randomCluster(n, seed);
        writeText(folder + name, formats::clusterFileText(p));
        return std::make_pair(n, clusterEnergy(p));
    };
    // The seeds decide the comparison: 13 has seed 1 in both folders and is the same, 14 has seeds
    // 2 and 7 and differs, 15 is only in a and 16 only in b. That makes four sizes.
    testsupport::writeBestEnergyTable("a/TabPot.dat", {record("a", 13, 1), record("a", 14, 2), record("a", 15, 3)});
    testsupport::writeBestEnergyTable("b/TabPot.dat", {record("b", 13, 1), record("b", 14, 7), record("b", 16, 4)});
    const ToolRun r = clustertool({"records", "a/TabPot.dat", "--compare", "b/TabPot.dat"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 6) << r.out;   // header, 4 sizes, summary
    EXPECT_EQ(r.out.rfind("    N           energy A           energy B          A - B  lower", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("\n   13 "), std::string::npos);
    EXPECT_NE(r.out.find("same    ok          ok\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("4 sizes of A = a/TabPot.dat and B = b/TabPot.dat: 1 the same"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("1 only in A, 1 only in B; record files of A: 3 agree; of B: 3 agree\n"), std::string::npos)
        << r.out;

    const ToolRun json = clustertool({"records", "a/TabPot.dat", "--compare=b/TabPot.dat", "--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    writeText("out.json", json.out);
    if (access("/usr/bin/python3", X_OK) == 0) {
        const ToolRun check = runProgram("/usr/bin/python3",
                                         {"-c", "import json; d=json.load(open('out.json')); "
                                                "print(len(d['sizes']), d['summary']['same'], d['sizes'][3]['lower'])"});
        // Four sizes, one of them the same in both; the entry at index 3 is 16, which only B has.
        EXPECT_EQ(check.out, "4 1 B only\n") << check.err;
    }
    // With a file of B gone the status turns to 1, and the message names the table concerned,
    // since there are two. The rows are still written: 16 appears with the empty energy of A.
    fs::remove("b/da016.000");
    const ToolRun missing = clustertool({"records", "a/TabPot.dat", "--compare", "b/TabPot.dat", "--csv"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err,
              "clustertool records: b/TabPot.dat: 1 record file does not hold the table's record: missing for N = 16\n");
    EXPECT_NE(missing.out.find("\n16,,"), std::string::npos) << missing.out;

    const ToolRun both = clustertool({"records", "a/TabPot.dat", "--compare", "b/TabPot.dat", "--plot", "e.png"});
    EXPECT_EQ(both.status, 2);
    EXPECT_EQ(both.err, "clustertool records: --compare puts two tables side by side: no --plot or --reference with "
                        "it (clustertool records --help)\n");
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
        // Both numbers are 8, the records 13 to 20 and the record files that agree with them.
        EXPECT_EQ(check.out, "8 8\n") << check.err;
    }
    const ToolRun csv = clustertool({"records", "--csv"});
    // A header and eight rows.
    EXPECT_EQ(std::count(csv.out.begin(), csv.out.end(), '\n'), 9);
}

// The status says whether the folder holds every record of the table: a record file that
// is missing, unreadable or of the wrong size is status 1 with one line naming its size,
// the rows all written; one that differs, or an entry of 0 with no file, is not.
TEST(RecordsCommand, StatusSaysWhetherTheFolderHoldsEveryRecord)
{
    // A file that cannot be read as the record or has another size counts as a record not held,
    // and so does one that is gone. A file with the right size and another energy does not change
    // the status, and neither does a size whose entry is 0.
    const struct {
        const char* name;
        // The change is made on a fresh small table, before the command runs. It has to be a
        // lambda without captures to fit this pointer.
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
             // Two files are gone and a third has the wrong number of particles. The message
             // groups them by kind, and 14 and 15 stand in rising order within theirs.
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
             // The table is written again without 15. The energies come from the same seeds as in
             // smallTable, so the seven record files that remain still agree with their entries.
             std::vector<std::pair<int, double>> entries;
             for (int n = 13; n <= 20; ++n)
                 if (n != 15) entries.push_back({n, clusterEnergy(randomCluster(n, static_cast<unsigned>(n)))});
             testsupport::writeBestEnergyTable("TabPot.dat", entries);
             fs::remove("da015.000");
         },
         0, "", 7},
    };
    for (const auto& c : cases) {
        // This brings back what the case before removed or overwrote, so the cases do not depend
        // on each other.
        smallTable();
        c.change();
        // The empty word stands for the plain table, which is run without a further argument. The
        // three forms must give the same status and message.
        for (const char* form : {"", "--csv", "--json"}) {
            const ToolRun r = clustertool(*form ? std::vector<std::string>{"records", form}
                                                : std::vector<std::string>{"records"});
            EXPECT_EQ(r.status, c.status) << c.name << " " << form;
            EXPECT_EQ(r.err, c.err) << c.name << " " << form;
            int rows = 0;
            // Each row names its record file, whose name ends in .000, in all three forms and also
            // when the file is missing. Counting that ending counts the rows, and the ++at moves
            // on from the last match so that it is not found again.
            for (std::size_t at = 0; (at = r.out.find(".000", at)) != std::string::npos; ++at) ++rows;
            EXPECT_EQ(rows, c.rows) << c.name << " " << form;
        }
    }
}

// A table of fixed clusters: 13 the icosahedron spread out to 1.3 (the pair-energy rule
// flags it), 14 the icosahedron with a particle far off, 15 an entry with no record file.
void fixedTable()
{
    // The icosahedron alone has -42.581543, and the particle 3.0 from its centre adds only about
    // -0.06, giving the -42.641583 of the table. Taking it off again is what gives 13 a much
    // better energy than its record.
    Positions fourteen = icosahedron13(1.0);
    fourteen.push_back({0.0, 0.0, 3.0});
    // Spread out by 1.3 the icosahedron keeps only -13.50 of its -42.58, which is what makes the
    // record of 13 so poor.
    testsupport::writeBestEnergyTable("TabPot.dat", {{13, writeRecord(13, scaled(icosahedron13(1.0), 1.3))},
                                                     {14, writeRecord(14, fourteen)},
                                                     {15, -52.0}});
    writeText("ref.txt", "13 -44.326801\n14 -47.845157\n");
}

// The output without --check-neighbours or --range is the bytes it always was, in every
// form.
TEST(RecordsCommand, WithoutTheNewOptionsTheOutputIsAsBefore)
{
    fixedTable();
    // The energies per pair are -13.50/78 = -0.1731, -42.64/91 = -0.4686 and -52/105 = -0.4952.
    // Each lies above the next, so 13 and 14 are flagged, while 15 has no larger size to be judged
    // against. An energy from above is given for 13 alone, because the record file of 15, which 14
    // would need, is missing.
    const struct {
        std::vector<std::string> args;
        // The text is compared byte for byte. In the JSON the table's energy of 13 and the file's
        // differ in the last digits, since they went through two different texts, and the check
        // still says ok.
        const char* out;
    } cases[] = {
        {{"records"},
         "    N             energy          E/N  record       check       T label\n"
         "   13      -13.500000360   -1.0384616  da013.000    ok          6 -\n"
         "   14      -42.641583199   -3.0458274  da014.000    ok          1 IC\n"
         "   15      -52.000000000   -3.4666667  da015.000    missing     - -\n"
         "N=13: the average pair energy -0.173076928 lies above that of N=14, so this record is not the minimum of 13; the record of 14 less its least bound particle gives -42.581542969 unrelaxed\n"
         "N=14: the average pair energy -0.468588826 lies above that of N=15, so this record is not the minimum of 14\n"
         "3 records; record files: 2 agree, 1 missing; not minima by the pair-energy rule: N = 13, 14\n"},
        {{"records", "--reference", "ref.txt"},
         "    N             energy          E/N  record       check       T label          reference     difference  verdict\n"
         "   13      -13.500000360   -1.0384616  da013.000    ok          6 -          -44.326801000   30.826800640  above\n"
         "   14      -42.641583199   -3.0458274  da014.000    ok          1 IC         -47.845157000    5.203573801  above\n"
         "   15      -52.000000000   -3.4666667  da015.000    missing     - -                      -              -  -\n"
         "N=13: the average pair energy -0.173076928 lies above that of N=14, so this record is not the minimum of 13; the record of 14 less its least bound particle gives -42.581542969 unrelaxed\n"
         "N=14: the average pair energy -0.468588826 lies above that of N=15, so this record is not the minimum of 14\n"
         "3 records; record files: 2 agree, 1 missing; reference: 0 at, 2 above, 0 below; not minima by the pair-energy rule: N = 13, 14\n"},
        {{"records", "--csv"},
         "n,energy,energy_per_particle,record_file,check,file_energy,type,label,reference,difference,verdict,breaks_pair_rule,next_less_weakest\n"
         "13,-13.50000035958993,-1.0384615661223022,da013.000,ok,-13.500000359589915,6,,,,,yes,-42.58154296875000\n"
         "14,-42.64158319890706,-3.045827371350504,da014.000,ok,-42.64158319890706,1,IC,,,,yes,\n"
         "15,-52.00000000000000,-3.466666666666667,da015.000,missing,,,,,,,no,\n"},
        {{"records", "--json"},
         "{\"table\": \"TabPot.dat\",\n"
         " \"records\": [\n"
         "  {\"n\": 13, \"energy\": -13.500000359589929, \"energy_per_particle\": -1.0384615661223022, \"record_file\": \"da013.000\", \"check\": \"ok\", \"file_energy\": -13.500000359589915, \"type\": 6, \"label\": \"\", \"breaks_pair_rule\": true, \"next_less_weakest\": -42.58154296875},\n"
         "  {\"n\": 14, \"energy\": -42.641583198907057, \"energy_per_particle\": -3.0458273713505042, \"record_file\": \"da014.000\", \"check\": \"ok\", \"file_energy\": -42.641583198907057, \"type\": 1, \"label\": \"IC\", \"breaks_pair_rule\": true},\n"
         "  {\"n\": 15, \"energy\": -52, \"energy_per_particle\": -3.4666666666666668, \"record_file\": \"da015.000\", \"check\": \"missing\", \"file_energy\": null, \"type\": null, \"label\": \"\", \"breaks_pair_rule\": false}\n"
         " ],\n"
         " \"summary\": {\"records\": 3, \"agree\": 2, \"missing\": 1, \"unreadable\": 0, \"wrong_size\": 0, \"differ\": 0, \"at\": 0, \"above\": 0, \"below\": [], \"breaks_pair_rule\": [13, 14]}}\n"},
    };
    for (const auto& c : cases) {
        const ToolRun r = clustertool(c.args);
        // The status is 1 because the record file of 15 is missing. The two records that break the
        // pair-energy rule do not affect it.
        EXPECT_EQ(r.status, 1) << c.args.back();
        EXPECT_EQ(r.err, "clustertool records: 1 record file does not hold the table's record: missing for N = 15\n");
        EXPECT_EQ(r.out, c.out) << c.args.back();
    }
}

// The fields of a CSV line that quotes none.
std::vector<std::string> csvFields(const std::string& line)
{
    // The list starts with one empty field and each comma opens another, so empty fields are kept,
    // also at the end of a line: a line with 16 commas gives 17 fields.
    std::vector<std::string> fields(1);
    for (const char c : line) {
        if (c == ',') fields.emplace_back();
        else fields.back() += c;
    }
    return fields;
}

// A table of 12-16 as the search leaves it (its table pass done, so no neighbour beats a
// record), then one record spread out by a factor, which only raises its energy: the
// neighbour check flags that size alone, from the neighbour it has (12 has no 11, 16 no
// 17), the candidate at the size's searched minimum; spread far, the pair-energy rule
// flags it too. --range shows and checks its sizes only, reading the neighbours beside
// it. The check writes nothing.
TEST(RecordsCommand, TheNeighbourCheckFlagsAPoorRecord)
{
    ASSERT_EQ(clustertool({"table", "--new"}).status, 0);
    // The expected results rest on the records this search finds, so it runs with a fixed seed and
    // a single thread. The checks further down use three threads.
    const ToolRun search = clustertool({"search", "12-16", "--steps", "200", "-j", "1", "--seed", "1"});
    ASSERT_EQ(search.status, 0) << search.err;
    std::vector<double> minima;
    std::string damage, why;
    ASSERT_TRUE(report::readTable("TabPot.dat", &minima, &damage, &why)) << why;
    // The bytes of the table and the five record files are kept, so each case can start again from
    // the searched state without another search.
    std::map<std::string, std::string> searched;
    searched["TabPot.dat"] = readText("TabPot.dat");
    for (int n = 12; n <= 16; ++n) searched[recordName(n)] = readText(recordName(n));

    // A factor of 1.005 raises the energy too little for the pair-energy rule to notice, but the
    // neighbour check does; at 1.05 both flag the record. With 13-16 shown, the poor record of 12
    // is outside the range and nothing is reported.
    const struct {
        const char* name;
        int spread;                     // the size whose record is spread out (0: none)
        double factor;
        std::vector<std::string> range;
        std::vector<int> beaten;
        // Empty with a beaten size means that either neighbour may be the source, as for 14, which
        // has one on each side. 12 can only be beaten from above and 16 only from below.
        const char* source;
        std::vector<int> fails;         // of the pair-energy rule
        int first, last;                // the rows shown
        // The rule needs the next larger size, so 16 is checked but not judged: 4 of the 5 sizes,
        // or 3 of the 4 in 13-16. With 12 alone shown it is 1 of 1, because 13 is read from
        // outside the range.
        const char* counts;
    } cases[] = {
        {"as searched", 0, 1.0, {}, {}, "", {}, 12, 16,
         "pair-energy rule: 0 of 4 judged fail; beaten by a neighbour's record: 0 of 5 checked"},
        {"12 a little spread", 12, 1.005, {}, {12}, "neighbour up", {}, 12, 16,
         "pair-energy rule: 0 of 4 judged fail; beaten by a neighbour's record: 1 of 5 checked (N = 12)"},
        {"16 a little spread", 16, 1.005, {}, {16}, "neighbour down", {}, 12, 16,
         "pair-energy rule: 0 of 4 judged fail; beaten by a neighbour's record: 1 of 5 checked (N = 16)"},
        {"14 far spread", 14, 1.05, {}, {14}, "", {14}, 12, 16,
         "pair-energy rule: 1 of 4 judged fail; beaten by a neighbour's record: 1 of 5 checked (N = 14)"},
        {"12 spread, 13-16 shown", 12, 1.005, {"--range", "13-16"}, {}, "", {}, 13, 16,
         "pair-energy rule: 0 of 3 judged fail; beaten by a neighbour's record: 0 of 4 checked"},
        {"12 spread, 12 alone shown", 12, 1.005, {"--range=12"}, {12}, "neighbour up", {}, 12, 12,
         "pair-energy rule: 0 of 1 judged fail; beaten by a neighbour's record: 1 of 1 checked (N = 12)"},
    };
    for (const auto& c : cases) {
        // The case before may have left a spread record and a rewritten table behind.
        for (const auto& [name, text] : searched) writeText(name, text);
        if (c.spread) {
            std::string loadWhy;
            const std::unique_ptr<Cluster> record = formats::loadClusterFile(recordName(c.spread), &loadWhy);
            ASSERT_TRUE(record) << loadWhy;
            std::vector<std::pair<int, double>> entries;
            // The spread record goes into the table with its new energy, so the table and the file
            // still agree and the status stays 0. The other sizes keep the energies of the search.
            for (int n = 12; n <= 16; ++n)
                entries.push_back({n, n == c.spread ? writeRecord(n, scaled(record->positions, c.factor))
                                                    : minima[static_cast<std::size_t>(n)]});
            testsupport::writeBestEnergyTable("TabPot.dat", entries);
        }
        // This copy is taken after the spreading, as the files now differ from the searched ones.
        // After the three runs each of them must still have the same bytes.
        std::map<std::string, std::string> before;
        for (const auto& f : searched) before[f.first] = readText(f.first);

        std::vector<std::string> args = {"records", "--check-neighbours", "-j", "3"};
        args.insert(args.end(), c.range.begin(), c.range.end());
        const ToolRun plain = clustertool(args);
        // A record that a neighbour beats is reported but is no failure, so the status is 0 in
        // every case.
        ASSERT_EQ(plain.status, 0) << c.name << ": " << plain.err;
        EXPECT_EQ(plain.err.rfind("neighbour check: ", 0), 0u) << plain.err;
        // The counts are reported twice, at the end of the line on standard error and at the end
        // of the summary on standard output.
        EXPECT_NE(plain.err.find(std::string("; ") + c.counts + "\n"), std::string::npos) << c.name << ": " << plain.err;
        const int shown = c.last - c.first + 1;
        std::string summary = std::to_string(shown) + (shown == 1 ? " record" : " records") + "; record files: " +
                              std::to_string(shown) + " agree";
        // The first size brings the introduction with it and the later ones a comma. If no size
        // fails, the loop adds nothing and the counts follow directly after the record files.
        for (std::size_t k = 0; k < c.fails.size(); ++k)
            summary += (k ? ", " : "; not minima by the pair-energy rule: N = ") + std::to_string(c.fails[k]);
        EXPECT_NE(plain.out.find("\n" + summary + "; " + c.counts + "\n"), std::string::npos) << c.name << "\n" << plain.out;
        for (const int n : c.beaten) {
            const bool up = std::string(c.source) == "neighbour up";
            // For 12 this gives "N=12: the record of 13 less" and for 16 "N=16: the record of 15
            // plus". Where the source is open, the text stops after "the record of " and so
            // matches either neighbour.
            const std::string line = "N=" + std::to_string(n) + ": the record of " +
                                     (*c.source ? std::to_string(up ? n + 1 : n - 1) + (up ? " less" : " plus") : "");
            EXPECT_NE(plain.out.find(line), std::string::npos) << line << "\n" << plain.out;
        }

        args.push_back("--csv");
        const ToolRun csv = clustertool(args);
        ASSERT_EQ(csv.status, 0) << c.name << ": " << csv.err;
        std::vector<std::string> lines;
        // Each turn takes the text up to the next line end. Anything after the last line end would
        // not be counted, which is also how a missing final line end would show.
        for (std::size_t at = 0, end; (end = csv.out.find('\n', at)) != std::string::npos; at = end + 1)
            lines.push_back(csv.out.substr(at, end - at));
        ASSERT_EQ(lines.size(), static_cast<std::size_t>(shown + 1)) << csv.out;
        // The four columns of the check are added behind the old last column, so the thirteen old
        // ones keep their places and a row has 17 fields.
        EXPECT_EQ(lines[0].substr(lines[0].rfind(",next_less_weakest,")),
                  ",next_less_weakest,pair_rule,neighbour_check,neighbour_lowest,neighbour_source");
        for (std::size_t k = 1; k < lines.size(); ++k) {
            const std::vector<std::string> f = csvFields(lines[k]);
            ASSERT_EQ(f.size(), 17u) << lines[k];
            const int n = std::stoi(f[0]);
            EXPECT_EQ(n, c.first + static_cast<int>(k) - 1);
            const bool fails = std::count(c.fails.begin(), c.fails.end(), n) > 0;
            const bool beaten = std::count(c.beaten.begin(), c.beaten.end(), n) > 0;
            // Field 13 is empty for 16, which has no 17 to be judged against; that is different
            // from a pass.
            EXPECT_EQ(f[13], n == 16 ? "" : fails ? "fail" : "pass") << c.name << ": " << lines[k];
            EXPECT_EQ(f[14], beaten ? "beaten" : "ok") << c.name << ": " << lines[k];
            if (beaten) {
                // Spreading only raised the energy of the record, so the neighbour's candidate has
                // to come back to the minimum the search had found for this size.
                EXPECT_NEAR(std::stod(f[15]), minima[static_cast<std::size_t>(n)], 1e-6) << lines[k];
                if (*c.source) EXPECT_EQ(f[16], c.source) << lines[k];
                else EXPECT_TRUE(f[16] == "neighbour up" || f[16] == "neighbour down") << lines[k];
            } else {
                // A record that stands may be matched by a candidate but not undercut by more than
                // 1e-6. The source stays empty then, although the lowest energy is still given.
                EXPECT_GT(std::stod(f[15]), std::stod(f[1]) - 1e-6) << lines[k];
                EXPECT_EQ(f[16], "") << lines[k];
            }
        }

        // The --csv added above is still the last argument and is replaced here, since the command
        // refuses the two together.
        args.back() = "--json";
        const ToolRun json = clustertool(args);
        ASSERT_EQ(json.status, 0) << c.name << ": " << json.err;
        std::string beatenList;
        for (std::size_t k = 0; k < c.beaten.size(); ++k) beatenList += (k ? ", " : "") + std::to_string(c.beaten[k]);
        // The closing brackets are part of the text looked for, so the three new keys have to be
        // the last ones of the summary.
        EXPECT_NE(json.out.find(", \"neighbours_checked\": " + std::to_string(shown) + ", \"neighbours_beaten\": " +
                                std::to_string(c.beaten.size()) + ", \"beaten_by_neighbour\": [" + beatenList + "]}}\n"),
                  std::string::npos)
            << c.name << "\n" << json.out;

        for (const auto& f : before) EXPECT_EQ(readText(f.first), f.second) << c.name << ": " << f.first << " changed";
    }
    // The JSON reads as JSON, its new keys beside the old ones.
    writeText("out.json", clustertool({"records", "--check-neighbours", "--json"}).out);
    if (access("/usr/bin/python3", X_OK) == 0) {
        // The files are still those of the last case, with 12 spread out, and this time all five
        // sizes are shown. Index 0 is 12, beaten from above. Index 4 is 16, whose missing
        // judgement is a JSON null and prints as None.
        const ToolRun check = runProgram(
            "/usr/bin/python3", {"-c", "import json; d=json.load(open('out.json')); r=d['records']; "
                                       "print(r[0]['neighbour_check'], r[0]['neighbour_source'], r[4]['pair_rule'], "
                                       "d['summary']['pair_rule_fails'], d['summary']['pair_rule_judged'])"});
        EXPECT_EQ(check.out, "beaten neighbour up None 0 4\n") << check.err;
    }
}

// A damaged table is said once, in English, on standard error, and read as far as it
// goes; the viewer's reader says nothing of it here.
TEST(RecordsCommand, DamagedTableIsSaidOnce)
{
    smallTable();
    std::string table = readText("TabPot.dat");
    table.replace(table.find("\n   7  "), 0, "\n   7  3.5");   // a second line for 7
    // The + 1 keeps the line end of 899, so the table ends with a complete line.
    table = table.substr(0, table.find("\n 900  ") + 1);         // cut short after 899
    writeText("TabPot.dat", table);
    for (const char* form : {"--csv", "--json", "--reference"}) {
        std::vector<std::string> args = {"records", form};
        if (std::string(form) == "--reference") {
            writeText("ref.txt", "13 -1\n");
            args.push_back("ref.txt");
        }
        const ToolRun r = clustertool(args);
        // The damage alone does not change the status: the eight records lie before the cut and
        // their files are all there.
        EXPECT_EQ(r.status, 0) << form;
        // The whole of standard error is compared, so a second message about the same damage would
        // fail the test, whichever reader it came from.
        EXPECT_EQ(r.err,
                  "clustertool records: TabPot.dat: a damaged table, read as far as it goes: line 9 repeats a size "
                  "(the lower energy counts); cut short after N = 899\n")
            << form;
        EXPECT_NE(r.out.find("da020.000"), std::string::npos) << form;
    }
}

}  // namespace
