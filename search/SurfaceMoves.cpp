// The surface and rotation moves of the unbiased search (see SurfaceMoves.h).
#include "search/SurfaceMoves.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "search/ParticleEnergies.h"
#include "search/SurfaceSites.h"

namespace search {

namespace {

// Changes a trial cluster in place by one of two moves: SurfaceMove carries a few weakly bound
// particles to vacant surface sites, and CapRotation turns one side of the cluster about an axis
// through its centroid and lifts it clear of the rest. Neither relaxes the result or uses its
// third argument, and both leave very small clusters as they are. The coordinates lie flat,
// particle i at 3i to 3i + 2. The two share kOverlap as the distance below which particles count
// as overlapping.
constexpr double kPi = 3.14159265358979323846;
constexpr int kMostMoved = 3;
// How far a cap that landed on the rest is lifted per try, and how many tries.
constexpr double kLift = 0.05;
// Together with kLift this bounds the whole lift to 40 * 0.05 = 2.0.
constexpr int kLifts = 40;

// Indices 0..n-1 ordered by falling energy (the least bound first; ties by index).
std::vector<int> leastBoundFirst(const Positions& x)
{
    const std::vector<double> e = particleEnergies(x);
    std::vector<int> order(e.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return e[static_cast<std::size_t>(a)] > e[static_cast<std::size_t>(b)]; });
    return order;
}

}  // namespace

// Takes one to three particles from the least bound fifth, looks for sites around those that
// remain, and puts each on a random site of the better half.
void SurfaceMove::apply(Positions& trialPositions, SearchRandom& random, double)
{
    std::vector<double>& trial = trialPositions.values();
    const int n = static_cast<int>(trial.size() / 3);
    if (n < 6) return;
    const std::vector<int> order = leastBoundFirst(trialPositions);
    // Never smaller than kMostMoved, or the loop below could not find enough different particles
    // and would not end: n = 50 gives 10, n = 6 gives 3 rather than 1.
    const int pool = std::max(kMostMoved, n / 5);
    const int count = 1 + random.below(kMostMoved);
    std::vector<int> chosen;
    // An index drawn twice is thrown away and drawn again.
    while (static_cast<int>(chosen.size()) < count) {
        const int i = order[static_cast<std::size_t>(random.below(pool))];
        if (std::find(chosen.begin(), chosen.end(), i) == chosen.end()) chosen.push_back(i);
    }
    Positions rest;
    rest.reserve(trialPositions.size());
    // All the chosen particles are taken out before the sites are sought, so no site depends on a
    // neighbour that is about to leave.
    for (int k = 0; k < n; ++k)
        if (std::find(chosen.begin(), chosen.end(), k) == chosen.end()) rest.push_back(trialPositions[static_cast<std::size_t>(k)]);
    std::vector<SurfaceSite> sites = vacantSurfaceSites(rest);
    std::sort(sites.begin(), sites.end(), [](const SurfaceSite& a, const SurfaceSite& b) { return a.energy < b.energy; });
    // Keeps the lower half by energy, rounded up: 7 sites leave 4, a single one stays, none stays
    // none.
    sites.resize((sites.size() + 1) / 2);

    const double overlap2 = kOverlap * kOverlap;
    // Points into sites, which must therefore not be resized or sorted from here on.
    std::vector<const double*> placed;
    for (int i : chosen) {
        // Collected anew for each particle, since the one just placed rules out its own site and
        // those too close to it.
        std::vector<const SurfaceSite*> free;
        for (const SurfaceSite& s : sites) {
            bool clear = true;
            for (const double* p : placed)
                if (siteSquared(s.p, p) < overlap2) clear = false;
            if (clear) free.push_back(&s);
        }
        // Stopping here loses nothing: placed is unchanged, so the particles still to come would
        // find no free site either.
        if (free.empty()) break;   // the particle stays where it was
        const SurfaceSite* s = free[static_cast<std::size_t>(random.below(static_cast<int>(free.size())))];
        for (int d = 0; d < 3; ++d) trial[3 * static_cast<std::size_t>(i) + d] = s->p[d];
        placed.push_back(s->p);
    }
}

