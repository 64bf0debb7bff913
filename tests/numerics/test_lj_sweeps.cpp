// The sweeps of the pair term: edge values, the floor of the squared distance, the
// gradient against central differences, the fused sweep against the reference sweeps bit
// for bit (also from several threads at once), and the faster lane sweep against the
// fused one to rounding.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "numerics/LjFastSweep.h"
#include "numerics/LjSweeps.h"
#include "tests/support/TestClusters.h"

using numerics::LjEnergyGradientScratch;
using numerics::LjFastEnergyGradient;
using numerics::LjFastScratch;
using numerics::LjFusedSweepBaseOnly;
using numerics::LjSweepEnergy;
using numerics::LjSweepGradient;
using numerics::LjSweepScratch;

namespace {

// Runs the same flat coordinate arrays through several implementations of one pair sum and
// compares their energies and gradients. The two helpers below share a signature and return an
// Evaluation, so a test can loop over both or set one against the other. The separate sweeps are
// tied to central differences, the fused sweep to them bit for bit, and the fast sweep to the
// fused one within a tolerance. The fixture resets the instruction-set switch after each test,
// because that setting is not held by any object a test owns.
struct Evaluation {
    double f = 0.0;
    std::vector<double> g;
};

// The reference: the energy sweep, then the gradient sweep.
Evaluation reference(const std::vector<double>& x, int n)
{
    Evaluation e;
    // The filler makes a component that the sweep leaves unwritten, or only adds to, differ from
    // the zeros expected below.
    e.g.assign(static_cast<std::size_t>(n), 99.0);
    e.f = LjSweepEnergy(n, x.data());
    LjSweepGradient(n, x.data(), e.g.data());
    return e;
}

Evaluation fused(const std::vector<double>& x, int n)
{
    LjSweepScratch scratch;
    Evaluation e;
    e.g.assign(static_cast<std::size_t>(n), 99.0);
    LjEnergyGradientScratch(n, x.data(), e.f, e.g.data(), scratch);
    return e;
}

// Stricter than ==, which takes 0.0 and -0.0 as equal; NaNs with the same bits match here, though
// == would call them different.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class LjSweeps : public ::testing::Test {
protected:
    // Runs after a failed assertion too, so a test that ends with the switch on cannot change the
    // lanes used by the next one.
    void TearDown() override { LjFusedSweepBaseOnly(false); }
};

