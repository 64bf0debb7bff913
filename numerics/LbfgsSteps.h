#pragma once
// The steps of the L-BFGS minimisation (numerics/Lbfgs.h), written once for any storage
// of the n values: a Layout visits the n values of a vector in their order 0 .. n-1,
// giving where each value is stored (Layout::each(f) calls f(u) for the storage index u
// of each value in turn). The passes read and write through at(p, u) and put(p, u, v),
// so an index may also stand for a block of values read and written at once (the
// search's quench, LjQuench.cpp, passes blocks of eight values in vector registers).
// Lbfgs::minimise keeps the values one after the other; the search's quench
// (numerics/LjQuench.h) keeps them in the lane sweep's per-axis arrays.
//
// The passes that sum visit the values through Layout::lanes(p, f), which calls
// f(u, lane, q) with q a working copy of the partial sums p (copied back at the end, so
// they stay in registers while the pass stores values): term u goes into partial sum
// number lane, and a dot product is its partial sums added in a fixed order (total);
// the partial sums are the layout's Sums<K> for K sums in one pass. The numbers a pass
// scales by are captured by value, for the same reason. Lbfgs::minimise has one lane:
// its sums are serial, each dot product adding its terms in order, as every result
// written from it assumes. The search's quench has eight, over interleaved values, so
// its additions form eight short chains instead of one long one: its sums differ from
// the serial ones in the last bits, but are the same from run to run.
//
// The passes are fused: each update of the direction carries the next dot product, and
// the pass that stores a step pair also sums s.y, y.y and s.g (the first dot product of
// the next direction) and finds the largest gradient component. Each takes the very same
// terms in the very same order as one dot product after the other would.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "numerics/Lbfgs.h"

