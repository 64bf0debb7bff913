// The one Lennard-Jones pair term: known values, the lanes of a sweep rounding as the
// scalar term, and the three roundings of the slope agreeing with dV/d(r^2) / 6.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "common/PairTerm.h"

using common::ljInverseSixth;
using common::ljPairEnergy;
using common::ljPairSlope;
using common::ljPairSlopeFast;
using common::ljViewerPairSlope;

namespace {

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

const double kSquaredDistances[] = {0.64, 0.81, 0.97, 1.0, 1.1, 1.2599210498948732, 1.7, 2.5, 6.25, 40.0};

}  // namespace

TEST(PairTerm, KnownValues)
{
    EXPECT_EQ(ljInverseSixth(1.0), 1.0);
    EXPECT_EQ(ljPairEnergy(1.0), -1.0);                            // the pair minimum
    EXPECT_NEAR(ljPairEnergy(std::cbrt(2.0)), -0.75, 1e-15);       // h = 1/2
    EXPECT_NEAR(ljPairEnergy(std::cbrt(0.5)), 0.0, 1e-14);         // h = 2: V = 4 - 4
    EXPECT_NEAR(ljPairEnergy(100.0), -1.999999e-6, 1e-18);         // r = 10: r^-12 - 2 r^-6
    EXPECT_EQ(ljPairSlope(1.0, 1.0), 0.0);                         // no force at the minimum
    EXPECT_EQ(ljPairSlopeFast(1.0, 1.0), 0.0);
    EXPECT_EQ(ljViewerPairSlope(1.0), 0.0);
}

#if defined(__GNUC__)
// The lanes stay inside this file's functions (no vector crosses a call of another file).
#pragma GCC diagnostic ignored "-Wpsabi"

TEST(PairTerm, EachLaneRoundsAsTheScalarTerm)
{
    typedef double Lanes __attribute__((vector_size(4 * sizeof(double))));
    for (std::size_t k = 0; k + 4 <= std::size(kSquaredDistances); ++k) {
        const Lanes r2 = {kSquaredDistances[k], kSquaredDistances[k + 1], kSquaredDistances[k + 2],
                          kSquaredDistances[k + 3]};
        const Lanes h = ljInverseSixth(r2), v = ljPairEnergy(r2), c = ljPairSlope(h, r2);
        for (int lane = 0; lane < 4; ++lane) {
            const double s = r2[lane];
            EXPECT_TRUE(sameBits(h[lane], ljInverseSixth(s))) << s;
            EXPECT_TRUE(sameBits(v[lane], ljPairEnergy(s))) << s;
            EXPECT_TRUE(sameBits(c[lane], ljPairSlope(ljInverseSixth(s), s))) << s;
        }
    }
}
#endif

TEST(PairTerm, EverySlopeIsASixthOfTheEnergysDerivative)
{
    for (double r2 : kSquaredDistances) {
        const double h = ljInverseSixth(r2);
        const double step = 1e-6 * r2;
        const double derivative = (ljPairEnergy(r2 + step) - ljPairEnergy(r2 - step)) / (2 * step);
        const double slopes[] = {ljPairSlope(h, r2), ljPairSlopeFast(h, 1.0 / r2), ljViewerPairSlope(r2)};
        for (double c : slopes) EXPECT_NEAR(6.0 * c, derivative, 1e-7 * (1.0 + std::fabs(derivative))) << r2;
        // The roundings differ at most in the last bits.
        EXPECT_NEAR(slopes[1], slopes[0], 1e-13 * std::fabs(slopes[0]) + 1e-300) << r2;
        EXPECT_NEAR(slopes[2], slopes[0], 1e-13 * std::fabs(slopes[0]) + 1e-300) << r2;
    }
}
