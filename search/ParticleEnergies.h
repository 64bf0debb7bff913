#pragma once
// The energy of each particle of a cluster with all the others: which particles are
// least bound (the ones a growth move, a surface move or the table pass takes away).

#include <vector>

#include "search/Coordinates.h"

namespace search {

// Energy of each particle with all the others (sum of its pair energies).
std::vector<double> particleEnergies(const Positions& x);

}  // namespace search
