// The conjugate-gradient minimisation: its exits, its first steps and known relaxations.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "minimizer/LjObjective.h"
#include "minimizer/MinimiseCg.h"
#include "tests/support/TestClusters.h"

using minimizer::CgObjective;
using minimizer::kCgBudgetExceeded;
using minimizer::kCgConverged;
using minimizer::kCgLineSearchFailed;
using minimizer::kCgNotDescent;
using minimizer::kCgStagnation;
using minimizer::LjEnergyGradient;
using minimizer::MinimiseCg;
using minimizer::totEvalF;
using minimizer::totEvalGradF;

namespace {

// The program's settings.
constexpr double kEps = 1.25e-6;
constexpr double kAcc = 1e-13;

struct CgRun {
    std::vector<double> x, g, work;
    double f = 0.0;
    int evalCount = -1, iterCount = -1, info = -1;

    explicit CgRun(std::vector<double> start)
        : x(std::move(start)), g(x.size()), work(5 * x.size() + 2) {}

    void run(CgObjective objective, double eps = kEps, int maxEval = 100, double acc = kAcc)
    {
        MinimiseCg(objective, static_cast<int>(x.size()), x.data(), f, g.data(), evalCount,
                   iterCount, eps, info, maxEval, work.data(), acc);
    }
};

// Scripted objectives record every point they are called at.
std::vector<std::vector<double>> calledAt;

void recordCall(int n, const double* x) { calledAt.emplace_back(x, x + n); }

void ljRecording(int n, const double* x, double& f, double* g)
{
    recordCall(n, x);
    LjEnergyGradient(n, x, f, g);
}

class MinimiseCgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        calledAt.clear();
        totEvalF = 0;
        totEvalGradF = 0;
    }
};

TEST_F(MinimiseCgTest, ConvergedStartReturnsAtOnce)
{
    CgRun r({0.0, 0.0, 0.0, 0.0, 1.0, 0.0});  // dimer at distance 1: zero gradient
    r.run(ljRecording);
    EXPECT_EQ(r.info, kCgConverged);
    EXPECT_EQ(r.evalCount, 1);
    EXPECT_EQ(r.iterCount, 0);
    EXPECT_EQ(r.x, (std::vector<double>{0.0, 0.0, 0.0, 0.0, 1.0, 0.0}));
    EXPECT_EQ(r.f, -1.0);
    EXPECT_EQ(calledAt.size(), 1u);
}

TEST_F(MinimiseCgTest, DimerAtDistance1Point2RelaxesInFourIterationsAndElevenCalls)
{
    CgRun r({0.0, 0.0, 0.0, 1.2, 0.0, 0.0});
    r.run(LjEnergyGradient);
    EXPECT_EQ(r.info, kCgConverged);
    EXPECT_EQ(r.iterCount, 4);
    EXPECT_EQ(r.evalCount, 11);
    EXPECT_EQ(totEvalF, 11);
    EXPECT_NEAR(r.x[3] - r.x[0], 1.0, 1e-9);
    EXPECT_NEAR(r.f, -1.0, 1e-15);
    EXPECT_NEAR(r.x[0], 0.1, 1e-9);  // both move by the same amount
    EXPECT_NEAR(r.x[3], 1.1, 1e-9);
}

TEST_F(MinimiseCgTest, IcosahedronRelaxesToItsKnownEnergy)
{
    CgRun r(icosahedron13(1.1));
    r.run(LjEnergyGradient);
    EXPECT_EQ(r.info, kCgConverged);
    EXPECT_NEAR(r.f, -44.326801, 1e-6);
}

TEST_F(MinimiseCgTest, FirstTrialMovesOneUnitAlongTheNegativeGradient)
{
    CgRun r(randomCluster(6, 2.0, 3));
    std::vector<double> start = r.x;
    std::vector<double> g0(start.size());
    double f0 = 0.0;
    LjEnergyGradient(static_cast<int>(start.size()), start.data(), f0, g0.data());
    r.run(ljRecording);
    ASSERT_GE(calledAt.size(), 2u);
    double length2 = 0.0, gsq = 0.0, along = 0.0;
    for (std::size_t k = 0; k < start.size(); ++k) {
        double step = calledAt[1][k] - start[k];
        length2 += step * step;
        gsq += g0[k] * g0[k];
        along += -g0[k] * step;
    }
    EXPECT_NEAR(std::sqrt(length2), 1.0, 1e-12);
    EXPECT_NEAR(along, std::sqrt(gsq), 1e-9 * std::sqrt(gsq));  // parallel to -g
}

// One variable: start at 0 with slope 1, so the first trial is x = -1; there f is
// higher and the slope still points down the search line, a maximum was passed.
void passedMaximum(int n, const double* x, double& f, double* g)
{
    recordCall(n, x);
    if (calledAt.size() == 1) {
        f = 0.0;
        g[0] = 1.0;
    } else if (calledAt.size() == 2) {
        f = 5.0;
        g[0] = 2.0;
    } else {
        f = -1.0;
        g[0] = 0.0;
    }
}

