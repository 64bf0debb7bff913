// Lennard-Jones energy and gradient in eight independent lanes (see LjFastSweep.h).
#include "numerics/LjFastSweep.h"

#include <atomic>
#include <cstdint>
#include <cstring>

#include "common/PairTerm.h"
#include "numerics/LjSweeps.h"

namespace numerics {

using common::ljEnergyOfInverseSixth;
using common::ljInverseSixth;
using common::ljPairSlopeFast;

namespace {

std::atomic<int> forcedWidth{0};

// ---- the reference: plain scalar code in the lane order ------------------------------

// The eight lane sums of a row or of the energy, added in their fixed order: lanes k and
// k + 4 first, then the four results pairwise.
inline double laneTotal(const double* l)
{
    const double m0 = l[0] + l[4], m1 = l[1] + l[5], m2 = l[2] + l[6], m3 = l[3] + l[7];
    return (m0 + m1) + (m2 + m3);
}

// Every pair once, i < j, lane j mod 8; the row sums kept apart until the end.
double sweepScalar(const LjLaneArrays& a)
{
    const int count = a.count;
    double e[8] = {};
    double* rx = a.rows;
    double* ry = rx + a.padded;
    double* rz = ry + a.padded;
    for (int i = 0; i < count; ++i) {
        const double xi = a.x[i], yi = a.y[i], zi = a.z[i];
        double gxi[8] = {}, gyi[8] = {}, gzi[8] = {};
        for (int j = i + 1; j < count; ++j) {
            const int lane = j & 7;
            const double dx = xi - a.x[j];
            const double dy = yi - a.y[j];
            const double dz = zi - a.z[j];
            double r2 = dx * dx + dy * dy + dz * dz;
            r2 = r2 < kMinSquaredDistance ? kMinSquaredDistance : r2;
            const double t = 1.0 / r2;
            const double h = ljInverseSixth(r2);
            e[lane] += ljEnergyOfInverseSixth(h);
            const double c = ljPairSlopeFast(h, t);
            const double cx = c * dx, cy = c * dy, cz = c * dz;
            gxi[lane] += cx;
            gyi[lane] += cy;
            gzi[lane] += cz;
            a.gx[j] = a.gx[j] - cx;
            a.gy[j] = a.gy[j] - cy;
            a.gz[j] = a.gz[j] - cz;
        }
        rx[i] = laneTotal(gxi);
        ry[i] = laneTotal(gyi);
        rz[i] = laneTotal(gzi);
    }
    return laneTotal(e);
}

#if defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wpsabi"
#define LANES_INLINE inline __attribute__((always_inline))

typedef double V4 __attribute__((vector_size(32)));
typedef long long M4 __attribute__((vector_size(32)));
typedef double V8 __attribute__((vector_size(64)));
typedef long long M8 __attribute__((vector_size(64)));

template <int W>
struct Lanes;
template <>
struct Lanes<4> {
    typedef V4 V;
    typedef M4 M;
    static LANES_INLINE M index() { return M{0, 1, 2, 3}; }
};
template <>
struct Lanes<8> {
    typedef V8 V;
    typedef M8 M;
    static LANES_INLINE M index() { return M{0, 1, 2, 3, 4, 5, 6, 7}; }
};

template <class V>
LANES_INLINE V load(const double* p)
{
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
template <class V>
LANES_INLINE void store(double* p, V v)
{
    std::memcpy(p, &v, sizeof v);
}

// The four lanes of a block of eight starting at lane q (0, 4).
template <int Q>
LANES_INLINE V4 quarter(V8 v)
{
    return __builtin_shufflevector(v, v, Q, Q + 1, Q + 2, Q + 3);
}

// Eight lane sums (lanes k and k + 4 already added, as laneTotal does) in laneTotal's order.
LANES_INLINE double total(V4 m) { return (m[0] + m[1]) + (m[2] + m[3]); }

// The lane sums of the energy and of g_i, W at a time: lanes q .. q + W - 1 of the eight.
template <int W>
struct Sums {
    typedef typename Lanes<W>::V V;
    V e, gx, gy, gz;
};

// Pairs (i, j .. j+W-1): their terms computed W at a time, the g_j updates stored back,
// and the terms added into the lane sums s (lanes j mod 8 .. j mod 8 + W - 1).
template <int W>
LANES_INLINE void block(const LjLaneArrays& a, int i, int j, double xi, double yi, double zi, Sums<W>& s)
{
    typedef typename Lanes<W>::V V;
    typedef typename Lanes<W>::M M;
    const V floor = V{} + kMinSquaredDistance;
    const V dx = xi - load<V>(a.x + j);
    const V dy = yi - load<V>(a.y + j);
    const V dz = zi - load<V>(a.z + j);
    V r2 = dx * dx + dy * dy + dz * dz;
    r2 = r2 < floor ? floor : r2;
    const V t = 1.0 / r2;
    const V h = ljInverseSixth(r2);
    V pe = ljEnergyOfInverseSixth(h);
    V c = ljPairSlopeFast(h, t);
    if (j <= i) {   // the row's first blocks: lanes at or before i add zeros
        const M keep = Lanes<W>::index() + j > i;
        pe = keep ? pe : V{};
        c = keep ? c : V{};
    }
    const V cx = c * dx, cy = c * dy, cz = c * dz;
    store<V>(a.gx + j, load<V>(a.gx + j) - cx);
    store<V>(a.gy + j, load<V>(a.gy + j) - cy);
    store<V>(a.gz + j, load<V>(a.gz + j) - cz);
    s.e += pe;
    s.gx += cx;
    s.gy += cy;
    s.gz += cz;
}

// The eight lane sums as W-wide parts: one part of eight, or lanes 0..3 and 4..7.
template <int W>
struct Eight;
template <>
struct Eight<8> {
    Sums<8> s;
    LANES_INLINE void clearRow() { s.gx = s.gy = s.gz = V8{}; }
    LANES_INLINE void take(const LjLaneArrays& a, int i, int j, double xi, double yi, double zi)
    {
        block<8>(a, i, j, xi, yi, zi, s);
    }
    static LANES_INLINE V4 fold(V8 v) { return quarter<0>(v) + quarter<4>(v); }
    LANES_INLINE double gx() const { return total(fold(s.gx)); }
    LANES_INLINE double gy() const { return total(fold(s.gy)); }
    LANES_INLINE double gz() const { return total(fold(s.gz)); }
    LANES_INLINE double e() const { return total(fold(s.e)); }
};
template <>
struct Eight<4> {
    Sums<4> low, high;
    LANES_INLINE void clearRow() { low.gx = low.gy = low.gz = high.gx = high.gy = high.gz = V4{}; }
    LANES_INLINE void take(const LjLaneArrays& a, int i, int j, double xi, double yi, double zi)
    {
        block<4>(a, i, j, xi, yi, zi, low);
        block<4>(a, i, j + 4, xi, yi, zi, high);
    }
    LANES_INLINE double gx() const { return total(low.gx + high.gx); }
    LANES_INLINE double gy() const { return total(low.gy + high.gy); }
    LANES_INLINE double gz() const { return total(low.gz + high.gz); }
    LANES_INLINE double e() const { return total(low.e + high.e); }
};

// All rows in blocks of eight on multiples of eight, from the block holding i + 1 to the
// row's last real particle: every row loads and stores the same blocks, which the
// processor forwards from one row to the next whole. A row's sum goes to rows, not into
// g_i, which later rows' blocks load: a store of one value into a block that is loaded
// whole soon after would stall the load.
template <int W>
LANES_INLINE double sweepLanes(const LjLaneArrays& arrays)
{
    const LjLaneArrays a = arrays;   // the pointers in registers: the stores cannot touch them
    const int count = a.count;
    const int end = (count + 7) / 8 * 8;
    double* rx = a.rows;
    double* ry = rx + a.padded;
    double* rz = ry + a.padded;
    Eight<W> s{};
    for (int i = 0; i < count - 1; ++i) {
        const double xi = a.x[i], yi = a.y[i], zi = a.z[i];
        s.clearRow();
        for (int j = (i + 1) & -8; j < end; j += 8) s.take(a, i, j, xi, yi, zi);
        rx[i] = s.gx();
        ry[i] = s.gy();
        rz[i] = s.gz();
    }
    rx[count - 1] = ry[count - 1] = rz[count - 1] = 0.0;
    return s.e();
}

// Four-wide blocks on the base instruction set: each four-wide operation is two of the
// base registers' pairs.
double sweepBase(const LjLaneArrays& a) { return sweepLanes<4>(a); }

#if defined(__x86_64__)
#define NUMERICS_WIDE_LANES 1
__attribute__((target("avx2"))) double sweepAvx2(const LjLaneArrays& a) { return sweepLanes<4>(a); }
__attribute__((target("avx512f"))) double sweepAvx512(const LjLaneArrays& a) { return sweepLanes<8>(a); }
#endif
#else
double sweepBase(const LjLaneArrays& a) { return sweepScalar(a); }
#endif

int widest()
{
#if defined(NUMERICS_WIDE_LANES)
    static const int w = __builtin_cpu_supports("avx512f") ? 8 : __builtin_cpu_supports("avx2") ? 4 : 2;
    return w;
#else
    return 2;
#endif
}

}  // namespace

int LjLaneSweepWidest() { return widest(); }

void LjLaneSweepWidth(int width)
{
    forcedWidth.store(width, std::memory_order_relaxed);
}

int LjLaneSweepWidthInUse()
{
    const int w = forcedWidth.load(std::memory_order_relaxed);
    return w == 1 || (w >= 2 && w <= widest() && (w & (w - 1)) == 0) ? w : widest();
}

namespace {

double sweepWidth(const LjLaneArrays& a)
{
    switch (LjLaneSweepWidthInUse()) {
    case 1:
        return sweepScalar(a);
#if defined(NUMERICS_WIDE_LANES)
    case 8:
        return sweepAvx512(a);
    case 4:
        return sweepAvx2(a);
#endif
    default:
        return sweepBase(a);
    }
}

}  // namespace

double LjLaneSweep(const LjLaneArrays& a)
{
    if (a.count <= 0) return 0.0;
    const std::size_t bytes = static_cast<std::size_t>(a.padded) * sizeof(double);
    std::memset(a.gx, 0, bytes);
    std::memset(a.gy, 0, bytes);
    std::memset(a.gz, 0, bytes);
    const double f = sweepWidth(a);
    // What the earlier rows took from g_i, then the row's own sum; times 12.
    const double* rx = a.rows;
    const double* ry = rx + a.padded;
    const double* rz = ry + a.padded;
    for (int i = 0; i < a.count; ++i) {
        a.gx[i] = (a.gx[i] + rx[i]) * 12.0;
        a.gy[i] = (a.gy[i] + ry[i]) * 12.0;
        a.gz[i] = (a.gz[i] + rz[i]) * 12.0;
    }
    return f;
}

double LjFastEnergyGradient(int n, const double* x, double* g, LjFastScratch& scratch)
{
    const int count = n > 0 ? n / 3 : 0;
    const int padded = LjLanePadded(count);
    const std::size_t stride = static_cast<std::size_t>(padded);
    if (scratch.values.size() < 9 * stride + 8) scratch.values.assign(9 * stride + 8, 0.0);
    double* base = scratch.values.data();
    while (reinterpret_cast<std::uintptr_t>(base) % 64 != 0) ++base;
    double* ax = base;
    double* ay = base + stride;
    double* az = base + 2 * stride;
    for (int i = 0; i < padded; ++i) {
        const bool real = i < count;
        ax[i] = real ? x[3 * i] : LjLanePaddingX(i, count);
        ay[i] = real ? x[3 * i + 1] : 0.0;
        az[i] = real ? x[3 * i + 2] : 0.0;
    }
    const LjLaneArrays a{ax, ay, az, base + 3 * stride, base + 4 * stride, base + 5 * stride, base + 6 * stride,
                         count, padded};
    const double f = LjLaneSweep(a);
    for (int k = 0; k < n; ++k) g[k] = 0.0;
    for (int i = 0; i < count; ++i) {
        g[3 * i] = a.gx[i];
        g[3 * i + 1] = a.gy[i];
        g[3 * i + 2] = a.gz[i];
    }
    return f;
}

}  // namespace numerics
