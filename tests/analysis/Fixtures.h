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
std::vector<Point3> icosahedron13();
std::vector<Point3> cuboctahedron13();     // face-centred cubic shell of 12, distance 1
std::vector<Point3> hcp13();               // hexagonal close-packed shell of 12, distance 1

// The n sites of a face-centred cubic lattice (nearest distance 1) nearest the origin,
// ordered by distance and then by coordinates.
std::vector<Point3> fccBall(int n);
// The n sites of a simple cubic lattice (spacing 1) nearest the origin, same ordering.
std::vector<Point3> cubicBall(int n);
// n points uniformly in a cube of the given side, from a seeded generator.
std::vector<Point3> randomCluster(int n, double side, unsigned seed);

// Writes "3N", "0", "0" on three lines, one "x y z" line per point (17 significant
// digits, so the doubles read back exactly) and one trailer line.
void writeClusterFile(const std::string& name, const std::vector<Point3>& points);

std::unique_ptr<Cluster> load(const std::vector<Point3>& points, const std::string& name = "fixture.txt");

using testsupport::readText;
using testsupport::writeText;

}  // namespace fixtures
