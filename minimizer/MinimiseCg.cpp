// Restarted conjugate-gradient minimisation (see MinimiseCg.h).
#include "minimizer/MinimiseCg.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace minimizer {

namespace {

// Line-search and restart constants, held in single precision.
const double c1 = static_cast<double>(1e-4f);  // sufficient decrease
const double c2 = static_cast<double>(0.9f);   // slope ratio bound
const double c3 = static_cast<double>(0.99f);  // unbracketed shrink test
const double c4 = static_cast<double>(1.01f);  // unbracketed expand test
const double c5 = static_cast<double>(0.2f);   // Powell restart test

// Rounds to single precision as the hardware does, overflowing to infinity, without
// relying on an out-of-range conversion.
double toSingle(double v)
{
    if (std::fabs(v) > FLT_MAX && std::isfinite(v)) {
        // Halfway between FLT_MAX and the next power of two rounds up to infinity.
        const double limit = static_cast<double>(FLT_MAX) + std::ldexp(1.0, 103);
        if (std::fabs(v) >= limit) return v > 0 ? HUGE_VAL : -HUGE_VAL;
        return v > 0 ? FLT_MAX : -FLT_MAX;
    }
    return static_cast<double>(static_cast<float>(v));
}

double dot(int n, const double* a, const double* b)
{
    double sum = 0.0;
    for (int i = 0; i < n; ++i) sum = sum + a[i] * b[i];
    return sum;
}

bool converged(double gsq, double xsq, double eps)
{
    return gsq <= eps * eps * std::max(1.0, xsq);
}

// Next trial step from the cubic through (ap, fp, dp) and (alpha, f, dal), kept inside
// safe bounds.
double interpolatedStep(double ap, double fp, double dp, double alpha, double f, double dal)
{
    double u1 = dp + dal - 3.0 * (fp - f) / (ap - alpha);
    double u2 = u1 * u1 - dp * dal;
    if (u2 < 0.0) u2 = 0.0;
    u2 = std::sqrt(u2);
    double at = alpha - (alpha - ap) * (dal + u2 - u1) / (dal - dp + 2.0 * u2);

    if (dal / dp > 0.0) {  // minimum not bracketed
        if (dal > 0.0 && 0.0 < at && at < c3 * std::min(ap, alpha)) return at;
        if (dal <= 0.0) return at > c4 * std::max(ap, alpha) ? at : 2.0 * std::max(ap, alpha);
        return std::min(ap, alpha) * 0.5;
    }
    if (1.01 * std::min(alpha, ap) <= at && at <= 0.99 * std::max(alpha, ap)) return at;
    return (alpha + ap) * 0.5;
}

}  // namespace

