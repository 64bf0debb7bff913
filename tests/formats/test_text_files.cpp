// The bare positions of a cluster file as the search reads its starts and records, and
// a file's text read whole.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "formats/Formats.h"
#include "formats/TextFiles.h"
#include "tests/support/TestFiles.h"

namespace {

TEST(ClusterPositions, ReadOrOneLineThatSaysWhy)
{
    const struct {
        const char* text;   // nullptr: no such file
        std::vector<double> x;
        const char* why;
    } cases[] = {
        {"    6\n    0\n    0\n0 0 0\n1.5 -2 3e-1 trailing words\n", {0, 0, 0, 1.5, -2, 0.3}, ""},
        {"    0\n    0\n    0\n", {}, ""},
        {nullptr, {}, "c.txt: cannot be opened"},
        {"six\n", {}, "c.txt: not a cluster file (header of 3N, range, flag expected)"},
        {"    7\n    0\n    0\n", {}, "c.txt: not a cluster file (header of 3N, range, flag expected)"},
        {"    6\n    0\n    0\n0 0 0\n", {}, "c.txt: ends after 1 of 2 particles"},
        {"    6\n    0\n    0\n0 0 0\n1 x 0\n", {}, "c.txt: particle 2 has no three numbers"},
        {"    3\n    0\n    0\n0 inf 0\n", {}, "c.txt: particle 1 has no three numbers"},
    };
    for (const auto& c : cases) {
        if (c.text) testsupport::writeText("c.txt", c.text);
        else std::remove("c.txt");
        Positions x;
        std::string why;
        const bool ok = formats::readClusterPositions("c.txt", x, &why);
        EXPECT_EQ(ok, *c.why == '\0') << (c.text ? c.text : "(none)");
        EXPECT_EQ(why, c.why);
        if (ok) {
            EXPECT_EQ(x.values(), c.x);
        }
    }
}

// Any format the readers take gives the positions of its one cluster in our unit, as
// the structure reader (info's) reads it: XYZ in the units it names or sigma, a list in
// sigma; a file of several frames or a bad one is refused in one line.
TEST(ClusterPositions, EveryFormatAsTheStructureReaderReadsIt)
{
    const struct {
        const char* name;
        const char* text;
        const char* why;   // empty: read
    } cases[] = {
        {"c.xyz", "2\nplain\nAr 0 0 0\nAr 1.1 0 0\n", ""},
        {"c.xyz", "2\nunits=angstrom:3.4\nAr 0 0 0\nAr 3.8 0 0\n", ""},
        {"c.extxyz", "1\nProperties=pos:R:3:species:S:1\n0 0.5 1 Ar\n", ""},
        {"xyz-by-content.txt", "2\nc\nAr 0 0 0\nAr 1 0 0\n", ""},
        {"c.list", "0 0 0\n1.1 0 0\n0 1.1 0\n", ""},
        {"two.xyz", "1\na\nAr 0 0 0\n1\nb\nAr 1 0 0\n", "two.xyz: holds 2 frames; take one with clustertool convert --frame"},
        {"short.xyz", "2\nc\nAr 0 0 0\n", "short.xyz: line 1: the count 2 announces more atoms than the file holds (1 lines follow the comment)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::writeText(c.name, c.text);
        Positions x;
        std::string why;
        const bool ok = formats::readClusterPositions(c.name, x, &why);
        EXPECT_EQ(why, c.why);
        ASSERT_EQ(ok, *c.why == '\0');
        if (!ok) continue;
        formats::Structure s;
        ASSERT_TRUE(formats::readStructureText(c.text, c.name, {}, &s, &why)) << why;
        EXPECT_EQ(x, s.last().positions);
    }
    // A list is in sigma: the pair minimum lies at 2^(1/6) sigma, our unit of length.
    Positions x;
    ASSERT_TRUE(formats::readClusterPositions("c.list", x, nullptr));
    ASSERT_EQ(x.values().size(), 9u);
    EXPECT_NEAR(x.values()[3], 1.1 / std::pow(2.0, 1.0 / 6.0), 1e-14);
}

TEST(FileText, WholeFileBytesOrTheReason)
{
    // The length is passed because the literal holds a zero byte, where a plain conversion would
    // stop: 5 bytes through the line feed plus 21 after it make 26.
    const std::string bytes("a\0b\r\nlast line without end", 26);
    testsupport::writeText("t.bin", bytes);
    std::string text;
    ASSERT_TRUE(formats::readFileText("t.bin", &text));
    EXPECT_EQ(text, bytes);
    int error = 0;
    // The old content shows that a failed read leaves the caller's string alone.
    text = "kept";
    EXPECT_FALSE(formats::readFileText("missing", &text, &error));
    EXPECT_EQ(error, ENOENT);
    EXPECT_EQ(text, "kept");
}

// A bounded read takes a file of up to the bound whole and refuses a longer one, or one
// it cannot open, leaving the text as it was.
TEST(FileText, BoundedReadTakesUpToTheBound)
{
    const struct {
        const char* name;
        long bytes;   // the file's length; -1: no such file
        bool read, tooLong;
        int error;
    } cases[] = {
        {"missing", -1, false, false, ENOENT},
        {"zero", 0, true, false, 0},
        {"under", 99, true, false, 0},
        {"at", 100, true, false, 0},
        {"over", 101, false, true, 0},
        {"far-over", 1 << 20, false, true, 0},
    };
    for (const auto& c : cases) {
        const std::string content(c.bytes > 0 ? static_cast<std::size_t>(c.bytes) : 0, 'x');
        if (c.bytes >= 0) testsupport::writeText(c.name, content);
        std::string text = "kept";
        int error = 0;
        bool tooLong = !c.tooLong;
        EXPECT_EQ(formats::readFileTextUpTo(c.name, 100, &text, &error, &tooLong), c.read) << c.name;
        EXPECT_EQ(tooLong, c.tooLong) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
        EXPECT_EQ(text, c.read ? content : std::string("kept")) << c.name;
    }
}

}  // namespace
