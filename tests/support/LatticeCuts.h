#pragma once
// Compact cuts of the face-centred cubic lattice for the drawing tests.

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/Positions.h"

namespace testsupport {

// The n sites of the face-centred cubic lattice (nearest neighbours 1 apart) nearest to a
// site: a compact cluster with a core and shells around it.
inline Positions fccCut(int n)
{
    Positions sites;
    for (int x = -4; x <= 4; ++x)
        for (int y = -4; y <= 4; ++y)
            for (int z = -4; z <= 4; ++z)
                if ((x + y + z) % 2 == 0) sites.push_back({x / std::sqrt(2.0), y / std::sqrt(2.0), z / std::sqrt(2.0)});
    std::stable_sort(sites.begin(), sites.end(), [](const Point3& a, const Point3& b) {
        return a.x * a.x + a.y * a.y + a.z * a.z < b.x * b.x + b.y * b.y + b.z * b.z;
    });
    sites.resize(static_cast<std::size_t>(n));
    return sites;
}

}  // namespace testsupport
