// The lane sweep of the search's quenches at every lane width the processor has: each
// gives the scalar reference's energy and gradient bit for bit, a quench on it ends at
// the very same point whichever width is chosen, and the search's quench on the sweep's
// own arrays (LjQuench), whose sums run in eight partial sums, also ends at one point
// for every width, the minimum the serial L-BFGS on the copying sweep finds. The near
// sweep of large clusters and the quench on it (relaxNearFirst) likewise give the same
// bits at every width, and that quench ends on all pairs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "numerics/Lbfgs.h"
#include "numerics/LjFastSweep.h"
#include "numerics/LjNearSweep.h"
#include "numerics/LjQuench.h"
#include "tests/support/TestClusters.h"

using numerics::largestComponent;
using numerics::Lbfgs;
using numerics::LbfgsResult;
using numerics::LbfgsSettings;
using numerics::LjFastEnergyGradient;
using numerics::LjFastScratch;
using numerics::LjLaneSweepWidest;
using numerics::LjLaneSweepWidth;
using numerics::LjLaneSweepWidthInUse;
using numerics::LjNearSweep;
using numerics::LjQuench;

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

struct Quenched {
    std::vector<double> x;
    LbfgsResult result;
};

// L-BFGS on LjFastEnergyGradient, which copies the coordinates in and out of its arrays.
Quenched copyingQuench(std::vector<double> x, const LbfgsSettings& settings)
{
    const int n = static_cast<int>(x.size());
    std::vector<double> g;
    LjFastScratch scratch;
    Lbfgs lbfgs;
    const LbfgsResult r = lbfgs.minimise(n, x.data(), g, [&](const double* p, double* grad) {
        return LjFastEnergyGradient(n, p, grad, scratch);
    }, settings);
    return {x, r};
}

void expectSame(const Quenched& a, const Quenched& b, const std::string& what)
{
    EXPECT_TRUE(sameBits(a.x, b.x)) << what;
    EXPECT_EQ(std::memcmp(&a.result.energy, &b.result.energy, sizeof(double)), 0) << what;
    EXPECT_EQ(std::memcmp(&a.result.largestGradient, &b.result.largestGradient, sizeof(double)), 0) << what;
    EXPECT_EQ(a.result.iterations, b.result.iterations) << what;
    EXPECT_EQ(a.result.evaluations, b.result.evaluations) << what;
    EXPECT_EQ(a.result.converged, b.result.converged) << what;
}

// A quench on the copying sweep and one on the sweep's own arrays, at every width, against
// the same quench on the reference width; one LjQuench relaxes every cluster in turn, so
// a larger cluster before a smaller one also reuses its arrays, against a fresh one on the
// reference width. The two quenches sum in different orders: both converge, the own
// quench's energy is the sweep's at its final point, and on the small clusters (one
// minimum near the start) both reach the same energy; larger ones may part ways.
TEST_F(LaneWidths, AQuenchEndsAtTheSamePointOnEveryWidthAndInTheSweepsArrays)
{
    LbfgsSettings loose, fewSteps, shortMemory;
    loose.gradientTolerance = 1e-3;
    fewSteps.maxIterations = 5;
    shortMemory.memory = 3;
    const struct Case {
        const char* what;
        int count;
        LbfgsSettings settings;
    } cases[] = {
        {"dimer", 2, LbfgsSettings{}},     {"7", 7, LbfgsSettings{}},      {"38", 38, LbfgsSettings{}},
        {"150", 150, LbfgsSettings{}},     {"13 loose", 13, loose},        {"38 five steps", 38, fewSteps},
        {"38 memory 3", 38, shortMemory}, {"16: whole blocks only", 16, LbfgsSettings{}},
        {"9 after 150", 9, LbfgsSettings{}},
    };
    LjQuench quench;
    for (const Case& c : cases) {
        const std::vector<double> start = separatedCluster(c.count, 900 + c.count);
        LjLaneSweepWidth(1);
        const Quenched reference = copyingQuench(start, c.settings);
        Quenched ownReference{start, {}};
        ownReference.result =
            LjQuench().relax(static_cast<int>(ownReference.x.size()), ownReference.x.data(), c.settings);
        if (c.settings.maxIterations > 100) {
            EXPECT_TRUE(reference.result.converged) << c.what;
            EXPECT_TRUE(ownReference.result.converged) << c.what;
            if (c.count < 38) {
                EXPECT_NEAR(ownReference.result.energy, reference.result.energy,
                            1e-9 * std::fabs(reference.result.energy))
                    << c.what;
            }
        }
        const Evaluation atEnd = laneSweep(ownReference.x, 1);
        EXPECT_EQ(std::memcmp(&atEnd.f, &ownReference.result.energy, sizeof(double)), 0) << c.what;
        for (int w : std::vector<int>{1, 2, 4, 8}) {
            if (w > LjLaneSweepWidest()) continue;
            LjLaneSweepWidth(w);
            const std::string what = std::string(c.what) + ", width " + std::to_string(w);
            expectSame(copyingQuench(start, c.settings), reference, what + ", copying");
            Quenched own{start, {}};
            own.result = quench.relax(static_cast<int>(own.x.size()), own.x.data(), c.settings);
            expectSame(own, ownReference, what + ", own arrays");
        }
    }
}

