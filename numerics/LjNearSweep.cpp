// The near pairs of a large cluster, in blocks of eight sorted slots (see LjNearSweep.h).
#include "numerics/LjNearSweep.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "common/PairTerm.h"
#include "numerics/LjFastSweep.h"
#include "numerics/LjSweeps.h"

namespace numerics {

using common::ljEnergyOfInverseSixth;
using common::ljInverseSixth;
using common::ljPairSlopeFast;

namespace {

constexpr int kBlock = 8;
// Side of the grid's columns in x and y. A block of eight consecutive slots then spans
// about one column and a short stretch of z. Measured at 1000 particles (rc 2, skin
// 0.2): 1.5 and 1.8 list the fewest pairs, 1.2 takes 5 % longer, 1.0 and 2.2 10 %.
constexpr double kColumnSide = 1.5;

// The constants of the cut-off pair term.
struct Cut {
    double rc2, vc, dvc, sc;
    explicit Cut(double rc)
    {
        rc2 = rc * rc;
        const double t = 1.0 / rc2;
        const double h = ljInverseSixth(rc2);
        vc = ljEnergyOfInverseSixth(h);
        sc = ljPairSlopeFast(h, t);   // a sixth of dV/d(r^2) at rc
        dvc = 6.0 * sc;
    }
};

// The slots' arrays: positions, gradient and row sums, each padded to a whole block.
struct Slots {
    const double *x, *y, *z;
    double *gx, *gy, *gz, *rx, *ry, *rz;
};

// Eight lane sums added as the lane sweep adds its own: lanes k and k + 4 first, then the
// four results pairwise.
inline double total(const double* l)
{
    const double m0 = l[0] + l[4], m1 = l[1] + l[5], m2 = l[2] + l[6], m3 = l[3] + l[7];
    return (m0 + m1) + (m2 + m3);
}

#if defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wpsabi"
#define NEAR_INLINE inline __attribute__((always_inline))
typedef double V2 __attribute__((vector_size(16)));
typedef long long M2 __attribute__((vector_size(16)));
typedef double V4 __attribute__((vector_size(32)));
typedef long long M4 __attribute__((vector_size(32)));
typedef double V8 __attribute__((vector_size(64)));
typedef long long M8 __attribute__((vector_size(64)));
#else
#define NEAR_INLINE inline
#endif

// One lane at a time: the reference the wider forms are held to.
struct Scalar {
    static constexpr int kWidth = 1;
    typedef double V;
    static NEAR_INLINE V load(const double* p) { return *p; }
    static NEAR_INLINE void store(double* p, V v) { *p = v; }
    static NEAR_INLINE V splat(double v) { return v; }
    // Zeros for the lanes at or before slot i of the lanes from slot u on.
    static NEAR_INLINE void after(int i, int u, V& a, V& b)
    {
        if (u <= i) a = b = 0.0;
    }
    static NEAR_INLINE void into(double* sums, V v) { sums[0] += v; }
    static NEAR_INLINE void flags(long long* out, bool m) { *out = m ? -1 : 0; }
    static NEAR_INLINE double least(V v) { return v; }
};

#if defined(__GNUC__)
template <class VT, class MT, int W>
struct Vector {
    static constexpr int kWidth = W;
    typedef VT V;
    static NEAR_INLINE V load(const double* p)
    {
        V v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    static NEAR_INLINE void store(double* p, V v) { std::memcpy(p, &v, sizeof v); }
    static NEAR_INLINE V splat(double v) { return V{} + v; }
    static NEAR_INLINE MT index()
    {
        MT m;
        for (int k = 0; k < W; ++k) m[k] = k;
        return m;
    }
    static NEAR_INLINE void after(int i, int u, V& a, V& b)
    {
        const MT keep = index() + u > i;
        a = keep ? a : V{};
        b = keep ? b : V{};
    }
    static NEAR_INLINE void into(double* sums, V v)
    {
        V s = load(sums);
        store(sums, s + v);
    }
    static NEAR_INLINE void flags(long long* out, const MT& m) { std::memcpy(out, &m, sizeof m); }
    // The least of the lanes, as a tree of pairwise minima (exact in any order).
    static NEAR_INLINE double least(V v)
    {
        if constexpr (W == 8) {
            V a = __builtin_shufflevector(v, v, 4, 5, 6, 7, 0, 1, 2, 3);
            v = a < v ? a : v;
            a = __builtin_shufflevector(v, v, 2, 3, 0, 1, 6, 7, 4, 5);
            v = a < v ? a : v;
            a = __builtin_shufflevector(v, v, 1, 0, 3, 2, 5, 4, 7, 6);
            v = a < v ? a : v;
        } else if constexpr (W == 4) {
            V a = __builtin_shufflevector(v, v, 2, 3, 0, 1);
            v = a < v ? a : v;
            a = __builtin_shufflevector(v, v, 1, 0, 3, 2);
            v = a < v ? a : v;
        } else {
            const V a = __builtin_shufflevector(v, v, 1, 0);
            v = a < v ? a : v;
        }
        return v[0];
    }
};
typedef Vector<V2, M2, 2> Pairs;
typedef Vector<V4, M4, 4> Quads;
typedef Vector<V8, M8, 8> Eights;
#endif

// The pairs of slot i with the block of eight slots from first on, W lanes at a time,
// into the row's lane sums (e, gx, gy, gz: sum k for lane k). kOwn: the block is the
// row's own, whose slots at or before i add zeros.
template <class L, bool kOwn>
NEAR_INLINE void sweepBlock(const Slots& a, int i, int first, typename L::V xi, typename L::V yi, typename L::V zi,
                            const Cut& cut, double* e, double* gx, double* gy, double* gz)
{
    typedef typename L::V V;
    constexpr int W = L::kWidth;
    const double rc2 = cut.rc2, vc = cut.vc, dvc = cut.dvc, sc = cut.sc;
    const V floor = L::splat(kMinSquaredDistance), cut2 = L::splat(rc2);
    for (int q = 0; q < kBlock; q += W) {
        const int u = first + q;
        const V dx = xi - L::load(a.x + u);
        const V dy = yi - L::load(a.y + u);
        const V dz = zi - L::load(a.z + u);
        const V d2 = dx * dx + dy * dy + dz * dz;
        const V r2 = d2 < floor ? floor : d2;
        const V t = 1.0 / r2;
        const V h = ljInverseSixth(r2);
        // Pairs at rc or beyond add zeros.
        V pe = d2 < cut2 ? ljEnergyOfInverseSixth(h) - vc - (r2 - rc2) * dvc : L::splat(0.0);
        V c = d2 < cut2 ? ljPairSlopeFast(h, t) - sc : L::splat(0.0);
        if (kOwn && u <= i) L::after(i, u, pe, c);
        const V cx = c * dx, cy = c * dy, cz = c * dz;
        L::store(a.gx + u, L::load(a.gx + u) - cx);
        L::store(a.gy + u, L::load(a.gy + u) - cy);
        L::store(a.gz + u, L::load(a.gz + u) - cz);
        L::into(e + q, pe);
        L::into(gx + q, cx);
        L::into(gy + q, cy);
        L::into(gz + q, cz);
    }
}

// Every row's listed blocks; returns the energy. A row's first block is its own (the
// slot's own box holds it), the only one with slots at or before it. The lane sums live
// in small arrays of eight that the compiler keeps in registers.
template <class L>
NEAR_INLINE double sweepRows(const Slots& s, const int* rowStart, const int* blocks, int count, const Cut& cut)
{
    typedef typename L::V V;
    const Slots a = s;   // the pointers in registers: the stores cannot touch them
    const Cut c = cut;
    alignas(64) double e[kBlock] = {};
    for (int i = 0; i < count; ++i) {
        const V xi = L::splat(a.x[i]), yi = L::splat(a.y[i]), zi = L::splat(a.z[i]);
        alignas(64) double gx[kBlock] = {}, gy[kBlock] = {}, gz[kBlock] = {};
        const int from = rowStart[i], to = rowStart[i + 1];
        if (from < to) sweepBlock<L, true>(a, i, blocks[from], xi, yi, zi, c, e, gx, gy, gz);
        for (int b = from + 1; b < to; ++b) sweepBlock<L, false>(a, i, blocks[b], xi, yi, zi, c, e, gx, gy, gz);
        a.rx[i] = total(gx);
        a.ry[i] = total(gy);
        a.rz[i] = total(gz);
    }
    return total(e);
}

double sweepScalar(const Slots& s, const int* rowStart, const int* blocks, int count, const Cut& cut)
{
    return sweepRows<Scalar>(s, rowStart, blocks, count, cut);
}

#if defined(__GNUC__)
double sweepBase(const Slots& s, const int* rowStart, const int* blocks, int count, const Cut& cut)
{
    return sweepRows<Pairs>(s, rowStart, blocks, count, cut);
}
#if defined(__x86_64__)
#define NEAR_WIDE_LANES 1
__attribute__((target("avx2"))) double sweepAvx2(const Slots& s, const int* rowStart, const int* blocks, int count,
                                                 const Cut& cut)
{
    return sweepRows<Quads>(s, rowStart, blocks, count, cut);
}
__attribute__((target("avx512f"))) double sweepAvx512(const Slots& s, const int* rowStart, const int* blocks, int count,
                                                     const Cut& cut)
{
    return sweepRows<Eights>(s, rowStart, blocks, count, cut);
}
#endif
#else
double sweepBase(const Slots& s, const int* rowStart, const int* blocks, int count, const Cut& cut)
{
    return sweepScalar(s, rowStart, blocks, count, cut);
}
#endif

double sweepWidth(const Slots& s, const int* rowStart, const int* blocks, int count, const Cut& cut)
{
    switch (LjLaneSweepWidthInUse()) {
    case 1:
        return sweepScalar(s, rowStart, blocks, count, cut);
#if defined(NEAR_WIDE_LANES)
    case 8:
        return sweepAvx512(s, rowStart, blocks, count, cut);
    case 4:
        return sweepAvx2(s, rowStart, blocks, count, cut);
#endif
    default:
        return sweepBase(s, rowStart, blocks, count, cut);
    }
}

// The boxes within reach of a box: of the candidate boxes (bounds per axis in c[0 .. 5],
// lowest x, y, z, highest x, y, z, each of at least `padded` values, a multiple of
// eight), the ones that come within reach of the box from low to high (a point when the
// two are the same), among the first count; their numbers in first are written to out,
// the count returned. The distance tests run W boxes at a time, the same operations on
// each box as one at a time (so every width lists the same blocks); the list is then
// packed without a branch, as most tests go one way or the other at random.
template <class L>
NEAR_INLINE std::size_t listOf(const double* low, const double* high, const double* const* c, const int* first,
                               std::size_t count, std::size_t padded, double reach2, long long* keep, int* out)
{
    typedef typename L::V V;
    constexpr int W = L::kWidth;
    const V lx = L::splat(low[0]), ly = L::splat(low[1]), lz = L::splat(low[2]);
    const V hx = L::splat(high[0]), hy = L::splat(high[1]), hz = L::splat(high[2]), zero = L::splat(0.0);
    const V r2 = L::splat(reach2);
    for (std::size_t q = 0; q < padded; q += W) {
        const V ax = L::load(c[0] + q) - hx, bx = lx - L::load(c[3] + q);
        const V ay = L::load(c[1] + q) - hy, by = ly - L::load(c[4] + q);
        const V az = L::load(c[2] + q) - hz, bz = lz - L::load(c[5] + q);
        V dx = ax > bx ? ax : bx, dy = ay > by ? ay : by, dz = az > bz ? az : bz;
        dx = dx > zero ? dx : zero;
        dy = dy > zero ? dy : zero;
        dz = dz > zero ? dz : zero;
        L::flags(keep + q, dx * dx + dy * dy + dz * dz < r2);
    }
    std::size_t m = 0;
    for (std::size_t q = 0; q < count; ++q) {
        out[m] = first[q];
        m += static_cast<std::size_t>(keep[q] & 1);
    }
    return m;
}

typedef std::size_t (*ListOf)(const double*, const double*, const double* const*, const int*, std::size_t, std::size_t, double,
                              long long*, int*);

std::size_t listScalar(const double* low, const double* high, const double* const* c, const int* first, std::size_t count,
                       std::size_t padded, double reach2, long long* keep, int* out)
{
    return listOf<Scalar>(low, high, c, first, count, padded, reach2, keep, out);
}
#if defined(__GNUC__)
std::size_t listBase(const double* low, const double* high, const double* const* c, const int* first, std::size_t count,
                     std::size_t padded, double reach2, long long* keep, int* out)
{
    return listOf<Pairs>(low, high, c, first, count, padded, reach2, keep, out);
}
#if defined(NEAR_WIDE_LANES)
__attribute__((target("avx2"))) std::size_t listAvx2(const double* low, const double* high, const double* const* c, const int* first,
                                                     std::size_t count, std::size_t padded, double reach2,
                                                     long long* keep, int* out)
{
    return listOf<Quads>(low, high, c, first, count, padded, reach2, keep, out);
}
__attribute__((target("avx512f"))) std::size_t listAvx512(const double* low, const double* high, const double* const* c, const int* first,
                                                         std::size_t count, std::size_t padded, double reach2,
                                                         long long* keep, int* out)
{
    return listOf<Eights>(low, high, c, first, count, padded, reach2, keep, out);
}
#endif
#else
std::size_t listBase(const double* low, const double* high, const double* const* c, const int* first, std::size_t count,
                     std::size_t padded, double reach2, long long* keep, int* out)
{
    return listScalar(low, high, c, first, count, padded, reach2, keep, out);
}
#endif

// Of the m blocks of eight sorted slots whose first slots are in entries, the ones with a
// slot within reach of the point v (the slots' positions per axis in sx, sy, sz, the
// padding slots far away), kept in place in their order; returns their count. A block
// whose box comes within reach may still have no slot that does (about a quarter of the
// boxes' blocks at 1000 particles): its pairs would only add zeros to every sweep until
// the next build. The same operations on each slot at every width.
template <class L>
NEAR_INLINE std::size_t slotsNear(const double* v, const double* sx, const double* sy, const double* sz, int* entries,
                                  std::size_t m, double reach2)
{
    typedef typename L::V V;
    constexpr int W = L::kWidth;
    const V px = L::splat(v[0]), py = L::splat(v[1]), pz = L::splat(v[2]);
    std::size_t kept = 0;
    for (std::size_t e = 0; e < m; ++e) {
        const int first = entries[e];
        V closest = L::splat(reach2);
        for (int q = 0; q < kBlock; q += W) {
            const V dx = px - L::load(sx + first + q), dy = py - L::load(sy + first + q), dz = pz - L::load(sz + first + q);
            const V d2 = dx * dx + dy * dy + dz * dz;
            closest = d2 < closest ? d2 : closest;
        }
        entries[kept] = first;
        kept += L::least(closest) < reach2;
    }
    return kept;
}

typedef std::size_t (*SlotsNear)(const double*, const double*, const double*, const double*, int*, std::size_t, double);

#define NEAR_SLOTS_ARGS \
    const double *v, const double *sx, const double *sy, const double *sz, int *entries, std::size_t m, double reach2
std::size_t slotsScalar(NEAR_SLOTS_ARGS) { return slotsNear<Scalar>(v, sx, sy, sz, entries, m, reach2); }
#if defined(__GNUC__)
std::size_t slotsBase(NEAR_SLOTS_ARGS) { return slotsNear<Pairs>(v, sx, sy, sz, entries, m, reach2); }
#if defined(NEAR_WIDE_LANES)
__attribute__((target("avx2"))) std::size_t slotsAvx2(NEAR_SLOTS_ARGS)
{
    return slotsNear<Quads>(v, sx, sy, sz, entries, m, reach2);
}
__attribute__((target("avx512f"))) std::size_t slotsAvx512(NEAR_SLOTS_ARGS)
{
    return slotsNear<Eights>(v, sx, sy, sz, entries, m, reach2);
}
#endif
#else
std::size_t slotsBase(NEAR_SLOTS_ARGS) { return slotsScalar(v, sx, sy, sz, entries, m, reach2); }
#endif
#undef NEAR_SLOTS_ARGS

SlotsNear slotsWidth()
{
    switch (LjLaneSweepWidthInUse()) {
    case 1:
        return slotsScalar;
#if defined(NEAR_WIDE_LANES)
    case 8:
        return slotsAvx512;
    case 4:
        return slotsAvx2;
#endif
    default:
        return slotsBase;
    }
}

ListOf listWidth()
{
    switch (LjLaneSweepWidthInUse()) {
    case 1:
        return listScalar;
#if defined(NEAR_WIDE_LANES)
    case 8:
        return listAvx512;
    case 4:
        return listAvx2;
#endif
    default:
        return listBase;
    }
}

}  // namespace

void LjNearSweep::build(const double* p, int count, std::size_t stride)
{
    ++builds_;
    count_ = count;
    const std::size_t n = static_cast<std::size_t>(count);
    built_.resize(3 * n);
    for (int axis = 0; axis < 3; ++axis) std::memcpy(&built_[axis * n], p + axis * stride, n * sizeof(double));
    const double* bx = &built_[0];
    const double* by = &built_[n];
    const double* bz = &built_[2 * n];

    // The columns: a grid in x and y, walked as a snake (every other row of columns
    // backwards, and z upwards and downwards in turn), so the last slots of one column
    // are near the first of the next.
    double lo[2] = {bx[0], by[0]}, hi[2] = {bx[0], by[0]};
    for (std::size_t i = 1; i < n; ++i) {
        lo[0] = std::min(lo[0], bx[i]);
        hi[0] = std::max(hi[0], bx[i]);
        lo[1] = std::min(lo[1], by[i]);
        hi[1] = std::max(hi[1], by[i]);
    }
    const auto cells = [&](int d) {
        const double span = (hi[d] - lo[d]) / kColumnSide;
        return std::isfinite(span) ? std::max(1, std::min(4096, static_cast<int>(span) + 1)) : 1;
    };
    const int nx = cells(0), ny = cells(1);
    const auto cellOf = [&](double v, int d, int cellsAlong) {
        const double c = (v - lo[d]) / kColumnSide;
        return c >= 0 ? std::min(cellsAlong - 1, static_cast<int>(c)) : 0;
    };
    std::vector<int> column(n);
    std::vector<int> firstOf(static_cast<std::size_t>(nx) * ny + 1, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const int cx = cellOf(bx[i], 0, nx);
        int cy = cellOf(by[i], 1, ny);
        if (cx & 1) cy = ny - 1 - cy;
        column[i] = cx * ny + cy;
        ++firstOf[static_cast<std::size_t>(column[i]) + 1];
    }
    for (std::size_t c = 1; c < firstOf.size(); ++c) firstOf[c] += firstOf[c - 1];
    order_.assign(n, 0);
    {
        std::vector<int> next(firstOf.begin(), firstOf.end() - 1);
        for (std::size_t i = 0; i < n; ++i) order_[static_cast<std::size_t>(next[static_cast<std::size_t>(column[i])]++)] = static_cast<int>(i);
    }
    for (std::size_t c = 0; c + 1 < firstOf.size(); ++c) {
        const bool up = (c & 1) == 0;
        std::sort(order_.begin() + firstOf[c], order_.begin() + firstOf[c + 1], [&](int a, int b) {
            const double za = bz[a], zb = bz[b];
            if (za != zb) return up ? za < zb : za > zb;
            return a < b;
        });
    }

    // The slots: the positions in sorted order, the padding slots of the last block far
    // away from everything (their pairs are at infinite distance and add zeros).
    padded_ = (n + kBlock - 1) / kBlock * kBlock;
    slots_.assign(9 * padded_ + 8, 0.0);
    const std::size_t blocks = padded_ / kBlock;
    // The boxes of the blocks, one array per bound: lowest x, y, z, highest x, y, z.
    box_.assign(6 * blocks + kBlock, 0.0);   // the tests of the last boxes read a block past the end
    double* const lx = &box_[0];
    double* const ly = lx + blocks;
    double* const lz = ly + blocks;
    double* const hx = lz + blocks;
    double* const hy = hx + blocks;
    double* const hz = hy + blocks;
    std::vector<double> columnX(blocks);   // where the column of the block's first slot begins
    for (std::size_t b = 0; b < blocks; ++b) {
        lx[b] = ly[b] = lz[b] = 1e300;
        hx[b] = hy[b] = hz[b] = -1e300;
        for (std::size_t k = b * kBlock; k < std::min(n, (b + 1) * kBlock); ++k) {
            const int i = order_[k];
            lx[b] = std::min(lx[b], bx[i]);
            ly[b] = std::min(ly[b], by[i]);
            lz[b] = std::min(lz[b], bz[i]);
            hx[b] = std::max(hx[b], bx[i]);
            hy[b] = std::max(hy[b], by[i]);
            hz[b] = std::max(hz[b], bz[i]);
        }
        columnX[b] = lo[0] + (column[static_cast<std::size_t>(order_[b * kBlock])] / ny) * kColumnSide;
    }
    const double reach = cutoff_ + skin_;
    const double reach2 = reach * reach;

    // Each slot's blocks: the blocks at or after its own whose box comes within reach of
    // it, found among the blocks whose box comes within reach of its own block's box. The
    // blocks are in column order, the columns in x order: past a block whose first column
    // starts farther than reach beyond the box, no later block can come nearer. Of the
    // blocks whose box comes within reach of the slot, those with no slot within reach
    // are then left out (slotsNear): the list holds every pair within reach, so every
    // pair within rc until a particle has moved by half the skin, and the sums are the
    // same bit for bit as over all the boxes' blocks (the blocks left out add zeros).
    rowStart_.assign(padded_ + 1, 0);
    std::vector<int> near(blocks), numbers(blocks + kBlock);
    for (std::size_t b = 0; b < numbers.size(); ++b) numbers[b] = static_cast<int>(b);
    std::vector<double> candidate[6];
    for (std::vector<double>& c : candidate) c.resize(blocks + kBlock);
    std::vector<int> firstSlot(blocks + kBlock);
    std::vector<long long> keep(blocks + kBlock);
    const ListOf list = listWidth();
    const SlotsNear near8 = slotsWidth();
    // The built positions in slot order, the padding slots far away.
    sorted_.assign(3 * padded_, 1e300);
    double* const sx = sorted_.data();
    double* const sy = sx + padded_;
    double* const sz = sy + padded_;
    for (std::size_t k = 0; k < n; ++k) {
        const int i = order_[k];
        sx[k] = bx[i];
        sy[k] = by[i];
        sz[k] = bz[i];
    }
    std::size_t listed = 0;
    for (std::size_t b = 0; b < blocks; ++b) {
        std::size_t end = b;
        while (end < blocks && columnX[end] - hx[b] <= reach) ++end;
        const double* const from[6] = {lx + b, ly + b, lz + b, hx + b, hy + b, hz + b};
        const double blockLow[3] = {lx[b], ly[b], lz[b]}, blockHigh[3] = {hx[b], hy[b], hz[b]};
        const std::size_t count = list(blockLow, blockHigh, from, &numbers[b], end - b,
                                       (end - b + kBlock - 1) / kBlock * kBlock, reach2, keep.data(), near.data());
        // The candidates' boxes side by side, padded with empty boxes to a whole block.
        const std::size_t paddedCount = (count + kBlock - 1) / kBlock * kBlock;
        for (std::size_t q = 0; q < paddedCount; ++q) {
            const bool real = q < count;
            const std::size_t c = real ? static_cast<std::size_t>(near[q]) : 0;
            for (int d = 0; d < 3; ++d) {
                candidate[static_cast<std::size_t>(d)][q] = real ? box_[d * blocks + c] : 1e300;
                candidate[static_cast<std::size_t>(d) + 3][q] = real ? box_[(d + 3) * blocks + c] : -1e300;
            }
            firstSlot[q] = static_cast<int>(c * kBlock);
        }
        const double* const bounds[6] = {candidate[0].data(), candidate[1].data(), candidate[2].data(),
                                         candidate[3].data(), candidate[4].data(), candidate[5].data()};
        if (blocks_.size() < listed + kBlock * count) blocks_.resize(2 * (listed + kBlock * count));
        for (std::size_t k = b * kBlock; k < (b + 1) * kBlock; ++k) {
            rowStart_[k] = static_cast<int>(listed);
            if (k >= n) continue;
            const int i = order_[k];
            const double v[3] = {bx[i], by[i], bz[i]};
            int* const row = &blocks_[listed];
            const std::size_t boxes = list(v, v, bounds, firstSlot.data(), count, paddedCount, reach2, keep.data(), row);
            // The first is the slot's own block (its box holds the slot), always kept.
            listed += boxes == 0 ? 0 : 1 + near8(v, sx, sy, sz, row + 1, boxes - 1, reach2);
        }
    }
    listed_ = listed;
    rowStart_[padded_] = static_cast<int>(listed);
}

double LjNearSweep::evaluate(const double* p, double* g, int count, std::size_t stride)
{
    if (count <= 0) return 0.0;
    const std::size_t n = static_cast<std::size_t>(count);
    bool rebuild = count != count_;
    if (!rebuild) {
        const double limit = skin_ * skin_ / 4.0;
        for (std::size_t i = 0; i < n && !rebuild; ++i) {
            const double dx = p[i] - built_[i];
            const double dy = p[stride + i] - built_[n + i];
            const double dz = p[2 * stride + i] - built_[2 * n + i];
            rebuild = dx * dx + dy * dy + dz * dz > limit;
        }
    }
    if (rebuild) build(p, count, stride);

    double* base = slots_.data();
    while (reinterpret_cast<std::uintptr_t>(base) % 64 != 0) ++base;
    const std::size_t w = padded_;
    double* sx = base;
    double* sy = base + w;
    double* sz = base + 2 * w;
    for (std::size_t k = 0; k < w; ++k) {
        if (k < n) {
            const std::size_t i = static_cast<std::size_t>(order_[k]);
            sx[k] = p[i];
            sy[k] = p[stride + i];
            sz[k] = p[2 * stride + i];
        } else {
            sx[k] = LjLanePaddingX(static_cast<int>(k), count);
            sy[k] = sz[k] = 0.0;
        }
    }
    std::memset(base + 3 * w, 0, 3 * w * sizeof(double));
    const Slots s{sx, sy, sz, base + 3 * w, base + 4 * w, base + 5 * w, base + 6 * w, base + 7 * w, base + 8 * w};
    const double e = sweepWidth(s, rowStart_.data(), blocks_.data(), count, Cut(cutoff_));
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t i = static_cast<std::size_t>(order_[k]);
        g[i] = (s.gx[k] + s.rx[k]) * 12.0;
        g[stride + i] = (s.gy[k] + s.ry[k]) * 12.0;
        g[2 * stride + i] = (s.gz[k] + s.rz[k]) * 12.0;
    }
    return e;
}

}  // namespace numerics
