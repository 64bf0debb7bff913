// clustertool search: unattended basin-hopping search for new best clusters of one size
// or a range of sizes, recording every improvement in the best-energy table and its
// record files as the viewer does.
//
// A range of sizes is searched one size after the other with all walkers on the size
// at hand: each size gets an equal share of the time that is left, so a size that
// reaches its target early hands its time on to the sizes after it. Without a time or
// step budget a range is searched in rounds of one minute per size until interrupted.
// After the sizes of a range were searched, the table pass hands records between
// neighbouring sizes (tool/search/TablePass.h).
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "cluster/BestEnergyTable.h"
#include "formats/ReferenceList.h"
#include "formats/TextFiles.h"
#include "platform/Platform.h"
#include "platform/StopToken.h"
#include "records/Overview.h"
#include "records/RecordService.h"
#include "tool/Commands.h"
#include "tool/Durations.h"
#include "tool/SearchCommand.h"
#include "tool/SearchEngine.h"
#include "tool/SearchGeometry.h"
#include "tool/SearchLog.h"
#include "tool/SearchMinima.h"
#include "tool/SearchRecord.h"
#include "tool/ToolOptions.h"
#include "tool/search/StepAdaptation.h"
#include "tool/search/TablePass.h"

namespace {

constexpr int kMinSize = 2;
constexpr int kMaxSize = kBestEnergyCount - 1;   // 1612
constexpr double kRoundSeconds = 60.0;
constexpr int kMostKept = 1000;

const char* const kUsage =
    "usage: clustertool search N[-M] [--time S | --steps K | --target E] [-j W] [--seed S]\n"
    "                          [--from FILE] [--table TabPot.dat] [--plain] [--log FILE] [--keep K]\n"
    "                          [--unbiased] [--temperature KT] [--step S] [--reference FILE]\n"
    "                          [--no-table-pass | --table-pass]\n"
    "\n"
    "Basin-hopping search for clusters of N (to M) particles below the best-energy table's\n"
    "entries. Every new best is written to the table and to da%03d.000 beside it, under the\n"
    "folder lock, as the viewer's optimisation key does.\n"
    "\n"
    "  N[-M]        size or range of sizes, 2..1612\n"
    "  --time S     wall-time budget of the whole command (shared by the sizes): 90 or 90s\n"
    "               seconds, 10m, 8h, 1d, 1.5h\n"
    "  --steps K    basin-hopping steps per size\n"
    "  --target E   stop when the best energy reaches E (one size only)\n"
    "  -j W         walkers (threads) per size, default: the cores\n"
    "  --seed S     seed of the walkers; with -j 1 the run is repeatable\n"
    "  --from FILE  also start from this cluster, in any format info reads (its size must\n"
    "               be searched)\n"
    "  --table FILE the best-energy table, default TabPot.dat; records go beside it\n"
    "  --plain      plain basin hopping only (random start and moves), for comparisons\n"
    "  --log FILE   a JSON line for every new best and every size's end (FILE is emptied first)\n"
    "  --keep K     write the K lowest distinct minima of each size to da%03d.min.xyz\n"
    "  --unbiased   random starts only (no lattice cuts, no records of the table), with\n"
    "               lattice-search, surface and rotation moves and a population of walkers\n"
    "  --reference FILE  reference energies (size energy a line, # comments): a size stops\n"
    "               when it reaches its reference, one below it is announced as a new record\n"
    "  --temperature KT  kT of the Metropolis rule, default 0.8\n"
    "  --step S     starting largest displacement of a coordinate, default 0.4 (at most 1.2)\n"
    "  --no-table-pass  a range without the table pass at its end\n"
    "  --table-pass the table pass alone on the table's records of N-M (--time bounds it)\n"
    "A range ends with the table pass (not an --unbiased one, which uses no records): each\n"
    "size is offered the record of N+1 less one of\n"
    "its least-bound particles and the record of N-1 plus a particle at one of its best\n"
    "sites, relaxed, in rounds while a size improves; each size it improved is one line\n"
    "\"pass N energy neighbour up|down\" after the sizes' lines.\n"
    "Without a budget the search runs until Ctrl-C, which stops it cleanly.\n";

const tool::Report kReport{"search"};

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
int parseOptions(int argc, char** argv, SearchOptions& o)
{
    bool haveSizes = false;
    for (tool::Arguments args(argc, argv); args.next();) {
        const std::string& a = args.arg();
        // The option's value, the next argument (none after the last one).
        auto value = [&](const char*) -> const char* { return args.takeNext(); };
        long long l = 0;
        double d = 0.0;
        // A size may start with '-' only after "--"; a negative number is taken as a
        // size (and refused as one) rather than as an unknown option.
        const bool option = !args.afterOptions() && !a.empty() && a[0] == '-' &&
                            !(a.size() > 1 && std::isdigit(static_cast<unsigned char>(a[1])));
        if (!option) {
            if (haveSizes) return kReport.usage("one size or range of sizes, not '" + a + "' as well");
            const std::size_t dash = a.find('-', 1);
            long long lo = 0, hi = 0;
            if (!parseLong(a.substr(0, dash).c_str(), lo) ||
                (dash != std::string::npos && !parseLong(a.substr(dash + 1).c_str(), hi)))
                return kReport.usage("'" + a + "' is not a size N or a range N-M");
            if (dash == std::string::npos) hi = lo;
            if (lo < kMinSize || hi > kMaxSize || lo > hi)
                return kReport.usageLine("size " + a + " outside " + std::to_string(kMinSize) + ".." +
                                         std::to_string(kMaxSize));
            o.first = static_cast<int>(lo);
            o.last = static_cast<int>(hi);
            haveSizes = true;
        } else if (a == "--time") {
            const char* v = value("--time");
            if (!v || !tool::parseDuration(v, &d))
                return kReport.usage("--time needs a duration: 90 or 90s seconds, 10m, 8h, 1d, 1.5h");
            o.seconds = d;
        } else if (a == "--steps") {
            if (!parseLong(value("--steps"), l) || l <= 0) return kReport.usage("--steps needs a positive whole number");
            o.steps = static_cast<long>(l);
        } else if (a == "--target") {
            if (!parseReal(value("--target"), d)) return kReport.usage("--target needs an energy");
            o.hasTarget = true;
            o.target = d;
        } else if (a == "-j" || a == "--jobs") {
            if (!parseLong(value("-j"), l) || l < 1 || l > 4096) return kReport.usage("-j needs a number of walkers from 1 to 4096");
            o.walkers = static_cast<int>(l);
        } else if (a == "--seed") {
            if (!parseLong(value("--seed"), l) || l < 0) return kReport.usage("--seed needs a whole number of 0 or more");
            o.hasSeed = true;
            o.seed = static_cast<std::uint64_t>(l);
        } else if (a == "--from") {
            const char* v = value("--from");
            if (!v) return kReport.usage("--from needs a cluster file");
            o.from = v;
        } else if (a == "--table") {
            const char* v = value("--table");
            if (!v || !*v) return kReport.usage("--table needs a file name");
            o.table = v;
        } else if (a == "--reference") {
            const char* v = value("--reference");
            if (!v || !*v) return kReport.usage("--reference needs a list of reference energies");
            o.reference = v;
        } else if (a == "--plain") {
            o.plain = true;
        } else if (a == "--unbiased") {
            o.unbiased = true;
        } else if (a == "--temperature") {
            if (!parseReal(value("--temperature"), d) || d <= 0) return kReport.usage("--temperature needs a positive kT");
            o.temperature = d;
        } else if (a == "--step") {
            if (!parseReal(value("--step"), d) || d <= 0 || d > StepAdaptation::kLargest)
                return kReport.usage("--step needs a displacement above 0 and at most 1.2");
            o.step = d;
        } else if (a == "--no-table-pass") {
            o.noTablePass = true;
        } else if (a == "--table-pass") {
            o.tablePassOnly = true;
        } else if (a == "--log") {
            const char* v = value("--log");
            if (!v || !*v) return kReport.usage("--log needs a file name");
            o.log = v;
        } else if (a == "--keep") {
            if (!parseLong(value("--keep"), l) || l < 1 || l > kMostKept)
                return kReport.usage("--keep needs a number of minima from 1 to " + std::to_string(kMostKept));
            o.keep = static_cast<int>(l);
        } else {
            return kReport.usage("unknown option '" + a + "'");
        }
    }
    if (!haveSizes) return kReport.usage("which size? (N or N-M)");
    if (o.hasTarget && o.first != o.last) return kReport.usage("--target stops one size: give a single size");
    if (o.hasTarget && !o.reference.empty()) return kReport.usage("--target or --reference, not both");
    if (o.unbiased && o.plain) return kReport.usage("--unbiased and --plain are two searches: give one");
    if (o.unbiased && !o.from.empty()) return kReport.usage("--unbiased starts from random clusters only: no --from");
    if (o.unbiased && o.tablePassOnly) return kReport.usage("--unbiased uses no records of the table: no --table-pass");
    if (o.tablePassOnly && o.noTablePass) return kReport.usage("--table-pass and --no-table-pass exclude each other");
    if (o.tablePassOnly && (o.steps > 0 || o.hasTarget || !o.from.empty() || o.plain))
        return kReport.usage("--table-pass works on the table's records alone: no --steps, --target, --from or --plain");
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
    return formats::readClusterPositions(name, x, nullptr) && static_cast<int>(x.size() / 3) == n;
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
    std::unique_ptr<MinimaKeeper> keeper;   // with --keep: kept over every round of the size
    double best = 0.0;
    std::atomic<double> table{0.0};   // written by the recording walker, shown by the status line
    bool recorded = false;
    bool failed = false;
    long steps = 0;
    long quenches = 0;
    double seconds = 0.0;
};

}  // namespace

