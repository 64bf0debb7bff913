#pragma once
// The one positions type of the library: 3N doubles x1 y1 z1 x2 y2 z2 ..., with a view
// of particle i as a point. The storage is contiguous, so a binding can hand it out as
// an (N, 3) array without a copy.

#include <cstddef>
#include <vector>

namespace clusterlab {

struct Point {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

class Positions {
public:
    Positions() = default;
    // count particles at the origin.
    explicit Positions(std::size_t count) : xyz_(3 * count, 0.0) {}
    // 3N values; a length that is not a multiple of 3 is refused (clusterlab::Error).
    explicit Positions(std::vector<double> xyz);

    std::size_t size() const { return xyz_.size() / 3; }   // particles
    bool empty() const { return xyz_.empty(); }

    Point point(std::size_t i) const { return {xyz_[3 * i], xyz_[3 * i + 1], xyz_[3 * i + 2]}; }
    void setPoint(std::size_t i, const Point& p)
    {
        xyz_[3 * i] = p.x;
        xyz_[3 * i + 1] = p.y;
        xyz_[3 * i + 2] = p.z;
    }
    void append(const Point& p) { xyz_.insert(xyz_.end(), {p.x, p.y, p.z}); }

    double* data() { return xyz_.data(); }
    const double* data() const { return xyz_.data(); }
    std::vector<double>& values() { return xyz_; }
    const std::vector<double>& values() const { return xyz_; }

    bool operator==(const Positions& o) const { return xyz_ == o.xyz_; }
    bool operator!=(const Positions& o) const { return xyz_ != o.xyz_; }

private:
    std::vector<double> xyz_;
};

}  // namespace clusterlab
