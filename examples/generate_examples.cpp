// cluster_examples: writes sample clusters in the cluster-file layout of the viewer
// (three header lines "%5d": 3N, 0, 0; one "%30.25f %30.25f %30.25f" line per particle;
// one trailer line naming the cluster) and a starter best-energy table.
//
// Every kind has nearest neighbours at a distance of about 1.0, so the viewer's
// neighbour window (0.8, 1.2) finds the bonds:
//   ico      Mackay icosahedra: shell k has its vertices at distance k from the centre,
//            neighbours along a radius 1.0 apart, within a shell 1.0515 apart.
//   cubo13, to38, fcc
//            face-centred cubic with nearest-neighbour distance 1.0 (cube edge sqrt 2).
//   hcp13    the hexagonal close-packed 13-particle environment, distance 1.0.
//   cubic    a simple cubic lattice of edge 1.0 on the integer grid.
//   random   seeded random points at least 0.9 apart in a sphere.
//
// No face-centred cubic lattice lies on the half-unit grid with its nearest neighbours
// inside (0.8, 1.2): on that grid the squared nearest distance could only be 0.75, 1.0 or
// 1.25, and an fcc lattice with those distances would have an irrational cell volume.
// So the fcc lattices keep the physical distance 1.0 (the viewer then starts them with
// the narrow bond display), and the simple cubic lattice is the lattice whose sites are
// half-unit points (the viewer starts it with the wide bond display).

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace {

struct P3 {
    double x, y, z;
};

const char* const kUsage =
    "usage: cluster_examples ico <shells> <file>\n"
    "       cluster_examples fcc <count> <file>\n"
    "       cluster_examples cubic <count> <file>\n"
    "       cluster_examples random <count> <seed> <file>\n"
    "       cluster_examples to38|cubo13|hcp13 <file>\n"
    "       cluster_examples table <file>\n"
    "       cluster_examples all <folder>\n";

double clean(double v) { return v == 0.0 ? 0.0 : v; }   // no "-0.000..." in the files

bool writeCluster(const std::string& name, const std::vector<P3>& p, const std::string& title)
{
    std::FILE* f = std::fopen(name.c_str(), "w");
    if (f == nullptr) {
        std::fprintf(stderr, "cluster_examples: cannot write %s\n", name.c_str());
        return false;
    }
    std::fprintf(f, "%5d\n%5d\n%5d\n", 3 * static_cast<int>(p.size()), 0, 0);
    for (const P3& q : p) std::fprintf(f, "%30.25f %30.25f %30.25f\n", clean(q.x), clean(q.y), clean(q.z));
    std::fprintf(f, "%s\n", title.c_str());
    const bool ok = std::ferror(f) == 0;
    if (std::fclose(f) != 0 || !ok) {
        std::fprintf(stderr, "cluster_examples: cannot write %s\n", name.c_str());
        return false;
    }
    return true;
}

// The best-energy table with no records: entries 0..1612 all 0.
bool writeTable(const std::string& name)
{
    std::FILE* f = std::fopen(name.c_str(), "w");
    if (f == nullptr) {
        std::fprintf(stderr, "cluster_examples: cannot write %s\n", name.c_str());
        return false;
    }
    for (int i = 0; i < 1613; ++i) std::fprintf(f, "%4d  %22.14f\n", i, 0.0);
    const bool ok = std::ferror(f) == 0;
    if (std::fclose(f) != 0 || !ok) {
        std::fprintf(stderr, "cluster_examples: cannot write %s\n", name.c_str());
        return false;
    }
    return true;
}

// ---- Mackay icosahedra ----------------------------------------------------------------

std::vector<P3> icosahedronVertices()
{
    const double phi = (1.0 + std::sqrt(5.0)) / 2.0;
    const double norm = std::sqrt(1.0 + phi * phi);
    const double a = 1.0 / norm, b = phi / norm;
    std::vector<P3> v;
    for (int s1 : {1, -1})
        for (int s2 : {1, -1}) {
            v.push_back({0.0, s1 * a, s2 * b});
            v.push_back({s1 * a, s2 * b, 0.0});
            v.push_back({s2 * b, 0.0, s1 * a});
        }
    return v;
}

double dist2(const P3& p, const P3& q)
{
    const double dx = p.x - q.x, dy = p.y - q.y, dz = p.z - q.z;
    return dx * dx + dy * dy + dz * dz;
}

// Centre first, then shell 1, 2, ...; shell k holds the points i*A + j*B + l*C
// (i + j + l = k) of every face ABC, each point once.
std::vector<P3> mackayIcosahedron(int shells)
{
    const std::vector<P3> v = icosahedronVertices();
    double e2 = 1e9;   // squared edge: the shortest vertex distance
    for (std::size_t i = 1; i < v.size(); ++i) e2 = std::min(e2, dist2(v[0], v[i]));
    auto adjacent = [&](int a, int b) { return std::fabs(dist2(v[a], v[b]) - e2) < 1e-9; };
    std::vector<std::array<int, 3>> faces;
    for (int a = 0; a < 12; ++a)
        for (int b = a + 1; b < 12; ++b)
            for (int c = b + 1; c < 12; ++c)
                if (adjacent(a, b) && adjacent(b, c) && adjacent(a, c)) faces.push_back({a, b, c});

    std::vector<P3> out{{0.0, 0.0, 0.0}};
    for (int k = 1; k <= shells; ++k) {
        // A point is named exactly by its vertex weights, so shared edges and vertices
        // are recognised without comparing rounded coordinates.
        std::map<std::array<int, 12>, bool> seen;
        for (const auto& f : faces)
            for (int i = k; i >= 0; --i)
                for (int j = k - i; j >= 0; --j) {
                    const int l = k - i - j;
                    std::array<int, 12> w{};
                    w[f[0]] += i;
                    w[f[1]] += j;
                    w[f[2]] += l;
                    if (!seen.emplace(w, true).second) continue;
                    const P3& A = v[f[0]];
                    const P3& B = v[f[1]];
                    const P3& C = v[f[2]];
                    out.push_back({i * A.x + j * B.x + l * C.x, i * A.y + j * B.y + l * C.y,
                                   i * A.z + j * B.z + l * C.z});
                }
    }
    return out;
}

// ---- lattices ---------------------------------------------------------------------------

struct Site {
    int x, y, z;
};

// The `count` integer points accepted by `keep` nearest to the origin, ties in
// lexicographic order, so the cut is compact and the same on every run.
template <class Keep>
std::vector<Site> nearestSites(int count, Keep keep)
{
    for (int m = 1;; ++m) {
        std::vector<Site> s;
        int inside = 0;
        for (int x = -m; x <= m; ++x)
            for (int y = -m; y <= m; ++y)
                for (int z = -m; z <= m; ++z)
                    if (keep(x, y, z)) {
                        s.push_back({x, y, z});
                        if (x * x + y * y + z * z <= m * m) ++inside;
                    }
        if (inside < count) continue;   // the sphere of radius m is not yet complete
        std::sort(s.begin(), s.end(), [](const Site& a, const Site& b) {
            const int ra = a.x * a.x + a.y * a.y + a.z * a.z;
            const int rb = b.x * b.x + b.y * b.y + b.z * b.z;
            return std::tie(ra, a.x, a.y, a.z) < std::tie(rb, b.x, b.y, b.z);
        });
        s.resize(static_cast<std::size_t>(count));
        return s;
    }
}

std::vector<P3> scaled(const std::vector<Site>& s, double f)
{
    std::vector<P3> p;
    for (const Site& q : s) p.push_back({q.x * f, q.y * f, q.z * f});
    return p;
}

const double kFccScale = 1.0 / std::sqrt(2.0);   // even-sum integer points: distance sqrt 2

std::vector<P3> fccLattice(int count)
{
    return scaled(nearestSites(count, [](int x, int y, int z) { return ((x + y + z) & 1) == 0; }), kFccScale);
}

std::vector<P3> cubicLattice(int count)
{
    return scaled(nearestSites(count, [](int, int, int) { return true; }), 1.0);
}

// The 13 fcc sites around a lattice site: centre and its twelve neighbours.
std::vector<P3> cuboctahedron() { return fccLattice(13); }

// The 38 fcc sites around an octahedral hole: the 6 at distance 1, 8 hexagon centres
// and 24 vertices of the truncated octahedron (odd-sum integer points of squared
// length 1, 3 and 5).
std::vector<P3> truncatedOctahedron()
{
    return scaled(nearestSites(38, [](int x, int y, int z) { return ((x + y + z) & 1) != 0; }), kFccScale);
}

// Centre, six neighbours in its plane, three above and three below in the same
// (eclipsed) positions: the ABA stacking of hexagonal close packing.
std::vector<P3> hcp13()
{
    const double pi = std::acos(-1.0);
    std::vector<P3> p{{0.0, 0.0, 0.0}};
    for (int k = 0; k < 6; ++k) p.push_back({std::cos(k * pi / 3.0), std::sin(k * pi / 3.0), 0.0});
    const double r = 1.0 / std::sqrt(3.0);
    const double h = std::sqrt(2.0 / 3.0);
    for (double z : {h, -h})
        for (int m = 0; m < 3; ++m) {
            const double a = pi / 6.0 + m * 2.0 * pi / 3.0;
            p.push_back({r * std::cos(a), r * std::sin(a), z});
        }
    return p;
}

// ---- random clusters -------------------------------------------------------------------

struct SplitMix64 {
    std::uint64_t state;
    std::uint64_t next()
    {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    double uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
};

// Points in a sphere holding about 1.5 volume units per particle, none closer than
// 0.9 to another; the sphere grows a little whenever placing gets hard.
std::vector<P3> randomCluster(int count, std::uint64_t seed)
{
    const double minD2 = 0.81;
    SplitMix64 rng{seed};
    const double pi = std::acos(-1.0);
    double radius = std::cbrt(3.0 * 1.5 * count / (4.0 * pi)) + 0.5;
    std::vector<P3> p;
    std::unordered_map<std::int64_t, std::vector<int>> cells;   // cubes of edge 1
    auto key = [](int cx, int cy, int cz) {
        return (static_cast<std::int64_t>(cx) + 1048576) * 4398046511104LL +
               (static_cast<std::int64_t>(cy) + 1048576) * 2097152LL + (cz + 1048576);
    };
    int misses = 0;
    while (static_cast<int>(p.size()) < count) {
        const P3 q{(2.0 * rng.uniform() - 1.0) * radius, (2.0 * rng.uniform() - 1.0) * radius,
                   (2.0 * rng.uniform() - 1.0) * radius};
        bool ok = q.x * q.x + q.y * q.y + q.z * q.z <= radius * radius;
        const int cx = static_cast<int>(std::floor(q.x));
        const int cy = static_cast<int>(std::floor(q.y));
        const int cz = static_cast<int>(std::floor(q.z));
        for (int dx = -1; dx <= 1 && ok; ++dx)
            for (int dy = -1; dy <= 1 && ok; ++dy)
                for (int dz = -1; dz <= 1 && ok; ++dz) {
                    auto it = cells.find(key(cx + dx, cy + dy, cz + dz));
                    if (it == cells.end()) continue;
                    for (int j : it->second)
                        if (dist2(q, p[static_cast<std::size_t>(j)]) < minD2) {
                            ok = false;
                            break;
                        }
                }
        if (!ok) {
            if (++misses > 1000) {
                radius *= 1.02;
                misses = 0;
            }
            continue;
        }
        misses = 0;
        cells[key(cx, cy, cz)].push_back(static_cast<int>(p.size()));
        p.push_back(q);
    }
    return p;
}

// ---- command line ----------------------------------------------------------------------

bool parseCount(const char* text, long low, long high, long& value)
{
    char* end = nullptr;
    value = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && value >= low && value <= high;
}

int usage()
{
    std::fputs(kUsage, stderr);
    return 2;
}

bool writeIco(int shells, const std::string& file)
{
    const std::vector<P3> p = mackayIcosahedron(shells);
    return writeCluster(file, p, "Mackay icosahedron, " + std::to_string(shells) + (shells == 1 ? " shell, " : " shells, ") +
                                     std::to_string(p.size()) + " particles");
}

bool writeFcc(int count, const std::string& file)
{
    return writeCluster(file, fccLattice(count),
                        "fcc lattice, nearest distance 1.0, " + std::to_string(count) + " particles");
}

bool writeCubic(int count, const std::string& file)
{
    return writeCluster(file, cubicLattice(count),
                        "simple cubic lattice, edge 1.0, " + std::to_string(count) + " particles");
}

bool writeAll(const std::string& folder)
{
    const std::string d = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    return writeIco(1, d + "ico13.txt") && writeIco(2, d + "ico55.txt") && writeIco(3, d + "ico147.txt") &&
           writeCluster(d + "cubo13.txt", cuboctahedron(), "fcc cuboctahedron, 13 particles") &&
           writeCluster(d + "hcp13.txt", hcp13(), "hcp environment, 13 particles") &&
           writeCluster(d + "to38.txt", truncatedOctahedron(), "fcc truncated octahedron, 38 particles") &&
           writeFcc(4000, d + "fcc_lattice_4000.txt") && writeCubic(4000, d + "cubic_lattice_4000.txt") &&
           writeTable(d + "TabPot.dat");
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) return usage();
    const std::string kind = argv[1];
    if (kind == "--help" || kind == "-h") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    long n = 0;
    bool ok = false;
    if (kind == "ico" && argc == 4) {
        if (!parseCount(argv[2], 1, 40, n)) return usage();
        ok = writeIco(static_cast<int>(n), argv[3]);
    } else if (kind == "fcc" && argc == 4) {
        if (!parseCount(argv[2], 1, 5000000, n)) return usage();
        ok = writeFcc(static_cast<int>(n), argv[3]);
    } else if (kind == "cubic" && argc == 4) {
        if (!parseCount(argv[2], 1, 5000000, n)) return usage();
        ok = writeCubic(static_cast<int>(n), argv[3]);
    } else if (kind == "random" && argc == 5) {
        long seed = 0;
        if (!parseCount(argv[2], 1, 5000000, n) || !parseCount(argv[3], 0, 0x7fffffffL, seed)) return usage();
        ok = writeCluster(argv[4], randomCluster(static_cast<int>(n), static_cast<std::uint64_t>(seed)),
                          "random cluster, seed " + std::to_string(seed) + ", " + std::to_string(n) +
                              " particles");
    } else if (kind == "to38" && argc == 3) {
        ok = writeCluster(argv[2], truncatedOctahedron(), "fcc truncated octahedron, 38 particles");
    } else if (kind == "cubo13" && argc == 3) {
        ok = writeCluster(argv[2], cuboctahedron(), "fcc cuboctahedron, 13 particles");
    } else if (kind == "hcp13" && argc == 3) {
        ok = writeCluster(argv[2], hcp13(), "hcp environment, 13 particles");
    } else if (kind == "table" && argc == 3) {
        ok = writeTable(argv[2]);
    } else if (kind == "all" && argc == 3) {
        ok = writeAll(argv[2]);
    } else {
        return usage();
    }
    return ok ? 0 : 1;
}