const char* sizeResultWord(SizeResult r)
{
    switch (r) {
    case SizeResult::Recorded: return "recorded";
    case SizeResult::Kept: return "kept";
    case SizeResult::Failed: return "failed";
    case SizeResult::Skipped: break;
    }
    return "skipped";
}

void ConsoleSearchReporter::status(const SizeStatus& s)
{
    std::fprintf(stderr, "\r%5d  steps %9ld  %8.0f q/s  best %s  table %s  %7.1f s ", s.n, s.steps, s.quenchesPerSecond,
                 formatEnergy(s.best).c_str(), formatEnergy(s.table).c_str(), s.seconds);
    std::fflush(stderr);
}

void ConsoleSearchReporter::sizeEnded(const SizeStatus& s)
{
    if (!terminal_) return;
    status(s);
    std::fputc('\n', stderr);
}

void ConsoleSearchReporter::recorded(int n, double energy, double previous, long steps, double seconds)
{
    if (terminal_) return;   // the status line shows it
    std::fprintf(stderr, "search %d: new best %.6f recorded (table had %s) after %ld steps, %.1f s\n", n, energy,
                 formatEnergy(previous).c_str(), steps, seconds);
    std::fflush(stderr);
}

void ConsoleSearchReporter::belowReference(int n, double energy, double reference)
{
    std::fprintf(stderr, "%ssearch %d: NEW RECORD %.6f, %.6f below the reference %.6f\n", terminal_ ? "\n" : "", n,
                 energy, reference - energy, reference);
    std::fflush(stderr);
}

