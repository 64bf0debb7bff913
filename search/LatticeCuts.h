#pragma once
// Starting structures: cuts from the three lattices an LJ cluster's funnels end in, and
// the shapes large clusters take, built on those lattices.

#include "search/Coordinates.h"

namespace search {

enum class Lattice { Fcc, Icosahedral, Decahedral };

// The n sites of a large lattice cluster nearest to centre (ties in lattice order):
// fcc with nearest neighbours at 1; Mackay icosahedral shells around the origin; the
// decahedral lattice of five fcc wedges around the z axis through the origin.
Positions latticeCut(Lattice lattice, int n, const double centre[3]);

// The shapes large LJ clusters take: Mackay icosahedra with a Mackay or an anti-Mackay
// overlayer, Ino's truncated decahedra and Marks's decahedra with re-entrant notches,
// and fcc truncated octahedra.
enum class Motif { Mackay, AntiMackay, Ino, Marks, TruncatedOctahedron };

// n particles in the shape of motif: its largest closed core within n (the Mackay
// icosahedron of whole shells; the lattice sites below the last whole level of the
// shape's norm), and the rest on the surface sites that bind them best, filled one at a
// time by energy (the next Mackay shell's sites, the anti-Mackay hollows of the core's
// faces, the lattice sites of the next levels). variant 0 or 1: a shape with less or
// more truncation (Ino, Marks, truncated octahedron). A closed Mackay size gives the
// Mackay icosahedron itself.
Positions motifCluster(Motif motif, int n, int variant = 0);

// The tetrahedral packing of the Leary tetrahedron (LJ98's structure, neither
// icosahedral, decahedral nor fcc): seventeen fcc tetrahedra of `edge` bonds sharing
// faces, a central one, one on each of its faces (twinned across it) and two on each of
// its edges, so that the six edges are five-fold axes like a decahedron's. Its centre,
// the central tetrahedron's, is the origin; no site lies there.
int tetrahedralPackingSize(int edge);

// n particles of the smallest tetrahedral packing that holds them (variant 0; variant 1
// the next larger one): the packing's sites nearest its centre, in whole levels of the
// distance, and the rest of the next levels filled by energy (as motifCluster's
// surfaces). Should even the edge's packing hold fewer than n, the best growth sites take
// the rest.
Positions tetrahedralCluster(int n, int variant = 0);

}  // namespace search
