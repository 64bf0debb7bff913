// Limited-memory quasi-Newton minimisation (see Lbfgs.h).
#include "numerics/Lbfgs.h"

#include <algorithm>
#include <cmath>

namespace {

double dot(int n, const double* a, const double* b)
{
    double sum = 0.0;
    for (int i = 0; i < n; ++i) sum += a[i] * b[i];
    return sum;
}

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

LbfgsResult Lbfgs::minimise(int n, double* x, std::vector<double>& g, const LbfgsObjective& objective,
                            const LbfgsSettings& settings)
{
    const int m = std::max(1, settings.memory);
    const std::size_t un = static_cast<std::size_t>(n);
    s_.resize(un * m);
    y_.resize(un * m);
    rho_.resize(m);
    alpha_.resize(m);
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

    while (gmax > settings.gradientTolerance && r.iterations < settings.maxIterations) {
        ++r.iterations;
        // Direction d = -H g by the two-loop recursion over the stored pairs.
        double* d = d_.data();
        for (int i = 0; i < n; ++i) d[i] = g[static_cast<std::size_t>(i)];
        for (int k = 0; k < stored; ++k) {
            const int slot = (newest - k + m) % m;
            const double a = rho_[slot] * dot(n, s_.data() + un * slot, d);
            alpha_[slot] = a;
            const double* ys = y_.data() + un * slot;
            for (int i = 0; i < n; ++i) d[i] -= a * ys[i];
        }
        double scale = kInitialScale;
        if (stored > 0) {
            const double* yn = y_.data() + un * newest;
            scale = dot(n, s_.data() + un * newest, yn) / dot(n, yn, yn);
        }
        for (int i = 0; i < n; ++i) d[i] *= scale;
        for (int k = stored - 1; k >= 0; --k) {
            const int slot = (newest - k + m) % m;
            const double b = rho_[slot] * dot(n, y_.data() + un * slot, d);
            const double* ss = s_.data() + un * slot;
            for (int i = 0; i < n; ++i) d[i] += ss[i] * (alpha_[slot] - b);
        }
        for (int i = 0; i < n; ++i) d[i] = -d[i];
        if (!(dot(n, d, g.data()) < 0.0)) {   // not downhill (or not a number): start afresh
            stored = 0;
            for (int i = 0; i < n; ++i) d[i] = -kInitialScale * g[static_cast<std::size_t>(i)];
        }

        // Capped step, halved while the energy rises by more than maxRise.
        double step = 1.0;
        const double dmax = largestComponent(n, d);
        if (dmax > settings.maxStep) step = settings.maxStep / dmax;
        bool accepted = false;
        double fNew = f;
        for (int h = 0; h <= kHalvings; ++h) {
            for (int i = 0; i < n; ++i) xNew_[static_cast<std::size_t>(i)] = x[i] + step * d[i];
            fNew = objective(xNew_.data(), gNew_.data());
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

        // Store the pair (s, y) when the curvature along s is positive.
        const int slot = (newest + 1) % m;
        double* ss = s_.data() + un * slot;
        double* ys = y_.data() + un * slot;
        for (int i = 0; i < n; ++i) {
            const std::size_t u = static_cast<std::size_t>(i);
            ss[i] = xNew_[u] - x[i];
            ys[i] = gNew_[u] - g[u];
        }
        const double sy = dot(n, ss, ys);
        if (sy > 0.0) {
            rho_[slot] = 1.0 / sy;
            newest = slot;
            stored = std::min(stored + 1, m);
        } else {
            stored = 0;   // the slot written may have held a pair still in use
        }
        for (int i = 0; i < n; ++i) x[i] = xNew_[static_cast<std::size_t>(i)];
        g.swap(gNew_);
        f = fNew;
        gmax = largestComponent(n, g.data());
    }
    r.energy = f;
    r.largestGradient = gmax;
    r.converged = gmax <= settings.gradientTolerance;
    return r;
}
