#pragma once
// Small cluster files in the layout the viewer's reader takes, for the tests of every
// layer from the cluster up.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/Positions.h"
#include "tests/support/TestFiles.h"

namespace testsupport {

// 3N, rho 0 and flag 0 on lines of their own ("%5d"), one "x y z" line per point with 17
// significant digits (so the doubles read back exactly), then the trailer lines.
inline void writeClusterFile(const std::string& name, const Positions& points,
                             const std::vector<std::string>& trailer = {})
{
    std::FILE* f = std::fopen(name.c_str(), "w");
    ASSERT_NE(f, nullptr) << name;
    std::fprintf(f, "%5d\n%5d\n%5d\n", static_cast<int>(points.size()) * 3, 0, 0);
    for (const Point3& p : points) std::fprintf(f, "%.17g %.17g %.17g\n", p.x, p.y, p.z);
    for (const std::string& line : trailer) std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
}

}  // namespace testsupport
