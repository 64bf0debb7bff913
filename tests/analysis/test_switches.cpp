// Switch states, the off-list reader and the two list files.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <set>

#include "Fixtures.h"
#include "analysis/Switches.h"

using analysis::readOffList;
using analysis::setAllOn;
using analysis::setOn;
using analysis::writeSwitchLists;
using cluster::Cluster;

namespace {

// Gathers the 1-based numbers of the particles whose flag is exactly -1. The + 1 turns an array
// index into the numbering of the list files, so flag 9 becomes number 10. A particle that is
// merely off (0) is left out.
std::set<int> excludedNumbers(const Cluster& c)
{
    std::set<int> s;
    for (int i = 0; i < c.particleCount; ++i)
        if (c.onFlag[i] == -1) s.insert(i + 1);
    return s;
}

// Recounts the on particles from the flags themselves, so a test can check that the stored onCount
// has not drifted from them. A flag of -1 adds nothing, just like 0.
int countOn(const Cluster& c)
{
    int n = 0;
    for (int i = 0; i < c.particleCount; ++i) n += c.onFlag[i] == 1;
    return n;
}

}  // namespace

// onCount is kept up to date by steps rather than recounted, so a repeated call with the same
// value must not move it a second time.
TEST(Switches, SetOnChangesOnlyRealTransitions)
{
    auto c = fixtures::load(fixtures::icosahedron13());
    EXPECT_EQ(c->onCount, 13);
    setOn(*c, 2, 1);   // already on
    EXPECT_EQ(c->onCount, 13);
    setOn(*c, 2, 0);
    setOn(*c, 2, 0);   // already off
    EXPECT_EQ(c->onFlag[2], 0);
    EXPECT_EQ(c->onCount, 12);
    setOn(*c, 3, 5);   // other values change nothing
    EXPECT_EQ(c->onFlag[3], 1);
    // Writing the flag directly bypasses setOn, so the counter is lowered by hand: 12 were on
    // after particle 2 went off, and without particle 4 there are 11.
    c->onFlag[4] = -1;
    c->onCount = 11;
    setOn(*c, 4, 0);   // an excluded particle is not on: v = 0 leaves it
    EXPECT_EQ(c->onFlag[4], -1);
    setOn(*c, 4, 1);   // and v = 1 switches it on
    EXPECT_EQ(c->onFlag[4], 1);
    EXPECT_EQ(c->onCount, 12);
    // Particle 2 is still off here, so this step has one real change to make: 12 becomes 13.
    setAllOn(*c);
    EXPECT_EQ(c->onCount, 13);
    EXPECT_EQ(countOn(*c), 13);
}

TEST(SwitchesDeath, SetOnOutsideTheArrayIsFatal)
{
    auto c = fixtures::load(fixtures::icosahedron13());
    // The message gives the legal range as 0 to 13, which makes 14 the first index outside it. The
    // call has to run in the death test's child process because it ends the process with status 1.
    EXPECT_EXIT(setOn(*c, 14, 0), testing::ExitedWithCode(1), "^\\*\\*\\*Error: indice ilegal  = \\[14\\] Rango=13 ,0\n$");
}

// One input for the reader: text is written to the file byte for byte, and excluded holds the
// 1-based numbers that must end up with flag -1.
struct OffListCase {
    const char* name;
    const char* text;
    std::set<int> excluded;
};

void PrintTo(const OffListCase& c, std::ostream* os) { *os << c.name; }

class OffList : public testing::TestWithParam<OffListCase> {};

TEST_P(OffList, ReadsTheListedNumbers)
{
    const OffListCase& t = GetParam();
    auto c = fixtures::load(fixtures::icosahedron13());
    setOn(*c, 0, 0);   // undone by the reader, which starts from every particle on
    fixtures::writeText("off.txt", t.text);
    readOffList(*c, "off.txt");
    EXPECT_EQ(excludedNumbers(*c), t.excluded);
    // The count falls once for each distinct number. With 6 listed three times it must be 12, not
    // 10.
    EXPECT_EQ(c->onCount, 13 - static_cast<int>(t.excluded.size()));
    EXPECT_EQ(countOn(*c), c->onCount);
}

