// Sweeps of the Lennard-Jones pair term (see LjSweeps.h).
#include "numerics/LjSweeps.h"

#include <cstdint>
#include <cstring>

#include "common/PairTerm.h"

namespace numerics {

using common::ljInverseSixth;
using common::ljPairSlope;

// Every sweep here adds a pair's energy as f = (h h + f) - 2 h: h h joins the running
// sum before 2 h leaves it. That is not f + V (V rounded first), so the sums are not the
// viewer's to the last bit; kelvix's outputs and every result written from these sweeps
// are made with this order, so it stays.

namespace {

inline double raisedSquaredDistance(double r2)
{
    return r2 < kMinSquaredDistance ? kMinSquaredDistance : r2;
}

}  // namespace

double LjSweepEnergy(int n, const double* x)
{
    double f = 0.0;
    const int count = n / 3;
    for (int i = 0; i < count - 1; ++i) {
        for (int j = i + 1; j < count; ++j) {
            double dx = x[3 * i] - x[3 * j];
            double dy = x[3 * i + 1] - x[3 * j + 1];
            double dz = x[3 * i + 2] - x[3 * j + 2];
            double r2 = raisedSquaredDistance(dx * dx + dy * dy + dz * dz);
            double h = ljInverseSixth(r2);
            f = (h * h + f) - 2.0 * h;
        }
    }
    return f;
}

void LjSweepGradient(int n, const double* x, double* g)
{
    for (int k = 0; k < n; ++k) g[k] = 0.0;
    const int count = n / 3;
    for (int i = 0; i < count - 1; ++i) {
        for (int j = i + 1; j < count; ++j) {
            double dx = x[3 * i] - x[3 * j];
            double dy = x[3 * i + 1] - x[3 * j + 1];
            double dz = x[3 * i + 2] - x[3 * j + 2];
            double r2 = raisedSquaredDistance(dx * dx + dy * dy + dz * dz);
            double h = ljInverseSixth(r2);
            double c = ljPairSlope(h, r2);
            g[3 * i] = g[3 * i] + c * dx;
            g[3 * i + 1] = g[3 * i + 1] + c * dy;
            g[3 * i + 2] = g[3 * i + 2] + c * dz;
            g[3 * j] = g[3 * j] - c * dx;
            g[3 * j + 1] = g[3 * j + 1] - c * dy;
            g[3 * j + 2] = g[3 * j + 2] - c * dz;
        }
    }
    for (int k = 0; k < n; ++k) g[k] = g[k] * 12.0;
}

// ---- fused sweep ---------------------------------------------------------------------
//
// The coordinates are copied into one array per axis, so the terms of a row (particle i
// against j = i+1..N) can be computed several pairs at a time: two in the base SSE2
// registers, four where the processor has AVX. The per-pair terms that
// only depend on the pair (h*h, 2h, c*d) and the updates of g_j, which are independent
// for each j, are done in vector lanes; the running energy and g_i then take the terms
// one pair after the other in j order, exactly as the scalar sweeps add them. Each
// vector lane performs the same IEEE operations as the scalar code, so the sums are
// bit-for-bit equal.

namespace {

// The per-axis arrays one sweep works on, in the caller's LjSweepScratch.
struct FusedScratch {
    double* x;
    double* y;
    double* z;
    double* gx;
    double* gy;
    double* gz;
};

bool baseOnlySweep = false;

// One pair (i, j) in scalar form: energy term, g_i and g_j.
inline void addPair(const FusedScratch& s, double xi, double yi, double zi, int j,
                    double& f, double& gxi, double& gyi, double& gzi,
                    double* gx, double* gy, double* gz)
{
    double dx = xi - s.x[j];
    double dy = yi - s.y[j];
    double dz = zi - s.z[j];
    double r2 = raisedSquaredDistance(dx * dx + dy * dy + dz * dz);
    double h = ljInverseSixth(r2);
    f = (h * h + f) - 2.0 * h;
    double c = ljPairSlope(h, r2);
    gxi = gxi + c * dx;
    gyi = gyi + c * dy;
    gzi = gzi + c * dz;
    gx[j] = gx[j] - c * dx;
    gy[j] = gy[j] - c * dy;
    gz[j] = gz[j] - c * dz;
}

#if defined(__GNUC__)
// The lane helpers are always inlined, so passing lanes by value never crosses a call.
#pragma GCC diagnostic ignored "-Wpsabi"

// W doubles processed side by side: 2 fill the base SSE2 registers, 4 the AVX ones.
template <int W>
struct LaneType;
template <>
struct LaneType<2> {
    typedef double type __attribute__((vector_size(2 * sizeof(double))));
};
template <>
struct LaneType<4> {
    typedef double type __attribute__((vector_size(4 * sizeof(double))));
};

template <int W>
inline __attribute__((always_inline)) typename LaneType<W>::type loadLanes(const double* p)
{
    typename LaneType<W>::type v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <int W>
inline __attribute__((always_inline)) void storeLanes(double* p, typename LaneType<W>::type v)
{
    std::memcpy(p, &v, sizeof v);
}

// All rows, W pairs per step, the rest of each row pair by pair; returns the energy.
// The pair terms are computed in lanes and the g_j updates stored back in lanes; the
// running energy and g_i then take the W terms one after the other in j order. The sums
// live in locals so that they stay in registers. The serial energy sum (two dependent
// additions per pair) bounds the speed; the lanes keep everything else off that path.
template <int W>
inline __attribute__((always_inline)) double sweepRows(FusedScratch& s, int count)
{
    typedef typename LaneType<W>::type Lanes;
    const Lanes floor = Lanes{} + kMinSquaredDistance;
    double f = 0.0;
    for (int i = 0; i < count - 1; ++i) {
        const double xi = s.x[i], yi = s.y[i], zi = s.z[i];
        double gxi = s.gx[i], gyi = s.gy[i], gzi = s.gz[i];
        int j = i + 1;
#pragma GCC unroll 2
        for (; j + W <= count; j += W) {
            Lanes dx = xi - loadLanes<W>(s.x + j);
            Lanes dy = yi - loadLanes<W>(s.y + j);
            Lanes dz = zi - loadLanes<W>(s.z + j);
            Lanes r2 = dx * dx + dy * dy + dz * dz;
            r2 = r2 < floor ? floor : r2;
            Lanes h = ljInverseSixth(r2);
            Lanes hh = h * h;
            Lanes twoH = 2.0 * h;
            Lanes c = ljPairSlope(h, r2);
            Lanes cx = c * dx, cy = c * dy, cz = c * dz;
            storeLanes<W>(s.gx + j, loadLanes<W>(s.gx + j) - cx);
            storeLanes<W>(s.gy + j, loadLanes<W>(s.gy + j) - cy);
            storeLanes<W>(s.gz + j, loadLanes<W>(s.gz + j) - cz);
            for (int k = 0; k < W; ++k) {
                f = (hh[k] + f) - twoH[k];
                gxi = gxi + cx[k];
                gyi = gyi + cy[k];
                gzi = gzi + cz[k];
            }
        }
        for (; j < count; ++j) addPair(s, xi, yi, zi, j, f, gxi, gyi, gzi, s.gx, s.gy, s.gz);
        s.gx[i] = gxi;
        s.gy[i] = gyi;
        s.gz[i] = gzi;
    }
    return f;
}

double sweepBase(FusedScratch& s, int count) { return sweepRows<2>(s, count); }

#if defined(__x86_64__) || defined(__i386__)
#define NUMERICS_AVX_SWEEP 1
__attribute__((target("avx"))) double sweepAvx(FusedScratch& s, int count)
{
    return sweepRows<4>(s, count);
}

bool cpuHasAvx()
{
    static const bool has = __builtin_cpu_supports("avx");
    return has;
}
#endif

#else  // no vector extensions: the same order in plain scalar code

double sweepBase(FusedScratch& s, int count)
{
    double f = 0.0;
    for (int i = 0; i < count - 1; ++i) {
        double gxi = s.gx[i], gyi = s.gy[i], gzi = s.gz[i];
        for (int j = i + 1; j < count; ++j)
            addPair(s, s.x[i], s.y[i], s.z[i], j, f, gxi, gyi, gzi, s.gx, s.gy, s.gz);
        s.gx[i] = gxi;
        s.gy[i] = gyi;
        s.gz[i] = gzi;
    }
    return f;
}
#endif

// Copies the coordinates into the per-axis arrays, sweeps and scales the gradient.
void fusedSweep(FusedScratch& s, int n, const double* x, double& f, double* g)
{
    const int count = n / 3;
    for (int i = 0; i < count; ++i) {
        s.x[i] = x[3 * i];
        s.y[i] = x[3 * i + 1];
        s.z[i] = x[3 * i + 2];
        s.gx[i] = s.gy[i] = s.gz[i] = 0.0;
    }
#if defined(NUMERICS_AVX_SWEEP)
    f = !baseOnlySweep && cpuHasAvx() ? sweepAvx(s, count) : sweepBase(s, count);
#else
    f = sweepBase(s, count);
#endif
    for (int k = 0; k < n; ++k) g[k] = 0.0;
    for (int i = 0; i < count; ++i) {
        g[3 * i] = s.gx[i] * 12.0;
        g[3 * i + 1] = s.gy[i] * 12.0;
        g[3 * i + 2] = s.gz[i] * 12.0;
    }
}

}  // namespace

void LjEnergyGradientScratch(int n, const double* x, double& f, double* g, LjSweepScratch& scratch)
{
    const std::size_t count = static_cast<std::size_t>(n > 0 ? n / 3 : 0);
    // Each axis starts on its own 64-byte boundary (8 doubles).
    const std::size_t stride = (count + 7) / 8 * 8;
    if (scratch.values_.size() < 6 * stride + 8) scratch.values_.assign(6 * stride + 8, 0.0);
    double* base = scratch.values_.data();
    while (reinterpret_cast<std::uintptr_t>(base) % 64 != 0) ++base;
    FusedScratch s{base, base + stride, base + 2 * stride, base + 3 * stride, base + 4 * stride,
                   base + 5 * stride};
    fusedSweep(s, n, x, f, g);
}

void LjFusedSweepBaseOnly(bool baseOnly) { baseOnlySweep = baseOnly; }

}  // namespace numerics
