// The search's quench on the lane sweep's arrays (see LjQuench.h).
#include "numerics/LjQuench.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstring>

#include "numerics/LbfgsSteps.h"
#include "numerics/LjFastSweep.h"

namespace numerics {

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

template <class Objective, class Renewal>
LbfgsResult relaxBase(std::size_t count, std::size_t stride, double* point, lbfgs_steps::Vectors& v,
                      Objective& objective, const LbfgsSettings& settings, Renewal& renewal)
{
    return lbfgs_steps::minimise(PackedAxes<2>(count, stride), point, v, objective, settings, renewal);
}

#if defined(__x86_64__)
#define QUENCH_WIDE_PASSES 1
template <class Objective, class Renewal>
__attribute__((target("avx2"))) LbfgsResult relaxAvx2(std::size_t count, std::size_t stride, double* point,
                                                      lbfgs_steps::Vectors& v, Objective& objective,
                                                      const LbfgsSettings& settings, Renewal& renewal)
{
    return lbfgs_steps::minimise(PackedAxes<4>(count, stride), point, v, objective, settings, renewal);
}
template <class Objective, class Renewal>
__attribute__((target("avx512f"))) LbfgsResult relaxAvx512(std::size_t count, std::size_t stride, double* point,
                                                          lbfgs_steps::Vectors& v, Objective& objective,
                                                          const LbfgsSettings& settings, Renewal& renewal)
{
    return lbfgs_steps::minimise(PackedAxes<8>(count, stride), point, v, objective, settings, renewal);
}
#endif
#endif

}  // namespace

namespace {

// The passes at the sweep's width (LjLaneSweepWidthInUse): one value at a time for the
// reference width, else blocks of eight on the widest registers allowed. The sweep's
// width is the seam for both, so a test of the widths covers the whole quench.
template <class Objective, class Renewal = lbfgs_steps::SameObjective>
LbfgsResult passes(std::size_t count, std::size_t stride, double* point, lbfgs_steps::Vectors& v,
                   Objective& objective, const LbfgsSettings& settings, Renewal&& renewal = Renewal())
{
    switch (LjLaneSweepWidthInUse()) {
    case 1:
        return lbfgs_steps::minimise(PerAxis{count, stride}, point, v, objective, settings, renewal);
#if defined(QUENCH_WIDE_PASSES)
    case 8:
        return relaxAvx512(count, stride, point, v, objective, settings, renewal);
    case 4:
        return relaxAvx2(count, stride, point, v, objective, settings, renewal);
#endif
    default:
#if defined(__GNUC__)
        return relaxBase(count, stride, point, v, objective, settings, renewal);
#else
        return lbfgs_steps::minimise(PerAxis{count, stride}, point, v, objective, settings, renewal);
#endif
    }
}

}  // namespace

LjQuench::Space LjQuench::prepare(int n, const double* x, const LbfgsSettings& settings, std::size_t extra)
{
    Space w;
    w.count = n > 0 ? n / 3 : 0;
    w.padded = LjLanePadded(w.count);
    w.stride = static_cast<std::size_t>(w.padded);
    w.vector = 3 * w.stride;   // one vector: three axis arrays
    const int m = std::max(1, settings.memory);
    // x, xNew, g, gNew, d, the sweep's row sums, s and y; then rho, alpha, s.y, y.y; then
    // extra vectors for the caller.
    const std::size_t size =
        (6 + 2 * static_cast<std::size_t>(m) + extra) * w.vector + 4 * static_cast<std::size_t>(m) + 24;
    if (values_.size() < size) values_.assign(size, 0.0);
    double* base = values_.data();
    while (reinterpret_cast<std::uintptr_t>(base) % 64 != 0) ++base;
    const std::size_t stride = w.stride;
    w.point = base;
    double* xNew = base + w.vector;
    w.rows = base + 5 * w.vector;
    for (std::size_t k = 0; k < stride; ++k) {
        const int i = static_cast<int>(k);
        const bool real = i < w.count;
        for (double* p : {w.point, xNew}) {
            p[k] = real ? x[3 * k] : LjLanePaddingX(i, w.count);
            p[k + stride] = real ? x[3 * k + 1] : 0.0;
            p[k + 2 * stride] = real ? x[3 * k + 2] : 0.0;
        }
    }
    double* tail = base + (6 + 2 * static_cast<std::size_t>(m)) * w.vector;
    w.v = lbfgs_steps::Vectors{base + 2 * w.vector, base + 3 * w.vector, xNew, base + 4 * w.vector, base + 6 * w.vector,
                               base + (6 + static_cast<std::size_t>(m)) * w.vector, w.vector,
                               tail, tail + m, tail + 2 * m, tail + 3 * m};
    w.extra = tail + 4 * m;
    while (reinterpret_cast<std::uintptr_t>(w.extra) % 64 != 0) ++w.extra;
    return w;
}

