// Free-format numbers and records of the minimizer's input reader.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "minimizer/FreeFormatReader.h"

using minimizer::FreeFormatReader;
using minimizer::parseFreeInteger;
using minimizer::parseFreeReal;
using minimizer::ReadStatus;

namespace {

// Checks the reader in two stages: single tokens turned into numbers, then whole records read from
// a string stream. The token tests cover accepted spellings and refusals; the record tests make
// several reads on one reader, so each result depends on where the previous read stopped.
TEST(FreeFormat, RealTokens)
{
    const struct {
        const char* token;
        bool ok;
        double value;
    } cases[] = {
        {"1.2", true, 1.2},     {"-0.5", true, -0.5},   {"+.25", true, 0.25},
        {"6", true, 6.0},       {"6.", true, 6.0},      {"1.5e-3", true, 1.5e-3},
        {"1.5D+02", true, 150}, {"2.5d0", true, 2.5},   {"1.5-3", true, 1.5e-3},
        {"1E5", true, 1e5},     {"abc", false, 0},      {".", false, 0},
        {"1.2.3", false, 0},    {"1e", false, 0},       {"1e+", false, 0},
        {"1.0x", false, 0},     {"1e999", false, 0},    {"--1", false, 0},
        {"3*1.0", false, 0},
    };
    for (const auto& c : cases) {
        // The start value matches no expected number, so a parse that reports success without
        // storing anything fails. After a refusal the value is not checked.
        double value = -7.0;
        EXPECT_EQ(parseFreeReal(c.token, value), c.ok) << c.token;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.token;
        }
    }
}

TEST(FreeFormat, IntegerTokens)
{
    long long value = 0;
    EXPECT_TRUE(parseFreeInteger("114", value));
    EXPECT_EQ(value, 114);
    EXPECT_TRUE(parseFreeInteger("-3", value));
    EXPECT_EQ(value, -3);
    // The last token is all digits but exceeds the range of long long, so it must be refused
    // rather than wrapped.
    for (const char* bad : {"114.0", "1e2", "x", "+", "99999999999999999999"})
        EXPECT_FALSE(parseFreeInteger(bad, value)) << bad;
}

// Each read starts on a new line; a read of several values runs over lines, skips
// blank ones and ends on the line of its last value; text reads pad and cut.
TEST(FreeFormat, ReadsFollowTheRecords)
{
    // The integer read takes 7 and drops the rest of its line. The three reals take 1 and 2, pass
    // the blank line, take 3 and drop the 4, so the first text read gets the line with short,
    // without its carriage return.
    std::istringstream in("\n  7 rest of line\n1,2,\n\n 3 4 skipped\nshort\r\n" +
                          std::string(80, 'a') + "\n");
    FreeFormatReader reader(in);
    long long n = 0;
    ASSERT_EQ(reader.readInteger(n), ReadStatus::kOk);
    EXPECT_EQ(n, 7);
    double v[3] = {};
    ASSERT_EQ(reader.readReals(v, 3), ReadStatus::kOk);
    EXPECT_EQ(v[0], 1.0);
    EXPECT_EQ(v[1], 2.0);
    EXPECT_EQ(v[2], 3.0);
    std::string text;
    ASSERT_EQ(reader.readText(text, 10), ReadStatus::kOk);
    EXPECT_EQ(text, "short     ");
    ASSERT_EQ(reader.readText(text, 10), ReadStatus::kOk);
    EXPECT_EQ(text, std::string(10, 'a'));
    EXPECT_EQ(reader.readText(text, 10), ReadStatus::kEndOfFile);
    EXPECT_EQ(reader.readReal(v[0]), ReadStatus::kEndOfFile);
}

TEST(FreeFormat, UnreadableTokenIsReportedWithItsLine)
{
    std::istringstream in("2\n0.5\n\n1.0e x1\n");
    FreeFormatReader reader(in);
    long long n = 0;
    double v[2] = {};
    ASSERT_EQ(reader.readInteger(n), ReadStatus::kOk);
    EXPECT_EQ(reader.readReals(v, 2), ReadStatus::kUnreadable);
    EXPECT_EQ(reader.badToken(), "1.0e");
    EXPECT_EQ(reader.badLine(), 4);
}

}  // namespace
