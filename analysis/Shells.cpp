// Shells: every particle gets the number of neighbour steps from a core (0 for the
// core, 99 when it is never reached). The builders differ only in how they choose the
// core; all but the radial one then grow the layers along the neighbour lists.

#include "analysis/Shells.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <vector>

#include "analysis/Geometry.h"
#include "analysis/Neighbours.h"
#include "analysis/ShellLayering.h"
#include "cluster/Cluster.h"

using cluster::Cluster;

namespace analysis {

using common::Array;

namespace {

constexpr int kNoShell = 99;

// Number of stored neighbours of particle number m; a particle the lists do not cover
// (no build has run yet) has none, so the layering simply does not pass through it.
int listedCount(const Cluster& c, int m)
{
    if (m < c.neighbourCount.lowBound() || m > c.neighbourCount.upBound()) return 0;
    if (m < c.neighbours.lowBound() || m > c.neighbours.upBound()) return 0;
    return c.neighbourCount[m];
}

double distanceTo(const Point3& p, const Point3& q) { return std::sqrt(squaredDistance(p, q)); }

Point3 meanOf(const Cluster& c, bool onOnly, int* used)
{
    Point3 s;
    int n = 0;
    for (int i = 0; i < c.particleCount; ++i) {
        if (onOnly && c.onFlag[i] != 1) continue;
        s += c.positions[i];
        ++n;
    }
    if (used != nullptr) *used = n;
    const double d = n > 0 ? n : 1;
    return s / d;
}

void makeCore(Cluster& c, Array<int>& visited, int i)
{
    c.capa[i] = 0;
    visited[i] = 1;
}

// Every particle back to "no shell", none visited.
void clearShells(Cluster& c, Array<int>& visited)
{
    for (int i = 0; i < c.particleCount; ++i) {
        c.capa[i] = kNoShell;
        visited[i] = 0;
    }
}

// Core of the two growing-sphere builders. The sphere around the centroid of the
// switched-on particles grows by 0.09 in r^2 per pass until the number j of switched-on
// particles inside it is one of the stop counts.
//
// The passes also stop when no bigger sphere could take in another particle (no
// particle is on, or the sphere already holds every switched-on particle, and j is
// none of the stop counts), or when r^2 can no longer grow: the layering then starts
// from the core found so far. Passes in which no particle can enter change nothing and
// are skipped, while r^2 grows step by step exactly as it would through them.
void growSphereCore(Cluster& c, Array<int>& visited, bool quiet)
{
    const int n = c.particleCount;
    int on = 0;
    Point3 s;
    for (int i = 0; i < n; ++i) {
        if (c.onFlag[i] != 1) continue;
        ++on;
        s += c.positions[i];
    }
    c.onCount = on;
    const double div = on > 0 ? on : n;
    const Point3 centre = s / div;

    std::vector<double> d2(n, NAN);
    int reachable = 0;   // switched-on particles that some finite sphere contains
    for (int i = 0; i < n; ++i) {
        if (c.onFlag[i] != 1) continue;
        d2[i] = squaredDistance(c.positions[i], centre);
        if (std::isfinite(d2[i])) ++reachable;
    }

    double r2 = 0.1 * c.bondUnit * c.bondUnit;
    for (;;) {
        int j = 0;
        for (int i = 0; i < n; ++i)
            if (d2[i] <= r2) {   // false for switched-off particles (NaN)
                makeCore(c, visited, i);
                ++j;
            }

        bool done;
        if (quiet)
            done = j == 1 || j == 4 || j == 6 || j == 7 || j >= 12;
        else if (j == 1)
            done = n < 542;
        else if (j == 6) {
            if (n > 542) {
                // Six particles around a large cluster's centroid: recentre on the
                // switched-on particles near it and take those close to the new centre.
                int near = 0;
                Point3 t;
                for (int i = 0; i < n; ++i)
                    if (c.onFlag[i] == 1 && squaredDistance(c.positions[i], centre) < 1.7) {
                        t += c.positions[i];
                        ++near;
                    }
                // No particle that near (a very sparse cluster): the old centre stays.
                const Point3 c2 = near > 0 ? t / near : centre;
                for (int i = 0; i < n; ++i)
                    if (c.onFlag[i] == 1) {
                        c.capa[i] = kNoShell;
                        visited[i] = 0;
                    }
                for (int i = 0; i < n; ++i)
                    if (c.onFlag[i] == 1 && squaredDistance(c.positions[i], c2) < 1.2) makeCore(c, visited, i);
            }
            done = true;
        } else
            done = j == 4 || j == 7 || j >= 12 || j >= n;
        if (done || j >= reachable) return;

        double next = INFINITY;   // the nearest switched-on particle still outside
        for (int i = 0; i < n; ++i)
            if (d2[i] > r2 && d2[i] < next) next = d2[i];
        do {
            const double grown = r2 + 0.09;
            if (grown == r2) return;
            r2 = grown;
        } while (r2 < next);
    }
}

void sphereShells(Cluster& c, bool quiet)
{
    Array<int> visited = freshVisited(c.particleCount);
    clearShells(c, visited);
    growSphereCore(c, visited, quiet);
    c.shellMax = growShellsFromCore(c, visited);
    if (!quiet) {
        std::printf("Capa final=%d", c.shellMax);
        std::fflush(stdout);
    }
}

// Core near the centroid of all particles for shellsFromStructuralCentre: the best
// twelve-neighbour particle, or a small group.
std::vector<int> structuralCore(const Cluster& c, const Point3& centre)
{
    const double unit = c.bondUnit;
    // Particles within 1.1 of the centroid. Only overlapping particles can make this
    // more than 34; all of them are kept (none is dropped for lack of room).
    std::vector<int> near;
    for (int i = 0; i < c.particleCount; ++i)
        if (distanceTo(c.positions[i], centre) < 1.1 * unit) near.push_back(i);
    if (near.empty()) return near;

    int w = -1;
    double wd = 0.0;
    for (int i : near) {
        if (listedCount(c, i + 1) < 11) continue;
        const double d = distanceTo(c.positions[i], centre);
        if (w < 0 || d < wd) {
            w = i;
            wd = d;
        }
    }
    if (w >= 0 && wd < 0.35 * unit) return {w};
    if (w < 0 && near.size() == 12) return near;
    if (near.size() < 8) return near;

    // The old centre counts as one point beside the twelve-neighbour particles.
    Point3 s = centre;
    int count = 1;
    for (int i : near)
        if (listedCount(c, i + 1) == 12) {
            s += c.positions[i];
            ++count;
        }
    const Point3 c3 = s / count;
    std::vector<int> core;
    for (int i : near)
        if (distanceTo(c.positions[i], c3) < 0.9 * unit) core.push_back(i);
    return core;
}

// Core = every particle within 0.75 of `centre`, which becomes the stored pivot; then
// the layering (shellMax is left as it is).
void shellsAroundPoint(Cluster& c, const Point3& centre)
{
    Array<int> visited = freshVisited(c.particleCount);
    for (int i = 0; i < c.particleCount; ++i) {
        if (distanceTo(c.positions[i], centre) < 0.75 * c.bondUnit)
            makeCore(c, visited, i);
        else
            c.capa[i] = kNoShell;
    }
    c.hasCentre = 1;
    c.centrePoint = centre;
    growShellsFromCore(c, visited);
}

}  // namespace

Array<int> freshVisited(int particleCount)
{
    Array<int> visited;
    visited.SetBounds(particleCount, 0);
    for (int i = 0; i <= particleCount; ++i) visited[i] = 0;
    return visited;
}

int growShellsFromCore(Cluster& c, Array<int>& visited)
{
    // Breadth first, one shell at a time: the particles of shell u, in index order,
    // hand u + 1 to their unvisited listed neighbours. Only visited particles carry a
    // shell, so an unreached particle (99) never acts as a member of shell 99.
    std::vector<int> shell;
    for (int k = 0; k < c.particleCount; ++k)
        if (visited[k] == 1 && c.capa[k] == 0) shell.push_back(k);
    int u = 0;
    std::vector<int> next;
    for (;;) {
        next.clear();
        for (int k : shell) {
            // A list holds at most twelve, even where more neighbours were counted.
            const int count = std::min(12, listedCount(c, k + 1));
            for (int s = 1; s <= count; ++s) {
                const int j = c.neighbours[k + 1][s] - 1;
                if (visited[j] != 0) continue;
                c.capa[j] = u + 1;
                visited[j] = 1;
                next.push_back(j);
            }
        }
        if (next.empty()) return u;
        ++u;
        shell.swap(next);
    }
}

void shellsBySphere(Cluster& c) { sphereShells(c, false); }

void shellsBySphereQuiet(Cluster& c) { sphereShells(c, true); }

void shellsFromStructuralCentre(Cluster& c)
{
    structureType(c);   // brings classCount up to date; the type itself is not used here
    Array<int> visited = freshVisited(c.particleCount);
    clearShells(c, visited);
    if (c.particleCount > 0)
        for (int i : structuralCore(c, meanOf(c, false, nullptr))) makeCore(c, visited, i);
    c.shellMax = growShellsFromCore(c, visited);
}

void shellsFromLatticeCore(Cluster& c)
{
    buildNeighboursInWindow(c, c.bondUnit - 0.1, c.bondUnit + 0.1);
    shellsAroundPoint(c, meanOf(c, false, nullptr));
}

void shellsFromOnCentroid(Cluster& c)
{
    int on = 0;
    const Point3 mean = meanOf(c, true, &on);
    c.onCount = on;
    shellsAroundPoint(c, on > 0 ? mean : position(c, 0));
}

void radialShells(Cluster& c)
{
    c.shellMax = 0;
    for (int i = 0; i < c.particleCount; ++i) {
        const Point3& p = c.positions[i];
        const double r = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z) + 0.5;
        // A distance that does not fit a shell number (not finite, or beyond the int
        // range) gets "no shell".
        c.capa[i] = r < static_cast<double>(INT_MAX) ? static_cast<int>(r) : kNoShell;
        if (c.capa[i] > c.shellMax) c.shellMax = c.capa[i];
    }
}

// ---- shells from picked centres -------------------------------------------------------------

void shellsFromCentre(Cluster& c, int a)
{
    if (c.neighboursBuilt == 0) buildNeighbours(c);
    Array<int> visited = freshVisited(std::max(c.particleCount, 1));
    for (int i = 0; i < c.particleCount; ++i) c.capa[i] = kNoShell;
    makeCore(c, visited, a);
    c.hasCentre = 1;
    c.centrePoint = position(c, a);
    c.shellMax = growShellsFromCore(c, visited);
}

// The particles of shell 0 stay centres; the picked particle becomes one, or stops
// being one when it was.
void toggleCentre(Cluster& c, int a)
{
    if (c.neighboursBuilt == 0) buildNeighbours(c);
    Array<int> visited = freshVisited(std::max(c.particleCount, 1));
    for (int i = 0; i < c.particleCount; ++i) {
        if (c.capa[i] == 0) {
            visited[i] = 1;
        } else {
            c.capa[i] = kNoShell;
        }
    }
    if (c.capa[a] != 0) {
        makeCore(c, visited, a);
    } else {
        c.capa[a] = kNoShell;
        visited[a] = 0;
    }
    c.shellMax = growShellsFromCore(c, visited);
}

}  // namespace analysis
