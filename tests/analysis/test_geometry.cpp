// Geometry of one cluster: sentinels, centring, scaling, rotations, orientations and
// the cached bounding radius.
#include <gtest/gtest.h>

#include <cmath>

#include "Fixtures.h"
#include "analysis/Alignment.h"
#include "analysis/Geometry.h"
#include "analysis/Switches.h"

using analysis::centre;
using analysis::centreOnOrigin;
using analysis::centroid;
using analysis::computeBoundingRadius;
using analysis::distance;
using analysis::moveOriginToParticle;
using analysis::orientParticleUp;
using analysis::position;
using analysis::rootMeanSquareDistance;
using analysis::rotateAboutCentre;
using analysis::rotateAll;
using analysis::rotatePoint;
using analysis::scale;
using analysis::setOn;
using analysis::standardOrientation;
using analysis::translate;
using analysis::turnOnto;
using cluster::Cluster;

namespace {

constexpr double kTight = 1e-12;

void expectNear(const Point3& p, const Point3& q, double tolerance = kTight)
{
    EXPECT_NEAR(p.x, q.x, tolerance);
    EXPECT_NEAR(p.y, q.y, tolerance);
    EXPECT_NEAR(p.z, q.z, tolerance);
}

// An icosahedron moved off the origin and turned, so no particle lies on an axis.
std::unique_ptr<Cluster> tiltedIcosahedron()
{
    auto c = fixtures::load(fixtures::icosahedron13());
    rotateAll(*c, 0.3, 1);
    rotateAll(*c, 0.7, 2);
    translate(*c, 0.25, -0.5, 1.5);
    return c;
}

}  // namespace

TEST(Geometry, SentinelsOutsideTheCluster)
{
    auto c = fixtures::load(fixtures::icosahedron13());
    for (int i : {-1, 13}) {
        const Point3 p = position(*c, i);
        EXPECT_EQ(p.x, 999.0);
        EXPECT_EQ(p.y, 999.0);
        EXPECT_EQ(p.z, 999.0);
    }
    EXPECT_EQ(distance(*c, 0, 13), 9.99e21);
    EXPECT_EQ(distance(*c, -1, 0), 9.99e21);
    EXPECT_DOUBLE_EQ(distance(*c, 0, 5), 1.0);
    EXPECT_EQ(distance(*c, 3, 3), 0.0);
}

TEST(Geometry, RotatePointFollowsTheAxisTable)
{
    const double a = 0.4, c = std::cos(a), s = std::sin(a);
    const Point3 p{1.0, 2.0, 3.0};
    expectNear(rotatePoint(1, a, p), {1.0, c * 2 + s * 3, c * 3 - s * 2});
    expectNear(rotatePoint(2, a, p), {c * 1 - s * 3, 2.0, s * 1 + c * 3});
    expectNear(rotatePoint(3, a, p), {c * 1 + s * 2, c * 2 - s * 1, 3.0});
    expectNear(rotatePoint(7, a, p), rotatePoint(3, a, p));   // any other axis turns about z
}

TEST(Geometry, CentreCountsParticleZeroWhateverItsState)
{
    Positions pts{{3, 0, 0}, {1, 1, 1}, {-1, 2, 0}, {0, 0, 4}};
    auto c = fixtures::load(pts);
    setOn(*c, 0, 0);
    centre(*c);
    // Sum of 0 (off, still counted), 1, 2, 3 over all four particles.
    expectNear(position(*c, 0), {3 - 0.75, 0 - 0.75, 0 - 1.25});

    auto d = fixtures::load(pts);
    for (int i = 1; i < 4; ++i) setOn(*d, i, 0);
    centre(*d);
    expectNear(position(*d, 0), {3.0 * 3 / 4, 0, 0});   // (N-1)/N of its former place
}

TEST(Geometry, ScaleCentresThenScalesOnlySwitchedOnParticles)
{
    Positions pts{{2, 0, 0}, {4, 0, 0}, {6, 2, 0}, {8, 2, 0}};
    auto c = fixtures::load(pts);
    scale(*c, 1.0);
    expectNear(position(*c, 0), {-3, -1, 0});

    auto d = fixtures::load(pts);
    setOn(*d, 3, 0);
    scale(*d, 2.0);
    // Centre = (2 + 4 + 6) / 4, (0 + 0 + 2) / 4; particle 3 stays at its centred place.
    expectNear(position(*d, 1), {2 * (4 - 3.0), 2 * (0 - 0.5), 0});
    expectNear(position(*d, 3), {8 - 3.0, 2 - 0.5, 0});
}

