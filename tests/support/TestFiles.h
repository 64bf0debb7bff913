#pragma once
// File helpers shared by the test programs: whole files as text or lines. Cluster files
// are written by tests/support/ClusterFiles.h.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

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

// The text of a best-energy table "TabPot.dat" as the programs write it: 1613 lines
// "%4d  %22.14f", 0 everywhere except the given entries.
inline std::string bestEnergyTableText(const std::vector<std::pair<int, double>>& entries = {})
{
    constexpr int kLines = 1613;
    std::vector<double> t(kLines, 0.0);
    for (const auto& [n, e] : entries) t.at(static_cast<std::size_t>(n)) = e;
    std::string text;
    char line[400];   // room for the widest double in %22.14f
    for (int i = 0; i < kLines; ++i) {
        std::snprintf(line, sizeof line, "%4d  %22.14f\n", i, t[static_cast<std::size_t>(i)]);
        text += line;
    }
    return text;
}

// That table written to name.
inline void writeBestEnergyTable(const std::string& name,
                                 const std::vector<std::pair<int, double>>& entries = {})
{
    writeText(name, bestEnergyTableText(entries));
}

}  // namespace testsupport
