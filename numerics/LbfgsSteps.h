#pragma once
// The steps of the L-BFGS minimisation (numerics/Lbfgs.h), written once for any storage
// of the n values: a Layout visits the n values of a vector in their order 0 .. n-1,
// giving where each value is stored (Layout::each(f) calls f(u) for the storage index u
// of each value in turn). Lbfgs::minimise keeps the values one after the other; the
// search's quench (numerics/LjQuench.h) keeps them in the lane sweep's per-axis arrays.
//
// The passes that sum visit the values through Layout::lanes(f), which calls f(u, lane)
// and adds term u into the partial sum number lane (0 .. Layout::kLanes - 1); a dot
// product is its partial sums added in a fixed order (Partial::total). Lbfgs::minimise
// has one lane: its sums are serial, each dot product adding its terms in order, as
// every result written from it assumes. The search's quench has eight, over interleaved
// values, so its additions form eight short chains instead of one long one: its sums
// differ from the serial ones in the last bits, but are the same from run to run.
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

// The partial sums of one dot product, or the partial maxima of absolute values (a
// largest value is the same whatever the order).
template <int L>
struct Partial {
    double v[L] = {};
    void add(int lane, double t) { v[lane] += t; }
    void atLeast(int lane, double t) { v[lane] = std::max(v[lane], std::fabs(t)); }
    // The partial sums added: with eight lanes, lanes k and k + 4 first, then the four
    // results pairwise.
    double total() const
    {
        if constexpr (L == 1) {
            return v[0];
        } else {
            static_assert(L == 8, "one or eight lanes");
            const double m0 = v[0] + v[4], m1 = v[1] + v[5], m2 = v[2] + v[6], m3 = v[3] + v[7];
            return (m0 + m1) + (m2 + m3);
        }
    }
    double largest() const
    {
        double m = v[0];
        for (int k = 1; k < L; ++k) m = std::max(m, v[k]);
        return m;
    }
};

template <class Layout>
double largest(const Layout& layout, const double* v)
{
    Partial<Layout::kLanes> m;
    layout.lanes([&](std::size_t u, int lane) { m.atLeast(lane, v[u]); });
    return m.largest();
}

// Minimises from x (the objective's energy at a point, gradient into its second
// argument), leaving the final point in x and its gradient in *v.g.
template <class Layout, class Objective>
LbfgsResult minimise(const Layout& layout, double* x, Vectors& v, Objective& objective,
                     const LbfgsSettings& settings)
{
    constexpr int L = Layout::kLanes;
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

    while (gmax > settings.gradientTolerance && r.iterations < settings.maxIterations) {
        ++r.iterations;
        // Direction d = -H g by the two-loop recursion over the stored pairs.
        const double* gc = v.g;
        layout.each([&](std::size_t u) { d[u] = gc[u]; });
        double sd = sgNewest;      // s.d of the pair in turn; d = g for the newest
        for (int k = 0; k < stored; ++k) {
            const int slot = (newest - k + m) % m;
            const double a = v.rho[slot] * sd;
            v.alpha[slot] = a;
            const double* ys = v.y + un * slot;
            if (k + 1 < stored) {
                const double* sn = v.s + un * ((newest - k - 1 + m) % m);
                Partial<L> sum;
                layout.lanes([&](std::size_t u, int lane) {
                    d[u] -= a * ys[u];
                    sum.add(lane, sn[u] * d[u]);
                });
                sd = sum.total();
            } else {
                layout.each([&](std::size_t u) { d[u] -= a * ys[u]; });
            }
        }
        const double scale = stored > 0 ? v.sy[newest] / v.yy[newest] : kInitialScale;
        Partial<L> dgSum, dmaxPart;
        if (stored == 0) {
            layout.lanes([&](std::size_t u, int lane) {
                d[u] *= scale;
                d[u] = -d[u];
                dgSum.add(lane, d[u] * gc[u]);
                dmaxPart.atLeast(lane, d[u]);
            });
        } else {
            // y.d of the oldest pair, with the scaling
            const double* yo = v.y + un * ((newest - (stored - 1) + m) % m);
            Partial<L> ydSum;
            layout.lanes([&](std::size_t u, int lane) {
                d[u] *= scale;
                ydSum.add(lane, yo[u] * d[u]);
            });
            double yd = ydSum.total();
            for (int k = stored - 1; k >= 0; --k) {
                const int slot = (newest - k + m) % m;
                const double b = v.rho[slot] * yd;
                const double coefficient = v.alpha[slot] - b;
                const double* ss = v.s + un * slot;
                if (k > 0) {
                    const double* yn = v.y + un * ((newest - (k - 1) + m) % m);
                    Partial<L> sum;
                    layout.lanes([&](std::size_t u, int lane) {
                        d[u] += ss[u] * coefficient;
                        sum.add(lane, yn[u] * d[u]);
                    });
                    yd = sum.total();
                } else {
                    layout.lanes([&](std::size_t u, int lane) {
                        d[u] += ss[u] * coefficient;
                        d[u] = -d[u];
                        dgSum.add(lane, d[u] * gc[u]);
                        dmaxPart.atLeast(lane, d[u]);
                    });
                }
            }
        }
        const double dg = dgSum.total();
        double dmax = dmaxPart.largest();
        if (!(dg < 0.0)) {   // not downhill (or not a number): start afresh
            stored = 0;
            layout.each([&](std::size_t u) { d[u] = -kInitialScale * gc[u]; });
            dmax = largest(layout, d);
        }

        // Capped step, halved while the energy rises by more than maxRise.
        double step = 1.0;
        if (dmax > settings.maxStep) step = settings.maxStep / dmax;
        bool accepted = false;
        double fNew = f;
        for (int h = 0; h <= kHalvings; ++h) {
            layout.each([&](std::size_t u) { xn[u] = x[u] + step * d[u]; });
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
        Partial<L> sySum, yySum, sgSum, gmPart;
        layout.lanes([&](std::size_t u, int lane) {
            ss[u] = xn[u] - x[u];
            ys[u] = gn[u] - gc[u];
            x[u] = xn[u];
            sySum.add(lane, ss[u] * ys[u]);
            yySum.add(lane, ys[u] * ys[u]);
            sgSum.add(lane, ss[u] * gn[u]);
            gmPart.atLeast(lane, gn[u]);
        });
        const double sy = sySum.total(), yy = yySum.total(), sg = sgSum.total(), gm = gmPart.largest();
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
    }
    r.energy = f;
    r.largestGradient = gmax;
    r.converged = gmax <= settings.gradientTolerance;
    return r;
}

}  // namespace lbfgs_steps