void CapRotation::apply(Positions& trialPositions, SearchRandom& random, double)
{
    std::vector<double>& trial = trialPositions.values();
    const int n = static_cast<int>(trial.size() / 3);
    if (n < 4) return;
    const double z = random.symmetric();
    const double phi = 2.0 * kPi * random.uniform();
    // Makes the axis a unit vector, which the projection and the rotation below both need; the max
    // keeps rounding from putting a negative number under the root.
    const double s = std::sqrt(std::max(0.0, 1.0 - z * z));
    const double axis[3] = {s * std::cos(phi), s * std::sin(phi), z};
    // The size of the turn runs from 0.2 pi to pi, 36 to 180 degrees, in either sense, so the cap
    // is never left almost where it was.
    const double angle = (random.uniform() < 0.5 ? -1.0 : 1.0) * kPi * (0.2 + 0.8 * random.uniform());
    // For n = 38 the cap has 3 to 19 particles, for n = 4 exactly 2. It never exceeds half the
    // cluster, so there is always a rest to turn against.
    const int smallest = std::max(2, n / 10), largest = std::max(smallest, n / 2);
    const int capSize = smallest + random.below(largest - smallest + 1);

    double c[3] = {0, 0, 0};
    for (int i = 0; i < n; ++i)
        for (int d = 0; d < 3; ++d) c[d] += trial[3 * static_cast<std::size_t>(i) + d] / n;
    std::vector<double> height(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        // The signed distance from the centroid along the axis; the capSize particles with the
        // largest values form the cap.
        double h = 0.0;
        for (int d = 0; d < 3; ++d) h += (trial[3 * static_cast<std::size_t>(i) + d] - c[d]) * axis[d];
        height[static_cast<std::size_t>(i)] = h;
    }
    std::vector<int> order(static_cast<std::size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return height[static_cast<std::size_t>(a)] > height[static_cast<std::size_t>(b)];
    });
    std::vector<char> inCap(static_cast<std::size_t>(n), 0);
    for (int k = 0; k < capSize; ++k) inCap[static_cast<std::size_t>(order[static_cast<std::size_t>(k)])] = 1;

    // Rodrigues' rotation about the axis through the centroid.
    const double co = std::cos(angle), si = std::sin(angle);
    for (int i = 0; i < n; ++i) {
        if (!inCap[static_cast<std::size_t>(i)]) continue;
        double* p = &trial[3 * static_cast<std::size_t>(i)];
        // A copy, because p is overwritten one coordinate at a time below while the formula still
        // needs the old vector.
        const double v[3] = {p[0] - c[0], p[1] - c[1], p[2] - c[2]};
        const double dot = v[0] * axis[0] + v[1] * axis[1] + v[2] * axis[2];
        const double cross[3] = {axis[1] * v[2] - axis[2] * v[1], axis[2] * v[0] - axis[0] * v[2],
                                 axis[0] * v[1] - axis[1] * v[0]};
        // The part along the axis is kept and only the part across it turns: with axis (0, 0, 1)
        // and 90 degrees, v = (1, 0, 2) becomes (0, 1, 2). Distances within the cap stay the same.
        for (int d = 0; d < 3; ++d) p[d] = c[d] + v[d] * co + cross[d] * si + axis[d] * dot * (1.0 - co);
    }
    const double overlap2 = kOverlap * kOverlap;
    // Only pairs of a cap particle and one of the rest are tested, as the turn and the lifts move
    // the cap as a rigid body.
    auto landed = [&] {
        for (int i = 0; i < n; ++i) {
            if (!inCap[static_cast<std::size_t>(i)]) continue;
            for (int j = 0; j < n; ++j)
                if (!inCap[static_cast<std::size_t>(j)] &&
                    siteSquared(&trial[3 * static_cast<std::size_t>(i)], &trial[3 * static_cast<std::size_t>(j)]) < overlap2)
                    return true;
        }
        return false;
    };
    // Tested before each lift, so a cap that is already clear does not move. It rises as a whole
    // along the axis, away from the lower rest, and after the last try stays where it is.
    for (int lift = 0; lift < kLifts && landed(); ++lift)
        for (int i = 0; i < n; ++i)
            if (inCap[static_cast<std::size_t>(i)])
                for (int d = 0; d < 3; ++d) trial[3 * static_cast<std::size_t>(i) + d] += kLift * axis[d];
}

}  // namespace search