// A number counts only if something ends its line, so "2\n3\n7" gives 2 and 3 but not 7. Text that
// is no number ends the reading, and the 8 after "abc" is never reached. A number outside 1 to 13
// is skipped and reading goes on, even when it is too large for an int. Only the leading integer
// of a line matters: "11.5" excludes 11.
INSTANTIATE_TEST_SUITE_P(
    Quirks, OffList,
    testing::Values(
        OffListCase{"plain", "1\n5\n13\n\n", {1, 5, 13}},
        OffListCase{"lastLineWithoutLineEnd", "2\n3\n7", {2, 3}},
        OffListCase{"lastNumberThenBlanks", "2\n7  ", {2}},
        OffListCase{"zeroAndAboveNIgnored", "0\n14\n-3\n4\n", {4}},
        OffListCase{"duplicatesCountOnce", "6\n6\n6\n", {6}},
        OffListCase{"nonIntegerStops", "3\nabc\n8\n", {3}},
        OffListCase{"onlyFirstNumberOfALine", "3 4 5\n9 and more text after it\n", {3, 9}},
        OffListCase{"trailingTextAfterNumber", "10x\n11.5\n", {10, 11}},
        OffListCase{"hugeNumberIgnored", "99999999999999999999999\n12\n", {12}},
        OffListCase{"windowsLineEnds", "1\r\n2\r\n", {1, 2}},
        OffListCase{"empty", "", {}}),
    [](const testing::TestParamInfo<OffListCase>& info) { return std::string(info.param.name); });

TEST(SwitchesDeath, MissingOffListIsFatalAndNamed)
{
    auto c = fixtures::load(fixtures::icosahedron13());
    EXPECT_EXIT(readOffList(*c, "no-such-list.txt"), testing::ExitedWithCode(1),
                "^Error al abrir el archivo no-such-list.txt\n$");
    // A folder does exist under its name, so a check for existence alone would let it through. It
    // must fail with the same message as a missing file.
    mkdir("a-folder", 0755);
    EXPECT_EXIT(readOffList(*c, "a-folder"), testing::ExitedWithCode(1), "^Error al abrir el archivo a-folder\n$");
}

TEST(Switches, WriteListsNamesAndContent)
{
    auto c = fixtures::load(fixtures::fccBall(147));
    // The flags are set in the order 9, 2, while the list must come out ascending as 3, 10. These
    // direct writes leave onCount alone, hence the subtraction that follows.
    c->onFlag[9] = -1;
    c->onFlag[2] = -1;
    c->onCount -= 2;
    setOn(*c, 4, 0);   // off, but not excluded: in neither list
    testing::internal::CaptureStdout();
    // The result is the particle count, 147, not the 144 that are still on. The second argument
    // becomes the extension, padded to three digits.
    EXPECT_EQ(writeSwitchLists(*c, 55), 147);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\nFile (off) -> LJ147.055\nFile (on) -> LA147.055\n");
    EXPECT_EQ(fixtures::readText("LJ147.055"), "3\n10\n\n");
    std::string on;
    for (int i = 1; i <= 147; ++i)
        if (i != 3 && i != 5 && i != 10) on += std::to_string(i) + "\n";
    EXPECT_EQ(fixtures::readText("LA147.055"), on + "\n");

    // The excluded list reads back as the same exclusions.
    auto d = fixtures::load(fixtures::fccBall(147));
    // The second cluster starts with every particle on, so its exclusions can come only from the
    // file. Particle 5, switched off without being excluded, is not carried over.
    readOffList(*d, "LJ147.055");
    EXPECT_EQ(excludedNumbers(*d), (std::set<int>{3, 10}));
}

TEST(Switches, WriteListsUseFiveDigitsFromAThousandAndNothingForEqualCounts)
{
    auto c = fixtures::load(fixtures::fccBall(1000));
    testing::internal::CaptureStdout();
    writeSwitchLists(*c, 55);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\nFile (off) -> LJ01000.00055\nFile (on) -> LA01000.00055\n");
    // With nobody excluded the file is still made, and it holds just the closing blank line.
    EXPECT_EQ(fixtures::readText("LJ01000.00055"), "\n");

    auto d = fixtures::load(fixtures::icosahedron13());
    testing::internal::CaptureStdout();
    // When the second argument equals the particle count, a bare line end is printed and no list
    // is written. The failing stat below confirms that the file is absent.
    EXPECT_EQ(writeSwitchLists(*d, 13), 13);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n");
    struct stat st;
    EXPECT_NE(stat("LJ013.013", &st), 0);
}

TEST(SwitchesDeath, UnwritableListsAreFatal)
{
    auto c = fixtures::load(fixtures::icosahedron13());
    // A folder where a list file should go cannot be replaced by the file.
    mkdir("LJ013.004", 0755);
    EXPECT_EXIT(writeSwitchLists(*c, 4), testing::ExitedWithCode(1), "Error open =>LJ013\\.004\n$");
    // The off list is written before the on list, so this case gets past LJ013.005 and fails at
    // the second file. The two messages differ by the space after the arrow.
    mkdir("LA013.005", 0755);
    EXPECT_EXIT(writeSwitchLists(*c, 5), testing::ExitedWithCode(1), "Error open => LA013\\.005\n$");
}
