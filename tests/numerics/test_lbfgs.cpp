// L-BFGS on the fused sweep, the cut-off objective with its pair list, and the
// relaxation to convergence on an energy model with a stop token.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "numerics/Lbfgs.h"
#include "numerics/LjCutoffObjective.h"
#include "numerics/LjNearSweep.h"
#include "numerics/LjSweeps.h"
#include "numerics/RelaxSchedule.h"
#include "platform/StopToken.h"
#include "tests/support/TestClusters.h"

using numerics::kRelaxConverged;
using numerics::largestComponent;
using numerics::Lbfgs;
using numerics::LbfgsResult;
using numerics::LbfgsSettings;
using numerics::lennardJonesRelaxModel;
using numerics::LjCutoffObjective;
using numerics::LjEnergyGradientScratch;
using numerics::LjNearSweep;
using numerics::LjSweepScratch;
using numerics::RelaxModel;
using numerics::RelaxScheduleResult;
using numerics::relaxToConvergence;

namespace {

// The tests first minimise clusters by L-BFGS on the fused sweep and check the result against a
// second sweep, a known energy and a dimer already at rest. They then call LjCutoffObjective
// directly, without a minimiser, and compare it with a closed formula, central differences and a
// freshly built list. relax moves the caller's coordinates to the end point, so a test can
// evaluate there again. The cut-off objective keeps its pair list between calls, so the order of
// evaluations decides when listBuilds grows.
LbfgsResult relax(std::vector<double>& x, double tolerance)
{
    LjSweepScratch scratch;
    Lbfgs lbfgs;
    std::vector<double> g;
    LbfgsSettings s;
    s.gradientTolerance = tolerance;
    const int n = static_cast<int>(x.size());
    return lbfgs.minimise(n, x.data(), g, [&](const double* p, double* grad) {
        double f = 0.0;
        LjEnergyGradientScratch(n, p, f, grad, scratch);
        return f;
    }, s);
}

}  // namespace

TEST(Lbfgs, StopsOnTheLargestGradientComponent)
{
    for (double tolerance : {1e-3, 1e-5, 1e-8}) {
        std::vector<double> x = separatedCluster(30, 6);
        const LbfgsResult r = relax(x, tolerance);
        EXPECT_TRUE(r.converged);
        EXPECT_LE(r.largestGradient, tolerance);
        std::vector<double> g(x.size());
        double f = 0.0;
        LjSweepScratch scratch;
        LjEnergyGradientScratch(static_cast<int>(x.size()), x.data(), f, g.data(), scratch);
        // Exact equality holds only if the result describes the very point left in x: the same
        // sweep on the same coordinates repeats its bits, while values from an earlier step would
        // differ.
        EXPECT_EQ(largestComponent(static_cast<int>(g.size()), g.data()), r.largestGradient);
        EXPECT_EQ(f, r.energy);
    }
}

TEST(Lbfgs, ZeroIterationsAtAMinimumAndNoMoveOfADimerAtItsWell)
{
    // At distance 1 the pair term is 1 - 2 = -1 and its slope 6 * (1 - 1) = 0, so the first
    // evaluation already meets the tolerance and no step is taken.
    std::vector<double> dimer = {0, 0, 0, 1, 0, 0};
    LjSweepScratch scratch;
    Lbfgs lbfgs;
    std::vector<double> g;
    const LbfgsResult r = lbfgs.minimise(6, dimer.data(), g, [&](const double* p, double* grad) {
        double f = 0.0;
        LjEnergyGradientScratch(6, p, f, grad, scratch);
        return f;
    }, LbfgsSettings{});
    EXPECT_EQ(r.iterations, 0);
    EXPECT_EQ(r.evaluations, 1);
    EXPECT_DOUBLE_EQ(r.energy, -1.0);
    EXPECT_EQ(dimer[3], 1.0);
}

TEST(Lbfgs, RelaxesTheIcosahedronToItsKnownEnergy)
{
    std::vector<double> x = icosahedron13(1.1);
    // The margin matches the six decimals of the known energy. What a gradient below 1e-8 leaves
    // over is far smaller, as the energy is quadratic near a minimum.
    EXPECT_NEAR(relax(x, 1e-8).energy, -44.326801, 1e-6);
}