namespace {

void copyOut(const LjQuench::Space& w, double* x)
{
    for (std::size_t k = 0; k < static_cast<std::size_t>(w.count); ++k) {
        x[3 * k] = w.point[k];
        x[3 * k + 1] = w.point[k + w.stride];
        x[3 * k + 2] = w.point[k + 2 * w.stride];
    }
}

}  // namespace

LbfgsResult LjQuench::relax(int n, double* x, const LbfgsSettings& settings)
{
    Space w = prepare(n, x, settings, 0);
    const LbfgsResult r = exactPasses(w, settings);
    copyOut(w, x);
    return r;
}

LbfgsResult LjQuench::exactPasses(Space& w, const LbfgsSettings& settings)
{
    const std::size_t stride = w.stride;
    double* rows = w.rows;
    const int count = w.count, padded = w.padded;
    auto objective = [&](const double* p, double* g) {
        return LjLaneSweep(LjLaneArrays{p, p + stride, p + 2 * stride, g, g + stride, g + 2 * stride, rows, count, padded});
    };
    return passes(static_cast<std::size_t>(count), stride, w.point, w.v, objective, settings);
}

namespace {

// The far pairs' share of the gradient, held fixed between renewals: the near pairs'
// energy plus the linear term far . (x - x0) + offset is the exact energy and gradient
// at x0, and near x0 the far pairs (every pair beyond rc) change the gradient little.
// Renewed (one sweep of all pairs) when the largest gradient component has fallen well
// below what it was at the last renewal, when a particle has moved farther from x0 than
// the trust radius, and always before the walk may stop, so the quench ends on an exact
// gradient.
//
// The held objective is only a model of the exact one: where particles cross rc or move
// far, the exact energy does not fall as the model's did. A renewal that finds less than
// half the fall the model promised since the last one halves the trust radius (renewals
// come sooner where the model is poor), one that finds nine tenths of it or more
// doubles it again.
struct FarField {
    LjNearSweep& near;
    LjQuench::Space& w;
    double* far;      // exact gradient minus the near pairs' gradient at x0
    double* x0;
    double* nearG;    // the near pairs' gradient at the last point evaluated
    double tolerance;
    double offset = 0.0;
    double nearEnergy = 0.0;   // the near pairs' energy at the last point evaluated
    double energyAtRenewal = 0.0;
    double largestAtRenewal = 0.0;
    double trust = kTrust;
    int poor = 0;         // renewals that found less than half the promised fall
    bool fresh = false;   // the first evaluation renews

    bool givenUp() const { return poor >= kPoorRenewals; }

    // The exact energy and gradient at p, the far pairs' share renewed there. known: the
    // near pairs' energy and gradient at p are those of the last held evaluation (a
    // renewal after a step is at the point the step evaluated last), so the near pairs
    // are not summed again.
    double renewAt(const double* p, double* g, bool known = false)
    {
        const std::size_t stride = w.stride;
        const double e = LjLaneSweep(
            LjLaneArrays{p, p + stride, p + 2 * stride, g, g + stride, g + 2 * stride, w.rows, w.count, w.padded});
        const double en = known ? nearEnergy : near.evaluate(p, nearG, w.count, stride);
        nearEnergy = en;
        double largest = 0.0;
        for (std::size_t axis = 0; axis < 3; ++axis)
            for (std::size_t k = axis * stride; k < axis * stride + static_cast<std::size_t>(w.count); ++k) {
                far[k] = g[k] - nearG[k];
                x0[k] = p[k];
                largest = std::max(largest, std::fabs(g[k]));
            }
        offset = e - en;
        energyAtRenewal = e;
        largestAtRenewal = largest;
        fresh = true;
        return e;
    }

