// Number layouts of the minimizer (see FortranFormat.h).
#include "minimizer/FortranFormat.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace minimizer {

namespace {

// A zero or negative width gives an empty string.
std::string asterisks(int width) { return std::string(width > 0 ? width : 0, '*'); }

// Text that is already too long is returned whole, so callers check the fit first.
std::string rightAligned(const std::string& text, int width)
{
    if (static_cast<int>(text.size()) >= width) return text;
    return std::string(width - text.size(), ' ') + text;
}

// printf into a string of whatever length the value needs.
template <typename... Args>
std::string printed(const char* format, Args... args)
{
    // The first pass only measures. The second may write size() + 1 characters because the
    // terminator lands on the string's own closing null.
    int length = std::snprintf(nullptr, 0, format, args...);
    std::string text(length > 0 ? length : 0, '\0');
    std::snprintf(&text[0], text.size() + 1, format, args...);
    return text;
}

// Infinity and NaN in the forms a Fortran run time writes them, shortened to fit.
std::string nonFinite(double value, int width)
{
    std::string text;
    if (std::isnan(value)) {
        text = "NaN";
    } else if (value > 0) {
        // The long word needs 8 columns, or 9 with its sign; at width 8 negative infinity is
        // therefore "-Inf", and below the short form's length asterisks take over.
        text = width >= 8 ? "Infinity" : "Inf";
    } else {
        text = width >= 9 ? "-Infinity" : "-Inf";
    }
    if (static_cast<int>(text.size()) > width) return asterisks(width);
    return rightAligned(text, width);
}

// Fixed-point digits with a point even when there are no decimals ("3.").
std::string fixedText(double value, int decimals)
{
    // The # flag is what keeps the point when no decimals are printed.
    return decimals > 0 ? printed("%.*f", decimals, value) : printed("%#.0f", value);
}

// Drops the optional "0" of "0.xx" / "-0.xx" when that alone makes the text fit.
bool fitWithoutLeadingZero(std::string& text, int width)
{
    if (static_cast<int>(text.size()) <= width) return true;
    // Only one character can be saved, so text two or more too long is hopeless. In width 4,
    // "-0.25" becomes "-.25", while "12.25" in the same width has no zero to give up and fails.
    if (static_cast<int>(text.size()) - 1 > width) return false;
    if (text.compare(0, 2, "0.") == 0) {
        text.erase(0, 1);
        return true;
    }
    if (text.compare(0, 3, "-0.") == 0) {
        text.erase(1, 1);
        return true;
    }
    return false;
}

}  // namespace

std::string formatInteger(long long value, int width)
{
    std::string text = printed("%lld", value);
    if (static_cast<int>(text.size()) > width) return asterisks(width);
    return rightAligned(text, width);
}

std::string formatIntegerZeroPadded(long long value, int width)
{
    // The sign would take one of the digit columns, so negatives are refused before printing; 7 in
    // width 3 gives "007".
    if (value < 0) return asterisks(width);
    std::string text = printed("%0*lld", width, value);
    if (static_cast<int>(text.size()) > width) return asterisks(width);
    return text;
}

std::string formatFixed(double value, int width, int decimals)
{
    if (!std::isfinite(value)) return nonFinite(value, width);
    std::string text = fixedText(value, decimals);
    if (!fitWithoutLeadingZero(text, width)) return asterisks(width);
    return rightAligned(text, width);
}

std::string formatFixedWidened(double value, int width, int decimals)
{
    if (!std::isfinite(value)) return nonFinite(value, width);
    std::string fitted = formatFixed(value, width, decimals);
    // Finite numbers never print an asterisk, so one here means the value did not fit. With width
    // 5 and 2 decimals, 123.456 then comes out as "123.46" in six columns.
    if (fitted.find('*') == std::string::npos) return fitted;
    return fixedText(value, decimals);
}

std::string formatGeneral(double value, int width, int digits)
{
    if (!std::isfinite(value)) return nonFinite(value, width);
    const std::string trailingBlanks(4, ' ');
    if (value == 0.0) {
        // Four columns are held back for the blanks that stand where an exponent would; width 10
        // with 3 digits gives two blanks, "0.00" and four blanks.
        std::string fixed = formatFixed(value, width - 4, digits - 1);
        if (fixed.find('*') != std::string::npos) return asterisks(width);
        return fixed + trailingBlanks;
    }

    // The decimal exponent of the value rounded to the significant digits decides the
    // form, so 9.99999999996 with 11 digits counts as 10.000000000.
    std::string mantissa = printed("%.*e", digits - 1, std::fabs(value));
    std::size_t e = mantissa.find('e');
    int exponent10 = std::atoi(mantissa.c_str() + e + 1);

    // With 4 digits, 123.4 has exponent 2 and gets 4 - 1 - 2 = 1 decimal, and 0.5 has exponent -1
    // and gets 4 decimals. 0.05 has exponent -2 and goes on to the exponent form.
    if (exponent10 >= -1 && exponent10 <= digits - 1) {
        std::string fixed = formatFixed(value, width - 4, digits - 1 - exponent10);
        if (fixed.find('*') != std::string::npos) return asterisks(width);
        return fixed + trailingBlanks;
    }

    // Joins the digits around the point. With 4 digits, 0.0000125 prints as "1.250e-05", which
    // gives "1250"; moving the point one place left raises the exponent to -4, so the result is
    // "0.1250E-04".
    std::string significant = mantissa.substr(0, 1) + mantissa.substr(2, e - 2);
    int exponent = exponent10 + 1;  // for the 0.ddd form
    int absExponent = std::abs(exponent);
    if (absExponent > 999) return asterisks(width);
    // Both forms take four columns, "E-04" or "-119", so the digits stay aligned between them.
    std::string exponentText = absExponent <= 99
        ? printed("E%c%02d", exponent < 0 ? '-' : '+', absExponent)
        : printed("%c%03d", exponent < 0 ? '-' : '+', absExponent);
    std::string text = std::string(value < 0 ? "-" : "") + "0." + significant + exponentText;
    if (!fitWithoutLeadingZero(text, width)) return asterisks(width);
    return rightAligned(text, width);
}

}  // namespace minimizer
