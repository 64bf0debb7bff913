#pragma once
// A uniform grid of cubic cells over the particle positions, for finding every pair
// closer than a cutoff without testing all pairs. Cells are at least the cutoff wide
// (with a small margin for rounding), so any two particles closer than the cutoff lie
// in the same or in adjacent cells. The grid only narrows the candidates: callers
// still test each candidate with the same distance expression as the all-pairs loops.

#include <vector>

#include "cluster/Point3.h"

class CellGrid {
public:
    // False (and the grid unusable) when the cutoff is not a positive finite number or
    // a position is not finite; the caller then tests all pairs.
    bool build(const std::vector<Point3>& positions, double cutoff);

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

private:
    double cutoff_ = 0.0;
    int nx_ = 0, ny_ = 0, nz_ = 0;
    std::vector<int> cellX_, cellY_, cellZ_;   // cell of each particle
    std::vector<int> start_;                   // members of cell c: members_[start_[c]..start_[c+1])
    std::vector<int> members_;                 // particle indices, ascending within a cell
};
