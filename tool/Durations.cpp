#include "tool/Durations.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace tool {

bool parseDuration(const std::string& text, double* seconds)
{
    // The number: digits with at most one point, so that what strtod would also take
    // ("inf", "nan", "0x1p4", "1e3", a sign or leading blanks) is refused.
    std::size_t end = 0;
    int digits = 0, points = 0;
    for (; end < text.size(); ++end) {
        const unsigned char c = static_cast<unsigned char>(text[end]);
        if (std::isdigit(c)) ++digits;
        else if (c == '.' && points == 0) ++points;
        else break;
    }
    if (digits == 0) return false;
    const std::string unit = text.substr(end);
    double scale = 0.0;
    if (unit.empty() || unit == "s") scale = 1.0;
    else if (unit == "m") scale = 60.0;
    else if (unit == "h") scale = 3600.0;
    else if (unit == "d") scale = 86400.0;
    else return false;
    errno = 0;
    const double value = std::strtod(text.substr(0, end).c_str(), nullptr);
    if (errno == ERANGE) return false;
    const double s = value * scale;
    if (!std::isfinite(s) || !(s > 0.0)) return false;
    *seconds = s;
    return true;
}

}  // namespace tool
