// The lane sweep of the search's quenches at 38 and 1000 particles for each lane width
// (1: the scalar reference order, 2: base instruction set, 4: AVX2, 8: AVX-512), in
// nanoseconds per pair, side by side in one run. Each width first checks that it gives
// the reference's bits; a width the processor lacks is skipped.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "numerics/LjFastSweep.h"

using numerics::LjFastEnergyGradient;
using numerics::LjFastScratch;
using numerics::LjLaneSweepWidest;
using numerics::LjLaneSweepWidth;

namespace {

// A random cluster at about liquid density, the same on every run.
std::vector<double> cluster(int count)
{
    std::vector<double> x(3 * count);
    const double side = std::cbrt(count * 1.1);
    std::uint64_t state = 12345u + static_cast<std::uint64_t>(count);
    for (double& v : x) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        v = side * static_cast<double>(state >> 11) * (1.0 / 9007199254740992.0);
    }
    return x;
}

struct Evaluation {
    double f = 0.0;
    std::vector<double> g;
};

Evaluation evaluate(const std::vector<double>& x, int width)
{
    LjLaneSweepWidth(width);
    LjFastScratch scratch;
    Evaluation e;
    e.g.resize(x.size());
    e.f = LjFastEnergyGradient(static_cast<int>(x.size()), x.data(), e.g.data(), scratch);
    LjLaneSweepWidth(0);
    return e;
}

void laneSweep(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    const int count = static_cast<int>(state.range(1));
    if (width > LjLaneSweepWidest()) {
        state.SkipWithError("the processor has no lanes this wide");
        return;
    }
    const std::vector<double> x = cluster(count);
    const Evaluation reference = evaluate(x, 1), mine = evaluate(x, width);
    if (std::memcmp(&reference.f, &mine.f, sizeof mine.f) != 0 ||
        std::memcmp(reference.g.data(), mine.g.data(), x.size() * sizeof(double)) != 0) {
        state.SkipWithError("this width differs from the reference");
        return;
    }
    LjLaneSweepWidth(width);
    const int n = 3 * count;
    std::vector<double> g(x.size());
    LjFastScratch scratch;
    for (auto _ : state) {
        double f = LjFastEnergyGradient(n, x.data(), g.data(), scratch);
        benchmark::DoNotOptimize(f);
        benchmark::DoNotOptimize(g.data());
        benchmark::ClobberMemory();
    }
    LjLaneSweepWidth(0);
    const double pairs = 0.5 * count * (count - 1.0);
    // Seconds per pair, shown with its prefix ("0.6n" is 0.6 ns).
    state.counters["per_pair"] = benchmark::Counter(pairs * static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(laneSweep)->ArgNames({"width", "N"})->ArgsProduct({{1, 2, 4, 8}, {38, 1000}});

}  // namespace

BENCHMARK_MAIN();
