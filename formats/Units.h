#pragma once
// Length units of cluster coordinates. Our own unit puts the pair minimum at 1
// (V = r^-12 - 2 r^-6); most files of the field use sigma = 1 (V = 4(r^-12 - r^-6),
// minimum at 2^(1/6)), and argon files use angstrom with sigma = 3.405 A. Energies are
// in epsilon in every unit, so only lengths are converted.

#include <string>

namespace formats {

enum class LengthUnit { Rmin, Sigma, Angstrom };

constexpr double kArgonSigmaAngstrom = 3.405;

struct Units {
    LengthUnit unit = LengthUnit::Sigma;
    double sigmaAngstrom = kArgonSigmaAngstrom;   // used by Angstrom only
};

// "rmin", "sigma", "angstrom" or "angstrom:SIGMA" (SIGMA a positive number of angstrom),
// the names in any letter case. False with *why set (one line quoting the text) for
// anything else.
bool parseUnits(const std::string& text, Units* out, std::string* why);

// The name parseUnits takes back ("angstrom:3.405").
std::string unitsName(const Units& u);

// Factor that turns a length in these units into our unit: 1 for rmin, 2^(-1/6) for
// sigma, 2^(-1/6) / SIGMA for angstrom.
double rminPerUnit(const Units& u);

}  // namespace formats