void ConsoleSearchReporter::problem(int n, const std::string& what)
{
    if (n == 0) {
        kReport.failure(what);
        return;
    }
    // During a size's search the line starts below its status line.
    std::fprintf(stderr, "%sclustertool search: %d: %s\n", terminal_ ? "\n" : "", n, what.c_str());
    std::fflush(stderr);
}

const char* summaryHeader()
{
    return "    N            best           table  result       steps  quenches  seconds";
}

std::string summaryLine(const SizeSummary& s)
{
    char b[200];
    std::snprintf(b, sizeof b, "%5d  %14s  %14s  %-8s  %8ld  %8ld  %7.2f", s.n, formatEnergy(s.best).c_str(),
                  formatEnergy(s.table).c_str(), sizeResultWord(s.result), s.steps, s.quenches, s.seconds);
    return b;
}

void ConsoleSearchReporter::summary(const SizeSummary& s)
{
    if (!headerShown_) std::printf("%s\n", summaryHeader());
    headerShown_ = true;
    std::printf("%s\n", summaryLine(s).c_str());
    std::fflush(stdout);
}

void ConsoleSearchReporter::passRecorded(int n, double energy, const char* source)
{
    std::fprintf(stderr, "%ssearch %d: new best %.6f recorded by the table pass, %s\n", terminal_ ? "\n" : "", n,
                 energy, source);
    std::fflush(stderr);
}

