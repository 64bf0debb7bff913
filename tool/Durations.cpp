#include "tool/Durations.h"

#include <cmath>

#include "tool/ToolOptions.h"

namespace tool {

bool parseDuration(const std::string& text, double* seconds)
{
    // The number, unsigned, then the unit: "1e-5d" is 1e-5 days as "0.001h" is 0.001
    // hours; what the C library would also take ("inf", "0x1p4", a sign or leading
    // blanks) is no number here.
    const std::size_t end = decimalNumberLength(text);
    double value = 0.0;
    if (end == 0 || !parseNumber(text.substr(0, end), &value)) return false;
    const std::string unit = text.substr(end);
    double scale = 0.0;
    if (unit.empty() || unit == "s") scale = 1.0;
    else if (unit == "m") scale = 60.0;
    else if (unit == "h") scale = 3600.0;
    else if (unit == "d") scale = 86400.0;
    else return false;
    const double s = value * scale;
    if (!std::isfinite(s) || !(s > 0.0)) return false;
    *seconds = s;
    return true;
}

}  // namespace tool
