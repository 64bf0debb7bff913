// Number layouts of the minimizer against a table of values at the edges.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "minimizer/FortranFormat.h"

using minimizer::formatFixed;
using minimizer::formatFixedWidened;
using minimizer::formatGeneral;
using minimizer::formatInteger;
using minimizer::formatIntegerZeroPadded;

namespace {

// Runs tables of numbers through the layout functions and compares the returned text exactly,
// leading and trailing blanks included. Each test walks its own table and names the value and
// layout of a row that differs. Many rows sit where a layout changes: a field just full, a value
// that rounds up to one more digit, a sign without room, an infinity or NaN. Because text is
// compared, NaN needs no special handling.
const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// One row carries both expected texts because the two layouts can part ways: -5 in width 2 fits as
// plain text, but zero padding gives asterisks.
struct IntegerCase {
    long long value;
    int width;
    const char* plain;
    const char* zeroPadded;
};

TEST(FortranFormat, IntegersRightAlignedOrZeroPadded)
{
    // A number that exactly fills its field must still print, as 5000 does in width 4; one
    // character too many turns the whole field into asterisks.
    const IntegerCase cases[] = {
        {0, 2, " 0", "00"},
        {38, 5, "   38", "00038"},
        {5000, 4, "5000", "5000"},
        {12, 3, " 12", "012"},
        {-5, 2, "-5", "**"},
        {-10, 2, "**", "**"},
        {123456, 5, "*****", "*****"},
        {7, 1, "7", "7"},
        {10, 1, "*", "*"},
    };
    for (const IntegerCase& c : cases) {
        EXPECT_EQ(formatInteger(c.value, c.width), c.plain) << c.value << " width " << c.width;
        EXPECT_EQ(formatIntegerZeroPadded(c.value, c.width), c.zeroPadded)
            << c.value << " width " << c.width;
    }
}

// Shared by the plain and the widened fixed-point tests, so the same value and width can be set
// against both results.
struct FixedCase {
    double value;
    int width;
    int decimals;
    const char* text;
};

TEST(FortranFormat, FixedPointWithLeadingZeroSignAndOverflow)
{
    // Whether a value fits is decided after rounding: 99.96 with one decimal becomes 100.0, five
    // characters for a field of four. The sign of a negative value that rounds to zero is kept.
    const FixedCase cases[] = {
        {0.0, 4, 1, " 0.0"},
        {0.1, 12, 8, "  0.10000000"},
        {-0.5, 4, 1, "-0.5"},
        {99.9, 4, 1, "99.9"},
        {-9.9, 4, 1, "-9.9"},
        {99.96, 4, 1, "****"},   // rounds to 100.0
        {-9.96, 4, 1, "****"},   // rounds to -10.0
        {100.0, 4, 1, "****"},
        {0.5, 3, 1, "0.5"},
        {-0.5, 3, 1, "-.5"},     // the optional zero goes first
        {999.99999999, 12, 8, "999.99999999"},
        {1000.0, 12, 8, "************"},
        {-99.99999999, 12, 8, "-99.99999999"},
        {-100.0, 12, 8, "************"},
        {-1e-10, 12, 8, " -0.00000000"},
        {1.23456789e-9, 12, 8, "  0.00000000"},
        {1.1, 12, 8, "  1.10000000"},
        {3.0, 5, 0, "   3."},
        {kInf, 12, 8, "    Infinity"},
        {-kInf, 4, 1, "-Inf"},
        {kNaN, 4, 1, " NaN"},
    };
    for (const FixedCase& c : cases)
        EXPECT_EQ(formatFixed(c.value, c.width, c.decimals), c.text)
            << c.value << " F" << c.width << "." << c.decimals;
}

TEST(FortranFormat, WidenedFixedChangesOnlyWhatWouldBeAsterisks)
{
    // The zero before the point is given up before the field grows, so -0.5 stays at width 3.
    // Growth goes no further than the text needs: 1234.5 with 8 decimals takes 13 characters
    // instead of 12.
    const FixedCase cases[] = {
        {99.9, 4, 1, "99.9"},
        {-9.9, 4, 1, "-9.9"},
        {6.0, 4, 1, " 6.0"},
        {99.96, 4, 1, "100.0"},
        {-10.0, 4, 1, "-10.0"},
        {123.45, 4, 1, "123.5"},
        {-0.5, 3, 1, "-.5"},
        {1234.5, 12, 8, "1234.50000000"},
        {-100.0, 12, 8, "-100.00000000"},
        {0.1, 12, 8, "  0.10000000"},
    };
    for (const FixedCase& c : cases)
        EXPECT_EQ(formatFixedWidened(c.value, c.width, c.decimals), c.text)
            << c.value << " F" << c.width << "." << c.decimals;
}

// Here digits counts significant digits, so the decimals shown move with the magnitude: with 11
// digits, 0.1 shows eleven decimals and 100.0 shows eight.
struct GeneralCase {
    double value;
    int width;
    int digits;
    const char* text;
};

TEST(FortranFormat, GeneralFormSwitchesOnTheRoundedValue)
{
    // Values without an exponent end in four blanks where the exponent would stand. That is why
    // 123.0 with 5 digits overflows width 8: 123.00 and the blanks need 10. An exponent of three
    // digits drops the letter E, as in +101.
    const GeneralCase cases[] = {
        {0.0, 18, 11, "  0.0000000000    "},
        {0.0, 18, 10, "   0.000000000    "},
        {0.1, 18, 11, " 0.10000000000    "},
        {-1.5, 18, 10, "  -1.500000000    "},
        {-1.0, 18, 11, " -1.0000000000    "},
        {100.0, 18, 11, "  100.00000000    "},
        {-44.326801, 18, 10, "  -44.32680100    "},
        // 11 significant digits round 9.99999999995 (stored slightly above) up to 10.
        {9.99999999995, 18, 11, "  10.000000000    "},
        {9.99999999994, 18, 11, "  9.9999999999    "},
        {1e10, 18, 11, "  10000000000.    "},
        {1e10, 18, 10, "  0.1000000000E+11"},
        {1e11, 18, 11, " 0.10000000000E+12"},
        {0.0999999999995, 18, 11, " 0.10000000000    "},
        {0.099999999999, 18, 11, " 0.99999999999E-01"},
        {-1.23456789012345e-7, 18, 11, "-0.12345678901E-06"},
        {1e78 - 2e39, 18, 10, "  0.1000000000E+79"},
        {-1e-100, 18, 11, "-0.10000000000E-99"},
        {1e100, 18, 11, " 0.10000000000+101"},
        {-1e-101, 18, 11, "-0.10000000000-100"},
        {kInf, 18, 11, "          Infinity"},
        {-kInf, 18, 11, "         -Infinity"},
        {kNaN, 18, 11, "               NaN"},
        {1e100, 10, 11, "**********"},
        {123.0, 8, 5, "********"},
    };
    for (const GeneralCase& c : cases)
        EXPECT_EQ(formatGeneral(c.value, c.width, c.digits), c.text)
            << c.value << " G" << c.width << "." << c.digits;
}

}  // namespace
