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
    // The first header number is 3N, so 6 announces two particles and 7 is refused as no multiple
    // of 3. Words after a line's third number are ignored, but inf does not pass as a number.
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
        // The rows share one file name, so the row without text has to delete what the row before
        // it wrote.
        if (c.text) testsupport::writeText("c.txt", c.text);
        else std::remove("c.txt");
        std::vector<double> x;
        std::string why;
        const bool ok = formats::readClusterPositions("c.txt", x, &why);
        EXPECT_EQ(ok, *c.why == '\0') << (c.text ? c.text : "(none)");
        EXPECT_EQ(why, c.why);
        // After a failed read the coordinates are left unchecked; only the message counts.
        if (ok) {
            EXPECT_EQ(x, c.x);
        }
    }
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

}  // namespace
