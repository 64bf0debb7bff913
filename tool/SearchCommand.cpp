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
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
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
#include "search/Engine.h"
#include "search/Coordinates.h"
#include "search/Log.h"
#include "search/MinimaFile.h"
#include "search/Record.h"
#include "tool/ToolOptions.h"
#include "search/StepAdaptation.h"
#include "search/TablePass.h"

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
    "               seconds, 10m, 8h, 1d, 1.5h, 1e-5d\n"
    "  --steps K    basin-hopping steps per size\n"
    "  --target E   stop when the best energy reaches E (one size only)\n"
    "  -j W         walkers (threads) per size, default: the cores\n"
    "  --seed S     seed of the walkers; with -j 1 the run is repeatable\n"
    "  --from FILE  also start from this cluster, in any format info reads (its size must\n"
    "               be searched)\n"
    "  --table FILE the best-energy table, default TabPot.dat; records go beside it\n"
    "  --plain      plain basin hopping only (random start and moves), for comparisons\n"
    "  --log FILE   a JSON line for the run's start (its settings, version, host, time), every\n"
    "               new best, table-pass record and size's end (FILE is emptied first, held\n"
    "               by this run alone, never one of its inputs)\n"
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
    "\"pass N energy neighbour up|down\" after the sizes' lines; Ctrl-C in it ends the run with\n"
    "status 1, as a range left unsearched does.\n"
    "Without a budget the search runs until Ctrl-C, which stops it cleanly.\n";

const tool::Report kReport{"search"};

// An option's value (null after the last argument) through the options' number reader.
bool parseLong(const char* s, long long& v) { return s && tool::parseWholeNumber(s, &v); }
bool parseReal(const char* s, double& v) { return s && tool::parseNumber(s, &v); }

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
            if (lo < kMinSize || hi > kMaxSize || lo > kMaxSize || hi < kMinSize)
                return kReport.usageLine("size " + a + " outside " + std::to_string(kMinSize) + ".." +
                                         std::to_string(kMaxSize));
            if (lo > hi)
                return kReport.usageLine("sizes " + a + " are reversed: give the smaller first, " + std::to_string(hi) +
                                         "-" + std::to_string(lo));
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
    double secondsToBest = 0.0;   // of seconds, those until best was first reached
};

