// Limited-memory quasi-Newton minimisation (see Lbfgs.h).
#include "numerics/Lbfgs.h"

#include <algorithm>
#include <cmath>

namespace {

// Scale of the first step and of a step after the memory was cleared: about the inverse
// curvature of a bond near its minimum.
constexpr double kInitialScale = 0.01;
// Halvings of one step before the memory is cleared and the step is tried again along
// the gradient.
constexpr int kHalvings = 10;

}  // namespace

double largestComponent(int n, const double* v)
{
    double m = 0.0;
    for (int i = 0; i < n; ++i) m = std::max(m, std::fabs(v[i]));
    return m;
}

// The sums of this minimisation are serial (each dot product adds its terms in index
// order, as every result written from it assumes), so their additions, one after the
// other, bound its speed on small clusters. The passes are therefore fused: each update
// of the direction carries the next dot product, the pass that stores a step pair also
// sums s.y, y.y and s.g (the first dot product of the next direction) and the largest
// gradient component, so there are no more serial sums than dot products the method
// needs. Every sum takes the very same terms in the very same order as one dot product
// after the other would.
LbfgsResult Lbfgs::minimise(int n, double* x, std::vector<double>& g, const LbfgsObjective& objective,
                            const LbfgsSettings& settings)
{
    const int m = std::max(1, settings.memory);
    const std::size_t un = static_cast<std::size_t>(n);
    s_.resize(un * m);
    y_.resize(un * m);
    rho_.resize(m);
    alpha_.resize(m);
    sy_.resize(m);
    yy_.resize(m);
    d_.resize(un);
    xNew_.resize(un);
    gNew_.resize(un);
    g.resize(un);

    LbfgsResult r;
    double f = objective(x, g.data());
    r.evaluations = 1;
    double gmax = largestComponent(n, g.data());
    int stored = 0, newest = -1;   // ring buffer of step pairs
    int failures = 0;
    double sgNewest = 0.0;         // s.g of the newest pair and the current gradient

    while (gmax > settings.gradientTolerance && r.iterations < settings.maxIterations) {
        ++r.iterations;
        // Direction d = -H g by the two-loop recursion over the stored pairs.
        double* d = d_.data();
        const double* gc = g.data();
        for (int i = 0; i < n; ++i) d[i] = gc[i];
        double sd = sgNewest;      // s.d of the pair in turn; d = g for the newest
        for (int k = 0; k < stored; ++k) {
            const int slot = (newest - k + m) % m;
            const double a = rho_[slot] * sd;
            alpha_[slot] = a;
            const double* ys = y_.data() + un * slot;
            if (k + 1 < stored) {
                const double* sn = s_.data() + un * ((newest - k - 1 + m) % m);
                double sum = 0.0;
                for (int i = 0; i < n; ++i) {
                    d[i] -= a * ys[i];
                    sum += sn[i] * d[i];
                }
                sd = sum;
            } else {
                for (int i = 0; i < n; ++i) d[i] -= a * ys[i];
            }
        }
        const double scale = stored > 0 ? sy_[newest] / yy_[newest] : kInitialScale;
        double dg = 0.0, dmax = 0.0;
        if (stored == 0) {
            for (int i = 0; i < n; ++i) {
                d[i] *= scale;
                d[i] = -d[i];
                dg += d[i] * gc[i];
                dmax = std::max(dmax, std::fabs(d[i]));
            }
        } else {
            // y.d of the oldest pair, with the scaling
            const double* yo = y_.data() + un * ((newest - (stored - 1) + m) % m);
            double yd = 0.0;
            for (int i = 0; i < n; ++i) {
                d[i] *= scale;
                yd += yo[i] * d[i];
            }
            for (int k = stored - 1; k >= 0; --k) {
                const int slot = (newest - k + m) % m;
                const double b = rho_[slot] * yd;
                const double coefficient = alpha_[slot] - b;
                const double* ss = s_.data() + un * slot;
                if (k > 0) {
                    const double* yn = y_.data() + un * ((newest - (k - 1) + m) % m);
                    double sum = 0.0;
                    for (int i = 0; i < n; ++i) {
                        d[i] += ss[i] * coefficient;
                        sum += yn[i] * d[i];
                    }
                    yd = sum;
                } else {
                    for (int i = 0; i < n; ++i) {
                        d[i] += ss[i] * coefficient;
                        d[i] = -d[i];
                        dg += d[i] * gc[i];
                        dmax = std::max(dmax, std::fabs(d[i]));
                    }
                }
            }
        }
        if (!(dg < 0.0)) {   // not downhill (or not a number): start afresh
            stored = 0;
            for (int i = 0; i < n; ++i) d[i] = -kInitialScale * gc[i];
            dmax = largestComponent(n, d);
        }

        // Capped step, halved while the energy rises by more than maxRise.
        double step = 1.0;
        if (dmax > settings.maxStep) step = settings.maxStep / dmax;
        bool accepted = false;
        double fNew = f;
        double* xn = xNew_.data();
        for (int h = 0; h <= kHalvings; ++h) {
            for (int i = 0; i < n; ++i) xn[i] = x[i] + step * d[i];
            fNew = objective(xn, gNew_.data());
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
        double* ss = s_.data() + un * slot;
        double* ys = y_.data() + un * slot;
        const double* gn = gNew_.data();
        double sy = 0.0, yy = 0.0, sg = 0.0, gm = 0.0;
        for (int i = 0; i < n; ++i) {
            ss[i] = xn[i] - x[i];
            ys[i] = gn[i] - gc[i];
            x[i] = xn[i];
            sy += ss[i] * ys[i];
            yy += ys[i] * ys[i];
            sg += ss[i] * gn[i];
            gm = std::max(gm, std::fabs(gn[i]));
        }
        if (sy > 0.0) {
            rho_[slot] = 1.0 / sy;
            sy_[slot] = sy;
            yy_[slot] = yy;
            sgNewest = sg;
            newest = slot;
            stored = std::min(stored + 1, m);
        } else {
            stored = 0;   // the slot written may have held a pair still in use
        }
        g.swap(gNew_);
        f = fNew;
        gmax = gm;
    }
    r.energy = f;
    r.largestGradient = gmax;
    r.converged = gmax <= settings.gradientTolerance;
    return r;
}
