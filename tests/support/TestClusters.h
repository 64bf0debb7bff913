#pragma once
// Small cluster makers for the minimizer and numerics tests: reproducible random
// clusters (in a cube, or in a sphere with no pair closer than 0.8) and the 13-particle
// icosahedron.

#include <cmath>
#include <cstdint>
#include <vector>

// Positions x1 y1 z1 ... of count particles spread uniformly in a cube of the given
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

// count particles at random in a sphere of about the liquid density, no two closer than
// 0.8, as the search starts them: energies and gradients of a few hundred per particle
// at most.
inline std::vector<double> separatedCluster(int count, std::uint64_t seed)
{
    const double radius = std::cbrt(count / (4.0 / 3.0 * 3.14159265358979 * 0.7)) + 0.5;
    std::vector<double> x;
    std::uint64_t state = seed * 2862933555777941757ULL + 3037000493ULL;
    auto symmetric = [&] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return 2.0 * static_cast<double>(state >> 11) * (1.0 / 9007199254740992.0) - 1.0;
    };
    while (static_cast<int>(x.size()) < 3 * count) {
        const double p[3] = {radius * symmetric(), radius * symmetric(), radius * symmetric()};
        if (p[0] * p[0] + p[1] * p[1] + p[2] * p[2] > radius * radius) continue;
        bool free = true;
        for (std::size_t k = 0; k < x.size() && free; k += 3) {
            const double dx = p[0] - x[k], dy = p[1] - x[k + 1], dz = p[2] - x[k + 2];
            free = dx * dx + dy * dy + dz * dz >= 0.64;
        }
        if (free) x.insert(x.end(), p, p + 3);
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
