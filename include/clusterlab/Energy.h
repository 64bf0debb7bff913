#pragma once
// Energy models. Every model works on positions in our unit (pair minimum at 1) and gives
// energies in the pair-well depth epsilon.
//
// Another potential would provide an EnergyModel: its name, the energy (the sum that
// results are judged and written by), the energy with its gradient (what relaxations
// move the particles on; it may sum in another order, faster, as long as it is
// deterministic), the energy of each particle with all the others (the sum of its pair
// terms, so they add up to twice the energy) and the energy of a test
// particle at a point. The Lennard-Jones pair term stays the one kernel the
// implementations below share.

#include <memory>
#include <string>
#include <vector>

#include "clusterlab/Formats.h"
#include "clusterlab/Positions.h"

namespace clusterlab {

class EnergyModel {
public:
    virtual ~EnergyModel() = default;
    virtual std::string name() const = 0;
    virtual double energy(const Positions& x) const = 0;
    // The energy; its gradient into g (3N values, resized).
    virtual double energyGradient(const Positions& x, std::vector<double>& g) const = 0;
    virtual std::vector<double> particleEnergies(const Positions& x) const = 0;
    // The energy of one more particle at p with all of x.
    virtual double probe(const Positions& x, const Point& p) const = 0;
};

// The Lennard-Jones implementations, V(r) = r^-12 - 2 r^-6:
enum class LennardJones {
    ViewerOrder,   // the viewer's pair order: its energy to the last bit (the gradient
                   // is the fused sweep's)
    Fused,         // kelvix's fused sweep: energy and gradient in one pass, bit for bit
                   // those of its two-sweep reference
    Lanes,         // the search's lane sweep: eight lane sums, the same bits at every
                   // vector width, the last bits differing from the fused sweep's
    Cutoff,        // cut off smoothly at `cutoff` with cell pair lists (a long relaxation
                   // of a large cluster); only the energy with gradient is cut off
};
std::unique_ptr<EnergyModel> lennardJones(LennardJones kind = LennardJones::ViewerOrder, double cutoff = 2.5);

// The viewer's energy of a cluster (its exact pair order), of its positions in our unit.
double energy(const Cluster& c);
double energy(const Positions& ourUnit);

struct EnergyGradient {
    double energy = 0.0;
    std::vector<double> gradient;   // 3N values, per length of the cluster's unit
};
// The fused sweep's energy and gradient; for a cluster the gradient is per length of its
// own unit.
EnergyGradient energyGradient(const Cluster& c);
EnergyGradient energyGradient(const Positions& ourUnit);

// The energy of each particle with all the others, the sum of its pair terms (the
// search's per-particle energies; they add up to twice the energy).
std::vector<double> particleEnergies(const Cluster& c);
std::vector<double> particleEnergies(const Positions& ourUnit);

// The largest per-particle gradient norm, as the viewer's status report shows it.
double maxGradientNorm(const Cluster& c);

}  // namespace clusterlab