namespace numerics {

// The steps are inlined whole into each caller, with their passes: a caller compiled for
// a wider instruction set (LjQuench.cpp) then runs all of them on that set.
#if defined(__GNUC__)
#define LBFGS_STEPS_INLINE inline __attribute__((always_inline))
#define LBFGS_STEPS_PASS __attribute__((always_inline))
#else
#define LBFGS_STEPS_INLINE inline
#define LBFGS_STEPS_PASS
#endif

namespace lbfgs_steps {

// Scale of the first step and of a step after the memory was cleared: about the inverse
// curvature of a bond near its minimum.
constexpr double kInitialScale = 0.01;
// Halvings of one step before the memory is cleared and the step is tried again along
// the gradient.
constexpr int kHalvings = 10;

// The working vectors of one minimisation, each in the layout's storage; s and y hold
// memory slots of slotSize values each. g and gNew trade places as steps are taken: at
// the end g points at the final gradient.
struct Vectors {
    double* g;
    double* gNew;
    double* xNew;
    double* d;
    double* s;
    double* y;
    std::size_t slotSize;
    double* rho;
    double* alpha;
    double* sy;
    double* yy;
};

// A value of a vector read and written through its storage index: a layout whose index
// is a block of several values (LjQuench.cpp) gives its own at and put, found by the
// index's type.
inline double at(const double* p, std::size_t u) { return p[u]; }
inline void put(double* p, std::size_t u, double value) { p[u] = value; }

// The partial sums of K dot products in one pass, or partial maxima of absolute values
// (a largest value is the same whatever the order).
template <int L, int K>
struct Partial {
    double v[K][L] = {};
    void add(int k, int lane, double t) { v[k][lane] += t; }
    void atLeast(int k, int lane, double t) { v[k][lane] = std::max(v[k][lane], std::fabs(t)); }
    // The partial sums of number k added: with eight lanes, lanes j and j + 4 first, then
    // the four results pairwise.
    double total(int k) const
    {
        const double* w = v[k];
        if constexpr (L == 1) {
            return w[0];
        } else {
            static_assert(L == 8, "one or eight lanes");
            const double m0 = w[0] + w[4], m1 = w[1] + w[5], m2 = w[2] + w[6], m3 = w[3] + w[7];
            return (m0 + m1) + (m2 + m3);
        }
    }
    double largest(int k) const
    {
        double m = v[k][0];
        for (int j = 1; j < L; ++j) m = std::max(m, v[k][j]);
        return m;
    }
};

template <class Layout>
LBFGS_STEPS_INLINE double largest(const Layout& layout, const double* v)
{
    typename Layout::template Sums<1> m;
    layout.lanes(m, [&](auto u, auto lane, auto& q) LBFGS_STEPS_PASS { q.atLeast(0, lane, at(v, u)); });
    return m.largest(0);
}

// An objective that stays the same from the first step to the last: nothing to renew.
struct SameObjective {
    template <class Layout>
    LBFGS_STEPS_INLINE bool renew(const Layout&, const double*, double&, double*, double)
    {
        return false;
    }
    LBFGS_STEPS_INLINE bool givenUp() const { return false; }
};

// Minimises from x (the objective's energy at a point, gradient into its second
// argument), leaving the final point in x and its gradient in *v.g.
//
// After each step taken, renewal.renew(layout, x, f, g, largest |g_k|) may change the
// objective by a term linear in x (a far-field gradient held fixed between renewals):
// it then puts the new objective's energy and gradient at x into f and g and returns
// true. A linear term leaves the curvature alone, so the step pairs stay valid
// and are kept; only s.g of the newest pair is summed again. Once renewal.givenUp() the
// minimisation ends where it is (the objective no longer helps; the caller goes on with
// another).
template <class Layout, class Objective, class Renewal = SameObjective>
LBFGS_STEPS_INLINE LbfgsResult minimise(const Layout& layout, double* x, Vectors& v, Objective& objective,
                     const LbfgsSettings& settings, Renewal&& renewal = Renewal())
{
    const int m = std::max(1, settings.memory);
    const std::size_t un = v.slotSize;
    double* const d = v.d;
    double* const xn = v.xNew;

    LbfgsResult r;
    double f = objective(static_cast<const double*>(x), v.g);
    r.evaluations = 1;
    double gmax = largest(layout, v.g);
    int stored = 0, newest = -1;   // ring buffer of step pairs
    int failures = 0;
    double sgNewest = 0.0;         // s.g of the newest pair and the current gradient

    while (gmax > settings.gradientTolerance && r.iterations < settings.maxIterations && !renewal.givenUp()) {
        ++r.iterations;
        // Direction d = -H g by the two-loop recursion over the stored pairs.
        const double* gc = v.g;
        layout.each([&](auto u) LBFGS_STEPS_PASS { put(d, u, at(gc, u)); });
        double sd = sgNewest;      // s.d of the pair in turn; d = g for the newest
        for (int k = 0; k < stored; ++k) {
            const int slot = (newest - k + m) % m;
            const double a = v.rho[slot] * sd;
            v.alpha[slot] = a;
            const double* ys = v.y + un * slot;
            if (k + 1 < stored) {
                const double* sn = v.s + un * ((newest - k - 1 + m) % m);
                typename Layout::template Sums<1> sum;
                layout.lanes(sum, [&, a](auto u, auto lane, auto& q) LBFGS_STEPS_PASS {
                    const auto du = at(d, u) - a * at(ys, u);
                    put(d, u, du);
                    q.add(0, lane, at(sn, u) * du);
                });
                sd = sum.total(0);
            } else {
                layout.each([&, a](auto u) LBFGS_STEPS_PASS { put(d, u, at(d, u) - a * at(ys, u)); });
            }
        }
        const double scale = stored > 0 ? v.sy[newest] / v.yy[newest] : kInitialScale;
        typename Layout::template Sums<2> dgMax;   // d.g, largest |d_k|
        if (stored == 0) {
            layout.lanes(dgMax, [&, scale](auto u, auto lane, auto& q) LBFGS_STEPS_PASS {
                const auto du = -(at(d, u) * scale);
                put(d, u, du);
                q.add(0, lane, du * at(gc, u));
                q.atLeast(1, lane, du);
            });
        } else {
            // y.d of the oldest pair, with the scaling
            const double* yo = v.y + un * ((newest - (stored - 1) + m) % m);
            typename Layout::template Sums<1> ydSum;
            layout.lanes(ydSum, [&, scale](auto u, auto lane, auto& q) LBFGS_STEPS_PASS {
                const auto du = at(d, u) * scale;
                put(d, u, du);
                q.add(0, lane, at(yo, u) * du);
            });
            double yd = ydSum.total(0);
            for (int k = stored - 1; k >= 0; --k) {
                const int slot = (newest - k + m) % m;
                const double b = v.rho[slot] * yd;
                const double coefficient = v.alpha[slot] - b;
                const double* ss = v.s + un * slot;
                if (k > 0) {
                    const double* yn = v.y + un * ((newest - (k - 1) + m) % m);
                    typename Layout::template Sums<1> sum;
                    layout.lanes(sum, [&, coefficient](auto u, auto lane, auto& q) LBFGS_STEPS_PASS {
                        const auto du = at(d, u) + at(ss, u) * coefficient;
                        put(d, u, du);
                        q.add(0, lane, at(yn, u) * du);
                    });
                    yd = sum.total(0);
                } else {
                    layout.lanes(dgMax, [&, coefficient](auto u, auto lane, auto& q) LBFGS_STEPS_PASS {
                        const auto du = -(at(d, u) + at(ss, u) * coefficient);
                        put(d, u, du);
                        q.add(0, lane, du * at(gc, u));
                        q.atLeast(1, lane, du);
                    });
                }
            }
        }
        const double dg = dgMax.total(0);
        double dmax = dgMax.largest(1);
        if (!(dg < 0.0)) {   // not downhill (or not a number): start afresh
            stored = 0;
            layout.each([&](auto u) LBFGS_STEPS_PASS { put(d, u, -kInitialScale * at(gc, u)); });
            dmax = largest(layout, d);
        }

        // Capped step, halved while the energy rises by more than maxRise.
        double step = 1.0;
        if (dmax > settings.maxStep) step = settings.maxStep / dmax;
        bool accepted = false;
        double fNew = f;
        for (int h = 0; h <= kHalvings; ++h) {
            layout.each([&, step](auto u) LBFGS_STEPS_PASS { put(xn, u, at(x, u) + step * at(d, u)); });
            fNew = objective(static_cast<const double*>(xn), v.gNew);
            ++r.evaluations;
            if (fNew - f <= settings.maxRise) {
                accepted = true;
                break;
            }
            step *= 0.5;
        }
        if (!accepted) {
            // Even a tiny step along this direction raises the energy: clear the memory and
            // go along the gradient; twice in a row means no further progress is possible.
            stored = 0;
            if (++failures >= 2) break;
            continue;
        }
        failures = 0;

        // Store the pair (s, y); keep it when the curvature along s is positive.
        const int slot = (newest + 1) % m;
        double* ss = v.s + un * slot;
        double* ys = v.y + un * slot;
        const double* gn = v.gNew;
        typename Layout::template Sums<4> pair;   // s.y, y.y, s.g, largest |g_k|
        layout.lanes(pair, [&](auto u, auto lane, auto& q) LBFGS_STEPS_PASS {
            const auto xu = at(xn, u), gu = at(gn, u);
            const auto su = xu - at(x, u), yu = gu - at(gc, u);
            put(ss, u, su);
            put(ys, u, yu);
            put(x, u, xu);
            q.add(0, lane, su * yu);
            q.add(1, lane, yu * yu);
            q.add(2, lane, su * gu);
            q.atLeast(3, lane, gu);
        });
        const double sy = pair.total(0), yy = pair.total(1), sg = pair.total(2), gm = pair.largest(3);
        if (sy > 0.0) {
            v.rho[slot] = 1.0 / sy;
            v.sy[slot] = sy;
            v.yy[slot] = yy;
            sgNewest = sg;
            newest = slot;
            stored = std::min(stored + 1, m);
        } else {
            stored = 0;   // the slot written may have held a pair still in use
        }
        std::swap(v.g, v.gNew);
        f = fNew;
        gmax = gm;
        if (renewal.renew(layout, static_cast<const double*>(x), f, v.g, gmax)) {
            const double* gr = v.g;
            typename Layout::template Sums<2> sgMax;   // s.g of the newest pair, largest |g_k|
            if (stored > 0) {
                const double* sn = v.s + un * newest;
                layout.lanes(sgMax, [&](auto u, auto lane, auto& q) LBFGS_STEPS_PASS {
                    q.add(0, lane, at(sn, u) * at(gr, u));
                    q.atLeast(1, lane, at(gr, u));
                });
                sgNewest = sgMax.total(0);
            } else {
                layout.lanes(sgMax, [&](auto u, auto lane, auto& q) LBFGS_STEPS_PASS { q.atLeast(1, lane, at(gr, u)); });
            }
            gmax = sgMax.largest(1);
        }
    }
    r.energy = f;
    r.largestGradient = gmax;
    r.converged = gmax <= settings.gradientTolerance;
    return r;
}

}  // namespace lbfgs_steps

}  // namespace numerics
