// The best-energy table file: layout, read order, failures.
#include <gtest/gtest.h>

#include <vector>

#include "cluster/BestEnergyTable.h"
#include "TestFiles.h"

using namespace testfiles;
using ::testing::ExitedWithCode;

TEST(BestEnergyTable, LayoutAndRoundTrip)
{
    std::vector<double> t(kBestEnergyCount, 0.0);
    t[5] = -12.5;
    t[38] = -1.5;
    t[13] = -44.326801;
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

    std::vector<double> back(kBestEnergyCount, 7.0);
    LeerTabla("TabPot.dat", back.data(), kBestEnergyCount);
    for (int i = 0; i < kBestEnergyCount; ++i) EXPECT_NEAR(back[i], t[i], 1e-14 * std::max(1.0, -t[i])) << i;
    EXPECT_EQ(back[1000], -1234567.12345678894781);
}

TEST(BestEnergyTable, ReadsInLineOrderAndKeepsWhatIsNotReached)
{
    // Numbered 1..1613: the first line still goes to entry 0.
    std::string numbered;
    for (int i = 1; i <= 1613; ++i) numbered += std::to_string(i) + "  -" + std::to_string(i) + ".5\n";
    writeText("numbered.dat", numbered);
    std::vector<double> t(kBestEnergyCount, 9.0);
    LeerTabla("numbered.dat", t.data(), kBestEnergyCount);
    EXPECT_EQ(t[0], -1.5);
    EXPECT_EQ(t[1612], -1613.5);

    struct Case {
        std::string text;
        int changed;   // entries 0..changed-1 are read, the rest keep 9.0
    };
    const Case cases[] = {
        {"0 -1\n1 -2\n2 -3\n3 -4\n4 -5\n5 -6\n6 -7\n7 -8\n8 -9\n9 -10\n", 10},
        {"0 -1\n1 -2\n2 -3 extra words on the line\n3 -4", 4},   // no line end at the end
        {"0 -1\n1 -2\n2 ******\n3 -4\n", 2},                         // unreadable value stops
        {"0 -1 " + std::string(200, 'x') + "\n1 -2\n", 2},           // a long remark is dropped whole
        {"", 0},
    };
    for (const Case& k : cases) {
        writeText("part.dat", k.text);
        std::vector<double> p(kBestEnergyCount, 9.0);
        LeerTabla("part.dat", p.data(), kBestEnergyCount);
        for (int i = 0; i < k.changed; ++i) EXPECT_EQ(p[i], -(i + 1.0)) << k.text << " entry " << i;
        for (int i = k.changed; i < kBestEnergyCount; ++i) ASSERT_EQ(p[i], 9.0) << k.text << " entry " << i;
    }
}

TEST(BestEnergyTableDeathTest, FailuresAndTheKeptTable)
{
    std::vector<double> t(kBestEnergyCount, -1.0);
    EXPECT_EXIT(LeerTabla("nope.dat", t.data(), kBestEnergyCount), ExitedWithCode(1),
                exactLine("***Error: en LeerTabla al abrir el archivonope.dat"));
    mkdir("folder.dat", 0755);
    EXPECT_EXIT(LeerTabla("folder.dat", t.data(), kBestEnergyCount), ExitedWithCode(1),
                exactLine("***Error: en LeerTabla al abrir el archivofolder.dat"));
    EXPECT_EXIT(EscribirTabla("no_folder/TabPot.dat", t.data(), kBestEnergyCount), ExitedWithCode(1),
                exactLine("***Error: en EscribirTabla al abrir el archivo: no_folder/TabPot.dat"));

    // The disk fills up after a few lines: one line on standard error, the call
    // returns, and the previous table is still whole.
    writeText("kept.dat", "0 -2.5\n");
    EXPECT_EXIT(
        {
            limitFileSize(500);
            EscribirTabla("kept.dat", t.data(), kBestEnergyCount);
            std::exit(0);
        },
        ExitedWithCode(0), exactLine("en EscribirTabla no se pudo escribir el archivo: kept.dat"));
    EXPECT_EQ(readText("kept.dat"), "0 -2.5\n");
}