// The shifted pair term of the cut-off objective, from the plain V(r).
double shiftedPair(double r, double rc)
{
    const auto v = [](double s) { return std::pow(s, -12) - 2 * std::pow(s, -6); };
    const auto dv2 = [](double s) { return 6 * (std::pow(s, -8) - std::pow(s, -14)); };   // dV/d(r^2)
    // Taking off the value and the slope in r^2 at rc brings both energy and force to zero there.
    // For rc = 2, v(rc) = -0.031006 and dv2(rc) = 0.023071, so r = 1 gives -1 + 0.031006 + 3 *
    // 0.023071 = -0.89978.
    return r < rc ? v(r) - v(rc) - (r * r - rc * rc) * dv2(rc) : 0.0;
}

TEST(LjCutoff, DimerEnergyIsTheShiftedPairTermAndZeroBeyondTheCutoff)
{
    const double rc = 2.0;
    // 1.999 and 2.0 lie on either side of the strict r < rc, and 2.5 is beyond even cutoff plus
    // skin, 2.3. Each distance gets a new objective, so no list carries over.
    for (double r : {0.9, 1.0, 1.5, 1.999, 2.0, 2.5}) {
        LjCutoffObjective objective(rc, 0.3);
        const std::vector<double> x = {0, 0, 0, r, 0, 0};
        std::vector<double> g(6);
        EXPECT_NEAR(objective.evaluate(6, x.data(), g.data()), shiftedPair(r, rc), 1e-12) << r;
        EXPECT_EQ(g[0], -g[3]) << r;
    }
}

TEST(LjCutoff, GradientMatchesCentralDifferences)
{
    const std::vector<double> x = separatedCluster(40, 9);
    const int n = static_cast<int>(x.size());
    LjCutoffObjective objective(2.0, 0.3);
    std::vector<double> g(x.size()), scratch(x.size());
    objective.evaluate(n, x.data(), g.data());
    const double h = 1e-6;
    // A stride of 7 shares no factor with 3, so the samples fall on x, y and z components alike.
    // The shifted evaluations write their gradients to scratch, which keeps g as it was at x.
    for (int k = 0; k < n; k += 7) {
        std::vector<double> up = x, down = x;
        up[static_cast<std::size_t>(k)] += h;
        down[static_cast<std::size_t>(k)] -= h;
        const double numeric = (objective.evaluate(n, up.data(), scratch.data()) -
                                objective.evaluate(n, down.data(), scratch.data())) / (2 * h);
        EXPECT_NEAR(g[static_cast<std::size_t>(k)], numeric, 1e-5 * (1.0 + std::fabs(numeric))) << "coordinate " << k;
    }
}

TEST(LjCutoff, ThePairListIsRebuiltOnlyAfterAMoveOfHalfTheSkin)
{
    std::vector<double> x = separatedCluster(20, 10);
    const int n = static_cast<int>(x.size());
    std::vector<double> g(x.size());
    LjCutoffObjective objective(2.0, 0.4);
    objective.evaluate(n, x.data(), g.data());
    EXPECT_EQ(objective.listBuilds(), 1);
    // Two particles that each move half the skin, 0.2, towards each other close a gap of 0.4, the
    // whole skin. The second move below is only 0.02, so a rebuild there shows that the distance
    // counts from the last build, not from the last evaluation.
    x[3] += 0.19;   // less than skin / 2
    objective.evaluate(n, x.data(), g.data());
    EXPECT_EQ(objective.listBuilds(), 1);
    x[3] += 0.02;   // now 0.21 from where the list was built
    objective.evaluate(n, x.data(), g.data());
    EXPECT_EQ(objective.listBuilds(), 2);
}

// A list kept over moves of less than half the skin still holds every pair within the
// cutoff: the energy equals that of a fresh list at the same place.
TEST(LjCutoff, AListKeptOverSmallMovesGivesTheFreshListsEnergy)
{
    std::vector<double> x = separatedCluster(60, 12);
    const int n = static_cast<int>(x.size());
    std::vector<double> g(x.size()), gFresh(x.size());
    LjCutoffObjective kept(1.8, 0.4);
    kept.evaluate(n, x.data(), g.data());
    // No coordinate moves by more than 0.1, so no particle moves by more than 0.1 * sqrt(3) =
    // 0.173, below the 0.2 that would force a rebuild.
    for (std::size_t k = 0; k < x.size(); ++k) x[k] += 0.1 * std::sin(static_cast<double>(k));
    LjCutoffObjective fresh(1.8, 0.4);
    const double e = kept.evaluate(n, x.data(), g.data());
    EXPECT_EQ(kept.listBuilds(), 1);
    // The two lists may hold a row's partners in another order: equal to rounding.
    EXPECT_NEAR(e, fresh.evaluate(n, x.data(), gFresh.data()), 1e-12 * std::fabs(e));
    for (std::size_t k = 0; k < g.size(); ++k) EXPECT_NEAR(g[k], gFresh[k], 1e-10) << k;
}