void ConsoleSearchReporter::passEnded(int first, int last, int rounds, int records, double seconds)
{
    std::fprintf(stderr, "table pass %d-%d: %d round%s, %d record%s, %.1f s\n", first, last, rounds,
                 rounds == 1 ? "" : "s", records, records == 1 ? "" : "s", seconds);
    std::fflush(stderr);
}

void ConsoleSearchReporter::passSummary(int n, double energy, const char* source)
{
    std::printf("pass %d %s %s\n", n, formatEnergy(energy).c_str(), source);
    std::fflush(stdout);
}

namespace {

// Whether a file name (any folder, any letter case) is one of the files the search keeps
// results in: "da%03d.000" or "da%03d.min.xyz". A log of that name would empty a record.
bool isResultFileName(const std::string& path)
{
    std::string name = path.substr(path.find_last_of('/') + 1);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name.size() < 5 || name.compare(0, 2, "da") != 0) return false;
    for (int k = 2; k < 5; ++k)
        if (!std::isdigit(static_cast<unsigned char>(name[static_cast<std::size_t>(k)]))) return false;
    return name.compare(5, std::string::npos, ".000") == 0 || name.compare(5, std::string::npos, ".min.xyz") == 0;
}

// What the search starts from: the table's entries of the sizes and the start file.
struct SearchStart {
    RecordPlace place;
    SearchLog log;                 // open with --log
    double seconds = 0.0;          // steady clock at the run's start
    std::vector<double> entries;   // the table's entry of each size, first..last
    Coordinates from;              // empty without --from
    std::map<int, double> reference;   // --reference: the energies a size stops at
};

// Checks the table, its folder lock and the start file before anything runs; false after
// the reporter has the one line that says why.
bool prepareSearch(const SearchOptions& o, SearchReporter& reporter, SearchStart& start)
{
    start.place = recordPlaceOf(o.table);
    const RecordPlace& place = start.place;
    // A FIFO or a device would hold the search, and the folder lock with it, for ever.
    for (const std::string& name : {platform::findFileCaseInsensitive(o.table), o.from}) {
        if (!name.empty() && platform::fileKind(name) == platform::FileKind::other) {
            reporter.problem(0, (name == o.from ? o.from : o.table) + ": is not a regular file (a device, a pipe or a socket)");
            return false;
        }
    }
    // Nor should the log wait for a reader of a FIFO with the lock held.
    if (!o.log.empty() && platform::fileKind(o.log) == platform::FileKind::other) {
        reporter.problem(0, o.log + ": is not a regular file (a device, a pipe or a socket)");
        return false;
    }
    // The table must be readable and its folder lockable before anything runs; its
    // entries for the range come from that one read under the lock.
    std::vector<double>& entries = start.entries;
    {
        std::vector<double> table;
        std::string why;
        if (!records::readBestEnergies(place.table, &table, &why)) {
            reporter.problem(0, why + tool::missingTableHint(place.table));
            return false;
        }
        for (int n = o.first; n <= o.last; ++n) entries.push_back(table[static_cast<std::size_t>(n)]);
    }
    Coordinates& from = start.from;
    if (!o.from.empty()) {
        std::string why;
        if (!formats::readClusterPositions(o.from, from, &why)) {
            reporter.problem(0, why);
            return false;
        }
        const int count = static_cast<int>(from.size() / 3);
        if (count < o.first || count > o.last) {
            const std::string expected = o.first == o.last ? "not " + std::to_string(o.first)
                                                           : "outside " + std::to_string(o.first) + ".." + std::to_string(o.last);
            reporter.problem(0, o.from + " holds " + std::to_string(count) + " particles, " + expected);
            return false;
        }
    }
    // The log is emptied only once everything else is known to be good; never the table.
    if (!o.log.empty()) {
        const platform::FileStamp log = platform::fileStamp(o.log);
        if (log.exists && log == platform::fileStamp(platform::findFileCaseInsensitive(o.table))) {
            reporter.problem(0, o.log + ": is the best-energy table, not a log");
            return false;
        }
        if (isResultFileName(o.log)) {
            reporter.problem(0, o.log + ": is the name of a record or minima file, not of a log");
            return false;
        }
        std::string why;
        if (!start.log.open(o.log, &why)) {
            reporter.problem(0, why);
            return false;
        }
    }
    if (!o.reference.empty()) {
        std::string why;
        if (!formats::readReferenceList(o.reference, &start.reference, &why)) {
            reporter.problem(0, why);
            return false;
        }
    }
    return true;
}

