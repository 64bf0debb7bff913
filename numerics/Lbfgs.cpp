// Limited-memory quasi-Newton minimisation (see Lbfgs.h), on the steps of LbfgsSteps.h
// with the values one after the other.
#include "numerics/Lbfgs.h"

#include <algorithm>
#include <cmath>

#include "numerics/LbfgsSteps.h"

namespace numerics {

namespace {

// n values one after the other, every sum serial.
struct Contiguous {
    static constexpr int kLanes = 1;
    template <int K>
    using Sums = lbfgs_steps::Partial<kLanes, K>;
    int n;
    template <class F>
    void each(F f) const
    {
        for (int i = 0; i < n; ++i) f(static_cast<std::size_t>(i));
    }
    template <class P, class F>
    void lanes(P& p, F f) const
    {
        P q = p;
        for (int i = 0; i < n; ++i) f(static_cast<std::size_t>(i), 0, q);
        p = q;
    }
};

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
    sy_.resize(m);
    yy_.resize(m);
    d_.resize(un);
    xNew_.resize(un);
    gNew_.resize(un);
    g.resize(un);

    lbfgs_steps::Vectors v{g.data(), gNew_.data(), xNew_.data(), d_.data(), s_.data(), y_.data(), un,
                           rho_.data(), alpha_.data(), sy_.data(), yy_.data()};
    const LbfgsResult r = lbfgs_steps::minimise(Contiguous{n}, x, v, objective, settings);
    if (v.g != g.data()) g.swap(gNew_);   // the final gradient is in g
    return r;
}

}  // namespace numerics
