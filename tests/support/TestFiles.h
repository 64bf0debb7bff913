#pragma once
// File helpers shared by the test programs: whole files as text or lines, and small
// cluster files in the layout the viewer's reader takes.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cluster/Point3.h"

namespace testsupport {

inline void writeText(const std::string& name, const std::string& text)
{
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out << text;
}

inline std::string readText(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline std::vector<std::string> readLines(const std::string& name)
{
    std::ifstream in(name);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// 3N, rho 0 and flag 0 on lines of their own ("%5d"), one "x y z" line per point with 17
// significant digits (so the doubles read back exactly), then the trailer lines.
inline void writeClusterFile(const std::string& name, const std::vector<Point3>& points,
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
