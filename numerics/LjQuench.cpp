// The search's quench on the lane sweep's arrays (see LjQuench.h).
#include "numerics/LjQuench.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "numerics/LbfgsSteps.h"
#include "numerics/LjFastSweep.h"

namespace {

// The values of count particles in three axis arrays of stride values. The passes that
// sum take each axis array in turn, in blocks of eight: the value at k goes into partial
// sum k mod 8. One value at a time: the reference the wider passes below are held to.
struct PerAxis {
    static constexpr int kLanes = 8;
    template <int K>
    using Sums = lbfgs_steps::Partial<kLanes, K>;
    std::size_t count, stride;
    template <class F>
    void each(F f) const
    {
        for (std::size_t axis = 0; axis < 3; ++axis) {
            const std::size_t first = axis * stride;
            for (std::size_t k = 0; k < count; ++k) f(first + k);
        }
    }
    template <class P, class F>
    void lanes(P& p, F f) const
    {
        P q = p;
        const std::size_t whole = count / 8 * 8;
        for (std::size_t axis = 0; axis < 3; ++axis) {
            const std::size_t first = axis * stride;
            for (std::size_t k = 0; k < whole; k += 8) {
                const std::size_t u = first + k;
                f(u, 0, q);
                f(u + 1, 1, q);
                f(u + 2, 2, q);
                f(u + 3, 3, q);
                f(u + 4, 4, q);
                f(u + 5, 5, q);
                f(u + 6, 6, q);
                f(u + 7, 7, q);
            }
            const std::size_t rest = count - whole, u = first + whole;
            if (rest > 0) f(u, 0, q);
            if (rest > 1) f(u + 1, 1, q);
            if (rest > 2) f(u + 2, 2, q);
            if (rest > 3) f(u + 3, 3, q);
            if (rest > 4) f(u + 4, 4, q);
            if (rest > 5) f(u + 5, 5, q);
            if (rest > 6) f(u + 6, 6, q);
        }
        p = q;
    }
};


#if defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wpsabi"
#define QUENCH_INLINE inline __attribute__((always_inline))

// ---- the passes W values at a time --------------------------------------------------
//
// A block is eight values of one axis array, starting on a multiple of eight: value j of
// the block goes into partial sum j, as in PerAxis. A pack holds a block in 8 / W
// registers of W values each (four of the base instruction set's, two of AVX2's, one of
// AVX-512's), and every operation on it is the operation on each value: the very same
// roundings as PerAxis, in the very same order, so every width gives the same bits. The
// last block of an axis may run into the padding slots: there a block carries which of
// its values are the cluster's, its padding values are left out of every sum and are
// never stored (so the padding particles stay where the sweep needs them, whatever the
// scratch held before), exactly as PerAxis never visits them.

template <int W>
struct Part;
template <>
struct Part<2> {
    typedef double V __attribute__((vector_size(16)));
    typedef long long M __attribute__((vector_size(16)));
};
template <>
struct Part<4> {
    typedef double V __attribute__((vector_size(32)));
    typedef long long M __attribute__((vector_size(32)));
};
template <>
struct Part<8> {
    typedef double V __attribute__((vector_size(64)));
    typedef long long M __attribute__((vector_size(64)));
};

template <int W>
struct Pack {
    static constexpr int kParts = 8 / W;
    typedef typename Part<W>::V V;
    V p[kParts];
};

template <int W>
QUENCH_INLINE Pack<W> operator+(Pack<W> a, Pack<W> b)
{
    for (int i = 0; i < Pack<W>::kParts; ++i) a.p[i] = a.p[i] + b.p[i];
    return a;
}
template <int W>
QUENCH_INLINE Pack<W> operator-(Pack<W> a, Pack<W> b)
{
    for (int i = 0; i < Pack<W>::kParts; ++i) a.p[i] = a.p[i] - b.p[i];
    return a;
}
template <int W>
QUENCH_INLINE Pack<W> operator*(Pack<W> a, Pack<W> b)
{
    for (int i = 0; i < Pack<W>::kParts; ++i) a.p[i] = a.p[i] * b.p[i];
    return a;
}
template <int W>
QUENCH_INLINE Pack<W> operator*(Pack<W> a, double c)
{
    for (int i = 0; i < Pack<W>::kParts; ++i) a.p[i] = a.p[i] * c;
    return a;
}
template <int W>
QUENCH_INLINE Pack<W> operator*(double c, Pack<W> a)
{
    for (int i = 0; i < Pack<W>::kParts; ++i) a.p[i] = c * a.p[i];
    return a;
}
template <int W>
QUENCH_INLINE Pack<W> operator-(Pack<W> a)
{
    for (int i = 0; i < Pack<W>::kParts; ++i) a.p[i] = -a.p[i];
    return a;
}

// A whole block at storage index u, and the last block of an axis with its real values.
template <int W>
struct Block {
    std::size_t u;
};
template <int W>
struct TailBlock {
    std::size_t u;
    typename Part<W>::M real[Pack<W>::kParts];   // all ones where the value is the cluster's
};

template <int W>
QUENCH_INLINE Pack<W> load(const double* p)
{
    Pack<W> v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
template <int W>
QUENCH_INLINE Pack<W> at(const double* p, Block<W> b)
{
    return load<W>(p + b.u);
}
template <int W>
QUENCH_INLINE Pack<W> at(const double* p, const TailBlock<W>& b)
{
    return load<W>(p + b.u);
}
template <int W>
QUENCH_INLINE void put(double* p, Block<W> b, Pack<W> v)
{
    std::memcpy(p + b.u, &v, sizeof v);
}
template <int W>
QUENCH_INLINE void put(double* p, const TailBlock<W>& b, Pack<W> v)
{
    const Pack<W> old = load<W>(p + b.u);
    for (int i = 0; i < Pack<W>::kParts; ++i) v.p[i] = b.real[i] ? v.p[i] : old.p[i];
    std::memcpy(p + b.u, &v, sizeof v);
}

// The partial sums (or partial maxima of absolute values) of K passes' terms.
template <int W, int K>
struct PackSums {
    typedef typename Part<W>::V V;
    typedef typename Part<W>::M M;
    Pack<W> v[K] = {};
    QUENCH_INLINE void add(int k, Block<W>, Pack<W> t) { v[k] = v[k] + t; }
    QUENCH_INLINE void add(int k, const TailBlock<W>& b, Pack<W> t)
    {
        // Padding values add +0: a partial sum that starts at +0 is never -0, so adding
        // +0 leaves it as it is.
        for (int i = 0; i < Pack<W>::kParts; ++i) v[k].p[i] = v[k].p[i] + (b.real[i] ? t.p[i] : V{});
    }
    // As std::max(m, std::fabs(t)): the sign bit cleared, t taken only where m < t.
    QUENCH_INLINE void atLeast(int k, Block<W>, Pack<W> t)
    {
        for (int i = 0; i < Pack<W>::kParts; ++i) {
            const V a = reinterpret_cast<V>(reinterpret_cast<M>(t.p[i]) & (M{} + 0x7fffffffffffffffLL));
            v[k].p[i] = v[k].p[i] < a ? a : v[k].p[i];
        }
    }
    QUENCH_INLINE void atLeast(int k, const TailBlock<W>& b, Pack<W> t)
    {
        for (int i = 0; i < Pack<W>::kParts; ++i) {
            const V a = reinterpret_cast<V>(reinterpret_cast<M>(t.p[i]) & (M{} + 0x7fffffffffffffffLL) & b.real[i]);
            v[k].p[i] = v[k].p[i] < a ? a : v[k].p[i];
        }
    }
    // The eight partial sums in PerAxis's order.
    QUENCH_INLINE double total(int k) const
    {
        lbfgs_steps::Partial<8, 1> eight;
        std::memcpy(eight.v[0], &v[k], sizeof(double) * 8);
        return eight.total(0);
    }
    QUENCH_INLINE double largest(int k) const
    {
        lbfgs_steps::Partial<8, 1> eight;
        std::memcpy(eight.v[0], &v[k], sizeof(double) * 8);
        return eight.largest(0);
    }
};

// The layout of PerAxis, a block at a time.
template <int W>
struct PackedAxes {
    template <int K>
    using Sums = PackSums<W, K>;
    std::size_t count, stride;
    TailBlock<W> tail;   // index of the first axis's; the same values for every axis
    std::size_t rest;

    PackedAxes(std::size_t c, std::size_t s) : count(c), stride(s), rest(c % 8)
    {
        tail.u = c / 8 * 8;
        for (int i = 0; i < Pack<W>::kParts; ++i)
            for (int j = 0; j < W; ++j) tail.real[i][j] = static_cast<std::size_t>(i * W + j) < rest ? -1 : 0;
    }
    template <class F>
    QUENCH_INLINE void each(F f) const
    {
        const std::size_t whole = count / 8 * 8;
        for (std::size_t axis = 0; axis < 3; ++axis) {
            const std::size_t first = axis * stride;
            for (std::size_t k = 0; k < whole; k += 8) f(Block<W>{first + k});
            if (rest > 0) {
                TailBlock<W> t = tail;
                t.u += first;
                f(t);
            }
        }
    }
    template <class P, class F>
    QUENCH_INLINE void lanes(P& p, F f) const
    {
        P q = p;
        const std::size_t whole = count / 8 * 8;
        for (std::size_t axis = 0; axis < 3; ++axis) {
            const std::size_t first = axis * stride;
            for (std::size_t k = 0; k < whole; k += 8) f(Block<W>{first + k}, Block<W>{first + k}, q);
            if (rest > 0) {
                TailBlock<W> t = tail;
                t.u += first;
                f(t, t, q);
            }
        }
        p = q;
    }
};

template <class Objective>
LbfgsResult relaxBase(std::size_t count, std::size_t stride, double* point, lbfgs_steps::Vectors& v,
                      Objective& objective, const LbfgsSettings& settings)
{
    return lbfgs_steps::minimise(PackedAxes<2>(count, stride), point, v, objective, settings);
}

#if defined(__x86_64__)
#define QUENCH_WIDE_PASSES 1
template <class Objective>
__attribute__((target("avx2"))) LbfgsResult relaxAvx2(std::size_t count, std::size_t stride, double* point,
                                                      lbfgs_steps::Vectors& v, Objective& objective,
                                                      const LbfgsSettings& settings)
{
    return lbfgs_steps::minimise(PackedAxes<4>(count, stride), point, v, objective, settings);
}
template <class Objective>
__attribute__((target("avx512f"))) LbfgsResult relaxAvx512(std::size_t count, std::size_t stride, double* point,
                                                          lbfgs_steps::Vectors& v, Objective& objective,
                                                          const LbfgsSettings& settings)
{
    return lbfgs_steps::minimise(PackedAxes<8>(count, stride), point, v, objective, settings);
}
#endif
#endif

}  // namespace

namespace {

// The passes at the sweep's width (LjLaneSweepWidthInUse): one value at a time for the
// reference width, else blocks of eight on the widest registers allowed. The sweep's
// width is the seam for both, so a test of the widths covers the whole quench.
template <class Objective>
LbfgsResult passes(std::size_t count, std::size_t stride, double* point, lbfgs_steps::Vectors& v,
                   Objective& objective, const LbfgsSettings& settings)
{
    switch (LjLaneSweepWidthInUse()) {
    case 1:
        return lbfgs_steps::minimise(PerAxis{count, stride}, point, v, objective, settings);
#if defined(QUENCH_WIDE_PASSES)
    case 8:
        return relaxAvx512(count, stride, point, v, objective, settings);
    case 4:
        return relaxAvx2(count, stride, point, v, objective, settings);
#endif
    default:
#if defined(__GNUC__)
        return relaxBase(count, stride, point, v, objective, settings);
#else
        return lbfgs_steps::minimise(PerAxis{count, stride}, point, v, objective, settings);
#endif
    }
}

}  // namespace

LbfgsResult LjQuench::relax(int n, double* x, const LbfgsSettings& settings)
{
    const int count = n > 0 ? n / 3 : 0;
    const int padded = LjLanePadded(count);
    const std::size_t stride = static_cast<std::size_t>(padded);
    const std::size_t vector = 3 * stride;   // one vector: three axis arrays
    const int m = std::max(1, settings.memory);
    // x, xNew, g, gNew, d, the sweep's row sums, s and y; then rho, alpha, s.y, y.y.
    const std::size_t size = (6 + 2 * static_cast<std::size_t>(m)) * vector + 4 * static_cast<std::size_t>(m) + 8;
    if (values_.size() < size) values_.assign(size, 0.0);
    double* base = values_.data();
    while (reinterpret_cast<std::uintptr_t>(base) % 64 != 0) ++base;
    double* point = base;
    double* xNew = base + vector;
    double* rows = base + 5 * vector;
    for (std::size_t k = 0; k < stride; ++k) {
        const int i = static_cast<int>(k);
        const bool real = i < count;
        for (double* p : {point, xNew}) {
            p[k] = real ? x[3 * k] : LjLanePaddingX(i, count);
            p[k + stride] = real ? x[3 * k + 1] : 0.0;
            p[k + 2 * stride] = real ? x[3 * k + 2] : 0.0;
        }
    }
    double* tail = base + (6 + 2 * static_cast<std::size_t>(m)) * vector;
    lbfgs_steps::Vectors v{base + 2 * vector, base + 3 * vector, xNew, base + 4 * vector, base + 6 * vector,
                           base + (6 + static_cast<std::size_t>(m)) * vector, vector,
                           tail, tail + m, tail + 2 * m, tail + 3 * m};
    auto objective = [&](const double* p, double* g) {
        return LjLaneSweep(LjLaneArrays{p, p + stride, p + 2 * stride, g, g + stride, g + 2 * stride, rows, count, padded});
    };
    const LbfgsResult r = passes(static_cast<std::size_t>(count), stride, point, v, objective, settings);
    for (std::size_t k = 0; k < static_cast<std::size_t>(count); ++k) {
        x[3 * k] = point[k];
        x[3 * k + 1] = point[k + stride];
        x[3 * k + 2] = point[k + 2 * stride];
    }
    return r;
}
