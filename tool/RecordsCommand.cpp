// clustertool records: the best-energy table size by size, as a researcher reads it after
// a search: each record's energy, its record file and structure, how it stands against
// a reference list, the sizes whose record cannot be their minimum, and the plots of the
// field (energy less a smooth fit over the second difference; the energy, or the energy
// per particle, against N); and two tables side by side. On request, the sizes a
// neighbour's record beats once relaxed. The report itself is the library's
// (clusterlab/Report.h); this file holds the options, the usage and what goes where.

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>

#include "clusterlab/Error.h"
#include "clusterlab/Figure.h"
#include "clusterlab/Records.h"
#include "clusterlab/Report.h"
#include "tool/Commands.h"
#include "tool/ToolOptions.h"

namespace {

// Lists a best-energy table size by size, sets it against reference energies or a second table,
// and can draw it. recordsCommand gathers the options and refuses combinations that do not fit,
// then either passes two tables to compareTables or builds one clusterlab::Overview and prints the
// part that --range asks for. Both ways build the Overview from all entries before cutting it to
// the range, so the order of building, checking and cutting matters. The rows are written first
// and the state of the record files decides the exit status last; a clusterlab::Error on the way
// ends as one failure line.
constexpr const char* kUsage =
    "usage: clustertool records [TABLE] [--reference FILE] [--json | --csv] [--plot OUT] [--size WxH]\n"
    "                          [--what WHAT] [--label-magic] [--range N-M]\n"
    "                          [--check-neighbours] [-j J]\n"
    "       clustertool records [TABLE] --compare TABLE_B [--json | --csv] [--range N-M]\n"
    "  One row per size with a record in TABLE (default TabPot.dat): N, energy, energy per\n"
    "  particle, the record file da%03d.000 beside the table (ok, missing, unreadable,\n"
    "  wrong size, differs: its energy is not the table's), its structure type T and label.\n"
    "  Then the sizes whose record is no minimum by the pair-energy rule (the average pair\n"
    "  energy E(N)/(N(N-1)/2) of true minima never decreases from N-1 to N) and a summary.\n"
    "  --reference FILE  a list of reference energies, one 'size energy' a line (blanks,\n"
    "                    tabs or a comma between; # comments): each record is at the\n"
    "                    reference (within 1e-6), above it, or below it: a new record.\n"
    "                    A best-energy table (another folder's TabPot.dat) serves as\n"
    "                    well: its records are the reference, its 0 lines none\n"
    "  --json, --csv     for scripts, instead of the table\n"
    "  --plot OUT        also draw the energy less a smooth fit in N and the second\n"
    "                    difference E(N+1)+E(N-1)-2E(N), by structure type, into OUT\n"
    "                    (.png, .svg or .pdf)\n"
    "  --size WxH        the plot's size: pixels for PNG, points for SVG and PDF, each\n"
    "                    side 100 to 20000 (default 1000x900); only with --plot\n"
    "  --what WHAT       the plot of one thing against N: energy, fit (the energy less\n"
    "                    the smooth fit), second-difference or per-particle (E/N);\n"
    "                    default both fit and second difference, on one N axis\n"
    "  --label-magic     write N at the magic sizes in the plot: those whose second\n"
    "                    difference peaks above both neighbours and its mean size\n"
    "                    With --reference the plot rings each reference energy, draws a\n"
    "                    line to it from a record that differs and marks those below it.\n"
    "  --compare TABLE_B per size both records, A - B, which is lower (same within\n"
    "                    1e-6, A, B, A only, B only) and each record file's check, then\n"
    "                    a summary line; TABLE is A\n"
    "  --range N-M       only the sizes N to M (or N alone): their rows, summary, plot and\n"
    "                    status; the sizes beside them still count for the checks\n"
    "  --check-neighbours  also relax, for each size, the record of N+1 less each of its\n"
    "                    3 least bound particles and the record of N-1 plus a particle at\n"
    "                    each of its 3 best sites, as the search's table pass does; a size\n"
    "                    is beaten when one comes out more than 1e-6 below its record.\n"
    "                    Columns after the others say for each size the pair-energy rule\n"
    "                    (pass, fail, - when N+1 has no entry to judge by) and the check\n"
    "                    (ok, beaten, - when the neighbours' record files give no\n"
    "                    candidate), with the lowest relaxed energy; the summary counts\n"
    "                    both, and a line on standard error says what the check took.\n"
    "                    It only reads: nothing is recorded\n"
    "  -j J, --jobs J    threads for reading the record files and for the check\n"
    "                    (default: the cores)\n"
    "  A damaged TABLE (lines that are not 'size energy', a positive entry, sizes with no\n"
    "  line, cut short) is said in one line on standard error and read as far as it goes;\n"
    "  a file that is no table at all is refused. Exit status 1 when TABLE cannot be read\n"
    "  or is no table, and when a record file is missing, unreadable or of the wrong size\n"
    "  (the rows are written all the same); 2 for a usage error.\n";

// The folder of a table path: record files are beside it.
std::string folderOf(const std::string& table)
{
    // "runs/TabPot.dat" gives "runs" and a bare "TabPot.dat" gives ".".
    const std::size_t slash = table.rfind('/');
    if (slash == std::string::npos) return ".";
    // For a table in the root folder, such as "/TabPot.dat", the part before the slash is empty,
    // so "/" is returned by name.
    return slash == 0 ? "/" : table.substr(0, slash);
}

// The sizes a command shows: all of them, or first..last of --range.
struct SizeRange {
    // The defaults span each size a table can hold, so the code below cuts to the range in the
    // same way whether or not --range was given.
    int first = 1, last = clusterlab::kLargestRecordSize;
    bool contains(int n) const { return n >= first && n <= last; }
};

// --range's value: N or N-M, sizes of the table with N <= M. False with *why.
bool parseSizeRange(const std::string& text, SizeRange* range, std::string* why)
{
    const std::size_t dash = text.find('-');
    // Wide integers let the limits be checked on the numbers as typed, before they are narrowed to
    // int.
    long long a = 0, b = 0;
    // Letting only digits and dashes through turns away blanks, plus signs and decimal points
    // before either half is parsed.
    const bool digits = !text.empty() && text.find_first_not_of("0123456789-") == std::string::npos;
    if (!digits || !tool::parseWholeNumber(text.substr(0, dash), &a) ||
        (dash != std::string::npos && !tool::parseWholeNumber(text.substr(dash + 1), &b))) {
        *why = "--range takes sizes N-M or a size N, such as 13-309";
        return false;
    }
    // A single size becomes a range of one: "13" is 13 to 13.
    if (dash == std::string::npos) b = a;
    const long long largest = clusterlab::kLargestRecordSize;
    // The limits come before the order, so "0-5" is told the table's sizes, while "309-13" passes
    // here and is answered below with the suggestion 13-309.
    if (a < 1 || b < 1 || a > largest || b > largest) {
        *why = "--range " + text + ": the table's sizes are 1 to " + std::to_string(largest);
        return false;
    }
    if (a > b) {
        *why = "--range " + text + " is reversed: give the smaller size first, " + std::to_string(b) + "-" +
               std::to_string(a);
        return false;
    }
    // *range is written only after the last check, so a refused value leaves the caller's range as
    // it was. Both numbers are at most kLargestRecordSize by now, which fits an int.
    range->first = static_cast<int>(a);
    range->last = static_cast<int>(b);
    return true;
}

// Reads a table with its rows as the records command makes them (a damaged table said
// on standard error); clusterlab::Error when it cannot be read.
clusterlab::Overview tableRows(const std::string& table, int threads, const SizeRange& range)
{
    // Damage is reported but does not stop the reading: the entries that could be read still make
    // the rows.
    const clusterlab::OverviewTable read = clusterlab::readOverviewTable(table);
    if (!read.damage.empty()) tool::errorLine("records", read.damage);
    // The empty braces stand for no reference energies. The Overview is made from the whole table
    // and then cut, so a size at the edge of the range is still judged with its neighbours outside
    // it.
    return clusterlab::Overview(read.entries, folderOf(table), {}, threads).sizes(range.first, range.last);
}

// The status after the rows of two tables: 1, with a line for each table whose folder
// does not hold its records, the last one the status line.
int tablesTrouble(const tool::Report& report, const std::string& a, const std::string& troubleA,
                  const std::string& b, const std::string& troubleB)
{
    // A's line is printed here only when B has trouble too, because the next test then returns
    // with B's. With trouble in A alone, A's line comes from report.failure instead, so no line
    // appears twice.
    if (!troubleA.empty() && !troubleB.empty()) tool::errorLine("records", a + ": " + troubleA);
    if (!troubleB.empty()) return report.failure(b + ": " + troubleB);
    if (!troubleA.empty()) return report.failure(a + ": " + troubleA);
    return 0;
}

// records A --compare B: both tables' records size by size, then the summary line. As
// for one table, a record file that does not hold its table's record is status 1, one
// line for each table (after the rows).
int compareTables(const tool::Report& report, const std::string& a, const std::string& b, bool json, bool csv,
                  int threads, const SizeRange& range)
{
    try {
        // Both tables are read before anything is printed, so a table that cannot be read leaves
        // standard output empty.
        const clusterlab::Overview rowsA = tableRows(a, threads, range);
        const clusterlab::Overview rowsB = tableRows(b, threads, range);
        const clusterlab::TableComparison sizes(rowsA, rowsB);
        // Only the text form gets a summary line printed after it; a bare sentence after JSON or
        // CSV would break a script that parses them.
        if (json) std::fputs(sizes.json(a, b).c_str(), stdout);
        else if (csv) std::fputs(sizes.csv().c_str(), stdout);
        else {
            std::fputs(sizes.text().c_str(), stdout);
            std::printf("%s\n", sizes.summaryLine(a, b).c_str());
        }
        std::fflush(stdout);
        // The rows are already out at this point; bad record files change the status and standard
        // error, not the rows.
        return tablesTrouble(report, a, rowsA.recordFileTrouble(), b, rowsB.recordFileTrouble());
    } catch (const clusterlab::Error& e) {
        return report.failure(e.what());
    }
}

}  // namespace