TEST_F(LjSweeps, OneParticleTheDimerAtOneAndTrailingCoordinates)
{
    struct Case {
        const char* what;
        std::vector<double> x;
        int n;
        double f;
        // At distance 1 the pair term is 1 - 2 = -1 and its slope is zero. With n = 8 there are
        // two whole particles; the two coordinates left over add no energy and must still get a
        // gradient of 0.
        std::vector<double> g;
    } cases[] = {
        {"one particle", {0.3, -0.2, 7.0}, 3, 0.0, {0, 0, 0}},
        {"dimer at 1", {0.5, 0.5, 0.5, 0.5, 1.5, 0.5}, 6, -1.0, {0, 0, 0, 0, 0, 0}},
        {"two trailing coordinates", {0.5, 0.5, 0.5, 0.5, 1.5, 0.5, 0.4, 0.7}, 8, -1.0, {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
        for (auto sweep : {reference, fused}) {
            const Evaluation e = sweep(c.x, c.n);
            EXPECT_EQ(e.f, c.f) << c.what;
            EXPECT_EQ(e.g, c.g) << c.what;
        }
}

TEST_F(LjSweeps, CoincidentParticlesUseTheFloorAndHaveNoGradient)
{
    const std::vector<double> same = {1.0, 2.0, 3.0, 1.0, 2.0, 3.0};
    const std::vector<double> closer = {0.0, 0.0, 0.0, 1e-7, 0.0, 0.0};   // r2 = 1e-14
    for (auto sweep : {reference, fused}) {
        const Evaluation e = sweep(same, 6);
        EXPECT_TRUE(std::isfinite(e.f));
        // The expected value belongs to a squared distance of 1e-13: its inverse cubed is 1e39,
        // and that squared is 1e78, less twice 1e39. Dividing makes the tolerance relative.
        EXPECT_NEAR(e.f / (1e78 - 2e39), 1.0, 1e-12);
        // The coordinate differences are exactly zero, so the gradient vanishes however large the
        // factor on them is, as long as that is finite.
        EXPECT_EQ(e.g, std::vector<double>(6, 0.0));
        // 1e-14 lies under the floor as well, so the energy must be identical, not merely close.
        EXPECT_EQ(sweep(closer, 6).f, e.f);
    }
}

TEST_F(LjSweeps, GradientMatchesCentralDifferences)
{
    const std::vector<double> x = randomCluster(7, 2.2, 11);
    const int n = static_cast<int>(x.size());
    const std::vector<double> g = reference(x, n).g;
    const double h = 1e-6;
    for (int k = 0; k < n; ++k) {
        std::vector<double> up = x, down = x;
        up[static_cast<std::size_t>(k)] += h;
        down[static_cast<std::size_t>(k)] -= h;
        const double numeric = (LjSweepEnergy(n, up.data()) - LjSweepEnergy(n, down.data())) / (2 * h);
        // The bound is absolute near zero and relative for steep components: a slope of 1000 may
        // differ by about 0.01.
        EXPECT_NEAR(g[static_cast<std::size_t>(k)], numeric, 1e-5 * (1.0 + std::fabs(numeric))) << "coordinate " << k;
    }
}

// Sizes that exercise every tail length of the vector lanes, and a coincident pair (the
// floor) inside the vector part; on the AVX lanes and on the base instruction set.
TEST_F(LjSweeps, FusedSweepEqualsTheReferenceSweepsBitForBit)
{
    std::vector<std::vector<double>> clusters;
    for (int count : {2, 3, 4, 5, 6, 7, 8, 9, 13, 38, 64, 101, 257, 600})
        clusters.push_back(randomCluster(count, std::cbrt(count * 1.3), 1000 + count));
    std::vector<double> withCoincident = randomCluster(12, 2.5, 7);
    // Puts particle 9 exactly onto particle 2, by copying coordinates 6 to 8 over 27 to 29.
    for (int k = 0; k < 3; ++k) withCoincident[3 * 9 + k] = withCoincident[3 * 2 + k];
    clusters.push_back(withCoincident);

    for (bool baseOnly : {false, true}) {
        LjFusedSweepBaseOnly(baseOnly);
        for (const std::vector<double>& x : clusters) {
            const int n = static_cast<int>(x.size());
            const Evaluation a = fused(x, n), b = reference(x, n);
            EXPECT_TRUE(sameBits(a.f, b.f)) << "N = " << n / 3 << (baseOnly ? " base" : "") << ": " << a.f << " vs " << b.f;
            EXPECT_EQ(std::memcmp(a.g.data(), b.g.data(), n * sizeof(double)), 0)
                << "N = " << n / 3 << (baseOnly ? " base" : "");
        }
    }
}

TEST_F(LjSweeps, ThreadsSweepingAtOnceGetTheSerialResults)
{
    std::vector<std::vector<double>> clusters;
    for (int k = 0; k < 8; ++k) clusters.push_back(separatedCluster(40 + 7 * k, 4 + k));
    std::vector<double> serial(clusters.size()), parallel(clusters.size());
    LjSweepScratch one;
    for (std::size_t k = 0; k < clusters.size(); ++k) {
        std::vector<double> g(clusters[k].size());
        LjEnergyGradientScratch(static_cast<int>(clusters[k].size()), clusters[k].data(), serial[k], g.data(), one);
    }
    std::vector<std::thread> threads;
    for (std::size_t k = 0; k < clusters.size(); ++k)
        threads.emplace_back([&, k] {
            // Scratch and gradient belong to the thread, and each thread writes only its own
            // element of parallel, so no lock is needed. The index is captured by value because
            // the loop goes on changing it.
            LjSweepScratch own;
            std::vector<double> g(clusters[k].size());
            for (int rep = 0; rep < 200; ++rep)
                LjEnergyGradientScratch(static_cast<int>(clusters[k].size()), clusters[k].data(), parallel[k], g.data(), own);
        });
    // The threads refer to local vectors, so they must finish before the results are read and
    // before those vectors go away.
    for (auto& t : threads) t.join();
    EXPECT_EQ(serial, parallel);
}

TEST_F(LjSweeps, FastSweepAgreesWithTheFusedOneToRounding)
{
    for (int count : {2, 3, 5, 8, 13, 101}) {
        const std::vector<double> x = separatedCluster(count, 5 + count);
        const int n = static_cast<int>(x.size());
        const Evaluation e = fused(x, n);
        std::vector<double> g(x.size());
        LjFastScratch fs;
        const double f = LjFastEnergyGradient(n, x.data(), g.data(), fs);
        // The energy bound scales with the energy; the gradient bound is absolute, since a
        // component may lie close to zero.
        EXPECT_NEAR(e.f, f, 1e-11 * std::fabs(e.f)) << count;
        for (int k = 0; k < n; ++k) EXPECT_NEAR(e.g[static_cast<std::size_t>(k)], g[static_cast<std::size_t>(k)], 1e-9) << count << " " << k;
    }
}

}  // namespace