namespace {

// The Lennard-Jones model's exact sum alone: no faster sum, no cut-off sums. It can ask
// its own stop token to stop in its evaluation number stopAt (1 = the first).
class ExactSumOnly : public RelaxModel {
public:
    double energyGradient(int n, const double* x, double* g) override
    {
        if (++evaluations == stopAt && stop) stop->requestStop();
        return lj->energyGradient(n, x, g);
    }
    std::unique_ptr<RelaxModel> lj = lennardJonesRelaxModel();
    long evaluations = 0;
    long stopAt = 0;
    platform::StopToken* stop = nullptr;
};

// The near sweep's per-axis layout (x, then y, then z, stride apart) of x1 y1 z1 x2 ...
struct PerAxis {
    std::size_t count, stride;
    std::vector<double> p, g;
    explicit PerAxis(const std::vector<double>& x)
        : count(x.size() / 3), stride((count + 7) / 8 * 8), p(3 * stride, 0.0), g(3 * stride, 0.0)
    {
        for (std::size_t i = 0; i < count; ++i)
            for (std::size_t d = 0; d < 3; ++d) p[d * stride + i] = x[3 * i + d];
    }
    double evaluate(LjNearSweep& sweep) { return sweep.evaluate(p.data(), g.data(), static_cast<int>(count), stride); }
    double gradient(std::size_t k) const { return g[(k % 3) * stride + k / 3]; }
};

}  // namespace

// Whatever sums a model offers besides its exact one, the relaxation ends converged on
// the exact sum, and the energy it reports is that sum at the final coordinates, bit for
// bit.
TEST(RelaxSchedule, EndsConvergedOnTheExactSumWhateverTheModelOffers)
{
    for (bool full : {true, false}) {
        std::vector<double> x = separatedCluster(40, 21);
        const int n = static_cast<int>(x.size());
        std::unique_ptr<RelaxModel> model = full ? lennardJonesRelaxModel() : std::make_unique<ExactSumOnly>();
        const platform::StopToken stop;
        const RelaxScheduleResult r = relaxToConvergence(n, x.data(), *model, stop);
        EXPECT_FALSE(r.stopped);
        EXPECT_EQ(r.info, kRelaxConverged);
        EXPECT_GE(r.passes, 1);
        EXPECT_LT(r.energy, r.startEnergy);
        std::vector<double> g(x.size());
        double f = 0.0;
        LjSweepScratch scratch;
        LjEnergyGradientScratch(n, x.data(), f, g.data(), scratch);
        EXPECT_EQ(r.energy, f) << full;
        EXPECT_LE(largestComponent(n, g.data()), 1e-5) << full;
    }
}

// The stop token passed in (not the program's) ends the relaxation at its next
// evaluation: asked before the start no evaluation runs, asked in an evaluation none
// follows it.
TEST(RelaxSchedule, ItsStopTokenEndsItAtTheNextEvaluation)
{
    for (long stopAt : {0L, 1L, 30L}) {
        std::vector<double> x = separatedCluster(40, 22);
        ExactSumOnly model;
        platform::StopToken stop;
        if (stopAt == 0) stop.requestStop();
        model.stopAt = stopAt;
        model.stop = &stop;
        const RelaxScheduleResult r = relaxToConvergence(static_cast<int>(x.size()), x.data(), model, stop);
        EXPECT_TRUE(r.stopped) << stopAt;
        EXPECT_EQ(model.evaluations, stopAt);
        EXPECT_EQ(r.startEnergy != 0.0, stopAt > 0) << stopAt;   // the start was evaluated
        EXPECT_FALSE(platform::programStopToken().stopRequested());
    }
}

