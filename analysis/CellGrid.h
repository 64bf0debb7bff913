#pragma once
// A uniform grid of cubic cells over the particle positions. The neighbour builds use it
// to find every pair closer than a cutoff without testing all pairs: cells are then at
// least the cutoff wide (with a small margin for rounding), so any two particles closer
// than the cutoff lie in the same or in adjacent cells. The lattice matching searches
// its cells outward for the nearest free site. The grid only narrows the candidates:
// callers still test each candidate with the same distance expression as the all-pairs
// loops.

#include <cmath>
#include <vector>

#include "common/Positions.h"

namespace analysis {

class CellGrid {
public:
    // False (and the grid unusable) when the cutoff is not a positive finite number or
    // a position is not finite; the caller then tests all pairs.
    bool build(const Positions& positions, double cutoff);

    // Cells of the given width, widened in steps of 1.25 until there are at most about
    // two cells per particle. False when there is no particle, the width is not positive
    // or the extent of the positions is not finite.
    bool buildWithSide(const Positions& positions, double side);
    // The same for a caller that has checked every coordinate to be finite and found
    // their box already.
    bool buildInBox(const Positions& positions, const Point3& lo, const Point3& hi,
                    double side);

    // Calls visit(j) for every particle j (0-based, i itself included) in the cells
    // around particle i, each exactly once, in no particular order.
    template <class Visit>
    void forEachNear(int i, Visit visit) const
    {
        const int cx = cellX_[i], cy = cellY_[i], cz = cellZ_[i];
        const int x0 = cx > 0 ? cx - 1 : 0, x1 = cx + 1 < nx_ ? cx + 1 : nx_ - 1;
        const int y0 = cy > 0 ? cy - 1 : 0, y1 = cy + 1 < ny_ ? cy + 1 : ny_ - 1;
        const int z0 = cz > 0 ? cz - 1 : 0, z1 = cz + 1 < nz_ ? cz + 1 : nz_ - 1;
        for (int z = z0; z <= z1; ++z)
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) {
                    const long cell = (static_cast<long>(z) * ny_ + y) * nx_ + x;
                    for (int k = start_[cell]; k < start_[cell + 1]; ++k) visit(members_[k]);
                }
    }

    double cutoff() const { return cutoff_; }

    // ---- the layout, for searches of their own ----------------------------------------
    double side() const { return side_; }
    int cells(int axis) const { return axis == 0 ? nx_ : axis == 1 ? ny_ : nz_; }
    long cellCount() const { return static_cast<long>(nx_) * ny_ * nz_; }
    long cellIndex(int x, int y, int z) const { return (static_cast<long>(z) * ny_ + y) * nx_ + x; }
    // Cell c holds the slots cellBegin(c) .. cellEnd(c) - 1; slot k holds particle member(k).
    int cellBegin(long c) const { return start_[c]; }
    int cellEnd(long c) const { return start_[c + 1]; }
    int member(int k) const { return members_[k]; }
    long cellOf(int i) const { return cellIndex(cellX_[i], cellY_[i], cellZ_[i]); }
    // Cell coordinate of v along an axis as a real number (may lie outside the grid).
    double axisCoordinate(double v, int axis) const { return std::floor((v - lo_[axis]) / side_); }

private:
    double cutoff_ = 0.0;
    double side_ = 0.0;
    double lo_[3] = {0.0, 0.0, 0.0};
    int nx_ = 0, ny_ = 0, nz_ = 0;
    std::vector<int> cellX_, cellY_, cellZ_;   // cell of each particle
    std::vector<int> start_;                   // members of cell c: members_[start_[c]..start_[c+1])
    std::vector<int> members_;                 // particle indices, ascending within a cell
};

}  // namespace analysis
