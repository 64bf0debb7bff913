// Positions: every edit of the particles leaves the values in the layout x1 y1 z1 x2 ...,
// and the two views are one storage (a write through either shows in the other).
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "common/Positions.h"

namespace {

// Three particles whose values are 1 to 9.
Positions nine() { return Positions::fromValues({1, 2, 3, 4, 5, 6, 7, 8, 9}); }

}  // namespace

// Each case runs one edit on a fresh set of three particles and compares the whole flat value
// list, so a misplaced or stale coordinate shows up anywhere in it.
TEST(Positions, EachEditOfTheParticlesKeepsTheValuesInTheirLayout)
{
    // Two of the lambdas below capture this by reference, so it has to outlive the table.
    const std::vector<Point3> two = {{10, 11, 12}, {13, 14, 15}};
    const struct {
        const char* edit;
        // std::function gives the capturing and non-capturing lambdas one type, so they fit in one
        // table.
        std::function<void(Positions&)> apply;
        std::vector<double> values;
    } cases[] = {
        {"push_back", [](Positions& p) { p.push_back({10, 11, 12}); }, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"emplace_back", [](Positions& p) { p.emplace_back(10, 11, 12); }, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"pop_back", [](Positions& p) { p.pop_back(); }, {1, 2, 3, 4, 5, 6}},
        {"insert in the middle", [&](Positions& p) { p.insert(p.begin() + 1, two.begin(), two.end()); },
         {1, 2, 3, 10, 11, 12, 13, 14, 15, 4, 5, 6, 7, 8, 9}},
        {"insert its own points", [](Positions& p) { p.insert(p.end(), p.begin(), p.begin() + 2); },
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 2, 3, 4, 5, 6}},
        {"erase the middle one", [](Positions& p) { EXPECT_EQ(p.erase(p.begin() + 1)->x, 7); }, {1, 2, 3, 7, 8, 9}},
        {"resize larger at the origin", [](Positions& p) { p.resize(4); }, {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0}},
        {"resize larger with a point", [](Positions& p) { p.resize(5, {1, 0, -1}); },
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 0, -1, 1, 0, -1}},
        {"resize smaller", [](Positions& p) { p.resize(1, {1, 0, -1}); }, {1, 2, 3}},
        {"assign points", [&](Positions& p) { p.assign(two.begin(), two.end()); }, {10, 11, 12, 13, 14, 15}},
        {"assign copies of a point", [](Positions& p) { p.assign(2, {0, 1, 2}); }, {0, 1, 2, 0, 1, 2}},
        {"setPoint", [](Positions& p) { p.setPoint(2, {0, 0, 0}); }, {1, 2, 3, 4, 5, 6, 0, 0, 0}},
        {"clear", [](Positions& p) { p.clear(); }, {}},
    };
    for (const auto& c : cases) {
        // Built anew for each case so that edits do not add up.
        Positions p = nine();
        c.apply(p);
        EXPECT_EQ(p.values(), c.values) << c.edit;
        // size() counts particles, not doubles: after push_back it is 4 while the values number
        // 12.
        EXPECT_EQ(p.size() * 3, c.values.size()) << c.edit;
        // Iterators step by whole particles too, so their distance is the particle count.
        EXPECT_EQ(static_cast<std::size_t>(p.end() - p.begin()), p.size()) << c.edit;
    }
}

TEST(Positions, ThePointsAndTheValuesAreOneStorage)
{
    Positions p = nine();
    // Coordinate k of particle i is value 3 * i + k, so y of particle 1 is value 3 + 1 = 4.
    p[1].y = -5;
    EXPECT_EQ(p.values()[4], -5);
    p.values()[6] = -7;
    EXPECT_EQ(p.point(2).x, -7);
    p.data()[8] = -9;
    EXPECT_EQ(p.back().z, -9);
    // Equal addresses show that the points are a view of the values, not a copy kept in step.
    EXPECT_EQ(&p.front().x, p.data());
    std::vector<double> sums;
    // Iteration sees the three writes above: the second particle sums to 4 - 5 + 6 = 5.
    for (const Point3& q : p) sums.push_back(q.x + q.y + q.z);
    EXPECT_EQ(sums, (std::vector<double>{6, 5, -7 + 8 - 9}));
    // A list of points and the same values make equal positions.
    EXPECT_EQ((Positions{{1, 2, 3}, {4, 5, 6}}), Positions::fromValues({1, 2, 3, 4, 5, 6}));
    // The count constructor takes particles, so 2 gives six zero values, both particles at the
    // origin.
    EXPECT_EQ(Positions(2), Positions::fromValues({0, 0, 0, 0, 0, 0}));
}