// The near sweep at every width against its reference width, for sizes around the
// block length, a large cluster and a spread-out one (blocks with no pair within rc).
TEST_F(LaneWidths, TheNearSweepGivesItsReferenceBitForBitOnEveryWidth)
{
    std::vector<std::vector<double>> clusters;
    for (int count : {1, 7, 8, 9, 17, 300, 1000}) clusters.push_back(separatedCluster(count, 60 + count));
    clusters.push_back(randomCluster(50, 14.0, 7));
    for (const std::vector<double>& x : clusters) {
        const std::size_t count = x.size() / 3, stride = (count + 7) / 8 * 8;
        std::vector<double> p(3 * stride, 0.0);
        for (std::size_t i = 0; i < count; ++i)
            for (std::size_t d = 0; d < 3; ++d) p[d * stride + i] = x[3 * i + d];
        const auto sweep = [&](int width, std::vector<double>& g) {
            LjLaneSweepWidth(width);
            LjNearSweep near(2.0, 0.3);
            g.assign(3 * stride, 0.0);
            return near.evaluate(p.data(), g.data(), static_cast<int>(count), stride);
        };
        std::vector<double> reference, g;
        const double e = sweep(1, reference);
        for (int w : widths()) {
            const double ew = sweep(w, g);
            EXPECT_EQ(std::memcmp(&ew, &e, sizeof e), 0) << "N = " << count << " width " << w;
            EXPECT_TRUE(sameBits(g, reference)) << "N = " << count << " width " << w;
        }
    }
}

// The quench of large clusters on the near pairs: from a minimum kicked a little it
// ends at relax's minimum, from a random cluster at a minimum of its own; either way it
// ends on all pairs (its energy is the lane sweep's at its final point, bit for bit, and
// the largest component of that sweep's gradient is within the tolerance), and at the
// same point at every width.
TEST_F(LaneWidths, TheNearFirstQuenchEndsOnAllPairsAndAtTheSamePointOnEveryWidth)
{
    const int count = 450;
    LbfgsSettings settings;
    LjLaneSweepWidth(0);
    std::vector<double> minimum = separatedCluster(count, 77);
    ASSERT_TRUE(LjQuench().relax(3 * count, minimum.data(), settings).converged);
    std::vector<double> kicked = minimum;
    for (std::size_t k = 0; k < kicked.size(); ++k) kicked[k] += 0.1 * std::sin(1.7 * static_cast<double>(k));
    const struct Case {
        const char* what;
        std::vector<double> start;
        bool sameMinimum;
    } cases[] = {{"kicked minimum", kicked, true}, {"random cluster", separatedCluster(count, 78), false}};
    for (const Case& c : cases) {
        LjLaneSweepWidth(1);
        Quenched reference{c.start, {}};
        reference.result = LjQuench().relaxNearFirst(3 * count, reference.x.data(), settings);
        EXPECT_TRUE(reference.result.converged) << c.what;
        const Evaluation atEnd = laneSweep(reference.x, 1);
        EXPECT_EQ(std::memcmp(&atEnd.f, &reference.result.energy, sizeof(double)), 0) << c.what;
        EXPECT_LE(largestComponent(3 * count, atEnd.g.data()), settings.gradientTolerance) << c.what;
        if (c.sameMinimum) {
            std::vector<double> x = c.start;
            const double e = LjQuench().relax(3 * count, x.data(), settings).energy;
            EXPECT_NEAR(reference.result.energy, e, 1e-6) << c.what;
        }
        LjQuench quench;
        for (int w : widths()) {
            LjLaneSweepWidth(w);
            Quenched own{c.start, {}};
            own.result = quench.relaxNearFirst(3 * count, own.x.data(), settings);
            expectSame(own, reference, std::string(c.what) + ", width " + std::to_string(w));
        }
    }
}

}  // namespace
