// The Lennard-Jones pair energy cut off smoothly at a distance, over a list of near pairs
// (see LjCutoffObjective.h).
#include "numerics/LjCutoffObjective.h"

#include <algorithm>
#include <cmath>

#include "common/PairTerm.h"
#include "numerics/LjSweeps.h"

namespace numerics {

using common::ljEnergyOfInverseSixth;
using common::ljInverseSixth;

// Bins the particles into cubic cells at least one reach wide, so a particle's partners lie in its
// own cell or the 26 around it. Each pair is then stored once, in the row of its lower index.
// evaluate relies on built_ being the very positions the list was made from.
void LjCutoffObjective::build(int count, const double* x)
{
    ++builds_;
    built_.assign(x, x + 3 * count);
    const double reach = cutoff_ + skin_;
    const double reach2 = reach * reach;
    double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
    for (int i = 0; i < count; ++i)
        for (int d = 0; d < 3; ++d) {
            lo[d] = std::min(lo[d], x[3 * i + d]);
            hi[d] = std::max(hi[d], x[3 * i + d]);
        }
    int cells[3];
    // An extent of 10 with reach 3 gives int(3.33) + 1 = 4 cells. The cap of 200 per axis bounds
    // the size of head for a widely scattered cluster. Particles past the last cell are clamped
    // into it, which loses no pair: cell numbers that differ by at most one still do after
    // clamping.
    for (int d = 0; d < 3; ++d) cells[d] = std::max(1, std::min(200, static_cast<int>((hi[d] - lo[d]) / reach) + 1));
    const auto cellOf = [&](int i, int d) {
        const int c = static_cast<int>((x[3 * i + d] - lo[d]) / reach);
        return std::min(cells[d] - 1, std::max(0, c));
    };
    const int total = cells[0] * cells[1] * cells[2];
    std::vector<int> head(static_cast<std::size_t>(total), -1), next(static_cast<std::size_t>(count), -1);
    // Each particle goes in at the head of its cell's chain, so running from the last index down
    // leaves every chain in ascending order.
    for (int i = count - 1; i >= 0; --i) {
        const int c = (cellOf(i, 0) * cells[1] + cellOf(i, 1)) * cells[2] + cellOf(i, 2);
        next[static_cast<std::size_t>(i)] = head[static_cast<std::size_t>(c)];
        head[static_cast<std::size_t>(c)] = i;
    }
    start_.assign(static_cast<std::size_t>(count) + 1, 0);
    pairs_.clear();
    for (int i = 0; i < count; ++i) {
        start_[static_cast<std::size_t>(i)] = static_cast<int>(pairs_.size());
        const int ci[3] = {cellOf(i, 0), cellOf(i, 1), cellOf(i, 2)};
        for (int a = std::max(0, ci[0] - 1); a <= std::min(cells[0] - 1, ci[0] + 1); ++a)
            for (int b = std::max(0, ci[1] - 1); b <= std::min(cells[1] - 1, ci[1] + 1); ++b)
                for (int c = std::max(0, ci[2] - 1); c <= std::min(cells[2] - 1, ci[2] + 1); ++c)
                    for (int j = head[static_cast<std::size_t>((a * cells[1] + b) * cells[2] + c)]; j >= 0;
                         j = next[static_cast<std::size_t>(j)]) {
                        // Drops the particle itself and the pairs already listed in an earlier
                        // row.
                        if (j <= i) continue;
                        const double dx = x[3 * i] - x[3 * j], dy = x[3 * i + 1] - x[3 * j + 1], dz = x[3 * i + 2] - x[3 * j + 2];
                        if (dx * dx + dy * dy + dz * dz < reach2) pairs_.push_back(j);
                    }
    }
    // The closing entry lets the last row find its end at start_[i + 1] like the others.
    start_[static_cast<std::size_t>(count)] = static_cast<int>(pairs_.size());
}

double LjCutoffObjective::evaluate(int n, const double* x, double* g)
{
    const int count = n / 3;
    bool rebuild = static_cast<int>(built_.size()) != 3 * count;
    // A pair left out of the list was at least cutoff + skin apart. If both particles have moved
    // by at most skin / 2, they are still at least the cutoff apart and add nothing. With skin 1
    // the squared limit is 0.25.
    const double limit2 = skin_ * skin_ / 4.0;
    for (int i = 0; i < count && !rebuild; ++i) {
        const double dx = x[3 * i] - built_[static_cast<std::size_t>(3 * i)];
        const double dy = x[3 * i + 1] - built_[static_cast<std::size_t>(3 * i + 1)];
        const double dz = x[3 * i + 2] - built_[static_cast<std::size_t>(3 * i + 2)];
        rebuild = dx * dx + dy * dy + dz * dz > limit2;
    }
    if (rebuild) build(count, x);

    const double rc2 = cutoff_ * cutoff_;
    const double tc = 1.0 / rc2, hc = ljInverseSixth(rc2);
    const double vc = ljEnergyOfInverseSixth(hc);
    const double dvc = 6.0 * (hc - hc * hc) * tc;   // dV/d(r^2) at rc: (-6 h^2 + 6 h) / r^2
    for (int k = 0; k < n; ++k) g[k] = 0.0;
    double e = 0.0;
    for (int i = 0; i < count; ++i) {
        const double xi = x[3 * i], yi = x[3 * i + 1], zi = x[3 * i + 2];
        double gxi = 0.0, gyi = 0.0, gzi = 0.0;
        for (int p = start_[static_cast<std::size_t>(i)]; p < start_[static_cast<std::size_t>(i) + 1]; ++p) {
            const int j = pairs_[static_cast<std::size_t>(p)];
            const double dx = xi - x[3 * j], dy = yi - x[3 * j + 1], dz = zi - x[3 * j + 2];
            double r2 = dx * dx + dy * dy + dz * dz;
            // The list also holds pairs out in the skin, which must not contribute until they come
            // inside the cutoff.
            if (r2 >= rc2) continue;
            // Keeps 1 / r2 finite for coinciding particles; dx, dy and dz stay as they are, so an
            // exact overlap gives zero gradient.
            if (r2 < kMinSquaredDistance) r2 = kMinSquaredDistance;
            const double t = 1.0 / r2, h = ljInverseSixth(r2);
            e += ljEnergyOfInverseSixth(h) - vc - (r2 - rc2) * dvc;
            // dE/dx = 2 dx dV/d(r^2); 12 (h - h^2) / r^2 = 2 dV/d(r^2) of the plain pair.
            // Written out rather than as 12 ljPairSlopeFast(h, t): the factor 12 comes
            // before the multiplication by t here, and the relaxations' outputs are made
            // with this rounding.
            const double c = 12.0 * (h - h * h) * t - 2.0 * dvc;
            gxi += c * dx;
            gyi += c * dy;
            gzi += c * dz;
            g[3 * j] -= c * dx;
            g[3 * j + 1] -= c * dy;
            g[3 * j + 2] -= c * dz;
        }
        // Added, not assigned: g already holds what earlier rows subtracted for this particle as
        // their partner j.
        g[3 * i] += gxi;
        g[3 * i + 1] += gyi;
        g[3 * i + 2] += gzi;
    }
    return e;
}

}  // namespace numerics
