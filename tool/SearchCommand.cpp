// clustertool search: the options and the usage of the command. The search itself is the
// library's (clusterlab/Search.h); what it shows goes through the console reporter
// (tool/SearchReporter.h).
#include <cctype>
#include <cstdio>
#include <string>

#include "clusterlab/Error.h"
#include "clusterlab/Files.h"
#include "clusterlab/Search.h"
#include "tool/Commands.h"
#include "tool/Durations.h"
#include "tool/SearchReporter.h"
#include "tool/ToolOptions.h"

namespace {

// Turns the words of the command line into a clusterlab::SearchOptions and hands them to the
// library's search. searchCommand answers a help or version request first, then has parseOptions
// read each argument in one pass, and runs the search only if that returned 0. Each value is
// checked alone as it is read; combinations are judged once, at the end, by
// clusterlab::checkSearchOptions. A bad argument ends the parsing at once, and the status returned
// by kReport travels up unchanged as the command's exit status.
constexpr int kMinSize = clusterlab::kSmallestSearchSize;
constexpr int kMaxSize = clusterlab::kLargestSearchSize;
constexpr int kMostKept = clusterlab::kMostKeptMinima;

// The limits and defaults are written out by hand here (2..1612, 0.8, 0.4, 1.2), not built from
// the library's constants, so a change of a constant needs a change of this text too.
const char* const kUsage =
    "usage: clustertool search N[-M] [--time S | --steps K | --target E] [-j W] [--seed S]\n"
    "                          [--from FILE] [--table TabPot.dat] [--plain] [--log FILE] [--keep K]\n"
    "                          [--unbiased] [--temperature KT] [--step S] [--reference FILE]\n"
    "                          [--no-table-pass | --table-pass] [--campaign]\n"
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
    "  --campaign   a range's --time by rounds: each size a first share (a quarter of the\n"
    "               time spread evenly), then rounds for the sizes with no record, whose\n"
    "               record breaks the pair-energy rule, that the table pass improved or that\n"
    "               improved in the last round, the table pass between rounds; the summary\n"
    "               adds the column rounds, the log a \"round\" line per round\n"
    "A range ends with the table pass (not an --unbiased one, which uses no records): each\n"
    "size is offered the record of N+1 less one of\n"
    "its least-bound particles and the record of N-1 plus a particle at one of its best\n"
    "sites, relaxed, in rounds while a size improves; each size it improved is one line\n"
    "\"pass N energy neighbour up|down\" after the sizes' lines; Ctrl-C in it ends the run with\n"
    "status 1, as a range left unsearched does.\n"
    "Without a budget the search runs until Ctrl-C, which stops it cleanly.\n";

// Its usage calls return the exit status as well as report the error, which is why parseOptions
// can return them directly.
const tool::Report kReport{"search"};

// An option's value (null after the last argument) through the options' number reader.
bool parseLong(const char* s, long long& v) { return s && tool::parseWholeNumber(s, &v); }
// The null test comes first, so a missing value gives false without reaching the number reader,
// and callers report it with the same message as a malformed number.
bool parseReal(const char* s, double& v) { return s && tool::parseNumber(s, &v); }

// 0 when parsed, else the exit status of the usage error already reported.
int parseOptions(int argc, char** argv, clusterlab::SearchOptions& o)
{
    // Tells a size already read from none at all, which allows the sizes to stand anywhere among
    // the options but only once.
    bool haveSizes = false;
    for (tool::Arguments args(argc, argv); args.next();) {
        const std::string& a = args.arg();
        // The option's value, the next argument (none after the last one).
        auto value = [&](const char*) -> const char* { return args.takeNext(); };
        // Fresh for each argument, so no number is carried over from an earlier option.
        long long l = 0;
        double d = 0.0;
        // A size may start with '-' only after "--"; a negative number is taken as a
        // size (and refused as one) rather than as an unknown option.
        const bool option = !args.afterOptions() && !a.empty() && a[0] == '-' &&
                            !(a.size() > 1 && std::isdigit(static_cast<unsigned char>(a[1])));
        if (!option) {
            if (haveSizes) return kReport.usage("one size or range of sizes, not '" + a + "' as well");
            // The search for the dash starts at index 1 so that a leading minus stays part of the
            // number: "38-40" splits into 38 and 40, while "-5" has no dash to split at and is
            // read whole, then refused by the range check below.
            const std::size_t dash = a.find('-', 1);
            long long lo = 0, hi = 0;
            if (!parseLong(a.substr(0, dash).c_str(), lo) ||
                (dash != std::string::npos && !parseLong(a.substr(dash + 1).c_str(), hi)))
                return kReport.usage("'" + a + "' is not a size N or a range N-M");
            // A single size is a range of one: "38" becomes 38 to 38.
            if (dash == std::string::npos) hi = lo;
            // Both ends are held against both limits because the order is not checked yet. With a
            // largest size of 1612, "2000-38" passes the first two tests and is caught by lo >
            // kMaxSize, so it is reported as out of range rather than as reversed.
            if (lo < kMinSize || hi > kMaxSize || lo > kMaxSize || hi < kMinSize)
                return kReport.usageLine("size " + a + " outside " + std::to_string(kMinSize) + ".." +
                                         std::to_string(kMaxSize));
            if (lo > hi)
                return kReport.usageLine("sizes " + a + " are reversed: give the smaller first, " + std::to_string(hi) +
                                         "-" + std::to_string(lo));
            // Both values lie between kMinSize and kMaxSize by now, so narrowing them to int loses
            // nothing.
            o.first = static_cast<int>(lo);
            o.last = static_cast<int>(hi);
            haveSizes = true;
        } else if (a == "--time") {
            const char* v = value("--time");
            // The duration arrives in seconds whatever its unit: "10m" gives 600.
            if (!v || !tool::parseDuration(v, &d))
                return kReport.usage("--time needs a duration: 90 or 90s seconds, 10m, 8h, 1d, 1.5h");
            o.seconds = d;
        } else if (a == "--steps") {
            if (!parseLong(value("--steps"), l) || l <= 0) return kReport.usage("--steps needs a positive whole number");
            o.steps = static_cast<long>(l);
        } else if (a == "--target") {
            // Any number is accepted, negative ones included. The value is taken here together
            // with its option, so "--target -173.9" does not come round the loop as a size.
            if (!parseReal(value("--target"), d)) return kReport.usage("--target needs an energy");
            o.target = d;
        } else if (a == "-j" || a == "--jobs") {
            if (!parseLong(value("-j"), l) || l < 1 || l > 4096) return kReport.usage("-j needs a number of walkers from 1 to 4096");
            o.walkers = static_cast<int>(l);
        } else if (a == "--seed") {
            // Negative seeds must be refused before the cast below, where -1 would wrap to the
            // largest 64-bit value.
            if (!parseLong(value("--seed"), l) || l < 0) return kReport.usage("--seed needs a whole number of 0 or more");
            o.seed = static_cast<std::uint64_t>(l);
        } else if (a == "--from") {
            const char* v = value("--from");
            if (!v) return kReport.usage("--from needs a cluster file");
            o.from = v;
        } else if (a == "--table") {
            const char* v = value("--table");
            // An empty name, as an unset shell variable in quotes gives, is refused like a missing
            // one.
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
            // The limit is the library's constant but the message states it as a literal, so the
            // two have to be changed together.
            if (!parseReal(value("--step"), d) || d <= 0 || d > clusterlab::kLargestSearchStep)
                return kReport.usage("--step needs a displacement above 0 and at most 1.2");
            o.step = d;
        } else if (a == "--no-table-pass") {
            o.tablePass = false;
        } else if (a == "--campaign") {
            o.campaign = true;
        } else if (a == "--table-pass") {
            // A separate flag from the one --no-table-pass clears, so neither option undoes the
            // other, whichever comes first.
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
            // A lone "-" ends up here too: with no digit after it, it counts as an option.
            return kReport.usage("unknown option '" + a + "'");
        }
    }
    // Required in every mode, --table-pass included, since that pass also works on a range of
    // sizes.
    if (!haveSizes) return kReport.usage("which size? (N or N-M)");
    // The options that exclude each other, refused as the library refuses them.
    try {
        // Has to wait until the loop is done, because a conflict can only be seen with all options
        // known, in whatever order they were given. Only clusterlab::Error becomes a usage error;
        // other exceptions pass through.
        clusterlab::checkSearchOptions(o);
    } catch (const clusterlab::Error& e) {
        return kReport.usage(e.what());
    }
    return 0;
}

}  // namespace

int searchCommand(int argc, char** argv)
{
    // Comes before the parsing, so help is given even when other arguments are wrong or the size
    // is missing.
    if (tool::Arguments(argc, argv).anyHelpOrVersion(kUsage)) return 0;
    clusterlab::SearchOptions o;
    // After a failure o may be half filled, so it is dropped here and never reaches the search.
    if (const int status = parseOptions(argc, argv, o)) return status;
    // argv[0] is the command's name: the log's header has the program's before it.
    o.commandLine.push_back("clustertool");
    // For "clustertool search 38" the list becomes "clustertool", "search", "38".
    o.commandLine.insert(o.commandLine.end(), argv, argv + argc);
    // The test is on standard error, where the live lines go, so redirecting standard output alone
    // keeps the status line. The reporter is passed by pointer and has to live until search
    // returns.
    ConsoleSearchReporter reporter(clusterlab::isTerminal(stderr), o.campaign);
    return clusterlab::search(o, &reporter).status;
}
