#pragma once
// Small clusters for the structure tests, written as cluster files and loaded through
// the ordinary load (which runs the load-time analysis).

#include <memory>
#include <string>
#include <vector>

#include "analysis/Load.h"
#include "cluster/Cluster.h"
#include "tests/support/ClusterFiles.h"

namespace fixtures {

// Centre particle first (index 0), then twelve vertices at distance 1 from it.
Positions icosahedron13();
Positions cuboctahedron13();     // face-centred cubic shell of 12, distance 1
Positions hcp13();               // hexagonal close-packed shell of 12, distance 1

// The n sites of a face-centred cubic lattice (nearest distance 1) nearest the origin,
// ordered by distance and then by coordinates.
Positions fccBall(int n);
// The n sites of a simple cubic lattice (spacing 1) nearest the origin, same ordering.
Positions cubicBall(int n);
// n points uniformly in a cube of the given side, from a seeded generator.
Positions randomCluster(int n, double side, unsigned seed);

// Writes "3N", "0", "0" on three lines, one "x y z" line per point (17 significant
// digits, so the doubles read back exactly) and one trailer line.
void writeClusterFile(const std::string& name, const Positions& points);

std::unique_ptr<cluster::Cluster> load(const Positions& points, const std::string& name = "fixture.txt");

using testsupport::readText;
using testsupport::writeText;

}  // namespace fixtures
