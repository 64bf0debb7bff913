#pragma once
// Number layouts of the minimizer's trace and output file: integers right-aligned or
// zero-padded, fixed point, and the general form that switches between fixed and
// exponent notation. A value that does not fit its width comes out as that many
// asterisks, except in formatFixedWidened, which widens the field instead.

#include <string>

namespace minimizer {

// Integer right-aligned in width columns ("%*d"); asterisks when it needs more.
std::string formatInteger(long long value, int width);

// Exactly width digits with leading zeros ("%0*d"); asterisks for a negative value or
// one with more digits.
std::string formatIntegerZeroPadded(long long value, int width);

// Fixed point, right-aligned in width columns with the given decimals. The leading "0"
// before the point is dropped when only that makes the value fit; asterisks otherwise.
// A negative value that rounds to zero keeps its minus sign.
std::string formatFixed(double value, int width, int decimals);

// As formatFixed, but a value that does not fit is written in the width it needs
// (with its leading "0"), so the number can still be read back.
std::string formatFixedWidened(double value, int width, int decimals);

// General form with the given significant digits in width columns:
//  - a value that rounds to [0.1, 10^digits) is written in fixed point with
//    digits - k decimals (10^(k-1) <= rounded value < 10^k, k = 0 below 1),
//    right-aligned in width - 4 columns and followed by 4 blanks;
//  - zero is written with digits - 1 decimals the same way;
//  - any other value in exponent form "0.ddddE+ee" right-aligned in width columns;
//    a three-digit exponent drops the "E" ("0.dddd+eee").
// Decimal rounding is the C library's: to nearest on the exact binary value.
std::string formatGeneral(double value, int width, int digits);

}  // namespace minimizer