void MinimiseCg(CgObjective objective, int n, double* x, double& f, double* g,
                int& evalCount, int& iterCount, double eps, int& info, int maxEval,
                double* work, double acc)
{
    double* const d = work;           // direction; after an accepted step, s = alpha d
    double* const x0 = work + n;      // start of the line search; later the new direction
    double* const g0 = work + 2 * n;  // gradient at x0; later v
    double* const yr = work + 3 * n;  // gradient change of the last restart
    double* const sr = work + 4 * n;  // step of the last restart
    double& yryr = work[5 * n];
    double& sryr = work[5 * n + 1];
    double* const p = x0;

    iterCount = 0;
    evalCount = 1;
    double alpha = 0.0;
    double dg = 0.0;
    int stallCount = 0;
    float prevF = 0.0f;
    int restartCount = n;

    objective(n, x, f, g);
    info = kCgConverged;

    double xsq = 0.0;
    double dg1 = 0.0;
    for (int i = 0; i < n; ++i) {
        d[i] = -g[i];
        xsq = xsq + x[i] * x[i];
        dg1 = dg1 - g[i] * g[i];
    }
    double gsq = -dg1;
    if (converged(gsq, xsq, eps)) return;

    for (;;) {
        // A new line search along d.
        const double fmin = f;
        const int callsAtStart = evalCount;
        alpha = alpha * dg / dg1;
        if (restartCount == 1) alpha = 1.0;
        if (iterCount == 0) alpha = 1.0 / std::sqrt(gsq);  // first step of length 1
        double ap = 0.0, fp = fmin, dp = dg1;
        dg = dg1;
        ++iterCount;
        for (int i = 0; i < n; ++i) {
            x0[i] = x[i];
            g0[i] = g[i];
        }

        for (;;) {  // trials
            if (alpha <= acc) {
                info = kCgLineSearchFailed;
                return;
            }
            bool zeroDirection = true;
            for (int i = 0; i < n; ++i) {
                x[i] = x0[i] + alpha * d[i];
                if (d[i] != 0.0) zeroDirection = false;
            }
            objective(n, x, f, g);
            if (zeroDirection) {
                info = kCgConverged;
                return;
            }

            // Stagnation counts trials, not iterations: the counter carries over.
            if (std::fabs(static_cast<double>(prevF) - f) <= eps) {
                if (stallCount >= 4) {
                    info = kCgStagnation;
                    return;
                }
                ++stallCount;
            } else {
                stallCount = 0;
            }
            prevF = static_cast<float>(toSingle(f));

            ++evalCount;
            if (evalCount > maxEval) {
                info = kCgBudgetExceeded;
                return;
            }

            const double dal = dot(n, g, d);
            if (dal < 0.0 && f > fmin) {  // passed a maximum: cut the step
                alpha = alpha * 0.5;
                ap = 0.0;
                fp = fmin;
                dp = dg1;
                continue;
            }
            const double slopeRatio = std::fabs(dal / dg1);
            if (f <= fmin + c1 * alpha * dg1 && slopeRatio <= c2 &&
                (evalCount - callsAtStart >= 2 || slopeRatio <= eps))
                break;  // accepted

            const double at = interpolatedStep(ap, fp, dp, alpha, f, dal);
            ap = alpha;
            fp = f;
            dp = dal;
            alpha = at;
        }

        // Accepted step.
        gsq = 0.0;
        xsq = 0.0;
        for (int i = 0; i < n; ++i) {
            gsq = gsq + g[i] * g[i];
            xsq = xsq + x[i] * x[i];
        }
        if (converged(gsq, xsq, eps)) {
            info = kCgConverged;
            return;
        }
        for (int i = 0; i < n; ++i) d[i] = alpha * d[i];
        double* const s = d;

        if (std::fabs(dot(n, g, g0) / gsq) > c5) restartCount = n;  // Powell's test

        if (restartCount == n) {  // Beale restart: keep this step as the restart pair
            double yy = 0.0, sy = 0.0;
            for (int i = 0; i < n; ++i) {
                yr[i] = g[i] - g0[i];
                sr[i] = s[i];
                yy = yy + yr[i] * yr[i];
                sy = sy + sr[i] * yr[i];
            }
            yryr = yy;
            sryr = sy;
        }
        const double a = yryr;
        const double b = sryr;

        // Direction from the restart pair: p = -H g.
        {
            double u1 = -dot(n, sr, g) / a;
            double u2 = 0.0;
            for (int i = 0; i < n; ++i) u2 = u2 + (2.0 * sr[i] * g[i] / b - yr[i] * g[i] / a);
            double u3 = b / a;
            for (int i = 0; i < n; ++i) p[i] = -u3 * g[i] - u1 * yr[i] - u2 * sr[i];
        }

        if (restartCount != n) {  // second update with the current step
            double* const v = g0;
            double sy = 0.0, yyr = 0.0, u2 = 0.0;
            for (int i = 0; i < n; ++i) {
                double y = g[i] - g0[i];
                v[i] = y;  // y is kept here until v replaces it
                yyr = yyr + y * sr[i];
                u2 = u2 + (-y * yr[i] / a + 2.0 * sr[i] * y / b);
                sy = sy + s[i] * y;
            }
            const double u1 = -yyr / a;
            const double u3 = sy;
            double u4 = 0.0;
            for (int i = 0; i < n; ++i) {
                double y = v[i];
                v[i] = toSingle(b / a * y + u1 * yr[i] + u2 * sr[i]);
                u4 = u4 + y * v[i];
            }
            const double w1 = -dot(n, s, g) / u3;
            double w2 = 0.0;
            for (int i = 0; i < n; ++i)
                w2 = w2 + ((1.0 + u4 / u3) * s[i] * g[i] / u3 - v[i] * g[i] / u3);
            for (int i = 0; i < n; ++i) p[i] = p[i] - w1 * v[i] - w2 * s[i];
        }

        for (int i = 0; i < n; ++i) d[i] = p[i];
        dg1 = dot(n, d, g);
        if (dg1 > 0.0) {
            info = kCgNotDescent;
            return;
        }
        if (restartCount == n) restartCount = 0;
        ++restartCount;
    }
}

}  // namespace minimizer
