#pragma once
// The one distance expression of the neighbour window: the square root of
// squaredDistance(p, q), summed x, y, z in that order. distance (Geometry.h) and every
// neighbour build use it, so a faster build compares exactly the same numbers.

#include <cmath>

#include "common/Positions.h"

namespace analysis {

inline double pairDistance(const Point3& p, const Point3& q)
{
    return std::sqrt(squaredDistance(p, q));
}

}  // namespace analysis
