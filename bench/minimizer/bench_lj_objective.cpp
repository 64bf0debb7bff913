// The minimizer's objective: the fused sweep against the two-sweep reference, side by
// side, in nanoseconds per pair at 1000 and 5000 particles. Each run first checks that
// both give bit-for-bit the same energy and gradient.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "minimizer/LjObjective.h"

using minimizer::LjEnergyGradient;
using minimizer::LjEnergyGradientTwoSweep;

using numerics::LjFusedSweepBaseOnly;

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

bool sameResults(const std::vector<double>& x)
{
    const int n = static_cast<int>(x.size());
    std::vector<double> g1(n), g2(n);
    double f1 = 0.0, f2 = 0.0;
    LjEnergyGradient(n, x.data(), f1, g1.data());
    LjEnergyGradientTwoSweep(n, x.data(), f2, g2.data());
    return std::memcmp(&f1, &f2, sizeof f1) == 0 &&
           std::memcmp(g1.data(), g2.data(), n * sizeof(double)) == 0;
}

enum class Form { kFused, kFusedBase, kTwoSweep };

void objective(benchmark::State& state, Form form)
{
    const int count = static_cast<int>(state.range(0));
    const std::vector<double> x = cluster(count);
    const int n = 3 * count;
    std::vector<double> g(n);
    double f = 0.0;
    LjFusedSweepBaseOnly(form == Form::kFusedBase);
    if (!sameResults(x)) {
        state.SkipWithError("fused and two-sweep results differ");
        return;
    }
    for (auto _ : state) {
        if (form == Form::kTwoSweep)
            LjEnergyGradientTwoSweep(n, x.data(), f, g.data());
        else
            LjEnergyGradient(n, x.data(), f, g.data());
        benchmark::DoNotOptimize(f);
        benchmark::DoNotOptimize(g.data());
        benchmark::ClobberMemory();
    }
    LjFusedSweepBaseOnly(false);
    const double pairs = 0.5 * count * (count - 1.0);
    // Seconds per pair, shown with its prefix ("3.1n" is 3.1 ns).
    state.counters["per_pair"] = benchmark::Counter(
        pairs * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_TwoSweepReference(benchmark::State& state) { objective(state, Form::kTwoSweep); }
void BM_Fused(benchmark::State& state) { objective(state, Form::kFused); }
void BM_FusedBaseInstructionSet(benchmark::State& state) { objective(state, Form::kFusedBase); }

BENCHMARK(BM_TwoSweepReference)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fused)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FusedBaseInstructionSet)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