// One size searched by its walkers within limits, while a watcher passes an interrupt
// on to the walkers and refreshes the status line; every new best is recorded as it
// comes. The size's figures are added to out.
void searchSize(int n, const SearchSettings& s, const SearchLimits& limits, const SearchOptions& o,
                SearchStart& start, SearchReporter& reporter, SizeOutcome& out)
{
    const RecordPlace& place = start.place;
    SizeSearch* current = nullptr;
    StoreFunction record = [&, n](Coordinates& x, double) {
        polishCluster(x);
        const records::RecordOutcome a = recordCluster(place, x);
        if (a.failed()) {
            if (!out.failed) reporter.problem(n, a.why);
            out.failed = true;
            return a.energy;
        }
        out.table = a.recorded() ? a.energy : a.previous;
        if (a.recorded()) {
            out.recorded = true;
            // Announced only now that the record file and the table are written.
            reporter.recorded(n, a.energy, a.previous, current ? current->steps() : 0L,
                              current ? current->elapsedSeconds() : 0.0);
            // An old table with unreadable lines was kept aside: say where.
            if (!a.note.empty()) reporter.problem(n, a.note);
        }
        return a.energy;
    };
    SizeSearch search(n, s, limits, startsFor(place, n, o.from.empty() ? nullptr : &start.from), record);
    current = &search;
    if (out.keeper) search.keepMinima(out.keeper.get());
    if (start.log.isOpen()) {
        search.onNewBest([&start, n](const Coordinates&, double energy, const Finding& how) {
            start.log.write(bestLogLine(steadySeconds() - start.seconds, n, energy, how));
        });
    }

    std::thread runner([&search] { search.run(); });
    std::atomic<bool> done{false};
    // The walkers stop on an interrupt; the status line is refreshed meanwhile.
    double lastShown = 0.0;
    auto status = [&]() {
        SizeStatus st;
        st.n = n;
        st.seconds = search.elapsedSeconds();
        st.steps = search.steps();
        st.quenchesPerSecond = st.seconds > 0 ? search.quenches() / st.seconds : 0.0;
        const double best = search.bestEnergy();
        st.best = best < 0 ? best : 0.0;
        st.table = out.table;
        return st;
    };
    std::thread watcher([&] {
        while (!done) {
            if (platform::stopRequested()) search.stop();
            if (reporter.wantsStatus() && steadySeconds() - lastShown >= 1.0) {
                lastShown = steadySeconds();
                reporter.status(status());
            }
            platform::sleepMilliseconds(50);
        }
    });
    runner.join();
    done = true;
    watcher.join();
    reporter.sizeEnded(status());
    const double best = search.bestEnergy();
    if (best < out.best) out.best = best;
    out.steps += search.steps();
    out.quenches += search.quenches();
    out.seconds += search.elapsedSeconds();
}

// What the search leaves of a size besides its record: the minima file and the log's
// line, after each of its rounds; a file that cannot be written is one line.
void finishSize(int n, const SizeSummary& line, SearchStart& start, SearchReporter& reporter, const SizeOutcome& out)
{
    if (out.keeper) {
        const std::vector<KeptMinimum> minima = out.keeper->minima();
        std::string why;
        if (!minima.empty() && !writeMinimaFile(start.place, n, minima, &why)) reporter.problem(n, why);
    }
    if (start.log.isOpen()) start.log.write(sizeLogLine(steadySeconds() - start.seconds, line));
    const std::string failure = start.log.takeFailure();
    if (!failure.empty()) reporter.problem(n, failure);
}

