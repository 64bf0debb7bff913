/*
 * Generates the sample points of the probe-energy maps, evaluates their energies and turns
 * energies into shades. Shell samples pass through a shared memo: a key copied from the cluster
 * and the settings is compared first, and only a mismatch regenerates the points and energies.
 * Range sampling reads that same memo, so a later request with an equal key reuses its work while
 * caching is on. Energies stay index-aligned with their points throughout.
 */
#include "analysis/ProbeMapPoints.h"

#include <cfloat>
#include <cmath>

#include <algorithm>

#include "analysis/ProbeKernel.h"
#include "analysis/SitePattern.h"
#include "analysis/Visibility.h"

using cluster::Cluster;

namespace analysis {

// Radii start at rLow and stop one step short of rHigh: 1 to 2 with nR 4 gives 1, 1.25, 1.5 and
// 1.75.
std::vector<ShellSample> shellSampleSet(const Cluster& c, float rLow, float rHigh, int nR,
                                        int nLayers, int nRing)
{
    std::vector<ShellSample> out;
    if (nR <= 0) return out;
    const double dr = (static_cast<double>(rHigh) - static_cast<double>(rLow)) / nR;
    double r = rLow;
    for (int ir = 0; ir < nR; ++ir, r += dr) {
        if (nLayers < 0) continue;
        // The layers run from z = r down to -r, so r = 1 with nLayers 4 gives 1, 0.5, 0, -0.5, -1.
        // With nLayers 0 only the top pole is sampled.
        const double dz = nLayers > 0 ? 2.0 * r / nLayers : 2.0 * r;
        double z = r;
        for (int j = 0; j <= nLayers; ++j, z -= dz) {
            if (nRing <= 0) continue;
            // Repeated subtraction can carry z slightly past -r; fabs keeps the root from becoming
            // NaN there.
            const double rho = j == 0 ? 0.0 : std::sqrt(std::fabs(r * r - z * z));
            const double dphi = 6.2831853071796 / nRing;
            double phi = 0.0;
            for (int k = 0; k < nRing; ++k, phi += dphi) {
                const double a = rho * std::cos(phi);
                const double b = rho * std::sin(phi);
                // Cyclic swaps of the coordinates stack the same rings along the z, x and y axes
                // in turn.
                const Point3 three[3] = {{a, b, z}, {z, a, b}, {b, z, a}};
                for (const Point3& p : three)
                    if (passesClip(c, p)) out.push_back({p, r});
                // A pole layer is a single point: its ring ends after the first angle.
                if (rho <= 0.01) break;
            }
        }
    }
    return out;
}

// Each count is a number of intervals, so nx = 4 with half = 1 gives five x values from -1 to 1. A
// count of 0 leaves the single value -half, and a negative one gives no points.
Positions energyGridPoints(const Cluster& c, float half, int nx, int ny, int nz)
{
    Positions out;
    const double h = half;
    const double sx = nx > 0 ? 2.0 * h / nx : 2.0 * h;
    const double sy = ny > 0 ? 2.0 * h / ny : 2.0 * h;
    const double sz = nz > 0 ? 2.0 * h / nz : 2.0 * h;
    double z = -h;
    for (int kz = 0; kz <= nz; ++kz, z += sz) {
        double y = -h;
        for (int jy = 0; jy <= ny; ++jy, y += sy) {
            double x = -h;
            for (int ix = 0; ix <= nx; ++ix, x += sx) {
                const Point3 p{x, y, z};
                if (passesClip(c, p)) out.push_back(p);
            }
        }
    }
    return out;
}

Positions siteMapPoints(double R0)
{
    Positions out;
    forEachSiteMapPoint(R0, [&](const Point3& p) { out.push_back(p); });
    return out;
}

double energyShade(double E, double reference)
{
    if (!std::isfinite(E)) return 1.0;
    // Truncation in double, not through an int, so a huge energy difference near a
    // particle cannot overflow; it simply gives w = 1.
    const double k = std::fabs(std::trunc(E - reference));
    // Differences below 1 truncate to 0 and give w = 0; a difference of 1.8 counts as 1 and gives
    // about 0.53.
    const double w = 1.0 - std::exp(-0.75 * k * k);
    // Only a NaN reference gets this far without a finite w.
    return std::isfinite(w) ? w : 1.0;
}

SiteShade siteShade(double E, double best)
{
    SiteShade s;
    // The negated comparison also turns away a NaN best.
    if (!(best < 0.0) || !std::isfinite(E)) return s;
    if (!(E <= 0.75 * best)) return s;
    s.drawn = true;
    // With best = -4 the limit is -3: E = -4 gives 1, E = -3.5 gives 0.5 and E = -3 gives 0. An E
    // below best gives more than 1.
    s.w = 1.0 - (E - best) / (0.75 * best - best);
    return s;
}

EnergyRange finiteEnergyRange(const std::vector<double>& energies)
{
    // The inverted start lets the first finite energy replace both ends.
    EnergyRange r{DBL_MAX, -DBL_MAX};
    for (double e : energies) {
        if (!std::isfinite(e)) continue;
        if (e < r.low) r.low = e;
        if (e > r.high) r.high = e;
    }
    return r;
}

// With the memo on, the points go through the gathered batch form, which adds the same
// terms in the same order as probeEnergy; with it off, the direct form.
std::vector<double> probeEnergies(const Cluster& c, const Positions& points)
{
    std::vector<double> e(points.size());
    if (!probeMapCaching()) {
        for (size_t k = 0; k < points.size(); ++k)
            e[k] = probeEnergy(c, points[k].x, points[k].y, points[k].z);
        return e;
    }
    const probe::OnParticles on = probe::gatherSwitchedOn(c);
    double px[probe::kBlock], py[probe::kBlock], pz[probe::kBlock];
    for (size_t start = 0; start < points.size(); start += probe::kBlock) {
        // The last block may be short: 20 points go as 8, 8 and 4.
        const int n = static_cast<int>(std::min<size_t>(probe::kBlock, points.size() - start));
        for (int j = 0; j < n; ++j) {
            px[j] = points[start + j].x;
            py[j] = points[start + j].y;
            pz[j] = points[start + j].z;
        }
        probe::energiesOf(on, px, py, pz, n, e.data() + start);
    }
    return e;
}

// ---- memo --------------------------------------------------------------------------------

bool& probeMapCaching()
{
    static bool enabled = true;
    return enabled;
}

// Exact comparison, with the sizes checked before indexing. A NaN coordinate never equals itself,
// so such a key always forces a new evaluation.
bool ProbeMapKey::operator==(const ProbeMapKey& o) const
{
    if (positions.size() != o.positions.size() || onFlags != o.onFlags || settings != o.settings)
        return false;
    for (size_t i = 0; i < positions.size(); ++i) {
        const Point3& a = positions[i];
        const Point3& b = o.positions[i];
        if (a.x != b.x || a.y != b.y || a.z != b.z) return false;
    }
    return true;
}

ProbeMapKey probeMapKey(const Cluster& c, std::vector<double> settings)
{
    ProbeMapKey k;
    k.positions = c.positions;
    k.onFlags.resize(c.positions.size());
    for (int i = 0; i < static_cast<int>(c.positions.size()); ++i) k.onFlags[i] = c.onFlag[i];
    k.settings = std::move(settings);
    return k;
}

// One memo serves the whole program, so a different cluster or different settings replace its
// contents.
ProbeMapMemo<std::vector<ShellSample>>& shellSampleMemo()
{
    static ProbeMapMemo<std::vector<ShellSample>> memo;
    return memo;
}

const ProbeMapMemo<std::vector<ShellSample>>& shellSamplesWithEnergies(
    const Cluster& c, float rLow, float rHigh, int nR, int nLayers, int nRing)
{
    auto& memo = shellSampleMemo();
    // The clip values belong in the key because passesClip decides which samples exist.
    ProbeMapKey key = probeMapKey(c, {rLow, rHigh, static_cast<double>(nR),
                                      static_cast<double>(nLayers), static_cast<double>(nRing),
                                      static_cast<double>(c.clipX), static_cast<double>(c.clipY),
                                      static_cast<double>(c.clipZ)});
    // On a miss holds has already stored the new key, so samples and energies must both be
    // refilled here.
    if (!memo.holds(std::move(key))) {
        memo.samples = shellSampleSet(c, rLow, rHigh, nR, nLayers, nRing);
        Positions points;
        points.reserve(memo.samples.size());
        for (const ShellSample& s : memo.samples) points.push_back(s.p);
        memo.energies = probeEnergies(c, points);
    }
    return memo;
}

// Range sampling: the shell sample set's lowest and highest probe energy, nothing drawn.
void sampleShellEnergyRange(Cluster& c, float rLow, float rHigh, int nR, int nLayers, int nRing)
{
    const auto& memo = shellSamplesWithEnergies(c, rLow, rHigh, nR, nLayers, nRing);
    const EnergyRange range = finiteEnergyRange(memo.energies);
    // Without a finite energy the stored minimum is DBL_MAX and the maximum -DBL_MAX.
    c.pot_MIN_energy = range.low;
    c.potMaxEnergy = range.high;
}

}  // namespace analysis
