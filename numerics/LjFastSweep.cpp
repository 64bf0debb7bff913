// Lennard-Jones energy and gradient in independent lanes (see LjFastSweep.h).
#include "numerics/LjFastSweep.h"

#include <cstdint>
#include <cstring>

#include "common/PairTerm.h"
#include "numerics/LjSweeps.h"

namespace {

struct Arrays {
    double *x, *y, *z, *gx, *gy, *gz;
};

#if defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wpsabi"
typedef double V4 __attribute__((vector_size(32)));

inline __attribute__((always_inline)) V4 load4(const double* p)
{
    V4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline __attribute__((always_inline)) void store4(double* p, V4 v) { std::memcpy(p, &v, sizeof v); }

// Rows i against j = i+1..N, four pairs a step with their own energy and g_i lanes.
// The arrays are padded with far-away particles up to a multiple of four, whose terms are
// zero to the last bit, so no row needs a scalar tail.
inline __attribute__((always_inline)) double sweep(Arrays a, int count, int padded)
{
    const V4 floor = V4{} + kMinSquaredDistance;
    V4 e = V4{};
    for (int i = 0; i < count - 1; ++i) {
        const double xi = a.x[i], yi = a.y[i], zi = a.z[i];
        V4 gxi = V4{}, gyi = V4{}, gzi = V4{};
        // The first block starts at the multiple of four at or before i + 1; its lanes
        // at or before i are masked out.
        int j = (i + 1) & ~3;
        for (; j < padded; j += 4) {
            V4 dx = xi - load4(a.x + j);
            V4 dy = yi - load4(a.y + j);
            V4 dz = zi - load4(a.z + j);
            V4 r2 = dx * dx + dy * dy + dz * dz;
            r2 = r2 < floor ? floor : r2;
            V4 t = 1.0 / r2;
            V4 h = ljInverseSixth(r2);
            V4 pe = ljEnergyOfInverseSixth(h);
            V4 c = ljPairSlopeFast(h, t);
            if (j <= i) {
                typedef long long M4 __attribute__((vector_size(32)));
                const M4 lane = M4{0, 1, 2, 3} + j;
                const M4 keep = lane > i;
                pe = keep ? pe : V4{};
                c = keep ? c : V4{};
            }
            e += pe;
            V4 cx = c * dx, cy = c * dy, cz = c * dz;
            gxi += cx;
            gyi += cy;
            gzi += cz;
            store4(a.gx + j, load4(a.gx + j) - cx);
            store4(a.gy + j, load4(a.gy + j) - cy);
            store4(a.gz + j, load4(a.gz + j) - cz);
        }
        a.gx[i] += gxi[0] + gxi[1] + gxi[2] + gxi[3];
        a.gy[i] += gyi[0] + gyi[1] + gyi[2] + gyi[3];
        a.gz[i] += gzi[0] + gzi[1] + gzi[2] + gzi[3];
    }
    return e[0] + e[1] + e[2] + e[3];
}

double sweepBase(Arrays a, int count, int padded) { return sweep(a, count, padded); }

#if defined(__x86_64__)
__attribute__((target("avx2,fma"))) double sweepAvx2(Arrays a, int count, int padded)
{
    return sweep(a, count, padded);
}
bool hasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return has;
}
#endif
#endif

}  // namespace

double LjFastEnergyGradient(int n, const double* x, double* g, LjFastScratch& scratch)
{
    const int count = n / 3;
    const int padded = (count + 3) / 4 * 4;
    const std::size_t stride = static_cast<std::size_t>(padded + 8);
    if (scratch.values.size() < 6 * stride + 8) scratch.values.assign(6 * stride + 8, 0.0);
    double* base = scratch.values.data();
    while (reinterpret_cast<std::uintptr_t>(base) % 64 != 0) ++base;
    Arrays a{base, base + stride, base + 2 * stride, base + 3 * stride, base + 4 * stride, base + 5 * stride};
    for (int i = 0; i < padded; ++i) {
        // Padding particles sit far apart from everything: r^-6 underflows to zero.
        const bool real = i < count;
        a.x[i] = real ? x[3 * i] : 1e80 * (i - count + 1);
        a.y[i] = real ? x[3 * i + 1] : 0.0;
        a.z[i] = real ? x[3 * i + 2] : 0.0;
        a.gx[i] = a.gy[i] = a.gz[i] = 0.0;
    }
    double f = 0.0;
#if defined(__GNUC__)
#if defined(__x86_64__)
    f = hasAvx2() ? sweepAvx2(a, count, padded) : sweepBase(a, count, padded);
#else
    f = sweepBase(a, count, padded);
#endif
#endif
    for (int k = 0; k < n; ++k) g[k] = 0.0;
    for (int i = 0; i < count; ++i) {
        g[3 * i] = a.gx[i] * 12.0;
        g[3 * i + 1] = a.gy[i] * 12.0;
        g[3 * i + 2] = a.gz[i] * 12.0;
    }
    return f;
}