// The summary line of a size; one that got no time or found nothing is skipped.
SizeSummary summaryOf(int n, const SizeOutcome& out)
{
    SizeSummary line;
    line.n = n;
    line.best = out.best < 0.0 ? out.best : 0.0;
    line.table = out.table;
    line.result = out.failed     ? SizeResult::Failed
                  : out.recorded ? SizeResult::Recorded
                  : out.best < 0.0 ? SizeResult::Kept
                                   : SizeResult::Skipped;
    line.steps = out.steps;
    line.quenches = out.quenches;
    line.seconds = out.seconds;
    return line;
}

// The share of a range's time budget kept for the table pass. The searches of the sizes
// spend all the time they are given, so the pass gets its share up front or nothing. A
// round of it costs about seven quenches per size (0.05 s for sizes 13..60), where each
// size's search makes thousands in its share of the budget: 2 % fits the usual two or
// three rounds many times over while taking little from the searches; what the pass
// leaves unused only ends the command that much sooner.
constexpr double kTablePassShare = 0.02;

// The table pass over first..last on the table's records of first-1..last+1 (the table
// read once under the folder lock), recording through the search's record path (polish,
// then the table and the record file under the folder lock). Stops at the deadline
// (steady seconds, 0 = none) or on a stop signal. Keeps the last improvement of each size
// in latest; false when the table or a record could not be written.
bool tablePassOnRecords(const RecordPlace& place, int first, int last, double deadline, SearchReporter& reporter,
                        std::map<int, PassImprovement>& latest)
{
    std::vector<double> table;
    std::string why;
    if (!records::readBestEnergies(place.table, &table, &why)) {
        reporter.problem(0, why);
        return false;
    }
    std::map<int, TableRecord> records;
    for (int n = std::max(kMinSize, first - 1); n <= std::min(kMaxSize, last + 1); ++n) {
        TableRecord& r = records[n];
        if (!recordOfSize(place, n, r.x)) r.x.clear();
        r.energy = table[static_cast<std::size_t>(n)];
    }
    bool failed = false;
    const PassRecord record = [&](int n, Coordinates& x, double& energy) {
        polishCluster(x);
        const records::RecordOutcome a = recordCluster(place, x);
        if (a.failed()) {
            if (!failed) reporter.problem(n, a.why);
            failed = true;
            return false;
        }
        if (!a.recorded()) return false;
        if (!a.note.empty()) reporter.problem(n, a.note);
        energy = a.energy;
        return true;
    };
    const PassStop stop = [&] { return platform::stopRequested() || (deadline > 0 && steadySeconds() >= deadline); };
    const double began = steadySeconds();
    const TablePassResult r = runTablePass(
        first, last, records, TablePassSettings(), [](Coordinates& x) { return quenchCluster(x); }, record, stop);
    for (const PassImprovement& i : r.improvements) {
        // Announced only now that the record file and the table are written.
        reporter.passRecorded(i.n, i.energy, recordSourceName(i.source));
        latest[i.n] = i;
    }
    if (r.rounds > 0) reporter.passEnded(first, last, r.rounds, static_cast<int>(r.improvements.size()), steadySeconds() - began);
    return !failed;
}

}  // namespace

