// The bare positions of a cluster file as the search reads its starts and records, and
// a file's text read whole.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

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
        std::vector<double> x;
        std::string why;
        const bool ok = formats::readClusterPositions("c.txt", x, &why);
        EXPECT_EQ(ok, *c.why == '\0') << (c.text ? c.text : "(none)");
        EXPECT_EQ(why, c.why);
        if (ok) {
            EXPECT_EQ(x, c.x);
        }
    }
}

TEST(FileText, WholeFileBytesOrTheReason)
{
    const std::string bytes("a\0b\r\nlast line without end", 26);
    testsupport::writeText("t.bin", bytes);
    std::string text;
    ASSERT_TRUE(formats::readFileText("t.bin", &text));
    EXPECT_EQ(text, bytes);
    int error = 0;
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
