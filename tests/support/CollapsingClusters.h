#pragma once
// Widely spaced 7-particle octahedra that kelvix's minimiser drives into collapse: its
// line search overshoots until particles pass through one another, and a pass ends on a
// trial with an energy of 1e12 and more. Every layer that runs kelvix (kelvix itself,
// clustertool relax, the viewer's key u) must refuse such a result and keep the cluster.

#include <cstdio>
#include <string>
#include <vector>

namespace testsupport {

// Distances of the six outer particles from the centre, in the cluster-file unit.
inline const std::vector<double>& collapsingSpacings()
{
    static const std::vector<double> spacings = {3.15, 3.2, 3.25, 4.25, 4.9};
    return spacings;
}

// The spacings 2.0, 2.05, ..., 5.0 (61 of them, each the double nearest its decimal):
// kelvix relaxes the octahedra of all but the collapsing ones to -9.2038111.
inline std::vector<double> octahedronSpacings()
{
    std::vector<double> spacings;
    for (int hundredths = 200; hundredths <= 500; hundredths += 5) spacings.push_back(hundredths / 100.0);
    return spacings;
}

// A centre particle and six particles at distance s on the axes: x y z of each.
inline std::vector<double> octahedronCoordinates(double s)
{
    return {0, 0, 0, s, 0, 0, -s, 0, 0, 0, s, 0, 0, -s, 0, 0, 0, s, 0, 0, -s};
}

// The same octahedron as a cluster file ("21", rho 0, flag 0, one line per particle).
inline std::string octahedronClusterText(double s)
{
    const std::vector<double> x = octahedronCoordinates(s);
    std::string text = "   21\n    0\n    0\n";
    for (std::size_t i = 0; i < x.size(); i += 3) {
        char line[96];
        std::snprintf(line, sizeof line, "%.17g %.17g %.17g\n", x[i], x[i + 1], x[i + 2]);
        text += line;
    }
    return text;
}

}  // namespace testsupport