TEST(Geometry, TranslateAndMoveOrigin)
{
    auto c = fixtures::load(fixtures::icosahedron13());
    const Point3 p5 = position(*c, 5);
    translate(*c, 1, 2, 3);
    expectNear(position(*c, 5), {p5.x + 1, p5.y + 2, p5.z + 3});
    moveOriginToParticle(*c, 5);
    expectNear(position(*c, 5), {0, 0, 0});
    expectNear(position(*c, 0), {-p5.x, -p5.y, -p5.z});
    // An index outside the cluster moves nothing.
    moveOriginToParticle(*c, 13);
    moveOriginToParticle(*c, -1);
    expectNear(position(*c, 0), {-p5.x, -p5.y, -p5.z});
}

TEST(Geometry, RotateAboutCentreCodesAndPivot)
{
    auto a = tiltedIcosahedron();
    auto b = tiltedIcosahedron();
    rotateAboutCentre(*a, '2', 0.3);
    rotateAboutCentre(*b, '1', -0.3);
    for (int i = 0; i < 13; ++i) expectNear(position(*a, i), position(*b, i));

    // Without a stored pivot the turn is about the mean of all particles (here the
    // centre particle, which therefore stays put); with one, about the pivot.
    auto c = tiltedIcosahedron();
    const Point3 mid = position(*c, 0);
    rotateAboutCentre(*c, '5', 1.0);
    expectNear(position(*c, 0), mid, 1e-12);

    auto d = tiltedIcosahedron();
    d->hasCentre = 1;
    d->centrePoint = position(*d, 4);
    const Point3 pivot = position(*d, 4);
    rotateAboutCentre(*d, '3', 0.8);
    expectNear(position(*d, 4), pivot);
    const Point3 before = position(*tiltedIcosahedron(), 7);
    const Point3 turned = rotatePoint(2, 0.8, {before.x - pivot.x, before.y - pivot.y, before.z - pivot.z});
    expectNear(position(*d, 7), {pivot.x + turned.x, pivot.y + turned.y, pivot.z + turned.z});

    // A code outside '1'..'6' turns nothing.
    auto e = tiltedIcosahedron();
    rotateAboutCentre(*e, '7', 1.0);
    expectNear(position(*e, 7), before);
}

TEST(Geometry, OrientParticleUpBringsItOntoThePositiveYAxis)
{
    for (int n : {1, 6, 12}) {
        auto c = tiltedIcosahedron();
        const double r = std::sqrt(squaredDistance(position(*c, n), {}));
        orientParticleUp(*c, n);
        expectNear(position(*c, n), {0, r, 0}, 1e-9);
        // The neighbour nearest to (0.9066, 0.4533, 0) lies in z = 0 with x >= 0.
        int k = 1;
        for (int i = 2; i <= 12; ++i)
            if (squaredDistance(position(*c, i), {0.9066, 0.4533, 0}) <
                squaredDistance(position(*c, k), {0.9066, 0.4533, 0}))
                k = i;
        EXPECT_NEAR(position(*c, k).z, 0.0, 1e-9);
        EXPECT_GE(position(*c, k).x, 0.0);
    }
}

TEST(Geometry, OrientParticleUpEdgeCases)
{
    auto pts = fixtures::icosahedron13();
    for (int n : {0, 13, -1}) {
        auto c = fixtures::load(pts);
        orientParticleUp(*c, n);
        for (int i = 0; i < 13; ++i) expectNear(position(*c, i), pts[i], 0.0);
    }
    // A particle already on the positive y axis goes half a turn to the negative one.
    pts[3] = {0, 2, 0};
    auto c = fixtures::load(pts);
    orientParticleUp(*c, 3);
    expectNear(position(*c, 3), {0, -2, 0}, 1e-9);

    // Fewer than 13 particles: left as they are.
    Positions few(pts.begin(), pts.begin() + 12);
    auto small = fixtures::load(few);
    orientParticleUp(*small, 5);
    standardOrientation(*small);
    for (int i = 0; i < 12; ++i) expectNear(position(*small, i), few[i], 0.0);
}

