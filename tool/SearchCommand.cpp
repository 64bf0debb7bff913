// clustertool search: unattended basin-hopping search for new best clusters of one size
// or a range of sizes, recording every improvement in the best-energy table and its
// record files as the viewer does.
//
// A range of sizes is searched one size after the other with all walkers on the size
// at hand: each size gets an equal share of the time that is left, so a size that
// reaches its target early hands its time on to the sizes after it. Without a time or
// step budget a range is searched in rounds of one minute per size until interrupted.
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "cluster/BestEnergyTable.h"
#include "platform/Interrupt.h"
#include "platform/Platform.h"
#include "tool/Commands.h"
#include "tool/SearchEngine.h"
#include "tool/SearchGeometry.h"
#include "tool/SearchRecord.h"
#include "tool/search/StepAdaptation.h"

namespace {

constexpr int kMinSize = 2;
constexpr int kMaxSize = kBestEnergyCount - 1;   // 1612
constexpr double kRoundSeconds = 60.0;

const char* const kUsage =
    "usage: clustertool search N[-M] [--time S | --steps K | --target E] [-j W] [--seed S]\n"
    "                          [--from FILE] [--table TabPot.dat] [--plain]\n"
    "                          [--unbiased] [--temperature KT] [--step S]\n"
    "\n"
    "Basin-hopping search for clusters of N (to M) particles below the best-energy table's\n"
    "entries. Every new best is written to the table and to da%03d.000 beside it, under the\n"
    "folder lock, as the viewer's optimisation key does.\n"
    "\n"
    "  N[-M]        size or range of sizes, 2..1612\n"
    "  --time S     wall-time budget of the whole command, seconds (shared by the sizes)\n"
    "  --steps K    basin-hopping steps per size\n"
    "  --target E   stop when the best energy reaches E (one size only)\n"
    "  -j W         walkers (threads) per size, default: the cores\n"
    "  --seed S     seed of the walkers; with -j 1 the run is repeatable\n"
    "  --from FILE  also start from this cluster file (its size must be searched)\n"
    "  --table FILE the best-energy table, default TabPot.dat; records go beside it\n"
    "  --plain      plain basin hopping only (random start and moves), for comparisons\n"
    "  --unbiased   random starts only (no lattice cuts, no records of the table), with\n"
    "               lattice-search, surface and rotation moves and a population of walkers\n"
    "  --temperature KT  kT of the Metropolis rule, default 0.8\n"
    "  --step S     starting largest displacement of a coordinate, default 0.4 (at most 1.2)\n"
    "Without a budget the search runs until Ctrl-C, which stops it cleanly.\n";

struct Options {
    int first = 0, last = 0;
    double seconds = 0.0;
    long steps = 0;
    bool hasTarget = false;
    double target = 0.0;
    int walkers = 0;
    bool hasSeed = false;
    std::uint64_t seed = 0;
    std::string from;
    std::string table = "TabPot.dat";
    bool plain = false;
    bool unbiased = false;
    double temperature = SearchSettings{}.temperature;
    double step = SearchSettings{}.step;
};

int usageError(const std::string& message)
{
    std::fprintf(stderr, "clustertool search: %s (clustertool search --help)\n", message.c_str());
    return 2;
}

bool parseLong(const char* s, long long& v)
{
    if (!s || !*s) return false;
    char* end = nullptr;
    errno = 0;
    v = std::strtoll(s, &end, 10);
    return errno == 0 && *end == '\0';
}

bool parseReal(const char* s, double& v)
{
    if (!s || !*s) return false;
    char* end = nullptr;
    v = std::strtod(s, &end);
    return *end == '\0' && std::isfinite(v);
}

// 0 when parsed, else the exit status of the usage error already reported.
int parseOptions(int argc, char** argv, Options& o)
{
    bool haveSizes = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // The option's value, the next argument (none after the last one).
        auto value = [&](const char*) -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        long long l = 0;
        double d = 0.0;
        if (a == "--time") {
            if (!parseReal(value("--time"), d) || d <= 0) return usageError("--time needs a positive number of seconds");
            o.seconds = d;
        } else if (a == "--steps") {
            if (!parseLong(value("--steps"), l) || l <= 0) return usageError("--steps needs a positive whole number");
            o.steps = static_cast<long>(l);
        } else if (a == "--target") {
            if (!parseReal(value("--target"), d)) return usageError("--target needs an energy");
            o.hasTarget = true;
            o.target = d;
        } else if (a == "-j" || a == "--jobs") {
            if (!parseLong(value("-j"), l) || l < 1 || l > 4096) return usageError("-j needs a number of walkers from 1 to 4096");
            o.walkers = static_cast<int>(l);
        } else if (a == "--seed") {
            if (!parseLong(value("--seed"), l) || l < 0) return usageError("--seed needs a whole number of 0 or more");
            o.hasSeed = true;
            o.seed = static_cast<std::uint64_t>(l);
        } else if (a == "--from") {
            const char* v = value("--from");
            if (!v) return usageError("--from needs a cluster file");
            o.from = v;
        } else if (a == "--table") {
            const char* v = value("--table");
            if (!v || !*v) return usageError("--table needs a file name");
            o.table = v;
        } else if (a == "--plain") {
            o.plain = true;
        } else if (a == "--unbiased") {
            o.unbiased = true;
        } else if (a == "--temperature") {
            if (!parseReal(value("--temperature"), d) || d <= 0) return usageError("--temperature needs a positive kT");
            o.temperature = d;
        } else if (a == "--step") {
            if (!parseReal(value("--step"), d) || d <= 0 || d > StepAdaptation::kLargest)
                return usageError("--step needs a displacement above 0 and at most 1.2");
            o.step = d;
        } else if (!a.empty() && a[0] == '-' && !(a.size() > 1 && std::isdigit(static_cast<unsigned char>(a[1])))) {
            return usageError("unknown option '" + a + "'");
        } else {
            if (haveSizes) return usageError("one size or range of sizes, not '" + a + "' as well");
            const std::size_t dash = a.find('-', 1);
            long long lo = 0, hi = 0;
            if (!parseLong(a.substr(0, dash).c_str(), lo) ||
                (dash != std::string::npos && !parseLong(a.substr(dash + 1).c_str(), hi)))
                return usageError("'" + a + "' is not a size N or a range N-M");
            if (dash == std::string::npos) hi = lo;
            if (lo < kMinSize || hi > kMaxSize || lo > hi) {
                std::fprintf(stderr, "clustertool search: size %s outside %d..%d\n", a.c_str(), kMinSize, kMaxSize);
                return 2;
            }
            o.first = static_cast<int>(lo);
            o.last = static_cast<int>(hi);
            haveSizes = true;
        }
    }
    if (!haveSizes) return usageError("which size? (N or N-M)");
    if (o.hasTarget && o.first != o.last) return usageError("--target stops one size: give a single size");
    if (o.unbiased && o.plain) return usageError("--unbiased and --plain are two searches: give one");
    if (o.unbiased && !o.from.empty()) return usageError("--unbiased starts from random clusters only: no --from");
    return 0;
}

