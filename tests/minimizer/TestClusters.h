#pragma once
// Small cluster makers for the minimizer tests: a reproducible random cluster and the
// 13-particle icosahedron.

#include <cmath>
#include <cstdint>
#include <vector>

// Coordinates x1 y1 z1 ... of count particles spread uniformly in a cube of the given
// side. The generator is a 64-bit linear congruential one, so the numbers are the same
// on every platform.
inline std::vector<double> randomCluster(int count, double side, std::uint64_t seed)
{
    std::vector<double> x(3 * count);
    std::uint64_t state = seed * 2862933555777941757ULL + 3037000493ULL;
    for (double& v : x) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        v = side * static_cast<double>(state >> 11) * (1.0 / 9007199254740992.0);
    }
    return x;
}

// A centre particle and the 12 vertices of an icosahedron at distance radius from it.
inline std::vector<double> icosahedron13(double radius)
{
    const double phi = (1.0 + std::sqrt(5.0)) / 2.0;
    const double scale = radius / std::sqrt(1.0 + phi * phi);
    std::vector<double> x = {0.0, 0.0, 0.0};
    for (int a : {-1, 1})
        for (int b : {-1, 1}) {
            const double p[3][3] = {{0.0, double(a), b * phi}, {double(a), b * phi, 0.0}, {b * phi, 0.0, double(a)}};
            for (const auto& q : p)
                for (double c : q) x.push_back(scale * c);
        }
    return x;
}