// The near sweep sums the cut-off objective's pair terms over its blocks of sorted slots:
// the same energy and gradient up to the order of the additions, for a lone particle, a
// pair, clusters around the block length, a large compact one, a spread-out one whose
// particles mostly have no partner within rc, and one with a coincident pair (the floor
// of the squared distance).
TEST(LjNearSweep, GivesTheCutoffObjectivesEnergyAndGradient)
{
    struct Case {
        const char* what;
        std::vector<double> x;
    };
    std::vector<double> coincident = separatedCluster(30, 5);
    for (int d = 0; d < 3; ++d) coincident[3 * 17 + d] = coincident[3 * 4 + d];
    const Case cases[] = {
        {"one", {0.5, 0.5, 0.5}},
        {"dimer", {0, 0, 0, 1.1, 0, 0}},
        {"9", separatedCluster(9, 21)},
        {"17", separatedCluster(17, 22)},
        {"300", separatedCluster(300, 23)},
        {"spread out", randomCluster(50, 14.0, 24)},
        {"coincident pair", coincident},
    };
    for (const Case& c : cases) {
        const int n = static_cast<int>(c.x.size());
        LjCutoffObjective reference(2.0, 0.3);
        std::vector<double> g(c.x.size());
        const double e = reference.evaluate(n, c.x.data(), g.data());
        LjNearSweep sweep(2.0, 0.3);
        PerAxis a(c.x);
        EXPECT_NEAR(a.evaluate(sweep), e, 1e-12 * (1.0 + std::fabs(e))) << c.what;
        for (std::size_t k = 0; k < g.size(); ++k)
            EXPECT_NEAR(a.gradient(k), g[k], 1e-11 * (1.0 + std::fabs(g[k]))) << c.what << ", coordinate " << k;
    }
}

// The list holds every block within rc plus the skin of a slot: kept while no particle
// has moved by half the skin, it gives a fresh list's values; a larger move rebuilds it.
TEST(LjNearSweep, AKeptListGivesTheFreshListsValuesUntilAMoveOfHalfTheSkin)
{
    std::vector<double> x = separatedCluster(200, 31);
    LjNearSweep kept(2.0, 0.4);
    PerAxis a(x);
    a.evaluate(kept);
    EXPECT_EQ(kept.listBuilds(), 1);
    for (std::size_t k = 0; k < x.size(); ++k) x[k] += 0.11 * std::sin(static_cast<double>(k));   // under 0.2
    a = PerAxis(x);
    const double e = a.evaluate(kept);
    EXPECT_EQ(kept.listBuilds(), 1);
    LjNearSweep fresh(2.0, 0.4);
    PerAxis b(x);
    EXPECT_NEAR(e, b.evaluate(fresh), 1e-12 * std::fabs(e));
    for (std::size_t k = 0; k < x.size(); ++k) EXPECT_NEAR(a.gradient(k), b.gradient(k), 1e-10) << k;
    x[7] += 0.25;   // now more than 0.2 from where the list was built
    a = PerAxis(x);
    a.evaluate(kept);
    EXPECT_EQ(kept.listBuilds(), 2);
}

// A block is listed for a slot when one of its slots is within rc plus the skin, not
// only within rc: two cubes of eight, whose facing particles are 2.2 apart (beyond rc
// 2.0, within the reach 2.4), each in a block of its own; the facing particles move 0.15
// towards each other (under half the skin, so the list is kept) to 1.9, and the kept
// list gives the fresh list's values, those pairs included.
TEST(LjNearSweep, AKeptListHoldsThePairsThatComeWithinRcFromWithinTheSkin)
{
    std::vector<double> x;
    for (double ox : {0.0, 3.3})
        for (double dx : {0.0, 1.1})
            for (double y : {0.0, 1.1})
                for (double z : {0.0, 1.1}) x.insert(x.end(), {ox + dx, y, z});
    LjNearSweep kept(2.0, 0.4);
    PerAxis a(x);
    const double before = a.evaluate(kept);
    for (std::size_t i = 0; i < x.size() / 3; ++i) {
        if (x[3 * i] == 1.1) x[3 * i] += 0.15;
        if (x[3 * i] == 3.3) x[3 * i] -= 0.15;
    }
    a = PerAxis(x);
    const double e = a.evaluate(kept);
    EXPECT_EQ(kept.listBuilds(), 1);
    LjNearSweep fresh(2.0, 0.4);
    PerAxis b(x);
    const double exact = b.evaluate(fresh);
    EXPECT_NEAR(e, exact, 1e-12 * std::fabs(exact));
    for (std::size_t k = 0; k < x.size(); ++k) EXPECT_NEAR(a.gradient(k), b.gradient(k), 1e-10) << k;
    // The pairs across did come within rc: the cubes' energy alone would not change so.
    LjNearSweep apart(2.0, 0.4);
    std::vector<double> cube(x.begin(), x.begin() + 24);
    PerAxis c(cube);
    EXPECT_LT(exact, 2.0 * c.evaluate(apart) - 1e-3) << before;
}
