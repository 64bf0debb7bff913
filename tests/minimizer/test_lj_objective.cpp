// The minimizer's objective: counters, edge values, the gradient against central
// differences, the fused sweep against the two-sweep reference, bit for bit, and the
// uncounted per-thread sweep against the counted one.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "minimizer/LjObjective.h"
#include "tests/support/TestClusters.h"

using minimizer::LjEnergy;
using minimizer::LjEnergyGradient;
using minimizer::LjEnergyGradientTwoSweep;
using minimizer::LjGradient;
using minimizer::totEvalF;
using minimizer::totEvalGradF;

using numerics::LjEnergyGradientScratch;
using numerics::LjFusedSweepBaseOnly;
using numerics::LjSweepScratch;

namespace {

// Checks the Lennard-Jones energy and gradient routines on flat arrays holding x, y, z per
// particle, with f and g as outputs. The counters totEvalF and totEvalGradF are globals shared by
// the tests, so the fixture zeroes them before each one and the count assertions can use absolute
// numbers. Closed-form values and central differences check the results themselves, while the
// remaining tests compare one sweep with another on the same coordinates.
class LjObjectiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        totEvalF = 0;
        totEvalGradF = 0;
    }
    // The switch is global too, and the bit-for-bit test finishes with it set to true, so without
    // this reset later tests would run with the base-only setting.
    void TearDown() override { LjFusedSweepBaseOnly(false); }
};

TEST_F(LjObjectiveTest, EachRoutineCountsOnceAndTheObjectiveOnceInEachCounter)
{
    std::vector<double> x = {0.0, 0.0, 0.0, 1.0, 0.0, 0.0}, g(6);
    double f = 0.0;
    LjEnergyGradient(6, x.data(), f, g.data());
    EXPECT_EQ(totEvalF, 1);
    EXPECT_EQ(totEvalGradF, 1);
    LjEnergy(6, x.data(), f);  // the program's extra starting-energy call
    EXPECT_EQ(totEvalF, 2);
    EXPECT_EQ(totEvalGradF, 1);
    // The gradient alone raises only the second counter, from 1 to 2; the two-sweep form then
    // raises both, which gives 3 and 3.
    LjGradient(6, x.data(), g.data());
    LjEnergyGradientTwoSweep(6, x.data(), f, g.data());
    EXPECT_EQ(totEvalF, 3);
    EXPECT_EQ(totEvalGradF, 3);
}

TEST_F(LjObjectiveTest, OneParticleAndTheDimerAtDistanceOne)
{
    for (auto objective : {LjEnergyGradient, LjEnergyGradientTwoSweep}) {
        // Filling the outputs with 99 shows that a routine overwrites them; one that added to old
        // contents, or returned early for a single particle, would fail.
        std::vector<double> one = {0.3, -0.2, 7.0}, g1(3, 99.0);
        double f = 99.0;
        objective(3, one.data(), f, g1.data());
        EXPECT_EQ(f, 0.0);
        EXPECT_EQ(g1, std::vector<double>(3, 0.0));

        std::vector<double> dimer = {0.5, 0.5, 0.5, 0.5, 1.5, 0.5}, g2(6, 99.0);
        objective(6, dimer.data(), f, g2.data());
        // Exact comparison works here because 1.5 - 0.5 is exactly 1, so the energy r^-12 - 2 r^-6
        // is 1 - 2 with no rounding.
        EXPECT_EQ(f, -1.0);
        EXPECT_EQ(g2, std::vector<double>(6, 0.0));
    }
    // Two routines with two calls each make 4, so the one-particle call is counted as well.
    EXPECT_EQ(totEvalF, 4);
    EXPECT_EQ(totEvalGradF, 4);
}

TEST_F(LjObjectiveTest, CoincidentParticlesUseTheFloorAndHaveNoGradient)
{
    std::vector<double> x = {1.0, 2.0, 3.0, 1.0, 2.0, 3.0}, g(6, 5.0);
    double f = 0.0;
    LjEnergy(6, x.data(), f);
    EXPECT_TRUE(std::isfinite(f));
    // The expected value corresponds to a squared distance of 1e-13: its inverse cubed is 1e39 and
    // that squared is 1e78. The ratio is tested because an absolute tolerance means nothing at
    // this size.
    EXPECT_NEAR(f / (1e78 - 2e39), 1.0, 1e-12);
    LjGradient(6, x.data(), g.data());
    EXPECT_EQ(g, std::vector<double>(6, 0.0));

    // A pair closer than the floor has the energy of the floor.
    std::vector<double> close = {0.0, 0.0, 0.0, 1e-7, 0.0, 0.0};
    // The squared distance is 1e-14, below 1e-13, so the result must equal the coincident pair's
    // exactly.
    double fClose = 0.0;
    LjEnergy(6, close.data(), fClose);
    EXPECT_EQ(fClose, f);
}

