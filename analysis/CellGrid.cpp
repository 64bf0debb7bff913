#include "analysis/CellGrid.h"

#include <algorithm>
#include <cmath>

namespace analysis {

namespace {

// Cells along one axis for an extent and a cell width; at least one.
double cellsAlong(double extent, double side) { return std::floor(extent / side) + 1.0; }

// The cell of a finite offset along one axis, held inside 0..cells - 1.
int cellOnAxis(double offset, double side, int cells)
{
    const double q = std::floor(offset / side);
    return static_cast<int>(std::min(std::max(q, 0.0), static_cast<double>(cells - 1)));
}

}  // namespace

namespace {

// The box around finite positions; false when a coordinate is not finite.
bool finiteBox(const Positions& positions, Point3& lo, Point3& hi)
{
    lo = positions[0];
    hi = positions[0];
    for (const Point3& p : positions) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    return true;
}

}  // namespace

bool CellGrid::build(const Positions& positions, double cutoff)
{
    const int n = static_cast<int>(positions.size());
    if (!(cutoff > 0.0) || !std::isfinite(cutoff) || n == 0) return false;

    Point3 lo, hi;
    if (!finiteBox(positions, lo, hi)) return false;

    // The margin keeps a pair just inside the cutoff in adjacent cells despite the
    // rounding of the cell arithmetic (which grows with the size of the coordinates).
    // A sparse cluster gets wider cells so the grid stays about as large as the
    // cluster (wider cells only add candidates).
    const double maxAbs = std::max({std::fabs(lo.x), std::fabs(lo.y), std::fabs(lo.z),
                                    std::fabs(hi.x), std::fabs(hi.y), std::fabs(hi.z)});
    const double side = cutoff * (1.0 + 1e-6) + 1e-13 * maxAbs + 1e-300;
    if (!buildInBox(positions, lo, hi, side)) return false;
    cutoff_ = cutoff;
    return true;
}

bool CellGrid::buildWithSide(const Positions& positions, double side)
{
    if (positions.empty() || !(side > 0.0)) return false;
    Point3 lo, hi;
    if (!finiteBox(positions, lo, hi)) return false;
    return buildInBox(positions, lo, hi, side);
}

bool CellGrid::buildInBox(const Positions& positions, const Point3& lo, const Point3& hi,
                          double side)
{
    const int n = static_cast<int>(positions.size());
    if (n == 0 || !(side > 0.0)) return false;
    const double ex = hi.x - lo.x, ey = hi.y - lo.y, ez = hi.z - lo.z;
    if (!std::isfinite(ex) || !std::isfinite(ey) || !std::isfinite(ez)) return false;

    const double maxCells = 2.0 * n + 64.0;
    while (cellsAlong(ex, side) * cellsAlong(ey, side) * cellsAlong(ez, side) > maxCells) side *= 1.25;

    side_ = side;
    lo_[0] = lo.x;
    lo_[1] = lo.y;
    lo_[2] = lo.z;
    nx_ = static_cast<int>(cellsAlong(ex, side));
    ny_ = static_cast<int>(cellsAlong(ey, side));
    nz_ = static_cast<int>(cellsAlong(ez, side));
    cellX_.resize(n);
    cellY_.resize(n);
    cellZ_.resize(n);
    const long cells = static_cast<long>(nx_) * ny_ * nz_;
    start_.assign(cells + 1, 0);
    std::vector<long> cellOf(n);
    for (int i = 0; i < n; ++i) {
        cellX_[i] = cellOnAxis(positions[i].x - lo.x, side, nx_);
        cellY_[i] = cellOnAxis(positions[i].y - lo.y, side, ny_);
        cellZ_[i] = cellOnAxis(positions[i].z - lo.z, side, nz_);
        cellOf[i] = (static_cast<long>(cellZ_[i]) * ny_ + cellY_[i]) * nx_ + cellX_[i];
        ++start_[cellOf[i] + 1];
    }
    for (long c = 0; c < cells; ++c) start_[c + 1] += start_[c];
    members_.resize(n);
    std::vector<int> fill(start_.begin(), start_.end() - 1);
    for (int i = 0; i < n; ++i) members_[fill[cellOf[i]]++] = i;
    return true;
}

}  // namespace analysis
