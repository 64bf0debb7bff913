// The best-energy table file: layout, read order, failures.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <vector>

#include "cluster/BestEnergyTable.h"
#include "TestFiles.h"

using cluster::describeTableProblems;
using cluster::EscribirTabla;
using cluster::kBestEnergyCount;
using cluster::LeerTabla;
using cluster::TableLineProblem;
using cluster::TableReadReport;

using namespace testfiles;
using ::testing::ExitedWithCode;

TEST(BestEnergyTable, LayoutAndRoundTrip)
{
    // The index is the cluster size, from 0 to 1612, which is why the table has 1613 entries and
    // the file as many lines.
    std::vector<double> t(kBestEnergyCount, 0.0);
    t[5] = -12.5;
    t[38] = -1.5;
    t[13] = -44.326801;
    // The number takes 23 characters where the others are padded to 22, so its line grows by one
    // instead of losing digits. Doubles of this magnitude lie about 2.3e-10 apart, so the last
    // digits in the file are those of the nearest double, not the ones typed here.
    t[1000] = -1234567.12345678901234;   // wider than its field
    t[1612] = 1.0 / 3.0;
    EscribirTabla("TabPot.dat", t.data(), kBestEnergyCount);

    const std::vector<std::string> l = lines(readText("TabPot.dat"));
    ASSERT_EQ(l.size(), 1613u);
    EXPECT_EQ(l[0], "   0        0.00000000000000");
    EXPECT_EQ(l[5], "   5      -12.50000000000000");
    EXPECT_EQ(l[38], "  38       -1.50000000000000");
    EXPECT_EQ(l[1000], "1000  -1234567.12345678894781");
    EXPECT_EQ(l[1612], "1612        0.33333333333333");

    // The 7.0 is a marker: an entry the reader failed to set would keep it and fail the
    // comparison.
    std::vector<double> back(kBestEnergyCount, 7.0);
    LeerTabla("TabPot.dat", back.data(), kBestEnergyCount);
    // Fourteen decimals cannot hold 1/3 exactly, so a small error is allowed. It grows with the
    // size of a negative value, since the error of a large double is far above 1e-14.
    for (int i = 0; i < kBestEnergyCount; ++i) EXPECT_NEAR(back[i], t[i], 1e-14 * std::max(1.0, -t[i])) << i;
    EXPECT_EQ(back[1000], -1234567.12345678894781);
}

