// The search's quench on the lane sweep's arrays (see LjQuench.h).
#include "numerics/LjQuench.h"

#include <algorithm>
#include <cstdint>

#include "numerics/LbfgsSteps.h"
#include "numerics/LjFastSweep.h"

namespace {

// The values of count particles in three axis arrays of stride values. The passes that
// sum take each axis array in turn, in blocks of eight: the value at k goes into partial
// sum k mod 8.
struct PerAxis {
    static constexpr int kLanes = 8;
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
    const LbfgsResult r = lbfgs_steps::minimise(PerAxis{static_cast<std::size_t>(count), stride}, point, v, objective,
                                                settings);
    for (std::size_t k = 0; k < static_cast<std::size_t>(count); ++k) {
        x[3 * k] = point[k];
        x[3 * k + 1] = point[k + stride];
        x[3 * k + 2] = point[k + 2 * stride];
    }
    return r;
}
