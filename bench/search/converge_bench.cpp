// Relaxing a random cluster to convergence: writes the start as a cluster file, times
// convergeClusterFile on it, and prints one line of figures.
//   converge_bench PARTICLES SEED FILE     (FILE is written, then relaxed in place)
//   converge_bench --write-only PARTICLES SEED FILE
//   converge_bench --relax FILE            (an existing file, relaxed in place)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "library/Converge.h"
#include "search/Coordinates.h"

using minimizer::ConvergeOutcome;

int main(int argc, char** argv)
{
    const bool relaxOnly = argc == 3 && !std::strcmp(argv[1], "--relax");
    bool writeOnly = argc > 1 && !std::strcmp(argv[1], "--write-only");
    if (writeOnly) {
        --argc;
        ++argv;
    }
    if (relaxOnly) {
        const auto t0 = std::chrono::steady_clock::now();
        const ConvergeOutcome r = convergeClusterFile(argv[2]);
        const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (!r.ok) {
            std::fprintf(stderr, "%s\n", r.error.c_str());
            return 1;
        }
        std::printf("clustertool-converge n=%d start=%.8f final=%.8f passes=%d evaluations=%ld seconds=%.3f\n",
                    r.particles, r.startEnergy, r.finalEnergy, r.passes, r.evaluations, t);
        return 0;
    }
    if (argc != 4) {
        std::fprintf(stderr, "usage: converge_bench [--write-only] PARTICLES SEED FILE\n");
        return 2;
    }
    const int n = std::atoi(argv[1]);
    search::SearchRandom random(std::strtoull(argv[2], nullptr, 10));
    const Positions x = search::randomCluster(n, random);
    std::FILE* f = std::fopen(argv[3], "w");
    if (!f) return 1;
    std::fprintf(f, "%d\n0.0\n1\n", 3 * n);
    for (const Point3& p : x) std::fprintf(f, "%.17g %.17g %.17g\n", p.x, p.y, p.z);
    std::fclose(f);
    if (writeOnly) return 0;
    const auto t0 = std::chrono::steady_clock::now();
    const ConvergeOutcome r = convergeClusterFile(argv[3]);
    const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (!r.ok) {
        std::fprintf(stderr, "%s\n", r.error.c_str());
        return 1;
    }
    std::printf("clustertool-converge n=%d start=%.8f final=%.8f passes=%d evaluations=%ld seconds=%.3f\n", n,
                r.startEnergy, r.finalEnergy, r.passes, r.evaluations, t);
    return 0;
}
