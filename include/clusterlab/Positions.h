#pragma once
// The one positions type of the library and of every layer under it: 3N doubles
// x1 y1 z1 x2 y2 z2 ..., with two views of the same storage.
//   particles: size() particles, p[i] / point(i) as a Point&, range-for over the points,
//              push_back / append of a point, resize(n) particles;
//   values:    values() as the std::vector<double> of 3N numbers, data() as double*.
// The storage is contiguous, so a binding hands it out as an (N, 3) array without a
// copy, and a numerical kernel reads it as 3N doubles with no conversion.
// It includes only the standard library; the library's internals hold their positions
// in this same type (and call Point Point3).

#include <cstddef>
#include <initializer_list>
#include <type_traits>
#include <utility>
#include <vector>

namespace clusterlab {

// A point or vector of three doubles (a particle's position, a gradient, a centre).
struct Point {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// Component-wise arithmetic. Each component is one rounded operation, in the order
// written, so a sum built with += adds exactly as the three hand-written sums would.
inline Point operator+(const Point& p, const Point& q) { return {p.x + q.x, p.y + q.y, p.z + q.z}; }
inline Point operator-(const Point& p, const Point& q) { return {p.x - q.x, p.y - q.y, p.z - q.z}; }
inline Point operator*(const Point& p, double f) { return {p.x * f, p.y * f, p.z * f}; }
inline Point operator/(const Point& p, double d) { return {p.x / d, p.y / d, p.z / d}; }
inline Point& operator+=(Point& p, const Point& q)
{
    p.x += q.x;
    p.y += q.y;
    p.z += q.z;
    return p;
}

// (px-qx)^2 + (py-qy)^2 + (pz-qz)^2
inline double squaredDistance(const Point& p, const Point& q)
{
    const double dx = p.x - q.x;
    const double dy = p.y - q.y;
    const double dz = p.z - q.z;
    return dx * dx + dy * dy + dz * dz;
}

// The point view lays a Point over three consecutive values.
static_assert(std::is_standard_layout<Point>::value && sizeof(Point) == 3 * sizeof(double),
              "a Point must be exactly three doubles");

class Positions {
public:
    using value_type = Point;
    using iterator = Point*;
    using const_iterator = const Point*;

    Positions() = default;
    // count particles at the origin (or at p).
    explicit Positions(std::size_t count) : xyz_(3 * count, 0.0) {}
    Positions(std::size_t count, const Point& p) { assign(count, p); }
    Positions(std::initializer_list<Point> points) { for (const Point& p : points) push_back(p); }
    template <class It, class = decltype(Point(*std::declval<It>()))>
    Positions(It first, It last) { for (; first != last; ++first) push_back(*first); }
    // 3N values; a length that is not a multiple of 3 is refused (clusterlab::Error).
    explicit Positions(std::vector<double> xyz);
    // 3N values the caller knows to be whole particles (the internals' numerics).
    static Positions fromValues(std::vector<double> xyz)
    {
        Positions p;
        p.xyz_ = std::move(xyz);
        return p;
    }

    // ---- particles ----------------------------------------------------------
    std::size_t size() const { return xyz_.size() / 3; }
    bool empty() const { return xyz_.empty(); }
    Point& operator[](std::size_t i) { return pointAt(i); }
    const Point& operator[](std::size_t i) const { return pointAt(i); }
    Point& point(std::size_t i) { return pointAt(i); }
    const Point& point(std::size_t i) const { return pointAt(i); }
    void setPoint(std::size_t i, const Point& p) { pointAt(i) = p; }
    Point& front() { return pointAt(0); }
    const Point& front() const { return pointAt(0); }
    Point& back() { return pointAt(size() - 1); }
    const Point& back() const { return pointAt(size() - 1); }
    iterator begin() { return points(); }
    iterator end() { return points() + size(); }
    const_iterator begin() const { return points(); }
    const_iterator end() const { return points() + size(); }
    // The particles as an array of points (valid until the size changes).
    Point* points() { return reinterpret_cast<Point*>(xyz_.data()); }
    const Point* points() const { return reinterpret_cast<const Point*>(xyz_.data()); }

    void push_back(const Point& p) { xyz_.insert(xyz_.end(), {p.x, p.y, p.z}); }
    void append(const Point& p) { push_back(p); }
    void emplace_back(double x, double y, double z) { xyz_.insert(xyz_.end(), {x, y, z}); }
    void pop_back() { xyz_.resize(xyz_.size() - 3); }
    void resize(std::size_t count) { xyz_.resize(3 * count, 0.0); }
    void resize(std::size_t count, const Point& p)
    {
        const std::size_t had = size();
        if (count <= had) {
            resize(count);
            return;
        }
        reserve(count);
        for (std::size_t i = had; i < count; ++i) push_back(p);
    }
    void assign(std::size_t count, const Point& p)
    {
        clear();
        resize(count, p);
    }
    template <class It, class = decltype(Point(*std::declval<It>()))>
    void assign(It first, It last)
    {
        Positions copy(first, last);
        swap(copy);
    }
    // Inserts the points of [first, last) before the particle at it.
    template <class It, class = decltype(Point(*std::declval<It>()))>
    iterator insert(const_iterator it, It first, It last)
    {
        const std::size_t i = static_cast<std::size_t>(it - points());
        const Positions more(first, last);
        xyz_.insert(xyz_.begin() + static_cast<std::ptrdiff_t>(3 * i), more.xyz_.begin(), more.xyz_.end());
        return points() + i;
    }
    void swap(Positions& o) { xyz_.swap(o.xyz_); }
    void reserve(std::size_t count) { xyz_.reserve(3 * count); }
    void clear() { xyz_.clear(); }
    // Removes the particle at it; the next particle's point, as std::vector::erase.
    iterator erase(const_iterator it)
    {
        const std::size_t i = static_cast<std::size_t>(it - points());
        xyz_.erase(xyz_.begin() + static_cast<std::ptrdiff_t>(3 * i), xyz_.begin() + static_cast<std::ptrdiff_t>(3 * i + 3));
        return points() + i;
    }

    // ---- values -------------------------------------------------------------
    double* data() { return xyz_.data(); }
    const double* data() const { return xyz_.data(); }
    std::vector<double>& values() { return xyz_; }
    const std::vector<double>& values() const { return xyz_; }

    bool operator==(const Positions& o) const { return xyz_ == o.xyz_; }
    bool operator!=(const Positions& o) const { return xyz_ != o.xyz_; }

private:
    Point& pointAt(std::size_t i) { return points()[i]; }
    const Point& pointAt(std::size_t i) const { return points()[i]; }

    std::vector<double> xyz_;
};

}  // namespace clusterlab
