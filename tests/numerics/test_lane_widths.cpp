// The lane sweep of the search's quenches at every lane width the processor has: each
// gives the scalar reference's energy and gradient bit for bit, and a quench on it ends
// at the very same point whichever width is chosen.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "numerics/Lbfgs.h"
#include "numerics/LjFastSweep.h"
#include "tests/support/TestClusters.h"

namespace {

struct Evaluation {
    double f = 0.0;
    std::vector<double> g;
};

Evaluation laneSweep(const std::vector<double>& x, int width)
{
    LjLaneSweepWidth(width);
    LjFastScratch scratch;
    Evaluation e;
    e.g.assign(x.size(), 99.0);
    e.f = LjFastEnergyGradient(static_cast<int>(x.size()), x.data(), e.g.data(), scratch);
    return e;
}

bool sameBits(const std::vector<double>& a, const std::vector<double>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// The widths this processor runs: the reference (1), the base set (2), and what it has.
std::vector<int> widths()
{
    std::vector<int> w;
    for (int k : {2, 4, 8})
        if (k <= LjLaneSweepWidest()) w.push_back(k);
    return w;
}

class LaneWidths : public ::testing::Test {
protected:
    void TearDown() override { LjLaneSweepWidth(0); }
};

TEST_F(LaneWidths, TheSeamChoosesOnlyWidthsTheProcessorHas)
{
    for (int w : widths()) {
        LjLaneSweepWidth(w);
        EXPECT_EQ(LjLaneSweepWidthInUse(), w);
    }
    LjLaneSweepWidth(1);
    EXPECT_EQ(LjLaneSweepWidthInUse(), 1);
    for (int unknown : {0, 3, 16, -4}) {
        LjLaneSweepWidth(unknown);
        EXPECT_EQ(LjLaneSweepWidthInUse(), LjLaneSweepWidest()) << unknown;
    }
}

// Sizes 2, 7, 38 and 1000, the lengths around the block edges of four and eight, and a
// cluster with a coincident pair (the floor of the squared distance).
TEST_F(LaneWidths, EveryWidthGivesTheReferenceBitForBit)
{
    struct Case {
        int count;
        std::vector<double> x;
    };
    std::vector<Case> cases;
    for (int count : {1, 2, 3, 4, 5, 7, 8, 9, 12, 16, 17, 38, 1000})
        cases.push_back({count, separatedCluster(count, 40 + count)});
    std::vector<double> coincident = randomCluster(21, 2.8, 3);
    for (int k = 0; k < 3; ++k) coincident[3 * 13 + k] = coincident[3 * 5 + k];
    cases.push_back({21, coincident});

    for (const Case& c : cases) {
        const Evaluation reference = laneSweep(c.x, 1);
        ASSERT_TRUE(std::isfinite(reference.f)) << c.count;
        for (int w : widths()) {
            const Evaluation e = laneSweep(c.x, w);
            EXPECT_EQ(std::memcmp(&e.f, &reference.f, sizeof e.f), 0)
                << "N = " << c.count << " width " << w << ": " << e.f << " vs " << reference.f;
            EXPECT_TRUE(sameBits(e.g, reference.g)) << "N = " << c.count << " width " << w;
        }
    }
}

TEST_F(LaneWidths, AQuenchEndsAtTheSamePointOnEveryWidth)
{
    for (int count : {7, 38, 150}) {
        const std::vector<double> start = separatedCluster(count, 900 + count);
        const int n = static_cast<int>(start.size());
        std::vector<std::vector<double>> ends;
        std::vector<LbfgsResult> results;
        for (int w : std::vector<int>{1, 2, 4, 8}) {
            if (w > LjLaneSweepWidest()) continue;
            LjLaneSweepWidth(w);
            std::vector<double> x = start, g;
            LjFastScratch scratch;
            Lbfgs lbfgs;
            results.push_back(lbfgs.minimise(n, x.data(), g, [&](const double* p, double* grad) {
                return LjFastEnergyGradient(n, p, grad, scratch);
            }, LbfgsSettings{}));
            ends.push_back(x);
        }
        ASSERT_TRUE(results[0].converged) << count;
        for (std::size_t k = 1; k < ends.size(); ++k) {
            EXPECT_TRUE(sameBits(ends[k], ends[0])) << "N = " << count << ", run " << k;
            EXPECT_EQ(std::memcmp(&results[k].energy, &results[0].energy, sizeof(double)), 0) << count;
            EXPECT_EQ(results[k].evaluations, results[0].evaluations) << count;
        }
    }
}

}  // namespace