// Every line that can be read gives the entry of the size in its first column; sizes no
// line names are 0; the lines that give nothing are listed with their line numbers.
TEST(BestEnergyTable, EachLineGoesToTheSizeItNames)
{
    using Kind = TableLineProblem::Kind;
    // A line the reader must report, by its number counted from 1 and the reason it gave no new
    // entry.
    struct Problem {
        int line;
        Kind kind;
    };
    // A size absent from entries is expected to be exactly 0, so each case checks the whole table
    // and not only the sizes it names.
    struct Case {
        const char* what;
        std::string text;
        std::map<int, double> entries;   // every other entry is 0
        std::vector<Problem> problems;
    };
    std::string numbered;   // 1..1613 instead of 0..1612: the last line names no size
    std::map<int, double> numberedEntries;
    for (int i = 1; i <= 1613; ++i) {
        numbered += std::to_string(i) + "  -" + std::to_string(i) + ".5\n";
        if (i < 1613) numberedEntries[i] = -i - 0.5;
    }
    // A bad line costs only itself, and the lines after it are still read. "-3,5" is refused whole
    // rather than taken as -3, yet a remark set off by a space is accepted. Of two values for one
    // size the lower wins in either order: 13 takes its second value and 14 keeps its first, and
    // both times the later line is reported. The byte-order mark is a separate literal because a
    // hex escape would otherwise swallow the 0 that follows.
    const Case cases[] = {
        {"ten lines", "0 -1\n1 -2\n2 -3\n3 -4\n4 -5\n5 -6\n6 -7\n7 -8\n8 -9\n9 -10\n",
         {{0, -1}, {1, -2}, {2, -3}, {3, -4}, {4, -5}, {5, -6}, {6, -7}, {7, -8}, {8, -9}, {9, -10}}, {}},
        {"remark and no last line end", "0 -1\n1 -2\n2 -3 extra words on the line\n3 -4",
         {{0, -1}, {1, -2}, {2, -3}, {3, -4}}, {}},
        {"long remark", "0 -1 " + std::string(200, 'x') + "\n1 -2\n", {{0, -1}, {1, -2}}, {}},
        {"empty file", "", {}, {}},
        {"text for a value", "4 -5\n5 abc\n6 -7\n7 -8\n", {{4, -5}, {6, -7}, {7, -8}}, {{2, Kind::Unreadable}}},
        {"stars for a value", "0 -1\n1 -2\n2 ******\n3 -4\n", {{0, -1}, {1, -2}, {3, -4}}, {{3, Kind::Unreadable}}},
        {"nan and inf", "5 nan\n6 -inf\n7 -8\n", {{7, -8}}, {{1, Kind::Unreadable}, {2, Kind::Unreadable}}},
        {"comment first", "# size energy\n38 -173.928427\n", {{38, -173.928427}}, {{1, Kind::Unreadable}}},
        {"number glued to text", "12 -3,5\n13 -44.326801\n", {{13, -44.326801}}, {{1, Kind::Unreadable}}},
        {"missing line", "0 -1\n1 -2\n3 -4\n4 -5\n", {{0, -1}, {1, -2}, {3, -4}, {4, -5}}, {}},
        {"shuffled sizes", "38 -173.9\n13 -44.3\n0 0\n", {{38, -173.9}, {13, -44.3}}, {}},
        {"numbered from 1", numbered, numberedEntries, {{1613, Kind::OutOfRange}}},
        {"negative size", "-1 -5\n2 -3\n", {{2, -3}}, {{1, Kind::OutOfRange}}},
        {"duplicate size keeps the lower", "13 -40\n13 -44.3\n14 -47\n14 -46\n",
         {{13, -44.3}, {14, -47}}, {{2, Kind::Duplicate}, {4, Kind::Duplicate}}},
        {"blank lines, CR line ends, byte-order mark", "\xEF\xBB\xBF" "0 -1\r\n\n   \n2 -3\r\n", {{0, -1}, {2, -3}}, {}},
    };
    for (const Case& k : cases) {
        writeText("part.dat", k.text);
        // Filled with 9.0 so that a size no line names passes only if the reader really resets it
        // to 0.
        std::vector<double> p(kBestEnergyCount, 9.0);
        TableReadReport report;
        LeerTabla("part.dat", p.data(), kBestEnergyCount, &report);
        for (int i = 0; i < kBestEnergyCount; ++i) {
            const auto it = k.entries.find(i);
            ASSERT_EQ(p[i], it == k.entries.end() ? 0.0 : it->second) << k.what << ": entry " << i;
        }
        // This has to be an ASSERT: the loop below indexes both lists and would run past the end
        // of the shorter one if the lengths differed.
        ASSERT_EQ(report.problems.size(), k.problems.size()) << k.what;
        for (std::size_t j = 0; j < k.problems.size(); ++j) {
            EXPECT_EQ(report.problems[j].line, k.problems[j].line) << k.what;
            EXPECT_EQ(report.problems[j].kind, k.problems[j].kind) << k.what;
        }
        // The quiet form reads the same entries.
        std::vector<double> q(kBestEnergyCount, 9.0);
        LeerTabla("part.dat", q.data(), kBestEnergyCount);
        EXPECT_EQ(q, p) << k.what;
    }
}

