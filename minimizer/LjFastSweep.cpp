// Lennard-Jones energy and gradient in independent lanes (see LjFastSweep.h).
#include "minimizer/LjFastSweep.h"

#include <cstdint>
#include <cstring>

#include "minimizer/LjObjective.h"

namespace {

// Borrowed pointers into the caller's scratch, one array per component so that four neighbouring
// particles load as one vector. The gradient arrays hold sums without the common factor 12.
struct Arrays {
    double *x, *y, *z, *gx, *gy, *gz;
};

#if defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wpsabi"
typedef double V4 __attribute__((vector_size(32)));

// Copying through memcpy sets no alignment condition on p and breaks no aliasing rule.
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
            // Lanes closer than the floor are raised to it. The row's own lane, where r2 is 0,
            // also passes here before it is masked.
            r2 = r2 < floor ? floor : r2;
            V4 t = 1.0 / r2;
            V4 h = t * t * t;
            V4 pe = h * h - 2.0 * h;
            // One twelfth of the factor that turns dx into dE/dx. At r = 1, h is 1, so pe is -1
            // and c is 0, the bottom of the well.
            V4 c = (h - h * h) * t;
            // Only a row's first block can hold lanes at or before i. For i = 5 it starts at j =
            // 4: lanes 4 and 5 are dropped and 6 and 7 kept. Pair 4-5 was already counted by row
            // 4, so keeping it would count it twice.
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
            // Particle j takes the opposite of what i takes. Masked lanes subtract zero, so the
            // entry of i is untouched until its row total is added after the loop.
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
// The same sweep, inlined here so that it is built with AVX2 and FMA instructions. It may run only
// after hasAvx2 has returned true.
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

// Copies the interleaved coordinates into padded component arrays, sweeps them, writes the
// gradient to g and returns the energy. The scratch grows when too small and is otherwise reused,
// so concurrent calls need separate ones.
double LjFastEnergyGradient(int n, const double* x, double* g, LjFastScratch& scratch)
{
    const int count = n / 3;
    const int padded = (count + 3) / 4 * 4;
    // A multiple of four doubles, so every array starts on a 32-byte boundary once base is aligned
    // to 64. The 8 spare values allocated below leave room to move base forward.
    const std::size_t stride = static_cast<std::size_t>(padded + 8);
    if (scratch.values.size() < 6 * stride + 8) scratch.values.assign(6 * stride + 8, 0.0);
    double* base = scratch.values.data();
    while (reinterpret_cast<std::uintptr_t>(base) % 64 != 0) ++base;
    Arrays a{base, base + stride, base + 2 * stride, base + 3 * stride, base + 4 * stride, base + 5 * stride};
    for (int i = 0; i < padded; ++i) {
        // Padding particles sit far apart from everything: r^-6 underflows to zero.
        const bool real = i < count;
        // With 5 particles, slots 5 to 7 get x = 1e80, 2e80 and 3e80. Their squares stay finite,
        // while the cubed inverse square is far below the smallest double.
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
    // Clears also the one or two trailing entries that belong to no whole particle when n is not a
    // multiple of 3.
    for (int k = 0; k < n; ++k) g[k] = 0.0;
    for (int i = 0; i < count; ++i) {
        g[3 * i] = a.gx[i] * 12.0;
        g[3 * i + 1] = a.gy[i] * 12.0;
        g[3 * i + 2] = a.gz[i] * 12.0;
    }
    return f;
}

#include <algorithm>
#include <cmath>

// Lists for each particle i the partners j > i within cutoff plus skin. Particles are first sorted
// into cells at least that wide, so only a cell and its direct neighbours need searching.
void LjCutoffObjective::build(int count, const double* x)
{
    ++builds_;
    built_.assign(x, x + 3 * count);
    const double reach = cutoff_ + skin_;
    const double reach2 = reach * reach;
    double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
    for (int i = 0; i < count; ++i)
        for (int d = 0; d < 3; ++d) {
            lo[d] = std::min(lo[d], x[3 * i + d]);
            hi[d] = std::max(hi[d], x[3 * i + d]);
        }
    int cells[3];
    // An extent of 10 with a reach of 3 gives 4 cells. The cap of 200 bounds the grid's memory;
    // particles beyond it share the last cell, which costs time but loses no pair.
    for (int d = 0; d < 3; ++d) cells[d] = std::max(1, std::min(200, static_cast<int>((hi[d] - lo[d]) / reach) + 1));
    const auto cellOf = [&](int i, int d) {
        const int c = static_cast<int>((x[3 * i + d] - lo[d]) / reach);
        return std::min(cells[d] - 1, std::max(0, c));
    };
    const int total = cells[0] * cells[1] * cells[2];
    std::vector<int> head(static_cast<std::size_t>(total), -1), next(static_cast<std::size_t>(count), -1);
    // Going backwards while inserting at the head leaves each cell's chain in ascending order,
    // ended by -1.
    for (int i = count - 1; i >= 0; --i) {
        const int c = (cellOf(i, 0) * cells[1] + cellOf(i, 1)) * cells[2] + cellOf(i, 2);
        next[static_cast<std::size_t>(i)] = head[static_cast<std::size_t>(c)];
        head[static_cast<std::size_t>(c)] = i;
    }
    start_.assign(static_cast<std::size_t>(count) + 1, 0);
    pairs_.clear();
    for (int i = 0; i < count; ++i) {
        // The partners of i occupy pairs_ from start_[i] up to, but not including, start_[i + 1];
        // the extra last entry closes the final row.
        start_[static_cast<std::size_t>(i)] = static_cast<int>(pairs_.size());
        const int ci[3] = {cellOf(i, 0), cellOf(i, 1), cellOf(i, 2)};
        for (int a = std::max(0, ci[0] - 1); a <= std::min(cells[0] - 1, ci[0] + 1); ++a)
            for (int b = std::max(0, ci[1] - 1); b <= std::min(cells[1] - 1, ci[1] + 1); ++b)
                for (int c = std::max(0, ci[2] - 1); c <= std::min(cells[2] - 1, ci[2] + 1); ++c)
                    for (int j = head[static_cast<std::size_t>((a * cells[1] + b) * cells[2] + c)]; j >= 0;
                         j = next[static_cast<std::size_t>(j)]) {
                        if (j <= i) continue;
                        const double dx = x[3 * i] - x[3 * j], dy = x[3 * i + 1] - x[3 * j + 1], dz = x[3 * i + 2] - x[3 * j + 2];
                        if (dx * dx + dy * dy + dz * dz < reach2) pairs_.push_back(j);
                    }
    }
    start_[static_cast<std::size_t>(count)] = static_cast<int>(pairs_.size());
}

// Sums the pair energy cut off at cutoff_, shifted so that both value and slope reach zero there.
// The pair list is kept between calls and rebuilt only when the particle count changes or a
// particle has moved too far.
double LjCutoffObjective::evaluate(int n, const double* x, double* g)
{
    const int count = n / 3;
    bool rebuild = static_cast<int>(built_.size()) != 3 * count;
    // Half the skin, squared. Two particles that each move at most that far approach by at most
    // one skin, so a pair left off the list is still no closer than the cutoff.
    const double limit2 = skin_ * skin_ / 4.0;
    for (int i = 0; i < count && !rebuild; ++i) {
        const double dx = x[3 * i] - built_[static_cast<std::size_t>(3 * i)];
        const double dy = x[3 * i + 1] - built_[static_cast<std::size_t>(3 * i + 1)];
        const double dz = x[3 * i + 2] - built_[static_cast<std::size_t>(3 * i + 2)];
        rebuild = dx * dx + dy * dy + dz * dz > limit2;
    }
    if (rebuild) build(count, x);

    const double rc2 = cutoff_ * cutoff_;
    const double tc = 1.0 / rc2, hc = tc * tc * tc;
    // For a cutoff of 2, hc is 1/64 and vc about -0.0310.
    const double vc = hc * hc - 2.0 * hc;
    const double dvc = 6.0 * (hc - hc * hc) * tc;   // dV/d(r^2) at rc: (-6 h^2 + 6 h) / r^2
    for (int k = 0; k < n; ++k) g[k] = 0.0;
    double e = 0.0;
    for (int i = 0; i < count; ++i) {
        const double xi = x[3 * i], yi = x[3 * i + 1], zi = x[3 * i + 2];
        double gxi = 0.0, gyi = 0.0, gzi = 0.0;
        for (int p = start_[static_cast<std::size_t>(i)]; p < start_[static_cast<std::size_t>(i) + 1]; ++p) {
            const int j = pairs_[static_cast<std::size_t>(p)];
            const double dx = xi - x[3 * j], dy = yi - x[3 * j + 1], dz = zi - x[3 * j + 2];
            double r2 = dx * dx + dy * dy + dz * dz;
            // The list reaches one skin past the cutoff, so it also holds pairs that must not
            // contribute now.
            if (r2 >= rc2) continue;
            if (r2 < kMinSquaredDistance) r2 = kMinSquaredDistance;
            const double t = 1.0 / r2, h = t * t * t;
            e += h * h - 2.0 * h - vc - (r2 - rc2) * dvc;
            // dE/dx = 2 dx dV/d(r^2); 12 (h - h^2) / r^2 = 2 dV/d(r^2) of the plain pair
            const double c = 12.0 * (h - h * h) * t - 2.0 * dvc;
            gxi += c * dx;
            gyi += c * dy;
            gzi += c * dz;
            g[3 * j] -= c * dx;
            g[3 * j + 1] -= c * dy;
            g[3 * j + 2] -= c * dz;
        }
        // Added, not assigned: earlier rows have already left their share for i in g.
        g[3 * i] += gxi;
        g[3 * i + 1] += gyi;
        g[3 * i + 2] += gzi;
    }
    return e;
}