std::string formatEnergy(double e)
{
    char b[64];
    if (e >= 0.0) return "none";
    std::snprintf(b, sizeof b, "%.6f", e);
    return b;
}

// The table's records of n: its own record file when it holds n particles.
bool recordOfSize(const RecordPlace& place, int n, Coordinates& x)
{
    if (n < kMinSize || n > kMaxSize) return false;
    const std::string name = platform::findFileCaseInsensitive(recordFileName(place, n));
    return readClusterPositions(name, x, nullptr) && static_cast<int>(x.size() / 3) == n;
}

// The starts of size n tried before any lattice or random one.
std::vector<Coordinates> startsFor(const RecordPlace& place, int n, const Coordinates* from)
{
    std::vector<Coordinates> starts;
    Coordinates x;
    if (from && static_cast<int>(from->size() / 3) == n) starts.push_back(*from);
    if (recordOfSize(place, n, x)) starts.push_back(x);
    if (n > kMinSize && recordOfSize(place, n - 1, x)) {
        double site[3];
        centreCoordinates(x);
        bestGrowthSite(x, site);
        x.insert(x.end(), site, site + 3);
        starts.push_back(x);
    }
    if (recordOfSize(place, n + 1, x)) {
        const std::vector<double> e = particleEnergies(x);
        int weakest = 0;
        for (int i = 1; i < n + 1; ++i)
            if (e[static_cast<std::size_t>(i)] > e[static_cast<std::size_t>(weakest)]) weakest = i;
        starts.push_back(withoutParticle(x, weakest));
    }
    return starts;
}