// Where a size's search stands in the run, for its status line.
struct RunPlace {
    int index = 1, count = 1;   // the size's place in the range
    int round = 0;              // the round of a range searched in rounds, 0: none
    double runStart = 0.0;      // steady seconds when the budget's clock started
    double budgetSeconds = 0.0;
    long budgetSteps = 0;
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

namespace {

// A span of time in the status line: seconds with a tenth below a minute, else minutes,
// hours and days with their seconds ("59.9 s", "12m05s", "3h02m10s", "2d04h00m").
std::string durationText(double seconds)
{
    char b[48];
    if (!(seconds >= 0.0)) seconds = 0.0;
    if (seconds < 59.95) {
        std::snprintf(b, sizeof b, "%.1f s", seconds);
        return b;
    }
    const long long whole = static_cast<long long>(seconds + 0.5);
    const long long d = whole / 86400, h = whole / 3600 % 24, m = whole / 60 % 60, sec = whole % 60;
    if (d > 0)
        std::snprintf(b, sizeof b, "%lldd%02lldh%02lldm", d, h, m);
    else if (h > 0)
        std::snprintf(b, sizeof b, "%lldh%02lldm%02llds", h, m, sec);
    else
        std::snprintf(b, sizeof b, "%lldm%02llds", m, sec);
    return b;
}

std::string printed(const char* format, ...)
{
    char b[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(b, sizeof b, format, args);
    va_end(args);
    return b;
}

}  // namespace

std::string statusLine(const SizeStatus& s, int columns)
{
    // The fields in the order shown, each with its weight (0 the most telling): when the
    // terminal is too narrow for all, the lighter ones are left out.
    struct Field {
        std::string text;
        int weight;
        const char* before = "  ";   // what parts it from the field it follows
    };
    std::vector<Field> fields;
    fields.push_back({printed("%d (%d of %d)", s.n, s.index, s.count), 0});
    if (s.budgetSeconds > 0)
        fields.push_back({durationText(s.runSeconds) + " used, " +
                              durationText(std::max(0.0, s.budgetSeconds - s.runSeconds)) + " left",
                          3});
    if (s.budgetSteps > 0)
        fields.push_back({printed("%ld steps, %ld left", s.steps, std::max(0L, s.budgetSteps - s.steps)), 3});
    if (s.budgetSeconds <= 0 && s.budgetSteps <= 0) {
        if (s.round > 0)
            fields.push_back({printed("round %d", s.round), 3});
        else if (s.hasTarget)
            fields.push_back({printed("until %.6f", s.target), 3});
        else
            fields.push_back({"until Ctrl-C", 3});
    }
    fields.push_back({"best " + formatEnergy(s.best), 1});
    if (s.improved && s.best < 0.0)
        fields.push_back({"at " + durationText(s.improvedSeconds) + printed(", step %ld", s.improvedStep), 2, " "});
    fields.push_back({"table " + formatEnergy(s.table), 5});
    fields.push_back({printed("%.0f quenches/s", s.quenchesPerSecond), 4});
    if (s.budgetSteps <= 0) fields.push_back({printed("steps %ld", s.steps), 6});
    fields.push_back({"searched " + durationText(s.seconds), 7});

    // The most telling fields that fit in columns - 1, with what parts them.
    std::vector<bool> shown(fields.size(), columns <= 0);
    if (columns > 0) {
        std::size_t length = 0;
        for (int weight = 0; weight <= 7; ++weight)
            for (std::size_t k = 0; k < fields.size(); ++k) {
                if (fields[k].weight != weight) continue;
                const std::size_t more = fields[k].text.size() + (length > 0 ? std::strlen(fields[k].before) : 0);
                if (weight == 0 || length + more <= static_cast<std::size_t>(columns - 1)) {
                    shown[k] = true;
                    length += more;
                }
            }
    }
    std::string line;
    for (std::size_t k = 0; k < fields.size(); ++k)
        if (shown[k]) line += (line.empty() ? "" : fields[k].before) + fields[k].text;
    return line;
}

void ConsoleSearchReporter::status(const SizeStatus& s)
{
    const int columns = platform::terminalColumns(stderr);
    std::string line = statusLine(s, columns);
    // Blanks over what a longer line before left, within the terminal's width.
    std::size_t cover = statusLength_;
    if (columns > 0) cover = std::min(cover, static_cast<std::size_t>(columns - 1));
    statusLength_ = line.size();
    if (line.size() < cover) line.append(cover - line.size(), ' ');
    std::fprintf(stderr, "\r%s", line.c_str());
    std::fflush(stderr);
}

void ConsoleSearchReporter::sizeEnded(const SizeStatus& s)
{
    if (!terminal_) return;
    status(s);
    std::fputc('\n', stderr);
    statusLength_ = 0;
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
    statusLength_ = 0;   // the status line was ended: the next one starts afresh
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
    statusLength_ = 0;
    std::fflush(stderr);
}

const char* summaryHeader()
{
    return "    N            best           table  result       steps  quenches  seconds  to_best";
}

std::string summaryLine(const SizeSummary& s)
{
    char b[200];
    std::snprintf(b, sizeof b, "%5d  %14s  %14s  %-8s  %8ld  %8ld  %7.2f", s.n, formatEnergy(s.best).c_str(),
                  formatEnergy(s.table).c_str(), sizeResultWord(s.result), s.steps, s.quenches, s.seconds);
    char toBest[32] = "     none";
    if (s.best < 0.0) std::snprintf(toBest, sizeof toBest, "  %7.2f", s.secondsToBest);
    return b + std::string(toBest);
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
    statusLength_ = 0;
    std::fflush(stderr);
}

void ConsoleSearchReporter::passEnded(int first, int last, int rounds, int records, double seconds)
{
    std::fprintf(stderr, "table pass %d-%d: %d round%s, %d record%s, %.1f s\n", first, last, rounds,
                 rounds == 1 ? "" : "s", records, records == 1 ? "" : "s", seconds);
    std::fflush(stderr);
}

void ConsoleSearchReporter::passStopped(int first, int last, int rounds, int records, double seconds, int signal)
{
    // The closing line of a pass, saying that the stop signal ended it.
    if (rounds == 0)
        std::fprintf(stderr, "%stable pass %d-%d: stopped by signal %d before it began\n", terminal_ ? "\n" : "", first,
                     last, signal);
    else
        std::fprintf(stderr, "table pass %d-%d: stopped by signal %d in round %d, %d record%s, %.1f s\n", first, last,
                     signal, rounds, records, records == 1 ? "" : "s", seconds);
    statusLength_ = 0;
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

// What the log would empty if it were named like one of the run's own files (the same
// file, through links, or the same name in another letter case): the table, the start
// file, the list of reference energies, the folder lock, or a record or minima file
// (by its name anywhere, and the files of the sizes the run reads or writes by what they
// are). Empty when the log is none of them.
std::string logNamesOwnFile(const SearchOptions& o, const RecordPlace& place)
{
    const std::string& log = o.log;
    if (platform::namesOneFile(log, o.table) || platform::namesOneFile(log, platform::findFileCaseInsensitive(o.table)))
        return "is the best-energy table, not a log";
    if (platform::namesOneFile(log, o.from)) return "is the start file (--from), not a log";
    if (platform::namesOneFile(log, o.reference)) return "is the list of reference energies (--reference), not a log";
    const std::string lock = (place.folder.empty() ? std::string(".") : place.folder) + "/" + platform::kFolderLockFile;
    if (platform::namesOneFile(log, lock)) return "is the folder lock's file, not a log";
    if (isResultFileName(log) || isResultFileName(platform::resolveLinks(log)))
        return "is the name of a record or minima file, not of a log";
    for (int n = std::max(kMinSize, o.first - 1); n <= std::min(kMaxSize, o.last + 1); ++n) {
        const std::string record = recordFileName(place, n);
        if (platform::namesOneFile(log, record) || platform::namesOneFile(log, platform::findFileCaseInsensitive(record)) ||
            platform::namesOneFile(log, minimaFileName(place, n)))
            return "is the name of a record or minima file, not of a log";
    }
    return std::string();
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
    if (!o.reference.empty()) {
        std::string why;
        if (!formats::readReferenceList(o.reference, &start.reference, &why)) {
            reporter.problem(0, why);
            return false;
        }
    }
    // The log is emptied only once everything else is known to be good, and never when
    // it is one of the run's own files.
    if (!o.log.empty()) {
        const std::string why = logNamesOwnFile(o, place);
        if (!why.empty()) {
            reporter.problem(0, o.log + ": " + why);
            return false;
        }
        std::string failure;
        bool held = false;
        if (!start.log.open(o.log, &failure, &held)) {
            reporter.problem(0, held ? o.log + ": another run writes this log; give this one another --log" : failure);
            return false;
        }
    }
    return true;
}

// One size searched by its walkers within limits, while a watcher passes an interrupt
// on to the walkers and refreshes the status line; every new best is recorded as it
// comes. The size's figures are added to out.
void searchSize(int n, const SearchSettings& s, const SearchLimits& limits, const SearchOptions& o,
                const RunPlace& at, SearchStart& start, SearchReporter& reporter, SizeOutcome& out)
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
    // When the best last improved, on the size's clock: the status line shows it, the
    // summary counts the time to the best from it.
    struct Improvement {
        std::mutex mutex;
        bool found = false;
        double seconds = 0.0;
        long step = 0;
    } last;
    search.onNewBest([&start, &search, &last, n](const Coordinates&, double energy, const Finding& how) {
        {
            std::lock_guard<std::mutex> lock(last.mutex);
            last.found = true;
            last.seconds = search.elapsedSeconds();
            last.step = how.step;
        }
        if (start.log.isOpen()) start.log.write(bestLogLine(steadySeconds() - start.seconds, n, energy, how));
    });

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
        st.index = at.index;
        st.count = at.count;
        st.round = at.round;
        st.runSeconds = steadySeconds() - at.runStart;
        st.budgetSeconds = at.budgetSeconds;
        st.budgetSteps = at.budgetSteps;
        st.hasTarget = limits.hasTarget;
        st.target = limits.target;
        std::lock_guard<std::mutex> lock(last.mutex);
        st.improved = last.found;
        st.improvedSeconds = last.seconds;
        st.improvedStep = last.step;
        return st;
    };
    std::thread watcher([&] {
        while (!done) {
            if (o.stop->stopRequested()) search.stop();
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
    // A round that only finds the best of an earlier round again keeps that one's time.
    if (last.found && best < out.best - BestStore::kSameEnergy) out.secondsToBest = out.seconds + last.seconds;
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
    line.secondsToBest = out.secondsToBest;
    return line;
}

// The share of a range's time budget kept for the table pass. The searches of the sizes
// spend all the time they are given, so the pass gets its share up front or nothing. A
// round of it costs about seven quenches per size (0.05 s for sizes 13..60), where each
// size's search makes thousands in its share of the budget: 2 % fits the usual two or
// three rounds many times over while taking little from the searches; what the pass
// leaves unused only ends the command that much sooner.
constexpr double kTablePassShare = 0.02;

// How the table pass of a run ended.
struct PassEnd {
    bool ok = true;                 // every record it made was written
    bool stoppedBySignal = false;   // a stop signal ended it with candidates left to try
};

// The table pass over first..last on the table's records of first-1..last+1 (the table
// read once under the folder lock), recording through the search's record path (polish,
// then the table and the record file under the folder lock). Stops at the deadline
// (steady seconds, 0 = none) or on a stop signal. Each record is announced and logged as
// soon as it is written, and kept as the last improvement of its size in latest.
PassEnd tablePassOnRecords(SearchStart& start, int first, int last, double deadline, const platform::StopToken& token,
                           SearchReporter& reporter,
                           std::map<int, PassImprovement>& latest)
{
    const RecordPlace& place = start.place;
    PassEnd end;
    std::vector<double> table;
    std::string why;
    if (!records::readBestEnergies(place.table, &table, &why)) {
        reporter.problem(0, why);
        end.ok = false;
        return end;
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
    const PassRecorded announce = [&](const PassImprovement& i) {
        // Announced and logged now that the record file and the table are written, before
        // the pass goes on, so that a run killed in the pass has said what it recorded.
        reporter.passRecorded(i.n, i.energy, recordSourceName(i.source));
        if (start.log.isOpen())
            start.log.write(passLogLine(steadySeconds() - start.seconds, i.n, i.energy, i.round, recordSourceName(i.source)));
        latest[i.n] = i;
    };
    const PassStop stop = [&] { return token.stopRequested() || (deadline > 0 && steadySeconds() >= deadline); };
    const double began = steadySeconds();
    const TablePassResult r = runTablePass(
        first, last, records, TablePassSettings(), [](Coordinates& x) { return quenchCluster(x); }, record, stop, announce);
    const int made = static_cast<int>(r.improvements.size());
    end.stoppedBySignal = r.stopped && token.stopRequested();
    end.ok = !failed;
    if (end.stoppedBySignal)
        reporter.passStopped(first, last, r.rounds, made, steadySeconds() - began, platform::stopSignal());
    else if (r.rounds > 0)
        reporter.passEnded(first, last, r.rounds, made, steadySeconds() - began);
    const std::string failure = start.log.takeFailure();
    if (!failure.empty()) reporter.problem(0, failure);
    return end;
}

}  // namespace

int runSearch(const SearchOptions& o, SearchReporter& reporter)
{
    SearchStart begin;
    begin.seconds = steadySeconds();
    const std::time_t started = std::time(nullptr);
    if (!prepareSearch(o, reporter, begin)) return 1;

    const platform::StopToken& token = *o.stop;
    if (token.isProgramToken()) platform::catchStopSignals();
    SearchSettings settings;
    settings.walkers = o.walkers > 0 ? o.walkers : std::max(1u, std::thread::hardware_concurrency());
    settings.seed = o.hasSeed ? o.seed : std::random_device{}();
    settings.plain = o.plain;
    settings.unbiased = o.unbiased;
    settings.temperature = o.temperature;
    settings.step = o.step;
    if (begin.log.isOpen()) {
        RunHeader header;
        header.commandLine = o.commandLine;
        header.first = o.first;
        header.last = o.last;
        header.search = o.tablePassOnly ? "table pass" : o.plain ? "plain" : o.unbiased ? "unbiased" : "full";
        header.seed = settings.seed;
        header.walkers = settings.walkers;
        header.seconds = o.seconds;
        header.steps = o.steps;
        header.hasTarget = o.hasTarget;
        header.target = o.target;
        header.host = platform::hostName();
        header.start = started;
        begin.log.write(runLogLine(steadySeconds() - begin.seconds, header));
    }

    const int sizes = o.last - o.first + 1;
    const bool rounds = sizes > 1 && o.seconds <= 0 && o.steps <= 0 && !o.tablePassOnly;
    const double start = steadySeconds();
    // The table pass: after a range's sizes (after each round without a budget), or alone.
    // An unbiased search hands on no records: what it records it found by itself.
    const bool tablePass = o.tablePassOnly || (sizes > 1 && !o.noTablePass && !o.unbiased);
    const double searchSeconds = tablePass ? o.seconds * (1.0 - kTablePassShare) : o.seconds;
    std::map<int, PassImprovement> passed;   // each size's last record from the pass
    bool passFailed = false;
    bool passDone = false;      // a pass of this run went to its end (or to the budget's)
    bool passStopped = false;   // a pass was ended by the stop signal in its course
    std::vector<SizeOutcome> outcomes(static_cast<std::size_t>(sizes));
    for (int k = 0; k < sizes; ++k) {
        SizeOutcome& out = outcomes[static_cast<std::size_t>(k)];
        out.table = begin.entries[static_cast<std::size_t>(k)];
        if (o.keep > 0) out.keeper = std::make_unique<MinimaKeeper>(o.keep);
    }
    std::vector<bool> reached(static_cast<std::size_t>(sizes), false);

    for (int round = 0; !token.stopRequested(); ++round) {
        for (int k = 0; k < sizes && !o.tablePassOnly && !token.stopRequested(); ++k) {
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
            RunPlace at;
            at.index = k + 1;
            at.count = sizes;
            at.round = rounds ? round + 1 : 0;
            at.runStart = start;
            at.budgetSeconds = o.seconds;
            at.budgetSteps = o.steps;
            searchSize(n, s, limits, o, at, begin, reporter, out);
            if (ref != begin.reference.end() && out.best < ref->second - records::kAgreement)
                reporter.belowReference(n, out.best, ref->second);
            const auto pass = passed.find(n);
            if (pass != passed.end() && out.best < pass->second.energy - 1e-6) passed.erase(pass);   // the search's is newer
            finishSize(n, summaryOf(n, out), begin, reporter, out);
            reached[static_cast<std::size_t>(k)] = true;
        }
        if (tablePass && !token.stopRequested()) {
            const PassEnd end = tablePassOnRecords(begin, o.first, o.last, o.seconds > 0 ? start + o.seconds : 0.0, token,
                                                   reporter, passed);
            passFailed = !end.ok || passFailed;
            passDone = passDone || !end.stoppedBySignal;
            passStopped = passStopped || end.stoppedBySignal;
        }
        if (!rounds) break;
    }
    // A pass the stop signal left undone counts as a size the run did not reach: the run
    // is incomplete. One stopped in its course said so as it ended; one the signal came
    // before is said here.
    const bool passUndone = tablePass && !passDone && token.stopRequested();
    if (passUndone && !passStopped) reporter.passStopped(o.first, o.last, 0, 0, 0.0, platform::stopSignal());

    // Every size asked for has its line, and the status counts each of them; the table
    // pass alone searches no size, so it has only the lines of what it improved.
    bool incomplete = passFailed || passUndone;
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
    // argv[0] is the command's name: the log's header has the program's before it.
    o.commandLine.push_back("clustertool");
    o.commandLine.insert(o.commandLine.end(), argv, argv + argc);
    ConsoleSearchReporter reporter(platform::isTerminal(stderr));
    return runSearch(o, reporter);
}