// The start-up report: one line per bad line, at most ten, then one summary line.
TEST(BestEnergyTable, ProblemsAreDescribedWithTheirLineNumbers)
{
    writeText("TabPot.dat", "# sizes\n5 abc\n1700 -2\n13 -40\n13 -44\n");
    std::vector<double> t(kBestEnergyCount, 0.0);
    TableReadReport report;
    LeerTabla("TabPot.dat", t.data(), kBestEnergyCount, &report);
    EXPECT_EQ(describeTableProblems("TabPot.dat", report),
              "en LeerTabla la linea 1 del archivo TabPot.dat no se pudo leer: # sizes\n"
              "en LeerTabla la linea 2 del archivo TabPot.dat no se pudo leer: 5 abc\n"
              "en LeerTabla la linea 3 del archivo TabPot.dat nombra el tamano 1700, fuera de 0 a 1612: 1700 -2\n"
              "en LeerTabla la linea 5 del archivo TabPot.dat repite el tamano 13, vale el menor valor: 13 -44\n"
              "en LeerTabla 4 lineas del archivo TabPot.dat no dan valor; al grabar un record la tabla anterior "
              "queda en TabPot.dat~\n");
    // A report without problems gives no text at all, not even the summary line.
    EXPECT_EQ(describeTableProblems("TabPot.dat", TableReadReport()), "");

    std::string many;
    for (int i = 0; i < 30; ++i) many += "bad line\n";
    writeText("many.dat", many);
    TableReadReport manyReport;
    LeerTabla("many.dat", t.data(), kBestEnergyCount, &manyReport);
    const std::vector<std::string> shown = lines(describeTableProblems("many.dat", manyReport));
    // Ten described lines and the summary make 11. The summary still counts all 30 bad lines, so
    // the cut does not hide how many there were.
    ASSERT_EQ(shown.size(), 11u);
    EXPECT_EQ(shown.back(), "en LeerTabla 30 lineas del archivo many.dat no dan valor; al grabar un record la "
                            "tabla anterior queda en many.dat~");
}

// Each EXPECT_EXIT statement runs in a child process. Limits set there end with the child, but
// what it does to files stays on disk, which lets the parent check them afterwards.
TEST(BestEnergyTableDeathTest, FailuresAndTheKeptTable)
{
    std::vector<double> t(kBestEnergyCount, -1.0);
    EXPECT_EXIT(LeerTabla("nope.dat", t.data(), kBestEnergyCount), ExitedWithCode(1),
                exactLine("***Error: en LeerTabla al abrir el archivonope.dat"));
    mkdir("folder.dat", 0755);
    EXPECT_EXIT(LeerTabla("folder.dat", t.data(), kBestEnergyCount), ExitedWithCode(1),
                exactLine("***Error: en LeerTabla al abrir el archivofolder.dat"));
    // A FIFO is refused before it is opened, so start-up does not wait for a writer.
    mkfifo("fifo.dat", 0644);
    EXPECT_EXIT(LeerTabla("fifo.dat", t.data(), kBestEnergyCount), ExitedWithCode(1),
                exactLine("***Error: en LeerTabla al abrir el archivofifo.dat"));
    EXPECT_EXIT(EscribirTabla("no_folder/TabPot.dat", t.data(), kBestEnergyCount), ExitedWithCode(1),
                exactLine("***Error: en EscribirTabla al abrir el archivo: no_folder/TabPot.dat"));
    // A read-only table refuses to be opened for writing, as a plain open would.
    writeText("readonly.dat", "0 -2.5\n");
    // Renaming a new file over an old one needs write permission on the folder, not on the old
    // file. A writer that replaces its target that way would therefore get past this mode unless
    // it tested the file itself.
    chmod("readonly.dat", 0444);
    EXPECT_EXIT(EscribirTabla("readonly.dat", t.data(), kBestEnergyCount), ExitedWithCode(1),
                exactLine("***Error: en EscribirTabla al abrir el archivo: readonly.dat"));
    // The refusal must come before anything is truncated, so the old line has to be intact.
    EXPECT_EQ(readText("readonly.dat"), "0 -2.5\n");

    // The disk fills up after a few lines: one line on standard error, the call
    // returns, and the previous table is still whole.
    writeText("kept.dat", "0 -2.5\n");
    // A line takes 29 bytes with its line end, so 500 bytes hold 17 of the 1613 lines and the
    // write fails partway. Status 0 can come only from the std::exit after the call, which shows
    // that a failed write returns to the caller, whereas a failed open ends the process with
    // status 1.
    EXPECT_EXIT(
        {
            limitFileSize(500);
            EscribirTabla("kept.dat", t.data(), kBestEnergyCount);
            std::exit(0);
        },
        ExitedWithCode(0), exactLine("en EscribirTabla no se pudo escribir el archivo: kept.dat"));
    EXPECT_EQ(readText("kept.dat"), "0 -2.5\n");
}
