// The minima and the time of the large clusters' quench (LjQuench::relaxNearFirst) against
// the quench on all pairs alone (LjQuench::relax), on random starts and on their minima
// kicked as the search kicks them. One line per start:
//   seed kind relax_energy nearfirst_energy relax_seconds nearfirst_seconds
// (kind: random, the start itself; kicked, relax's minimum of it with every coordinate
// moved by up to KICK), then a line of totals.
//   near_first_minima PARTICLES STARTS [KICK (0.25)] [FIRST_SEED (1)]
// The program only uses the quench's own interface, so the same file builds against an
// older tree for a side by side comparison of the energies.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "numerics/LjQuench.h"

namespace {

struct Random {
    std::uint64_t state;
    double uniform()
    {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return static_cast<double>((z ^ (z >> 31)) >> 11) * 0x1.0p-53;
    }
    double symmetric() { return 2.0 * uniform() - 1.0; }
};

// n particles at random in a sphere of the liquid density, none closer than 0.8.
std::vector<double> randomStart(int n, Random& random)
{
    const double radius = std::cbrt(3.0 * n / (4.0 * M_PI * 0.8));
    std::vector<double> x;
    while (static_cast<int>(x.size()) < 3 * n) {
        double p[3];
        for (double& v : p) v = radius * random.symmetric();
        if (p[0] * p[0] + p[1] * p[1] + p[2] * p[2] > radius * radius) continue;
        bool clear = true;
        for (std::size_t k = 0; k < x.size() && clear; k += 3) {
            const double dx = x[k] - p[0], dy = x[k + 1] - p[1], dz = x[k + 2] - p[2];
            clear = dx * dx + dy * dy + dz * dz >= 0.64;
        }
        if (clear) x.insert(x.end(), p, p + 3);
    }
    return x;
}

double seconds(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: near_first_minima PARTICLES STARTS [KICK] [FIRST_SEED]\n");
        return 2;
    }
    const int n = std::atoi(argv[1]), starts = std::atoi(argv[2]);
    const double kick = argc > 3 ? std::atof(argv[3]) : 0.25;
    const int first = argc > 4 ? std::atoi(argv[4]) : 1;
    numerics::LbfgsSettings settings;   // the search's tolerance, 1e-5
    numerics::LjQuench quench;
    double relaxTime = 0, nearTime = 0, kickedRelaxTime = 0, kickedNearTime = 0;
    for (int s = first; s < first + starts; ++s) {
        Random random{static_cast<std::uint64_t>(s) * 7919u + 17u};
        const std::vector<double> start = randomStart(n, random);
        for (int kind = 0; kind < 2; ++kind) {
            std::vector<double> from = start;
            if (kind == 1) {
                quench.relax(3 * n, from.data(), settings);
                for (double& v : from) v += kick * random.symmetric();
            }
            std::vector<double> a = from, b = from;
            auto t0 = std::chrono::steady_clock::now();
            const double ea = quench.relax(3 * n, a.data(), settings).energy;
            const double ta = seconds(t0);
            t0 = std::chrono::steady_clock::now();
            const double eb = quench.relaxNearFirst(3 * n, b.data(), settings).energy;
            const double tb = seconds(t0);
            (kind ? kickedRelaxTime : relaxTime) += ta;
            (kind ? kickedNearTime : nearTime) += tb;
            std::printf("%d %s %.10f %.10f %.4f %.4f\n", s, kind ? "kicked" : "random", ea, eb, ta, tb);
            std::fflush(stdout);
        }
    }
    std::printf("total random relax %.3f s nearfirst %.3f s; kicked relax %.3f s nearfirst %.3f s\n", relaxTime, nearTime,
                kickedRelaxTime, kickedNearTime);
    return 0;
}
