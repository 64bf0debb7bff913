// Energy models (include/clusterlab/Energy.h): the Lennard-Jones implementations of
// cluster/ (the viewer's order) and numerics/ (fused, lanes, cut-off pair lists).
#include "clusterlab/Energy.h"

#include "analysis/ProbeKernel.h"
#include "clusterlab/Error.h"
#include "cluster/Energy.h"
#include "library/Internal.h"
#include "numerics/LjCutoffObjective.h"
#include "numerics/LjFastSweep.h"
#include "numerics/LjSweeps.h"
#include "search/ParticleEnergies.h"

using cluster::clusterEnergy;
using cluster::clusterMaxGradientNorm;
using numerics::LjCutoffObjective;
using numerics::LjEnergyGradientScratch;
using numerics::LjFastEnergyGradient;
using numerics::LjFastScratch;
using numerics::LjSweepEnergy;
using numerics::LjSweepScratch;

namespace probe = analysis::probe;

namespace clusterlab {

namespace {

// Counts coordinates, not particles: 13 particles give 39.
int coordinateCount(const Positions& x) { return static_cast<int>(x.values().size()); }

// The scratch is kept per thread, so repeated calls reuse its storage and threads never share it.
// g is sized and zeroed first, because the sweep receives only a raw pointer into it.
double fusedEnergyGradient(const Positions& x, std::vector<double>& g)
{
    thread_local LjSweepScratch scratch;
    g.assign(x.values().size(), 0.0);
    double f = 0.0;
    LjEnergyGradientScratch(coordinateCount(x), x.data(), f, g.data(), scratch);
    return f;
}

// Holds nothing but the kind and the cut-off, neither changed by a method; working storage is per
// thread or local to the call.
class LennardJonesModel : public EnergyModel {
public:
    LennardJonesModel(LennardJones kind, double cutoff) : kind_(kind), cutoff_(cutoff) {}

    std::string name() const override
    {
        switch (kind_) {
        case LennardJones::ViewerOrder: return "lennard-jones (viewer order)";
        case LennardJones::Fused: return "lennard-jones (fused sweep)";
        case LennardJones::Lanes: return "lennard-jones (lane sweep)";
        // std::to_string writes six decimals, so a cut-off of 2.5 reads "2.500000".
        case LennardJones::Cutoff: return "lennard-jones (cut off at " + std::to_string(cutoff_) + ")";
        }
        return "lennard-jones";
    }

    double energy(const Positions& x) const override
    {
        // ViewerOrder has its own sum here, while energyGradient sends it through the fused sweep,
        // so the two energies may differ by rounding.
        switch (kind_) {
        case LennardJones::ViewerOrder: return clusterEnergy(x);
        case LennardJones::Fused: return LjSweepEnergy(coordinateCount(x), x.data());
        case LennardJones::Lanes:
        case LennardJones::Cutoff: {
            // Neither of these kinds has an energy-only path here: the full gradient is computed
            // and dropped, so a caller that needs both should call energyGradient once.
            std::vector<double> g;
            return energyGradient(x, g);
        }
        }
        return 0.0;
    }

    double energyGradient(const Positions& x, std::vector<double>& g) const override
    {
        switch (kind_) {
        case LennardJones::ViewerOrder:
        case LennardJones::Fused: return fusedEnergyGradient(x, g);
        case LennardJones::Lanes: {
            thread_local LjFastScratch scratch;
            g.assign(x.values().size(), 0.0);
            return LjFastEnergyGradient(coordinateCount(x), x.data(), g.data(), scratch);
        }
        case LennardJones::Cutoff: {
            // Built anew on each call, so nothing is carried over from an earlier geometry.
            LjCutoffObjective objective(cutoff_, 0.5);
            g.assign(x.values().size(), 0.0);
            return objective.evaluate(coordinateCount(x), x.data(), g.data());
        }
        }
        return 0.0;
    }

    // Takes neither kind_ nor cutoff_, so every kind gives the same particle energies.
    std::vector<double> particleEnergies(const Positions& x) const override { return ::search::particleEnergies(x); }

    double probe(const Positions& x, const Point& p) const override
    {
        // Gathers all the particles again for each point, a cost that repeats when many points are
        // probed.
        return probe::energyAt(probe::gatherAll(x), p.x, p.y, p.z);
    }

private:
    LennardJones kind_;
    // Read only for the Cutoff kind.
    double cutoff_;
};

}  // namespace

std::unique_ptr<EnergyModel> lennardJones(LennardJones kind, double cutoff)
{
    // Written as a negated comparison so that NaN is refused along with 1.0 and below. The other
    // kinds accept any cutoff, since they ignore it.
    if (kind == LennardJones::Cutoff && !(cutoff > 1.0)) throw Error("the cut-off must lie beyond the pair minimum (1)");
    return std::make_unique<LennardJonesModel>(kind, cutoff);
}

double energy(const Cluster& c) { return clusterEnergy(detail::ourPoints(c)); }
// Takes the positions as already in our unit; the Cluster overload converts first.
double energy(const Positions& x) { return clusterEnergy(x); }

EnergyGradient energyGradient(const Positions& x)
{
    EnergyGradient r;
    r.energy = fusedEnergyGradient(x, r.gradient);
    return r;
}

// The energy is the same in either unit, but the gradient is per length and needs the factor: with
// k = 2, a component of 0.5 becomes 1.0.
EnergyGradient energyGradient(const Cluster& c)
{
    EnergyGradient r = energyGradient(c.inOurUnit());
    // Per length of the cluster's unit: dE/dv = dE/dx * (x per v).
    const double k = ourUnitPerLength(c.units);
    if (k != 1.0)
        for (double& v : r.gradient) v *= k;
    return r;
}

std::vector<double> particleEnergies(const Cluster& c) { return ::search::particleEnergies(detail::ourPoints(c)); }
std::vector<double> particleEnergies(const Positions& x) { return ::search::particleEnergies(x); }

// Stays per length of our unit, unlike the gradient of energyGradient(const Cluster&), so the two
// compare directly only when k is 1.
double maxGradientNorm(const Cluster& c) { return clusterMaxGradientNorm(detail::ourPoints(c)); }

}  // namespace clusterlab
