/*
 * Builds small clusters of known geometry, or of seeded random points, as input for the analysis
 * tests. The 13-particle shapes are written out from formulas with the centre first, while the fcc
 * and cubic balls take the n integer lattice sites nearest the origin and scale them to a nearest
 * distance of 1. Any of them can be passed to load, which sends the points through a cluster file
 * and the real reader.
 */
#include "Fixtures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <tuple>

using analysis::loadCluster;
using cluster::Cluster;

namespace fixtures {

namespace {

struct Site {
    int i, j, k;
};

// Lattice sites with integer coordinates within |c| <= reach, filtered, nearest first.
std::vector<Site> sitesNearest(int n, int reach, bool fcc)
{
    // In the fcc case only sites with an even coordinate sum stay, half of the cubic ones. reach
    // must yield at least n sites, because resize would otherwise pad with copies of the origin.
    std::vector<Site> sites;
    for (int i = -reach; i <= reach; ++i)
        for (int j = -reach; j <= reach; ++j)
            for (int k = -reach; k <= reach; ++k)
                if (!fcc || (i + j + k) % 2 == 0) sites.push_back({i, j, k});
    std::sort(sites.begin(), sites.end(), [](const Site& a, const Site& b) {
        const int ra = a.i * a.i + a.j * a.j + a.k * a.k, rb = b.i * b.i + b.j * b.j + b.k * b.k;
        // Ties in distance are broken by the coordinates, so a cut through a shell picks the same
        // sites each time.
        return std::tie(ra, a.i, a.j, a.k) < std::tie(rb, b.i, b.j, b.k);
    });
    sites.resize(n);
    return sites;
}

// The 3 added covers rounding down and partly filled shells: 13 sites at density 0.5 give a radius
// of 1.84, so a reach of 4.
int reachFor(int n, double density)
{
    // Radius of a ball holding n sites, with room to spare.
    return static_cast<int>(std::cbrt(3.0 * n / (4.0 * 3.14159265 * density))) + 3;
}

}  // namespace

Positions icosahedron13()
{
    const double phi = (1.0 + std::sqrt(5.0)) / 2.0;
    // Dividing by this puts the 12 outer particles at distance 1 from the centre; neighbours among
    // them are then about 1.05 apart.
    const double norm = std::sqrt(1.0 + phi * phi);
    Positions p{{0, 0, 0}};
    for (int s1 : {-1, 1})
        for (int s2 : {-1, 1}) {
            const double a = s1 / norm, b = s2 * phi / norm;
            p.push_back({0, a, b});
            p.push_back({a, b, 0});
            p.push_back({b, 0, a});
        }
    return p;
}

Positions cuboctahedron13()
{
    // Two coordinates of this size give distance 1 from the centre, and also between neighbouring
    // outer particles.
    const double h = std::sqrt(0.5);
    Positions p{{0, 0, 0}};
    for (int s1 : {-1, 1})
        for (int s2 : {-1, 1}) {
            p.push_back({s1 * h, s2 * h, 0});
            p.push_back({s1 * h, 0, s2 * h});
            p.push_back({0, s1 * h, s2 * h});
        }
    return p;
}

Positions hcp13()
{
    const double pi = 3.14159265358979323846;
    Positions p{{0, 0, 0}};
    for (int a = 0; a < 6; ++a) p.push_back({std::cos(a * pi / 3), std::sin(a * pi / 3), 0});
    // Both triangles over the same hollows (eclipsed): hexagonal, not cubic, stacking.
    const double height = std::sqrt(2.0 / 3.0), r = 1.0 / std::sqrt(3.0);
    // Each triangle particle is at distance 1 from the centre too, as r squared plus height
    // squared is 1/3 + 2/3.
    for (double z : {height, -height})
        for (int a = 0; a < 3; ++a) {
            const double angle = pi / 6 + a * 2 * pi / 3;
            p.push_back({r * std::cos(angle), r * std::sin(angle), z});
        }
    return p;
}

Positions fccBall(int n)
{
    // The nearest site (1, 1, 0) thus lands at distance 1.
    const double half = std::sqrt(0.5);   // half the cube edge of the unit-distance lattice
    Positions p;
    for (const Site& s : sitesNearest(n, reachFor(n, 0.5), true)) p.push_back({s.i * half, s.j * half, s.k * half});
    return p;
}

Positions cubicBall(int n)
{
    Positions p;
    for (const Site& s : sitesNearest(n, reachFor(n, 1.0), false)) p.push_back({double(s.i), double(s.j), double(s.k)});
    return p;
}

// Coordinates are drawn independently from 0 to side with no least distance, so particles may
// nearly coincide.
Positions randomCluster(int n, double side, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(0.0, side);
    Positions p(n);
    for (Point3& q : p) q = {u(gen), u(gen), u(gen)};
    return p;
}

void writeClusterFile(const std::string& name, const Positions& points)
{
    testsupport::writeClusterFile(name, points, {"fixture"});
}

// The file stays on disk under name afterwards, so a second load with that name writes to the same
// file.
std::unique_ptr<Cluster> load(const Positions& points, const std::string& name)
{
    writeClusterFile(name, points);
    return loadCluster(name);
}

}  // namespace fixtures