TEST_F(LjObjectiveTest, TrailingCoordinatesTakeNoPart)
{
    // Eight coordinates make two particles and two left over, whose gradient entries must be set
    // to zero rather than keep the initial 3.0.
    std::vector<double> x = {0.0, 0.0, 0.0, 1.2, 0.0, 0.0, 0.4, 0.7};
    std::vector<double> g8(8, 3.0), g6(6);
    double f8 = 0.0, f6 = 0.0;
    LjEnergyGradient(8, x.data(), f8, g8.data());
    LjEnergyGradientTwoSweep(6, x.data(), f6, g6.data());
    EXPECT_EQ(f8, f6);
    EXPECT_EQ(g8[6], 0.0);
    EXPECT_EQ(g8[7], 0.0);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(g8[k], g6[k]);
}

TEST_F(LjObjectiveTest, GradientMatchesCentralDifferences)
{
    std::vector<double> x = randomCluster(7, 2.2, 11), g(x.size());
    double f = 0.0;
    LjGradient(static_cast<int>(x.size()), x.data(), g.data());
    // A larger step raises the truncation error, which grows as h squared; a smaller one raises
    // the rounding error in fUp - fDown.
    const double h = 1e-6;
    for (std::size_t k = 0; k < x.size(); ++k) {
        std::vector<double> up = x, down = x;
        up[k] += h;
        down[k] -= h;
        double fUp = 0.0, fDown = 0.0;
        LjEnergy(static_cast<int>(x.size()), up.data(), fUp);
        LjEnergy(static_cast<int>(x.size()), down.data(), fDown);
        const double numeric = (fUp - fDown) / (2 * h);
        // The tolerance is absolute near zero and relative for large slopes: 1e-5 at 0, about 0.01
        // at 1000.
        EXPECT_NEAR(g[k], numeric, 1e-5 * (1.0 + std::fabs(numeric))) << "coordinate " << k;
    }
    (void)f;
}

// Bit-for-bit equality of f and g between the fused and the two-sweep form, on random
// clusters whose sizes exercise every tail length of the vector lanes, and on one with
// a coincident pair (the floor) inside the vector part.
TEST_F(LjObjectiveTest, FusedSweepEqualsTheTwoSweepsBitForBit)
{
    std::vector<std::vector<double>> clusters;
    for (int count : {2, 3, 4, 5, 6, 7, 8, 9, 13, 38, 64, 101, 257, 600})
        clusters.push_back(randomCluster(count, std::cbrt(count * 1.3), 1000 + count));
    std::vector<double> withCoincident = randomCluster(12, 2.5, 7);
    // Particle 9 takes the position of particle 2: entries 27 to 29 are copied from 6 to 8.
    for (int k = 0; k < 3; ++k) withCoincident[3 * 9 + k] = withCoincident[3 * 2 + k];
    clusters.push_back(withCoincident);

    for (bool baseOnly : {false, true}) {
        LjFusedSweepBaseOnly(baseOnly);
        for (const std::vector<double>& x : clusters) {
            const int n = static_cast<int>(x.size());
            std::vector<double> gFused(n), gReference(n);
            double fFused = 0.0, fReference = 0.0;
            LjEnergyGradient(n, x.data(), fFused, gFused.data());
            LjEnergyGradientTwoSweep(n, x.data(), fReference, gReference.data());
            // Comparing bytes also tells 0.0 from -0.0, which EXPECT_EQ would accept as equal.
            EXPECT_EQ(std::memcmp(&fFused, &fReference, sizeof(double)), 0)
                << "N = " << n / 3 << (baseOnly ? " base" : "") << ": " << fFused << " vs " << fReference;
            EXPECT_EQ(std::memcmp(gFused.data(), gReference.data(), n * sizeof(double)), 0)
                << "N = " << n / 3 << (baseOnly ? " base" : "");
        }
    }
}

TEST_F(LjObjectiveTest, ScratchSweepEqualsCountedSweepBitForBitAndCountsNothing)
{
    const std::vector<double> x = separatedCluster(60, 3);
    const int n = static_cast<int>(x.size());
    std::vector<double> g1(x.size()), g2(x.size());
    double f1 = 0.0, f2 = 0.0;
    LjEnergyGradient(n, x.data(), f1, g1.data());
    // Taken after the counted call, so any change seen below comes from the scratch sweep.
    const int countedF = totEvalF, countedG = totEvalGradF;
    LjSweepScratch scratch;
    LjEnergyGradientScratch(n, x.data(), f2, g2.data(), scratch);
    EXPECT_EQ(totEvalF, countedF);
    EXPECT_EQ(totEvalGradF, countedG);
    EXPECT_EQ(f1, f2);
    EXPECT_EQ(g1, g2);
}

}  // namespace
