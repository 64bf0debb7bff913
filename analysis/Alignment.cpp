/*
 * Fits one set of particle positions onto another and measures how far apart two sets lie. The fit
 * reduces both sets, taken about their centroids, to a 3 x 3 table of coordinate products,
 * rearranges that into a symmetric 4 x 4 matrix, and reads the rotation off its leading
 * eigenvector. Position i of one set is paired with position i of the other throughout, so both
 * must list the particles in the same order.
 */
#include "analysis/Alignment.h"

#include <cmath>
#include <utility>

namespace analysis {

namespace {

// Eigenvector of the largest eigenvalue of a symmetric 4 x 4 matrix, by Jacobi sweeps
// (which converge for every symmetric matrix, repeated eigenvalues included).
void largestEigenvector(double a[4][4], double out[4])
{
    double v[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    for (int sweep = 0; sweep < 64; ++sweep) {
        double off = 0.0;
        for (int p = 0; p < 4; ++p)
            for (int q = p + 1; q < 4; ++q) off += a[p][q] * a[p][q];
        // The threshold is absolute, so a matrix with large entries may need more sweeps to reach
        // it; the sweep limit ends the loop regardless.
        if (off < 1e-30) break;
        for (int p = 0; p < 4; ++p)
            for (int q = p + 1; q < 4; ++q) {
                if (a[p][q] == 0.0) continue;
                const double theta = (a[q][q] - a[p][p]) / (2.0 * a[p][q]);
                // The smaller root for the tangent keeps the turn within 45 degrees. With both
                // diagonal entries 2 and a[p][q] = 1, theta is 0 and t is 1, and the diagonal
                // becomes 1 and 3.
                const double t = (theta >= 0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
                const double c = 1.0 / std::sqrt(t * t + 1.0), s = t * c;
                for (int k = 0; k < 4; ++k) {
                    const double akp = a[k][p], akq = a[k][q];
                    a[k][p] = c * akp - s * akq;
                    a[k][q] = s * akp + c * akq;
                }
                // Columns first, then rows: both halves are needed to zero a[p][q] and keep the
                // matrix symmetric with its eigenvalues unchanged.
                for (int k = 0; k < 4; ++k) {
                    const double apk = a[p][k], aqk = a[q][k];
                    a[p][k] = c * apk - s * aqk;
                    a[q][k] = s * apk + c * aqk;
                }
                // Only the columns of v are turned, so column k ends as the eigenvector belonging
                // to a[k][k].
                for (int k = 0; k < 4; ++k) {
                    const double vkp = v[k][p], vkq = v[k][q];
                    v[k][p] = c * vkp - s * vkq;
                    v[k][q] = s * vkp + c * vkq;
                }
            }
    }
    int best = 0;
    for (int k = 1; k < 4; ++k)
        if (a[k][k] > a[best][best]) best = k;
    for (int k = 0; k < 4; ++k) out[k] = v[k][best];
}

}  // namespace

Point3 centroid(const Positions& p)
{
    if (p.empty()) return {0.0, 0.0, 0.0};
    double x = 0.0, y = 0.0, z = 0.0;
    for (const Point3& q : p) x += q.x, y += q.y, z += q.z;
    const double n = static_cast<double>(p.size());
    return {x / n, y / n, z / n};
}

void centreOnOrigin(Positions& p)
{
    const Point3 c = centroid(p);
    for (Point3& q : p) q = {q.x - c.x, q.y - c.y, q.z - c.z};
}

void turnOnto(Positions& moving, const Positions& reference)
{
    if (moving.size() != reference.size() || moving.size() < 2) return;
    const Point3 cm = centroid(moving), cr = centroid(reference);
    // S[a][b] = sum over the particles of moving_a reference_b, about the centroids.
    double s[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    for (std::size_t i = 0; i < moving.size(); ++i) {
        const double m[3] = {moving[i].x - cm.x, moving[i].y - cm.y, moving[i].z - cm.z};
        const double r[3] = {reference[i].x - cr.x, reference[i].y - cr.y, reference[i].z - cr.z};
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b) s[a][b] += m[a] * r[b];
    }
    // Horn: the unit quaternion of the best rotation is the eigenvector of the largest
    // eigenvalue of this symmetric matrix.
    double n[4][4] = {
        {s[0][0] + s[1][1] + s[2][2], s[1][2] - s[2][1], s[2][0] - s[0][2], s[0][1] - s[1][0]},
        {s[1][2] - s[2][1], s[0][0] - s[1][1] - s[2][2], s[0][1] + s[1][0], s[2][0] + s[0][2]},
        {s[2][0] - s[0][2], s[0][1] + s[1][0], -s[0][0] + s[1][1] - s[2][2], s[1][2] + s[2][1]},
        {s[0][1] - s[1][0], s[2][0] + s[0][2], s[1][2] + s[2][1], -s[0][0] - s[1][1] + s[2][2]},
    };
    double q[4];
    // Overwrites n. If all particles of a set coincide, n is zero and q comes back as (1, 0, 0,
    // 0), which is no turn.
    largestEigenvector(n, q);
    const double norm = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    // Written as a negation so that a NaN norm also returns, leaving moving untouched.
    if (!(norm > 0.0)) return;
    for (double& c : q) c /= norm;
    const double w = q[0], x = q[1], y = q[2], z = q[3];
    // Every entry is quadratic in q, so the eigenvector's arbitrary sign does not matter. For w =
    // z = 0.7071 and x = y = 0, (1, 0, 0) goes to (0, 1, 0).
    const double rot[3][3] = {
        {w * w + x * x - y * y - z * z, 2 * (x * y - w * z), 2 * (x * z + w * y)},
        {2 * (y * x + w * z), w * w - x * x + y * y - z * z, 2 * (y * z - w * x)},
        {2 * (z * x - w * y), 2 * (z * y + w * x), w * w - x * x - y * y + z * z},
    };
    for (Point3& p : moving) {
        const double d[3] = {p.x - cm.x, p.y - cm.y, p.z - cm.z};
        p = {cm.x + rot[0][0] * d[0] + rot[0][1] * d[1] + rot[0][2] * d[2],
             cm.y + rot[1][0] * d[0] + rot[1][1] * d[1] + rot[1][2] * d[2],
             cm.z + rot[2][0] * d[0] + rot[2][1] * d[1] + rot[2][2] * d[2]};
    }
}

double rootMeanSquareDistance(const Positions& a, const Positions& b)
{
    if (a.empty() || a.size() != b.size()) return 0.0;
    double sum = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const double dx = a[i].x - b[i].x, dy = a[i].y - b[i].y, dz = a[i].z - b[i].z;
        sum += dx * dx + dy * dy + dz * dz;
    }
    // Compares the sets as they stand, without fitting them first; pair distances 3 and 4 give
    // sqrt(25 / 2), about 3.54.
    return std::sqrt(sum / static_cast<double>(a.size()));
}

}  // namespace analysis
