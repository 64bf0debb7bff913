#pragma once
// Small clusters for the picking, probe-sphere and probe-map tests: written as a cluster
// file, read back, and then given exactly the shells, neighbours and eye positions a
// test needs, so each test shows its case whatever the load-time analysis decided.

#include <memory>
#include <string>
#include <vector>

#include "analysis/Load.h"
#include "cluster/Cluster.h"
#include "tests/support/ClusterFiles.h"

inline std::unique_ptr<cluster::Cluster> makeCluster(const Positions& points,
                                                     const std::string& name = "render_test.txt")
{
    testsupport::writeClusterFile(name, points);
    auto c = analysis::loadCluster(name);
    const int n = static_cast<int>(points.size());
    for (int i = 0; i < n; ++i) {
        c->capa[i] = 0;
        c->eyeX[i] = 1000.0f;   // far from every pointer ray until a test places it
        c->eyeY[i] = 1000.0f;
        c->eyeZ[i] = -300.0f;
    }
    c->shellMin = 0;
    c->shellMax = 10;
    return c;
}

// Replaces the neighbour lists by the given 0-based index lists (stored 1-based).
inline void setNeighbours(cluster::Cluster& c, const std::vector<std::vector<int>>& lists)
{
    for (int k = 1; k <= c.particleCount; ++k) c.neighbourCount[k] = 0;
    for (size_t i = 0; i < lists.size(); ++i) {
        c.neighbourCount[static_cast<int>(i) + 1] = static_cast<int>(lists[i].size());
        for (size_t j = 0; j < lists[i].size() && j < 12; ++j)
            c.neighbours[static_cast<int>(i) + 1][static_cast<int>(j) + 1] = lists[i][j] + 1;
    }
    c.neighboursBuilt = 1;
}

// The pointer position whose ray (default 600 x 600 perspective, identity model-view)
// runs along the view axis: pixel (300, 299) has window row 300, the centre.
constexpr int kCentreX = 300;
constexpr int kCentreY = 299;

// Puts particle i on the central pointer ray, 300 units in front of the eye.
inline void putOnRay(cluster::Cluster& c, int i, float depth = -300.0f)
{
    c.eyeX[i] = 0.0f;
    c.eyeY[i] = 0.0f;
    c.eyeZ[i] = depth;
}

inline void clearEyes(cluster::Cluster& c)
{
    for (int i = 0; i < c.particleCount; ++i) {
        c.eyeX[i] = 1000.0f;
        c.eyeY[i] = 1000.0f;
    }
}
