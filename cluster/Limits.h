#pragma once
// The size limits of the system in one place: from which particle count on a cluster
// loses which part of its treatment. Every layer from the cluster up uses these names.

namespace cluster {

// The best-energy table holds particle counts 0..kBestEnergyCount - 1 (0..1612); larger
// clusters have no table entry and are not optimised through it.
constexpr int kBestEnergyCount = 1613;

// Clusters of up to this many particles get an energy and a gradient; larger ones get
// neither.
constexpr int kEnergyMaxCount = 3871;

// From this many particles on there are no structure classes, no structure type and no
// structure label (one more than the largest cluster with an energy).
constexpr int kNoClassesFrom = kEnergyMaxCount + 1;   // 3872

// From this many particles on a cluster is drawn in one colour (cubes in mode 1) and
// without its lattice box.
constexpr int kLargeDrawingFrom = 3871;

// Clusters of more than this many particles are drawn without bonds.
constexpr int kBondsMaxCount = 7122;

// From this many particles on the load builds the neighbour lists pairwise and gives
// radial shells instead of the full classification, whose cost grows with the square of
// the size.
constexpr int kPairwiseLoadFrom = 10000;

}  // namespace cluster
