#pragma once
// Sample points of the probe-energy maps and their shades, with no graphics: the shell
// sample set, the energy grid, the overlay's site pattern, the shade rules, and a memo
// that keeps the probe energies of a point set until the cluster or the map settings
// change. The drawings in DrawMaps.cpp only place and colour what is computed here.

#include <vector>

#include "cluster/Cluster.h"

namespace analysis {

// A point of the shell sample set and the radius of the sphere it lies on (the radius
// the flat map projects it with).
struct ShellSample {
    Point3 p;
    double sphereRadius = 0.0;
};

// The shell sample set S(rLow, rHigh, nR, nLayers, nRing) in its order, without the
// points that fail the cluster's half-space filter.
std::vector<ShellSample> shellSampleSet(const cluster::Cluster& c, float rLow, float rHigh, int nR,
                                        int nLayers, int nRing);

// The grid points of the energy grid in sweep order (z outermost, x innermost), without
// the points that fail the cluster's half-space filter.
Positions energyGridPoints(const cluster::Cluster& c, float half, int nx, int ny, int nz);

// The site map's points: the site pattern S(R0, 6, 28), S(R0 + 0.3, 8, 36) and
// S(R0 + 0.6, 10, 44), in this order.
Positions siteMapPoints(double R0);

// Shade of a probe energy against the reference energy: k = |trunc(E - reference)|,
// w = 1 - exp(-0.75 k^2). A non-finite energy (a point on a particle) is shaded as the
// highest energy, w = 1; the result is never NaN.
double energyShade(double E, double reference);

// Site map rule: drawn only when E <= 0.75 best; then w = 1 - (E - best)/(0.75 best - best).
// best must be negative (a found binding site); otherwise nothing is drawn, since the
// rule would divide by zero (best 0) or give negative sizes (no search yet).
struct SiteShade {
    bool drawn = false;
    double w = 0.0;
};
SiteShade siteShade(double E, double best);

// Lowest and highest finite energy of a list; (+largest double, -largest double) when
// there is none. Non-finite energies (points on a particle) are left out, so the range
// that later shades refer to stays finite.
struct EnergyRange {
    double low;
    double high;
};
EnergyRange finiteEnergyRange(const std::vector<double>& energies);

// Probe energies of the points, in their order (probeEnergy for each).
std::vector<double> probeEnergies(const cluster::Cluster& c, const Positions& points);

// ---- memo of probe energies ------------------------------------------------------------
// The maps are drawn every frame, but their energies change only with the positions or
// switch states of the cluster or with the map's own settings. The memo keeps an exact
// copy of what the energies depend on and recomputes only when it differs, so every
// drawn value stays what a direct evaluation gives.

// Switch for the benchmark and the comparison tests: false evaluates every frame.
bool& probeMapCaching();

struct ProbeMapKey {
    Positions positions;
    std::vector<int> onFlags;
    std::vector<double> settings;
    bool operator==(const ProbeMapKey& o) const;
};
ProbeMapKey probeMapKey(const cluster::Cluster& c, std::vector<double> settings);

template <class Samples>
struct ProbeMapMemo {
    bool valid = false;
    ProbeMapKey key;
    Samples samples;
    std::vector<double> energies;

    // True when the memo holds the energies for this key; otherwise it takes the key and
    // the caller fills samples and energies.
    bool holds(ProbeMapKey k)
    {
        if (probeMapCaching() && valid && key == k) return true;
        key = std::move(k);
        valid = probeMapCaching();
        return false;
    }
};

// The memo of the shell sample set, shared by the range sampling and the shell spheres.
ProbeMapMemo<std::vector<ShellSample>>& shellSampleMemo();

// The shell sample set of the cluster with its probe energies, from the memo when the
// cluster and the arguments are unchanged.
const ProbeMapMemo<std::vector<ShellSample>>& shellSamplesWithEnergies(
    const cluster::Cluster& c, float rLow, float rHigh, int nR, int nLayers, int nRing);

// The probe-energy range of the shell maps: the lowest and highest finite energy of the
// shell sample set into pot_MIN_energy and potMaxEnergy, nothing drawn.
void sampleShellEnergyRange(cluster::Cluster& c, float rLow, float rHigh, int nR, int nLayers, int nRing);

}  // namespace analysis