struct SizeOutcome {
    double best = 0.0;
    std::atomic<double> table{0.0};   // written by the recording walker, shown by the status line
    bool recorded = false;
    bool failed = false;
    long steps = 0;
    long quenches = 0;
    double seconds = 0.0;
};

}  // namespace

int searchCommand(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (!std::strcmp(argv[i], "--version")) {
            std::printf("clustertool %s\n", kClusterToolVersion);
            return 0;
        }
    }
    Options o;
    if (const int status = parseOptions(argc, argv, o)) return status;

    const RecordPlace place = recordPlaceOf(o.table);
    // The table must be readable and its folder lockable before anything runs.
    std::vector<double> entries;
    for (int n = o.first; n <= o.last; ++n) {
        double entry = 0.0;
        std::string why;
        if (!readTableEntry(place, n, entry, &why)) {
            std::fprintf(stderr, "clustertool search: %s\n", why.c_str());
            return 1;
        }
        entries.push_back(entry);
        if (n == o.first && o.first != o.last) {
            // Read the whole table once for a range; the entries cost no further locks.
            std::vector<double> table(kBestEnergyCount, 0.0);
            LeerTabla(place.table, table.data(), kBestEnergyCount);
            for (int m = o.first + 1; m <= o.last; ++m) entries.push_back(table[static_cast<std::size_t>(m)]);
            break;
        }
    }
    Coordinates from;
    if (!o.from.empty()) {
        std::string why;
        if (!readClusterPositions(o.from, from, &why)) {
            std::fprintf(stderr, "clustertool search: %s\n", why.c_str());
            return 1;
        }
        const int count = static_cast<int>(from.size() / 3);
        if (count < o.first || count > o.last) {
            if (o.first == o.last)
                std::fprintf(stderr, "clustertool search: %s holds %d particles, not %d\n", o.from.c_str(), count, o.first);
            else
                std::fprintf(stderr, "clustertool search: %s holds %d particles, outside %d..%d\n", o.from.c_str(), count,
                             o.first, o.last);
            return 1;
        }
    }

    platform::catchInterrupts();
    const bool terminal = platform::isTerminal(stderr);
    SearchSettings settings;
    settings.walkers = o.walkers > 0 ? o.walkers : std::max(1u, std::thread::hardware_concurrency());
    settings.seed = o.hasSeed ? o.seed : std::random_device{}();
    settings.plain = o.plain;
    settings.unbiased = o.unbiased;
    settings.temperature = o.temperature;
    settings.step = o.step;

    const int sizes = o.last - o.first + 1;
    const bool rounds = sizes > 1 && o.seconds <= 0 && o.steps <= 0;
    const double start = steadySeconds();
    std::vector<SizeOutcome> outcomes(static_cast<std::size_t>(sizes));
    for (int k = 0; k < sizes; ++k) outcomes[static_cast<std::size_t>(k)].table = entries[static_cast<std::size_t>(k)];
    bool anyFailed = false;

    for (int round = 0; !platform::interrupted(); ++round) {
        for (int k = 0; k < sizes && !platform::interrupted(); ++k) {
            const int n = o.first + k;
            SizeOutcome& out = outcomes[static_cast<std::size_t>(k)];
            SearchLimits limits;
            limits.steps = o.steps;
            limits.hasTarget = o.hasTarget;
            limits.target = o.target;
            if (o.seconds > 0) {
                const double left = o.seconds - (steadySeconds() - start);
                if (left <= 0) break;
                limits.seconds = left / (sizes - k);
            } else if (rounds) {
                limits.seconds = kRoundSeconds;
            }
            SearchSettings s = settings;
            s.seed = settings.seed + static_cast<std::uint64_t>(n) * 7919u + static_cast<std::uint64_t>(round) * 104729u;

            SizeSearch* current = nullptr;
            RecordFunction record = [&, n](Coordinates& x, double) {
                polishCluster(x);
                const RecordAttempt a = recordCluster(place, x);
                if (a.failed) {
                    if (!out.failed)
                        std::fprintf(stderr, "%sclustertool search: %d: %s\n", terminal ? "\n" : "", n, a.message.c_str());
                    out.failed = true;
                    return a.energy;
                }
                out.table = a.recorded ? a.energy : a.previous;
                if (a.recorded) {
                    out.recorded = true;
                    // Announced only now that the record file and the table are written.
                    if (!terminal) {
                        std::fprintf(stderr, "search %d: new best %.6f recorded (table had %s) after %ld steps, %.1f s\n", n,
                                     a.energy, formatEnergy(a.previous).c_str(), current ? current->steps() : 0L,
                                     current ? current->elapsedSeconds() : 0.0);
                        std::fflush(stderr);
                    }
                }
                return a.energy;
            };
            SizeSearch search(n, s, limits, startsFor(place, n, o.from.empty() ? nullptr : &from), record);
            current = &search;

            std::thread runner([&search] { search.run(); });
            std::atomic<bool> done{false};
            // The walkers stop on an interrupt; the status line is refreshed meanwhile.
            double lastShown = 0.0;
            auto status = [&]() {
                const double t = search.elapsedSeconds();
                const double best = search.bestEnergy();
                std::fprintf(stderr, "\r%5d  steps %9ld  %8.0f q/s  best %s  table %s  %7.1f s ", n, search.steps(),
                             t > 0 ? search.quenches() / t : 0.0, formatEnergy(best < 0 ? best : 0.0).c_str(),
                             formatEnergy(out.table).c_str(), t);
                std::fflush(stderr);
            };
            std::thread watcher([&] {
                while (!done) {
                    if (platform::interrupted()) search.stop();
                    if (terminal && steadySeconds() - lastShown >= 1.0) {
                        lastShown = steadySeconds();
                        status();
                    }
                    platform::sleepMilliseconds(50);
                }
            });
            runner.join();
            done = true;
            watcher.join();
            if (terminal) {
                status();
                std::fputc('\n', stderr);
            }
            const double best = search.bestEnergy();
            if (best < out.best) out.best = best;
            out.steps += search.steps();
            out.quenches += search.quenches();
            out.seconds += search.elapsedSeconds();
            anyFailed = anyFailed || out.failed;
        }
        if (!rounds) break;
    }

    for (int k = 0; k < sizes; ++k) {
        const SizeOutcome& out = outcomes[static_cast<std::size_t>(k)];
        if (out.best >= 0.0 && !out.recorded) continue;   // not reached
        std::printf("%d %s %s %s %ld steps %ld quenches %.2f s\n", o.first + k, formatEnergy(out.best).c_str(),
                    formatEnergy(out.table).c_str(), out.failed ? "failed" : out.recorded ? "recorded" : "kept", out.steps,
                    out.quenches, out.seconds);
    }
    std::fflush(stdout);
    return anyFailed ? 1 : 0;
}
