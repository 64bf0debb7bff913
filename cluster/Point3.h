#pragma once
// A plain point or vector of three doubles (particle positions, gradients, centres).

struct Point3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// (px-qx)^2 + (py-qy)^2 + (pz-qz)^2
inline double squaredDistance(const Point3& p, const Point3& q)
{
    const double dx = p.x - q.x;
    const double dy = p.y - q.y;
    const double dz = p.z - q.z;
    return dx * dx + dy * dy + dz * dz;
}

// Lennard-Jones pair energy from the squared distance: h*h - 2h with h = (1/r2)^3.
// Shared by the cluster energy and the probe energy.
inline double ljPairEnergy(double r2)
{
    const double h = (1.0 / r2) * (1.0 / r2) * (1.0 / r2);
    return h * h - 2.0 * h;
}
