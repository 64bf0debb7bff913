#pragma once
// A plain point or vector of three doubles (particle positions, gradients, centres).

struct Point3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// Component-wise arithmetic. Each component is one rounded operation, in the order
// written, so a sum built with += adds exactly as the three hand-written sums would.
inline Point3 operator+(const Point3& p, const Point3& q) { return {p.x + q.x, p.y + q.y, p.z + q.z}; }
inline Point3 operator-(const Point3& p, const Point3& q) { return {p.x - q.x, p.y - q.y, p.z - q.z}; }
inline Point3 operator*(const Point3& p, double f) { return {p.x * f, p.y * f, p.z * f}; }
inline Point3 operator/(const Point3& p, double d) { return {p.x / d, p.y / d, p.z / d}; }
inline Point3& operator+=(Point3& p, const Point3& q)
{
    p.x += q.x;
    p.y += q.y;
    p.z += q.z;
    return p;
}

// (px-qx)^2 + (py-qy)^2 + (pz-qz)^2
inline double squaredDistance(const Point3& p, const Point3& q)
{
    const double dx = p.x - q.x;
    const double dy = p.y - q.y;
    const double dz = p.z - q.z;
    return dx * dx + dy * dy + dz * dz;
}