TEST_F(MinimiseCgTest, PassedMaximumHalvesTheStep)
{
    CgRun r({0.0});
    r.run(passedMaximum);
    ASSERT_GE(calledAt.size(), 3u);
    EXPECT_EQ(calledAt[1][0], -1.0);
    EXPECT_EQ(calledAt[2][0], -0.5);
}

// f = x^2 / 2 from x = 1000: the first alpha is 1/|g| = 1e-3 for a step of length 1.
void halfSquare(int n, const double* x, double& f, double* g)
{
    recordCall(n, x);
    f = 0.5 * x[0] * x[0];
    g[0] = x[0];
}

TEST_F(MinimiseCgTest, LineSearchFailureComparesAlphaNotTheStepLength)
{
    CgRun r({1000.0});
    r.run(halfSquare, kEps, 100, 1e-2);
    EXPECT_EQ(r.info, kCgLineSearchFailed);
    EXPECT_EQ(r.evalCount, 1);
    EXPECT_EQ(r.iterCount, 1);
    EXPECT_EQ(r.x[0], 1000.0);  // the previous accepted point

    CgRun wider({1000.0});
    wider.run(halfSquare, kEps, 100, 1e-4);
    EXPECT_EQ(wider.info, kCgConverged);
    EXPECT_NEAR(wider.x[0], 0.0, 1e-6);
}

TEST_F(MinimiseCgTest, BudgetEndsAtTheHundredthTrial)
{
    CgRun r(randomCluster(13, 2.6, 1));
    r.run(LjEnergyGradient);
    EXPECT_EQ(r.info, kCgBudgetExceeded);
    EXPECT_EQ(r.evalCount, 101);
    EXPECT_EQ(totEvalF, 101);  // the start and 100 trials
    EXPECT_GT(r.iterCount, 1);
}

// Two variables. Each gradient after the first is perpendicular to the step that led
// to it, so every line search takes its first trial, and f falls by 2e-4 per call:
// within eps = 1e-3 of the previous trial from the second trial on.
void turning(int n, const double* x, double& f, double* g)
{
    recordCall(n, x);
    const std::size_t calls = calledAt.size();
    f = 1.0 - 2e-4 * static_cast<double>(calls);
    if (calls == 1) {
        g[0] = 1.0;
        g[1] = 0.0;
        return;
    }
    const std::vector<double>& before = calledAt[calls - 2];
    double dx = x[0] - before[0], dy = x[1] - before[1];
    double length = std::sqrt(dx * dx + dy * dy);
    g[0] = -dy / length;
    g[1] = dx / length;
}

TEST_F(MinimiseCgTest, StagnationCountsTrialsAcrossIterations)
{
    CgRun r({0.0, 0.0});
    r.run(turning, 1e-3);
    EXPECT_EQ(r.info, kCgStagnation);
    EXPECT_EQ(calledAt.size(), 7u);  // start, one trial that moves f by ~1, five that do not
    EXPECT_EQ(r.iterCount, 6);       // one trial per iteration: the count carried over
    EXPECT_EQ(r.evalCount, 6);
}

// A recorded gradient sequence in two variables with wildly varying magnitudes, each
// perpendicular to the step that led to it. The directions become so ill-conditioned
// that rounding leaves the fifth new direction with a positive slope.
const double kIllConditioned[7][2] = {
    {-0.00058334640881044849, -0.00033880859574295352},
    {-4.9983067746249326, 8.6058746553245662},
    {0.0032049514243374481, -0.0055190121053154753},
    {-31.411833330256528, 54.083580612976597},
    {0.34531619813131581, -0.59455099418980351},
    {61.267774044012249, -105.48829042764727},
    {23.829786114979754, -41.029128893565243},
};

void illConditioned(int n, const double* x, double& f, double* g)
{
    recordCall(n, x);
    const std::size_t call = calledAt.size() - 1;
    ASSERT_LT(call, 7u);
    f = 99.0 - static_cast<double>(call);
    g[0] = kIllConditioned[call][0];
    g[1] = kIllConditioned[call][1];
}

TEST_F(MinimiseCgTest, DirectionWithPositiveSlopeEndsWithCode3)
{
    CgRun r({0.0, 0.0});
    r.run(illConditioned, 1e-6, 30, 1e-300);
    EXPECT_EQ(r.info, kCgNotDescent);
    EXPECT_EQ(r.evalCount, 7);
    EXPECT_EQ(r.iterCount, 5);
    EXPECT_EQ(r.x, calledAt.back());  // the accepted point
    EXPECT_GT(r.work[0] * r.g[0] + r.work[1] * r.g[1], 0.0);  // the rejected direction
}

}  // namespace