    // The held objective at p: the near pairs' energy and the linear term, the term's
    // gradient added into g; its eight partial sums added in a fixed order, like the
    // quench's own sums.
    double at(const double* p, double* g)
    {
        if (!fresh) return renewAt(p, g);
        const double e = near.evaluate(p, nearG, w.count, w.stride);
        nearEnergy = e;
        const std::size_t stride = w.stride;
        double sums[8] = {};
        for (std::size_t axis = 0; axis < 3; ++axis) {
            const std::size_t first = axis * stride;
            for (std::size_t k = 0; k < static_cast<std::size_t>(w.count); ++k) {
                const std::size_t u = first + k;
                sums[k & 7] += far[u] * (p[u] - x0[u]);
                g[u] = nearG[u] + far[u];
            }
        }
        const double m0 = sums[0] + sums[4], m1 = sums[1] + sums[5], m2 = sums[2] + sums[6], m3 = sums[3] + sums[7];
        return e + (offset + ((m0 + m1) + (m2 + m3)));
    }

    double moved(const double* p) const
    {
        double m = 0.0;
        for (std::size_t axis = 0; axis < 3; ++axis)
            for (std::size_t k = axis * w.stride; k < axis * w.stride + static_cast<std::size_t>(w.count); ++k)
                m = std::max(m, std::fabs(p[k] - x0[k]));
        return m;
    }

    template <class Layout>
    bool renew(const Layout&, const double* x, double& f, double* g, double largest)
    {
        if (largest > std::max(tolerance, kRenewShare * largestAtRenewal) && moved(x) <= trust) return false;
        const double before = energyAtRenewal, promised = before - f;
        f = renewAt(x, g, true);
        const double fell = before - f;
        if (promised > 0.0 && fell < 0.5 * promised) {
            trust = std::max(kLeastTrust, 0.5 * trust);
            ++poor;
        } else if (promised > 0.0 && fell >= 0.9 * promised) trust = std::min(kTrust, 2.0 * trust);
        return true;
    }

    // Renewed once the largest gradient component has fallen to a tenth of what it was
    // at the last renewal: the held far pairs' share is then a larger part of what is
    // left. Renewing at a third took a third more sweeps of all pairs, at a twentieth
    // more steps (1000 particles, kicked by 0.25). The trust radius: at most 0.5 (0.3
    // to 1.0 made no difference on ordered clusters), at least 0.05.
    static constexpr double kRenewShare = 0.1;
    static constexpr double kTrust = 0.5;
    static constexpr double kLeastTrust = 0.05;
    static constexpr int kPoorRenewals = 4;
};

}  // namespace

LbfgsResult LjQuench::relaxNearFirst(int n, double* x, const LbfgsSettings& settings)
{
    Space w = prepare(n, x, settings, 3);
    if (!near_) near_ = std::make_unique<LjNearSweep>(kQuenchNearCutoff, kQuenchNearSkin);
    near_->forgetList();   // a quench's result depends on its start alone
    LjNearSweep& near = *near_;
    const std::size_t count = static_cast<std::size_t>(w.count), stride = w.stride;
    double* far = w.extra;
    double* x0 = far + w.vector;
    double* nearG = x0 + w.vector;
    std::fill(far, far + 3 * w.vector, 0.0);

    // The near pairs with the far pairs' gradient held, renewed as it goes; the first
    // evaluation is a renewal.
    FarField field{near, w, far, x0, nearG, settings.gradientTolerance};
    auto held = [&](const double* p, double* g) { return field.at(p, g); };
    const LbfgsResult r1 = passes(count, stride, w.point, w.v, held, settings, field);
    // All pairs: most often one sweep that finds the gradient already small enough.
    LbfgsResult r = exactPasses(w, settings);
    copyOut(w, x);
    r.iterations += r1.iterations;
    r.evaluations += r1.evaluations;
    return r;
}

}  // namespace numerics
