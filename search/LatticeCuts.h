#pragma once
// Starting structures cut from the three lattices an LJ cluster's funnels end in.

#include "search/Coordinates.h"

namespace search {

enum class Lattice { Fcc, Icosahedral, Decahedral };

// The n sites of a large lattice cluster nearest to centre (ties in lattice order):
// fcc with nearest neighbours at 1; Mackay icosahedral shells around the origin; the
// decahedral lattice of five fcc wedges around the z axis through the origin.
Coordinates latticeCut(Lattice lattice, int n, const double centre[3]);

}  // namespace search
