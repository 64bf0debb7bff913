#pragma once
// The search's quench: L-BFGS (numerics/Lbfgs.h) on the lane sweep
// (numerics/LjFastSweep.h), with the point, the gradient and the L-BFGS memory all held
// in the sweep's per-axis arrays. An evaluation then copies nothing in or out: the
// coordinates are copied in once at the start of a quench and out once at its end. The
// steps are those of Lbfgs::minimise, but every dot product runs in eight partial sums
// over each axis array in turn (value k of an axis into sum k mod 8), added in a fixed
// order: the additions form short independent chains, which is what bounds the speed on
// small clusters. The passes run on blocks of eight values in vector registers as wide
// as the processor has (the sweep's width, LjLaneSweepWidth, chosen at run time; width 1
// is one value at a time), each value rounded as alone, so every width gives the same
// bits. The result differs from the serial Lbfgs::minimise on
// LjFastEnergyGradient in the last bits (and so, after many steps, the minimum reached
// may differ), but is the same from run to run and for every lane width of the sweep.

#include <cstddef>
#include <memory>
#include <vector>

#include "numerics/Lbfgs.h"
#include "numerics/LbfgsSteps.h"
#include "numerics/LjNearSweep.h"

namespace numerics {

// The near pairs of relaxNearFirst: pairs closer than 2.0 (the first four shells of
// neighbours of a close packing, a fourteenth of all pairs at 1000 particles), listed
// to 2.3 (the list is rebuilt once a particle has moved by 0.15). Measured on kicked
// minima of 1000 particles: 1.8 takes a tenth more steps for a tenth fewer pairs, 2.5
// as many steps for half as many pairs again; a skin of 0.2 rebuilds the list half as
// often again for a twentieth fewer pairs, 0.4 saves a quarter of the builds for a
// tenth more pairs. With the cheaper build (its tests eight at a time, about two
// sweeps) the search at 1000 particles ran within noise of 0.3 with a skin of 0.2 or
// 0.4 (medians 4-6 % faster over six seeds, single seeds from 10 % slower to 20 %
// faster): another skin sorts the list at other points and so takes other paths
// through a quench, to other minima now and then, for no clear gain, so 0.3 stays.
constexpr double kQuenchNearCutoff = 2.0;
constexpr double kQuenchNearSkin = 0.3;
// From this size on the search's walks quench with relaxNearFirst (kicked minima; a
// start from a random cluster still takes relax, see search/Quench.h). Measured
// (Mackay cuts' minima kicked by 0.25, one core): at 300 particles both take the same
// time, the near pairs being too large a part of all pairs to win; at 400
// relaxNearFirst takes 0.83 of relax's time, at 500 0.7, at 700 0.55, at 1000 0.45,
// at 2000 0.27. A faster near sweep would move the break-even lower, but below 400 the
// search's quenches stay what they were, bit for bit.
constexpr int kQuenchNearFirstFrom = 400;

class LjQuench {
public:
    // Minimises the n coordinates x (x1 y1 z1 x2 ...; n a multiple of 3) in place.
    LbfgsResult relax(int n, double* x, const LbfgsSettings& settings);

    // The same minimisation for a large cluster, most of it on the near pairs: L-BFGS
    // on the pairs closer than kQuenchNearCutoff (LjNearSweep.h) plus the far pairs'
    // share of the gradient, held fixed and renewed from a sweep of all pairs now and
    // then (a fixed share leaves the curvature as it was, so the step pairs of L-BFGS are
    // kept across renewals), and always renewed before the walk may stop; last relax's
    // own passes on all pairs, which most often find the gradient small enough at once.
    // So the minimum and its energy are those of all pairs, to the same tolerance; only
    // the way there differs, and from a start far from any minimum the walk may end in
    // another minimum than relax's (from a random cluster it takes several times relax's
    // steps: such starts are for relax).
    LbfgsResult relaxNearFirst(int n, double* x, const LbfgsSettings& settings);

    struct Space {
        int count, padded;
        std::size_t stride, vector;
        double* point;
        double* rows;
        lbfgs_steps::Vectors v;
        double* extra;
    };

private:
    Space prepare(int n, const double* x, const LbfgsSettings& settings, std::size_t extra);
    LbfgsResult exactPasses(Space& w, const LbfgsSettings& settings);

    std::vector<double> values_;
    std::unique_ptr<LjNearSweep> near_;

};

}  // namespace numerics
