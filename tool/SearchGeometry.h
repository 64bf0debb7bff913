#pragma once
// Geometry of the search: cluster coordinates as 3N doubles x1 y1 z1 x2 ..., in the
// viewer's length unit (pair minimum at 1). Starting structures cut from lattices, the
// best growth site of a cluster and per-particle energies. The energy exactly as the
// viewer computes it is clusterEnergy (cluster/Energy.h).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using Coordinates = std::vector<double>;

// Small, fast generator with a fixed sequence for a given seed on every platform.
class SearchRandom {
public:
    explicit SearchRandom(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    std::uint64_t next()
    {
        // splitmix64
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }   // [0, 1)
    double symmetric() { return 2.0 * uniform() - 1.0; }                        // [-1, 1)
    int below(int n) { return static_cast<int>(uniform() * n); }                // [0, n)

private:
    std::uint64_t state_;
};

// Energy of each particle with all the others (sum of its pair energies).
std::vector<double> particleEnergies(const Coordinates& x);

// Moves the centroid to the origin.
void centreCoordinates(Coordinates& x);

// The two points at distance 1 from the corners a, b and c of a triangle, on the normal
// through its circumcentre (apex[0] on the side of (b - a) x (c - a), apex[1] on the
// other). False when the triangle is degenerate or its circumradius is 1 or more.
bool unitApexes(const double* a, const double* b, const double* c, double apex[2][3]);

// Calls site(p) for both unit apexes of every triangle of three mutually close particles
// (closer than 1.35) of which at least one is on the surface (fewer than 12 close
// neighbours): the places where one more particle would touch three. The points above
// triangles of fully surrounded particles lie inside the cluster and are left out. The
// close particles come from a grid of cells, not from all pairs.
void forEachSurfaceSite(const Coordinates& x, const std::function<void(const double* p)>& site);

// The lowest-energy place for one more particle: the points at distance 1 from three
// mutually close surface particles, each scored by the pair energy it would have with
// the whole cluster. Clusters of fewer than three particles get a point at distance 1
// from the last one. Returns the site's energy.
double bestGrowthSite(const Coordinates& x, double site[3]);

// x with particle i removed.
Coordinates withoutParticle(const Coordinates& x, int i);

enum class Lattice { Fcc, Icosahedral, Decahedral };

// The n sites of a large lattice cluster nearest to centre (ties in lattice order):
// fcc with nearest neighbours at 1; Mackay icosahedral shells around the origin; the
// decahedral lattice of five fcc wedges around the z axis through the origin.
Coordinates latticeCut(Lattice lattice, int n, const double centre[3]);

// The shapes large LJ clusters take: Mackay icosahedra with a Mackay or an anti-Mackay
// overlayer, Ino's truncated decahedra and Marks's decahedra with re-entrant notches,
// and fcc truncated octahedra.
enum class Motif { Mackay, AntiMackay, Ino, Marks, TruncatedOctahedron };

// n particles in the shape of motif: its largest closed core within n (the Mackay
// icosahedron of whole shells; the lattice sites below the last whole level of the
// shape's norm), and the rest on the surface sites that bind them best, filled one at a
// time by energy (the next Mackay shell's sites, the anti-Mackay hollows of the core's
// faces, the lattice sites of the next levels). variant 0 or 1: a shape with less or
// more truncation (Ino, Marks, truncated octahedron). A closed Mackay size gives the
// Mackay icosahedron itself.
Coordinates motifCluster(Motif motif, int n, int variant = 0);

// n particles at random in a sphere of about the liquid density, none closer than 0.8.
Coordinates randomCluster(int n, SearchRandom& random);

// Pulls particles that drifted farther than radius from the centroid back inside it,
// so an evaporated particle cannot end a walk in a broken cluster.
void containParticles(Coordinates& x, double radius);

// Radius of the container for n particles.
double containerRadius(int n);
