#pragma once
// The Lennard-Jones energy and largest gradient norm of plain positions, every particle
// taking part, in the viewer's pair orders (see Cluster::PotLj and Cluster::GradLj), so
// they give the viewer's numbers to the last bit: with no size limit and no console
// output. The writers of other formats, clustertool and the recording of a new best use
// these.

#include <vector>

#include "common/Positions.h"

namespace cluster {

// Energy of all pairs, i ascending, j ascending.
double clusterEnergy(const Positions& positions);

// The same of 3N coordinates x1 y1 z1 x2 ... (trailing coordinates of a size not
// divisible by 3 take no part).
double clusterEnergy(const std::vector<double>& coordinates);

// Largest per-particle gradient norm: outer j ascending, inner k descending, the factor
// 12 applied at the end.
double clusterMaxGradientNorm(const Positions& positions);

}  // namespace cluster
