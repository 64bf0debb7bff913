// The site sample pattern S(r, m, q). The growth-site search and the overlay's site map
// both walk it through this one template, so they visit the same points in the same
// order. The two angle constants are the rounded values the program has always used
// (2*pi and a tenth of it to nine decimals); the azimuths advance by repeated addition.

#include <cmath>

namespace analysis {

template <class Visit>
void forEachSitePoint(double r, int m, int q, Visit&& visit)
{
    // Six axis points.
    visit(Point3{0.0, 0.0, r});
    visit(Point3{0.0, 0.0, -r});
    visit(Point3{r, 0.0, 0.0});
    visit(Point3{-r, 0.0, 0.0});
    visit(Point3{0.0, r, 0.0});
    visit(Point3{0.0, -r, 0.0});

    // Latitude rings k = 1..m: ring k has 10 * 2^(k-1) azimuths, so each ring closes the
    // circle with half the step of the ring before it. A divisor q <= 0 gives no
    // latitude at all, so the rings are left out rather than filled with undefined points.
    if (q > 0) {
        const double latitudeStep = 6.28318531 / q;
        for (int k = 1; k <= m; ++k) {
            const double theta = k * latitudeStep;
            const double zc = r * std::cos(theta);
            // Never negative in exact arithmetic; the clamp keeps a rounding slip from
            // turning into an undefined ring radius.
            const double rho = std::sqrt(std::fmax(0.0, r * r - zc * zc));
            const double doubling = std::ldexp(1.0, k - 1);
            const long long ringPoints = 10LL * static_cast<long long>(doubling);
            const double h = 0.628318531 / doubling;
            double phi = 0.0;
            for (long long s = 0; s < ringPoints; ++s) {
                const double a = rho * std::cos(phi);
                const double b = rho * std::sin(phi);
                visit(Point3{a, b, zc});
                visit(Point3{a, b, -zc});
                visit(Point3{zc, a, b});
                visit(Point3{-zc, a, b});
                visit(Point3{b, zc, a});
                visit(Point3{b, -zc, a});
                phi += h;
            }
        }
    }

    // The three great circles, with the azimuth step of a ring m + 1 (a negative ring
    // count is taken as none).
    const double doubling = std::ldexp(1.0, m < 0 ? 0 : m);
    const long long circlePoints = 10LL * static_cast<long long>(doubling);
    const double h = 0.628318531 / doubling;
    double phi = 0.0;
    for (long long s = 0; s < circlePoints; ++s) {
        const double a = r * std::cos(phi);
        const double b = r * std::sin(phi);
        visit(Point3{a, b, 0.0});
        visit(Point3{0.0, a, b});
        visit(Point3{b, 0.0, a});
        phi += h;
    }
}

// The three patterns of the overlay's site map, in this order: S(R0, 6, 28),
// S(R0 + 0.3, 8, 36), S(R0 + 0.6, 10, 44), each radius the one before plus 0.3. The
// growth-site search walks the same patterns with the radii R0 + 0.3 * p.
template <class Visit>
void forEachSiteMapPoint(double R0, Visit&& visit)
{
    double r = R0;
    for (int pass = 0; pass < 3; ++pass) {
        forEachSitePoint(r, 6 + 2 * pass, 28 + 8 * pass, visit);
        r += 0.3;
    }
}

}  // namespace analysis