TEST(Geometry, StandardOrientationCentresAndTurns)
{
    auto c = tiltedIcosahedron();
    standardOrientation(*c);
    // Centred: the centre particle is at the origin; some vertex lies on +y, another
    // in the half plane z = 0, x >= 0.
    expectNear(position(*c, 0), {0, 0, 0}, 1e-9);
    int onAxis = 0, inPlane = 0;
    for (int i = 1; i < 13; ++i) {
        const Point3 p = position(*c, i);
        if (std::fabs(p.x) < 1e-9 && std::fabs(p.z) < 1e-9 && p.y > 0) ++onAxis;
        if (std::fabs(p.z) < 1e-9 && p.x > 1e-9) ++inPlane;
    }
    EXPECT_EQ(onAxis, 1);
    EXPECT_GE(inPlane, 1);
}

TEST(Geometry, BoundingRadiusIsComputedOnceAndCached)
{
    Positions pts{{0, 0, 0}, {2, 0, 0}, {1, 3, 0}};   // mean (1, 1, 0)
    auto c = fixtures::load(pts);
    EXPECT_DOUBLE_EQ(c->boundingRadius, 2.0);
    translate(*c, 5, 5, 5);
    scale(*c, 3.0);
    EXPECT_DOUBLE_EQ(computeBoundingRadius(*c), 2.0);
    c->boundingRadius = 0.0;
    EXPECT_DOUBLE_EQ(computeBoundingRadius(*c), 6.0);
}

// Laying positions onto others of the same particles: a turned and moved copy comes back
// onto the original (half turns and a turn of nothing too); a mirror image, which no
// turn reaches, is brought as close as a proper turn can and stays a mirror image.
TEST(Geometry, TurnOntoUndoesAnyTurnAndKeepsTheCentroid)
{
    const Positions reference = {{0.1, 0.2, 0.3}, {1.2, -0.4, 0.5}, {-0.7, 1.1, 0.2},
                                           {0.4, 0.9, -1.3}, {-1.0, -0.8, 0.6}, {0.3, -1.2, -0.9}};
    const auto turned = [](Positions p, int axis, double angle, Point3 by) {
        for (Point3& q : p) {
            q = rotatePoint(axis, angle, q);
            q = {q.x + by.x, q.y + by.y, q.z + by.z};
        }
        return p;
    };
    const struct {
        const char* what;
        Positions moving;
        double rmsdAfter;   // at most
    } cases[] = {
        {"about x", turned(reference, 1, 0.7, {2, -1, 3}), 1e-12},
        {"about y, then about z", turned(turned(reference, 2, -2.1, {0, 0, 0}), 3, 1.3, {-4, 0.5, 0}), 1e-12},
        {"a half turn", turned(reference, 3, 3.14159265358979323846, {1, 1, 1}), 1e-12},
        {"no turn, only a move", turned(reference, 1, 0.0, {5, 5, 5}), 1e-12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Positions p = c.moving;
        const Point3 before = centroid(p);
        turnOnto(p, reference);
        expectNear(centroid(p), before, 1e-12);
        centreOnOrigin(p);
        Positions r = reference;
        centreOnOrigin(r);
        EXPECT_LE(rootMeanSquareDistance(p, r), c.rmsdAfter);
        expectNear(centroid(p), {0, 0, 0}, 1e-12);
    }

    // The mirror image: the turn lowers the distance, but no proper turn makes it zero,
    // and the distances between the particles stay as they were.
    Positions mirror = turned(reference, 2, 0.9, {0, 0, 0});
    for (Point3& q : mirror) q.x = -q.x;
    Positions r = reference;
    centreOnOrigin(r);
    centreOnOrigin(mirror);
    const double before = rootMeanSquareDistance(mirror, r);
    Positions aligned = mirror;
    turnOnto(aligned, r);
    const double after = rootMeanSquareDistance(aligned, r);
    EXPECT_LT(after, before);
    EXPECT_GT(after, 0.05);
    for (std::size_t i = 0; i < r.size(); ++i)
        for (std::size_t j = 0; j < i; ++j) {
            const auto d = [](const Point3& a, const Point3& b) {
                return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
            };
            EXPECT_NEAR(d(aligned[i], aligned[j]), d(mirror[i], mirror[j]), 1e-12);
        }

    // Unequal sets or a single position: nothing moves.
    Positions shorter(reference.begin(), reference.begin() + 3);
    const Positions kept = shorter;
    turnOnto(shorter, reference);
    for (std::size_t i = 0; i < kept.size(); ++i) expectNear(shorter[i], kept[i], 0.0);
}
