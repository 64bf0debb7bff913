// Random input for the off-list reader: it must end normally, apply exactly the
// numbers that whitespace-separated integer reads would take, and keep the switch
// state consistent. Seeded, so a failure repeats.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Fixtures.h"
#include "analysis/OffListParser.h"
#include "analysis/Switches.h"

using analysis::parseOffList;
using analysis::readOffList;

namespace {

// Random text from pieces that matter to the reader: numbers of every size and sign,
// blanks and line ends, letters, signs alone, control and high bytes.
std::string randomText(std::mt19937& gen)
{
    static const char* const pieces[] = {" ", "  ", "\t", "\n", "\n", "\r\n", "\n\n", "+", "-", ".",
                                         "x", "abc", "1e5", "0x1f", "\v", "\f", "#", "\xff", "\x80"};
    std::uniform_int_distribution<int> kind(0, 9), piece(0, sizeof pieces / sizeof *pieces - 1);
    std::uniform_int_distribution<int> small(-3, 20), digits(1, 18), digit(0, 9), length(0, 40);
    std::string s;
    const int n = length(gen);
    for (int i = 0; i < n; ++i) {
        const int k = kind(gen);
        if (k <= 3) {
            s += std::to_string(small(gen));
        } else if (k == 4) {
            const int d = digits(gen);
            for (int j = 0; j < d; ++j) s += char('0' + digit(gen));
        } else if (k == 5) {
            s += char(std::uniform_int_distribution<int>(0, 255)(gen));
        } else {
            s += pieces[piece(gen)];
        }
        if (k != 9) s += '\n';
    }
    return s;
}

// The same reading done with stream extraction: an integer, then the rest of its line;
// the end of the input met in either ends the reading without using the number.
std::vector<long long> streamModel(const std::string& text)
{
    std::vector<long long> out;
    std::istringstream in(text);
    for (;;) {
        long long k;
        in >> k;
        if (in.eof() || in.fail()) break;
        std::string rest;
        std::getline(in, rest);
        if (in.eof()) break;
        out.push_back(k);
    }
    return out;
}

}  // namespace

TEST(OffListFuzz, ParserAgreesWithStreamExtraction)
{
    std::mt19937 gen(20240611);
    for (int round = 0; round < 4000; ++round) {
        const std::string text = randomText(gen);
        std::vector<long long> parsed = parseOffList(text);
        const std::vector<long long> model = streamModel(text);
        // Numbers beyond the int range name no particle in either reading.
        for (long long& v : parsed)
            if (v > 2147483647LL || v < -2147483648LL) v = 0;
        std::vector<long long> expected = model;
        for (long long& v : expected)
            if (v > 2147483647LL || v < -2147483648LL) v = 0;
        ASSERT_EQ(parsed, expected) << "input: [" << text << "]";
    }
}

TEST(OffListFuzz, HugeNumbersAndGarbageEndNormally)
{
    std::mt19937 gen(7);
    auto c = fixtures::load(fixtures::icosahedron13());
    std::uniform_int_distribution<int> byte(0, 255), len(0, 300), longRun(19, 400);
    for (int round = 0; round < 300; ++round) {
        std::string text;
        if (round % 3 == 0) {
            // Runs of digits far beyond any integer type, between valid numbers.
            text = "5\n" + std::string(longRun(gen), '9') + "\n7\n-" + std::string(longRun(gen), '8') + "\n2\n";
        } else {
            const int n = len(gen);
            for (int i = 0; i < n; ++i) text += char(byte(gen));
        }
        fixtures::writeText("fuzz.txt", text);
        readOffList(*c, "fuzz.txt");
        int on = 0;
        for (int i = 0; i < 13; ++i) {
            ASSERT_TRUE(c->onFlag[i] == 1 || c->onFlag[i] == -1);
            on += c->onFlag[i] == 1;
        }
        ASSERT_EQ(c->onCount, on);
        if (round % 3 == 0) {
            EXPECT_EQ(c->onFlag[4], -1);
            EXPECT_EQ(c->onFlag[6], -1);
            EXPECT_EQ(c->onFlag[1], -1);
            EXPECT_EQ(on, 10);
        }
    }
}
