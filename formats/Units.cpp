/*
 * Translates between unit names, the Units value and the factor into our unit of length. Angstrom
 * needs a sigma to be tied to the other two units, so it alone carries a number through parsing,
 * naming and scaling.
 */
#include "formats/Units.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace formats {

namespace {

// sigma / rmin = 2^(-1/6)
const double kSigmaInRmin = std::pow(2.0, -1.0 / 6.0);

}  // namespace

bool parseUnits(const std::string& text, Units* out, std::string* why)
{
    // Names in any letter case ("Angstrom", "SIGMA"); messages quote the text as given.
    std::string name = text;
    // tolower is undefined for negative values, which a plain char may hold; hence the unsigned
    // char.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    Units u;
    if (name == "rmin") {
        u.unit = LengthUnit::Rmin;
    } else if (name == "sigma") {
        u.unit = LengthUnit::Sigma;
    } else if (name == "angstrom") {
        // sigmaAngstrom keeps its default, 3.405.
        u.unit = LengthUnit::Angstrom;
    } else if (name.rfind("angstrom:", 0) == 0) {
        const std::string value = text.substr(9);
        char* end = nullptr;
        errno = 0;
        const double s = std::strtod(value.c_str(), &end);
        // Written in decimal: strtod would also read hex ("0x1") and "inf".
        const bool decimal = value.find_first_not_of("0123456789.eE+-") == std::string::npos;
        // The character test lets "3.4-5" through, but strtod stops at the second sign and *end
        // refuses it. errno refuses values outside a double's range.
        if (value.empty() || !decimal || *end != '\0' || errno != 0 || !std::isfinite(s) || s <= 0.0) {
            if (why) *why = "units '" + text + "': sigma must be a positive number of angstrom";
            return false;
        }
        u.unit = LengthUnit::Angstrom;
        u.sigmaAngstrom = s;
    } else {
        if (why) *why = "unknown units '" + text + "' (rmin, sigma, angstrom or angstrom:SIGMA)";
        return false;
    }
    *out = u;
    return true;
}

std::string unitsName(const Units& u)
{
    switch (u.unit) {
    case LengthUnit::Rmin: return "rmin";
    case LengthUnit::Sigma: return "sigma";
    case LengthUnit::Angstrom: break;
    }
    char buf[64];
    // Ten significant digits without trailing zeros; a longer sigma is rounded in the name.
    std::snprintf(buf, sizeof buf, "angstrom:%.10g", u.sigmaAngstrom);
    return buf;
}

double rminPerUnit(const Units& u)
{
    switch (u.unit) {
    case LengthUnit::Rmin: return 1.0;
    case LengthUnit::Sigma: return kSigmaInRmin;
    case LengthUnit::Angstrom: break;
    }
    // Dividing by sigma gives lengths in sigma, then the constant applies: at 3.405, one angstrom
    // is about 0.2616 of our unit. sigmaAngstrom must not be 0.
    return kSigmaInRmin / u.sigmaAngstrom;
}

}  // namespace formats