int runSearch(const SearchOptions& o, SearchReporter& reporter)
{
    SearchStart begin;
    begin.seconds = steadySeconds();
    if (!prepareSearch(o, reporter, begin)) return 1;

    platform::catchStopSignals();
    SearchSettings settings;
    settings.walkers = o.walkers > 0 ? o.walkers : std::max(1u, std::thread::hardware_concurrency());
    settings.seed = o.hasSeed ? o.seed : std::random_device{}();
    settings.plain = o.plain;
    settings.unbiased = o.unbiased;
    settings.temperature = o.temperature;
    settings.step = o.step;

    const int sizes = o.last - o.first + 1;
    const bool rounds = sizes > 1 && o.seconds <= 0 && o.steps <= 0 && !o.tablePassOnly;
    const double start = steadySeconds();
    // The table pass: after a range's sizes (after each round without a budget), or alone.
    // An unbiased search hands on no records: what it records it found by itself.
    const bool tablePass = o.tablePassOnly || (sizes > 1 && !o.noTablePass && !o.unbiased);
    const double searchSeconds = tablePass ? o.seconds * (1.0 - kTablePassShare) : o.seconds;
    std::map<int, PassImprovement> passed;   // each size's last record from the pass
    bool passFailed = false;
    std::vector<SizeOutcome> outcomes(static_cast<std::size_t>(sizes));
    for (int k = 0; k < sizes; ++k) {
        SizeOutcome& out = outcomes[static_cast<std::size_t>(k)];
        out.table = begin.entries[static_cast<std::size_t>(k)];
        if (o.keep > 0) out.keeper = std::make_unique<MinimaKeeper>(o.keep);
    }
    std::vector<bool> reached(static_cast<std::size_t>(sizes), false);

    for (int round = 0; !platform::stopRequested(); ++round) {
        for (int k = 0; k < sizes && !o.tablePassOnly && !platform::stopRequested(); ++k) {
            const int n = o.first + k;
            SearchLimits limits;
            limits.steps = o.steps;
            limits.hasTarget = o.hasTarget;
            limits.target = o.target;
            // A size stops at its reference energy; the time it leaves goes to the sizes
            // after it, as every size's share is of the time left.
            const auto ref = begin.reference.find(n);
            if (ref != begin.reference.end()) {
                limits.hasTarget = true;
                limits.target = ref->second;
            }
            if (o.seconds > 0) {
                const double left = searchSeconds - (steadySeconds() - start);
                if (left <= 0) break;
                limits.seconds = left / (sizes - k);
            } else if (rounds) {
                limits.seconds = kRoundSeconds;
            }
            SearchSettings s = settings;
            s.seed = settings.seed + static_cast<std::uint64_t>(n) * 7919u + static_cast<std::uint64_t>(round) * 104729u;
            SizeOutcome& out = outcomes[static_cast<std::size_t>(k)];
            searchSize(n, s, limits, o, begin, reporter, out);
            if (ref != begin.reference.end() && out.best < ref->second - records::kAgreement)
                reporter.belowReference(n, out.best, ref->second);
            const auto pass = passed.find(n);
            if (pass != passed.end() && out.best < pass->second.energy - 1e-6) passed.erase(pass);   // the search's is newer
            finishSize(n, summaryOf(n, out), begin, reporter, out);
            reached[static_cast<std::size_t>(k)] = true;
        }
        if (tablePass && !platform::stopRequested())
            passFailed = !tablePassOnRecords(begin.place, o.first, o.last, o.seconds > 0 ? start + o.seconds : 0.0,
                                             reporter, passed) ||
                         passFailed;
        if (!rounds) break;
    }

    // Every size asked for has its line, and the status counts each of them; the table
    // pass alone searches no size, so it has only the lines of what it improved.
    bool incomplete = passFailed;
    for (int k = 0; k < sizes && !o.tablePassOnly; ++k) {
        const SizeSummary line = summaryOf(o.first + k, outcomes[static_cast<std::size_t>(k)]);
        incomplete = incomplete || line.result == SizeResult::Failed || line.result == SizeResult::Skipped;
        // A size the run never reached still has its line in the log.
        if (!reached[static_cast<std::size_t>(k)] && begin.log.isOpen())
            begin.log.write(sizeLogLine(steadySeconds() - begin.seconds, line));
        reporter.summary(line);
    }
    for (const auto& p : passed) reporter.passSummary(p.first, p.second.energy, recordSourceName(p.second.source));
    const std::string failure = begin.log.takeFailure();
    if (!failure.empty()) reporter.problem(0, failure);
    return incomplete ? 1 : 0;
}

int searchCommand(int argc, char** argv)
{
    if (tool::Arguments(argc, argv).anyHelpOrVersion(kUsage)) return 0;
    SearchOptions o;
    if (const int status = parseOptions(argc, argv, o)) return status;
    ConsoleSearchReporter reporter(platform::isTerminal(stderr));
    return runSearch(o, reporter);
}