// Returns 0 when the report was written and the record files of its rows are in order, 2 for a
// usage error, and otherwise the status of report.failure. With --compare the result is that of
// compareTables.
int recordsCommand(int argc, char** argv)
{
    const tool::Report report{"records"};
    std::string table, referencePath, plotPath, comparePath;
    bool json = false, csv = false, sized = false, whatGiven = false, checkNeighbours = false;
    // The standard lets hardware_concurrency return 0 when the number of cores is not known. -j
    // takes only 1 to 4096, so a 0 can reach the library from this default alone.
    int threads = static_cast<int>(std::thread::hardware_concurrency());
    SizeRange range;
    clusterlab::PlotOptions plot;
    int width = 1000, height = 900;
    for (tool::Arguments args(argc, argv); args.next();) {
        const std::string& arg = args.arg();
        if (args.helpOrVersion(kUsage)) return 0;
        if (!args.isOption()) {
            if (!table.empty()) return report.usage("one table at a time");
            table = arg;
            continue;
        }
        std::string value;
        bool missing = false;
        if (args.value("--reference", &value, &missing) || args.value("--plot", &value, &missing) ||
            args.value("--size", &value, &missing) || args.value("--what", &value, &missing) ||
            args.value("--compare", &value, &missing) || args.value("--range", &value, &missing)) {
            // These options share one path for their values; the part before a '=' tells them
            // apart below.
            const std::string name = arg.substr(0, arg.find('='));
            if (missing || value.empty()) return report.usage(name + " needs a value");
            // The chain ends with --size, which is not tested by name. An option added to the
            // condition above needs its own branch here, or its value would be parsed as WxH.
            if (name == "--reference") referencePath = value;
            else if (name == "--plot") plotPath = value;
            else if (name == "--compare") comparePath = value;
            else if (name == "--range") {
                std::string why;
                if (!parseSizeRange(value, &range, &why)) return report.usage(why);
            }
            else if (name == "--what") {
                if (!clusterlab::plotWhatOf(value, &plot.what))
                    return report.usage("--what " + value + ": energy, fit, second-difference or per-particle");
                // plot.what holds a value even when the option is absent, so a flag has to record
                // that it was given; the test after the loop needs it.
                whatGiven = true;
            }
            else if (!tool::parseFigureSize(value, width, height)) return report.usage("--size takes WxH, such as 1000x900");
            else if (std::min(width, height) < clusterlab::kSmallestFigureSide ||
                     std::max(width, height) > clusterlab::kLargestFigureSide)
                return report.usage("--size " + value + ": a plot is " +
                                    std::to_string(clusterlab::kSmallestFigureSide) + " to " +
                                    std::to_string(clusterlab::kLargestFigureSide) + " wide and high");
            else sized = true;
        } else if (args.value("-j", &value, &missing) || args.value("--jobs", &value, &missing) ||
                   (arg.size() > 2 && arg.rfind("-j", 0) == 0 && arg[2] != '-' && arg[2] != '=')) {
            // The joined form such as -j8 gets here through the last test with value still empty,
            // and its number is cut from the argument: "8". The tests for '-' and '=' in that
            // condition keep -j-4 and -j=4 from being taken as joined numbers.
            if (!missing && value.empty()) value = arg.substr(2);
            long long j = 0;
            // The bounds are checked on the long long, so the cast to int below cannot change the
            // number.
            if (missing || !tool::parseWholeNumber(value, &j) || j < 1 || j > 4096)
                return report.usage("-j takes a number of threads from 1 to 4096");
            threads = static_cast<int>(j);
        } else if (arg == "--check-neighbours") {
            checkNeighbours = true;
        } else if (arg == "--label-magic") {
            plot.labelMagic = true;
        } else if (arg == "--json") {
            json = true;
        } else if (arg == "--csv") {
            csv = true;
        } else {
            return report.usage("unknown option '" + arg + "'");
        }
    }
    // Options that exclude or need each other are compared after the loop, so the order in which
    // they were typed makes no difference.
    if (json && csv) return report.usage("--json or --csv, not both");
    if (sized && plotPath.empty()) return report.usage("--size is the size of the plot: give --plot OUT as well");
    // When both are given without --plot, the message names --what only.
    if ((whatGiven || plot.labelMagic) && plotPath.empty())
        return report.usage(std::string(whatGiven ? "--what" : "--label-magic") +
                            " is about the plot: give --plot OUT as well");
    // compareTables takes neither a plot nor a reference, so they are refused rather than silently
    // dropped.
    if (!comparePath.empty() && (!plotPath.empty() || !referencePath.empty()))
        return report.usage("--compare puts two tables side by side: no --plot or --reference with it");
    if (!comparePath.empty() && checkNeighbours)
        return report.usage("--check-neighbours checks one table: not with --compare");
    // An empty table argument counts as none and also gives the default.
    if (table.empty()) table = "TabPot.dat";
    // The comparison leaves before the plot checks below, which it does not need: a plot together
    // with --compare has been refused already.
    if (!comparePath.empty()) return compareTables(report, table, comparePath, json, csv, threads, range);
    // Standard output carries the table (or its JSON or CSV), so the plot does not go
    // there too; nor is "-" a file name here, as it is none for any command of ours.
    if (tool::isStandardStream(plotPath))
        return report.usageLine("--plot -: standard output holds the table; give the plot a file name (.png, .svg "
                                "or .pdf)");
    // The name is checked before any table is read, so a wrong extension does not cost a long
    // neighbour check first.
    if (!plotPath.empty() && !clusterlab::isFigureName(plotPath))
        return report.usageLine(plotPath + ": a plot is written as .png, .svg or .pdf");

    try {
        // Without --reference this stays as constructed, and its energies are passed on to the
        // Overview all the same.
        clusterlab::Reference reference;
        if (!referencePath.empty()) reference = clusterlab::readReference(referencePath);
        if (!reference.damage.empty()) tool::errorLine("records", reference.damage);
        // The same reading as in tableRows, written out here because the Overview must also take
        // the reference energies and stay whole for the neighbour check.
        const clusterlab::OverviewTable read = clusterlab::readOverviewTable(table);
        if (!read.damage.empty()) tool::errorLine("records", read.damage);

        // Covers the whole table whatever --range says, and is not const because checkNeighbours
        // works on it.
        clusterlab::Overview all(read.entries, folderOf(table), reference.energies, threads);
        // The check must run before rows is cut from this Overview below; rows cut earlier would
        // lack the results that its columns and summary print.
        if (checkNeighbours) {
            const clusterlab::NeighbourCheckRun run = all.checkNeighbours(range.first, range.last, threads);
            const clusterlab::Overview checked = all.sizes(range.first, range.last);
            // What the check took goes to standard error, which keeps --json and --csv output
            // whole for scripts.
            std::fprintf(stderr, "neighbour check: %ld quenches in %.2f s on %d thread%s; %s\n", run.quenches,
                         run.seconds, run.threads, run.threads == 1 ? "" : "s", checked.neighbourCheckPhrase().c_str());
        }
        const clusterlab::Overview rows = all.sizes(range.first, range.last);
        // Set by the option and not by the list's content, so a reference list that gives no
        // energies still brings the reference columns and summary.
        const bool withReference = !referencePath.empty();
        // checkNeighbours is passed to each form, so the check's columns appear only when it was
        // run.
        if (json) std::fputs(rows.json(table, checkNeighbours).c_str(), stdout);
        else if (csv) std::fputs(rows.csv(checkNeighbours).c_str(), stdout);
        else {
            std::fputs(rows.text(withReference, checkNeighbours).c_str(), stdout);
            std::printf("%s\n", rows.summaryLine(withReference, checkNeighbours).c_str());
        }
        // writePlots comes after the flush and reports failure by throwing, so the rows are
        // already out when a plot cannot be written.
        std::fflush(stdout);
        if (!plotPath.empty()) {
            // This is settled here, not among the options, because --reference may come before or
            // after --plot.
            plot.reference = withReference;
            rows.writePlots(plotPath, width, height, plot);
            std::fprintf(stderr, "plot written to %s\n", plotPath.c_str());
        }
        // The rows are all written; a record the folder does not hold is still a failure.
        const std::string trouble = rows.recordFileTrouble();
        // The trouble is asked of rows, so a bad record file outside --range does not affect the
        // status.
        return trouble.empty() ? 0 : report.failure(trouble);
    } catch (const clusterlab::Error& e) {
        // Ends a failure in reading the reference or the table, in the neighbour check or in the
        // plot alike: one line and the failure status.
        return report.failure(e.what());
    }
}
