#pragma once
// Small clusters written by the tests themselves, and console capture.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "analysis/Load.h"
#include "cluster/Cluster.h"
#include "common/Positions.h"
#include "tests/support/ClusterFiles.h"

namespace fixtures {

// A cluster file as the viewer's readers take it, with one trailer line.
inline void writeClusterFile(const std::string& name, const Positions& points,
                             const std::vector<std::string>& trailer = {"test cluster"})
{
    testsupport::writeClusterFile(name, points, trailer);
}

using testsupport::readLines;
using testsupport::readText;

inline std::unique_ptr<cluster::Cluster> makeCluster(const std::string& name,
                                                     const Positions& points)
{
    writeClusterFile(name, points);
    return analysis::loadCluster(name);
}

// The 13-particle icosahedron: the centre particle first, then twelve vertices at
// distance 1 from it (vertex-vertex 1.0515, inside the neighbour window 0.8..1.2).
inline Positions icosahedron13(const Point3& centre = {})
{
    const double t = (1.0 + std::sqrt(5.0)) / 2.0;
    const double s = 1.0 / std::sqrt(1.0 + t * t);
    Positions p{centre};
    const double v[12][3] = {{0, 1, t}, {0, -1, t}, {0, 1, -t}, {0, -1, -t},
                             {1, t, 0}, {-1, t, 0}, {1, -t, 0}, {-1, -t, 0},
                             {t, 0, 1}, {-t, 0, 1}, {t, 0, -1}, {-t, 0, -1}};
    for (const auto& q : v) p.push_back(centre + Point3{q[0] * s, q[1] * s, q[2] * s});
    return p;
}

// A simple cubic grid with unit spacing, x fastest.
inline Positions cubicGrid(int nx, int ny, int nz, const Point3& origin = {})
{
    Positions p;
    for (int z = 0; z < nz; ++z)
        for (int y = 0; y < ny; ++y)
            for (int x = 0; x < nx; ++x) p.push_back(origin + Point3{double(x), double(y), double(z)});
    return p;
}

// The `count` sites of an fcc lattice with nearest-neighbour distance 1 that lie nearest
// to `about` (ties in the lattice's scan order), in that scan order.
inline Positions fccNearest(int count, const Point3& about, int half = 8)
{
    const double a = 1.0 / std::sqrt(2.0);
    struct Site {
        Point3 p;
        double d;
        int order;
    };
    std::vector<Site> all;
    for (int i = -half; i <= half; ++i)
        for (int j = -half; j <= half; ++j)
            for (int k = -half; k <= half; ++k) {
                if ((i + j + k) % 2 != 0) continue;
                const Point3 p{i * a, j * a, k * a};
                all.push_back({p, squaredDistance(p, about), static_cast<int>(all.size())});
            }
    std::stable_sort(all.begin(), all.end(), [](const Site& x, const Site& y) { return x.d < y.d; });
    all.resize(count);
    std::sort(all.begin(), all.end(), [](const Site& x, const Site& y) { return x.order < y.order; });
    Positions out;
    for (const Site& s : all) out.push_back(s.p);
    return out;
}

// The 38-particle truncated octahedron: the fcc sites nearest an octahedral hole.
inline Positions truncatedOctahedron38()
{
    const double a = 1.0 / std::sqrt(2.0);
    return fccNearest(38, Point3{a, 0, 0});
}

// A small deterministic wobble of every coordinate, at most `amount`.
inline Positions perturbed(Positions p, double amount)
{
    unsigned s = 12345u;
    auto next = [&] {
        s = s * 1103515245u + 12345u;
        return ((s >> 8) & 0xffff) / 65535.0 * 2.0 - 1.0;
    };
    for (Point3& q : p) {
        q.x += amount * next();
        q.y += amount * next();
        q.z += amount * next();
    }
    return p;
}

}  // namespace fixtures
