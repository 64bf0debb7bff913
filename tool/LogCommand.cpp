// clustertool log: what a search's log tells after the run, one line per size (its best,
// how long the size took to reach it, and the start or move that found it), and a plot
// of the same: each size's best energy against time, and the times to the best by what
// found them.

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "formats/TextFiles.h"
#include "platform/Platform.h"
#include "plots/Figure.h"
#include "tool/Commands.h"
#include "search/Log.h"
#include "tool/ToolOptions.h"

namespace {

// Reads a search's log whole, reduces it to one history per size, prints the histories as a table
// and, on request, draws them. logCommand settles the options before it opens the log, then
// readLog supplies the text, search::readSearchLogText parses it, and search::sizeHistories makes
// the SizeHistory records that tableText and logPanels both work from. The table is printed and
// flushed before the figure is made, so a plot that fails still leaves the table on standard
// output.
constexpr const char* kUsage =
    "usage: clustertool log FILE [--plot OUT] [--size WxH]\n"
    "  What a search's log (clustertool search --log FILE) tells, one line per size: N,\n"
    "  its best energy, the seconds from the start of the size's search to that best\n"
    "  (the start of its first round, when a range was searched in rounds), the step and\n"
    "  the walker of the best, the start or move that found it (as the log names it:\n"
    "  start:lattice, move:growth, ...) and what became of the size. FILE - is standard\n"
    "  input. Lines of other events are passed over; lines that are no line of a log\n"
    "  are said in one line on standard error.\n"
    "  --plot OUT   also draw into OUT (.png, .svg or .pdf): above, each size's best\n"
    "               energy against the time since its search began (less its final\n"
    "               best, when the log holds several sizes); below, each size's time\n"
    "               to its best, marked by the start or move that found it\n"
    "  --size WxH   the plot's size: pixels for PNG, points for SVG and PDF, each side\n"
    "               100 to 20000 (default 1000x900); only with --plot\n"
    "  Exit status 1 when FILE cannot be read or holds no best of any size, 2 for a\n"
    "  usage error.\n";

// A log holds a line of about a hundred bytes per new best: even a week's run of every
// size stays far below this.
constexpr std::size_t kMaxLogBytes = std::size_t(1) << 30;

// Times are written to the millisecond: a best found at once is drawn at 1 ms on the
// logarithmic axes.
constexpr double kShortestTime = 1e-3;

// Puts the whole log into *text, or returns false with a line in *why that names the path when a
// file is at fault. The kind of file is looked at before it is opened.
bool readLog(const std::string& path, std::string* text, std::string* why)
{
    if (tool::isStandardStream(path)) return formats::readStandardInputText(text, why);
    // Only a regular file is read: a FIFO would wait for ever, a device never end.
    std::string reason;
    const platform::FileKind kind = platform::fileKind(path, &reason);
    if (kind != platform::FileKind::regular) {
        *why = path + ": " + (kind == platform::FileKind::missing ? std::string("No such file or directory")
                              : kind == platform::FileKind::unknown ? reason
                                                                    : std::string("not a regular file"));
        return false;
    }
    // Two separate results tell the failures apart: tooLong means the limit was passed, otherwise
    // error holds an errno value for strerror.
    int error = 0;
    bool tooLong = false;
    if (!formats::readFileTextUpTo(path, kMaxLogBytes, text, &error, &tooLong)) {
        *why = path + ": " + (tooLong ? "longer than " + std::to_string(kMaxLogBytes) + " bytes; nothing is read"
                                      : std::string(std::strerror(error)));
        return false;
    }
    return true;
}

// Line numbers as "3, 7-9, 12".
std::string lineList(const std::vector<long>& v)
{
    std::string out;
    int pieces = 0;
    // Each pass takes one run of consecutive numbers, from k to end. The numbers must be in
    // ascending order for runs to be found.
    for (std::size_t k = 0; k < v.size();) {
        std::size_t end = k;
        while (end + 1 < v.size() && v[end + 1] == v[end] + 1) ++end;
        // After six pieces the rest is given as a count of lines, not of runs: 1, 3, 5, 7, 9, 11,
        // 13, 14 becomes "1, 3, 5, 7, 9, 11 and 2 more".
        if (pieces == 6) {
            out += " and " + std::to_string(v.size() - k) + " more";
            break;
        }
        out += (pieces++ ? ", " : "") + std::to_string(v[k]);
        // A run of two is written with a comma, since a dash saves nothing there: 4, 5 stays "4,
        // 5" but 4, 5, 6 becomes "4-6".
        if (end > k) out += (end == k + 1 ? ", " : "-") + std::to_string(v[end]);
        k = end + 1;
    }
    return out;
}

// The attribute lets the compiler check the arguments against the format string. It stands on a
// declaration of its own because GCC does not accept it on a function definition.
std::string printed(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string printed(const char* format, ...)
{
    // vsnprintf cuts longer text to 511 characters and still ends it with a zero, so a very long
    // name from the log shortens its row rather than overrunning the buffer.
    char b[512];
    va_list a;
    va_start(a, format);
    std::vsnprintf(b, sizeof b, format, a);
    va_end(a);
    return b;
}

std::string tableText(const std::vector<search::SizeHistory>& sizes)
{
    // The header's widths are those of the row format below; change them together or the columns
    // drift apart.
    std::string out = printed("%5s %16s %12s %10s %7s  %-16s %s\n", "N", "best", "to best (s)", "step", "walker",
                              "found by", "result");
    for (const search::SizeHistory& h : sizes) {
        std::string line = printed("%5d %16.9f %12.3f %10ld %7d  %-16s %s", h.n, h.best.energy, h.timeToBest,
                                   h.best.step, h.best.walker, h.best.found.empty() ? "-" : h.best.found.c_str(),
                                   h.result.empty() ? "-" : h.result.c_str());
        while (!line.empty() && line.back() == ' ') line.pop_back();
        // The newline is added after the row is formatted and trimmed, so even a row cut at the
        // buffer's end stays on its own line.
        out += line + "\n";
    }
    return out;
}

// The two panels of the plot.
std::vector<plots::Panel> logPanels(const std::vector<search::SizeHistory>& sizes)
{
    // sizes must not be empty, as front() is read below; logCommand returns before this when no
    // size has a best.
    const bool several = sizes.size() > 1;
    plots::Panel progress, found;
    progress.title = several ? "Best energy of each size against time, above its final best"
                             : "Best energy of N = " + std::to_string(sizes.front().n) + " against time";
    progress.xLabel = "seconds since the size's search began";
    progress.yLabel = several ? "#fiE#fn \u2212 #fiE#fn#dfinal#u (#ge)" : "#fiE#fn (#ge)";
    // A logarithmic axis has no place for zero, so each time that goes into this panel is raised
    // to kShortestTime first.
    progress.logX = true;
    // A legend names the sizes while it stays short; a long range is told by its colours.
    const bool named = sizes.size() <= 12;
    progress.legend = named;
    for (std::size_t k = 0; k < sizes.size(); ++k) {
        const search::SizeHistory& h = sizes[k];
        plots::PointSet s;
        s.legend = named ? "#fiN#fn = " + std::to_string(h.n) : std::string();
        s.style = static_cast<int>(k);
        s.markers = false;
        s.line = true;
        // With several sizes each curve is drawn above its own final best, so that sizes with very
        // different energies share one axis: a final -44.3 puts an earlier -43.0 at 1.3. A single
        // size keeps its plain energies.
        const double base = several ? h.best.energy : 0.0;
        // A staircase: each best holds until the next one, the last until the size ended.
        for (std::size_t j = 0; j < h.t.size(); ++j) {
            const double t = std::max(kShortestTime, h.t[j]);
            // The old energy is repeated at the new time to make the vertical step. For one size
            // with times 0 and 2, energies -40 and -44 and an end at 5, the points are (0.001,
            // -40), (2, -40), (2, -44) and, from the lines after the loop, (5, -44).
            if (j > 0) s.x.push_back(t), s.y.push_back(h.energy[j - 1] - base);
            s.x.push_back(t), s.y.push_back(h.energy[j] - base);
        }
        // Taking the later of the end and the last best keeps the line from running backwards when
        // ended is the smaller. Each history must hold at least one time, as back() is read here.
        const double last = std::max(kShortestTime, std::max(h.ended, h.t.back()));
        if (last > s.x.back()) s.x.push_back(last), s.y.push_back(h.energy.back() - base);
        progress.sets.push_back(s);
    }
    found.title = "Time to the best of each size, by the start or move that found it";
    found.xLabel = "#fiN#fn";
    found.yLabel = "seconds to the best";
    found.logY = true;
    // Maps a start or move to its place in found.sets. An index is kept rather than a pointer
    // because adding a set may move the others in memory.
    std::map<std::string, std::size_t> setOf;
    for (const search::SizeHistory& h : sizes) {
        const std::string name = h.best.found.empty() ? "not named" : h.best.found;
        auto it = setOf.find(name);
        if (it == setOf.end()) {
            // The index is taken before the set is added, so it is the place the new set is about
            // to fill.
            it = setOf.emplace(name, found.sets.size()).first;
            found.sets.emplace_back();
            found.sets.back().legend = name;
            found.sets.back().style = static_cast<int>(found.sets.size() - 1);
        }
        // Each size adds one point, to the set of whatever found its best, so sets appear in the
        // order in which the sizes first need them.
        found.sets[it->second].x.push_back(h.n);
        found.sets[it->second].y.push_back(std::max(kShortestTime, h.timeToBest));
    }
    return {progress, found};
}

}  // namespace

int logCommand(int argc, char** argv)
{
    const tool::Report report{"log"};
    std::string path, plotPath;
    // named is kept apart from path so that an empty argument still counts as the one log; it is
    // refused after the loop.
    bool sized = false, named = false;
    int width = 1000, height = 900;
    for (tool::Arguments args(argc, argv); args.next();) {
        const std::string& arg = args.arg();
        if (args.helpOrVersion(kUsage)) return 0;
        if (!args.isOption()) {
            if (named) return report.usage("one log at a time");
            path = arg;
            named = true;
            continue;
        }
        std::string value;
        bool missing = false;
        if (args.value("--plot", &value, &missing) || args.value("--size", &value, &missing)) {
            // Cutting at '=' gives the bare option name; without a '=' find returns npos and the
            // whole argument is kept.
            const std::string name = arg.substr(0, arg.find('='));
            if (missing || value.empty()) return report.usage(name + " needs a value");
            // sized is set only after the value has parsed and both sides are within the plot's
            // limits.
            if (name == "--plot") plotPath = value;
            else if (!tool::parseFigureSize(value, width, height))
                return report.usage("--size takes WxH, such as 1000x900");
            else if (std::min(width, height) < plots::kSmallestSide || std::max(width, height) > plots::kLargestSide)
                return report.usage("--size " + value + ": a plot is " + std::to_string(plots::kSmallestSide) +
                                    " to " + std::to_string(plots::kLargestSide) + " wide and high");
            else sized = true;
        } else {
            return report.usage("unknown option '" + arg + "'");
        }
    }
    if (!named || path.empty()) return report.usage("name the log: clustertool log FILE");
    if (sized && plotPath.empty()) return report.usage("--size is the size of the plot: give --plot OUT as well");
    // Filled in by figureFormatOf only when a plot is asked for, and read only under that same
    // condition.
    plots::FigureFormat figure;
    if (!plotPath.empty()) {
        const std::string same = tool::outputIsInputRefusal(path, plotPath);
        if (!same.empty()) return report.usageLine(same);
    }
    if (!plotPath.empty() && !plots::figureFormatOf(plotPath, &figure))
        return report.usageLine(plotPath + ": a plot is written as .png, .svg or .pdf");

    std::string text, why;
    if (!readLog(path, &text, &why)) return report.failure(why);
    const std::string name = tool::inputName(path);
    const search::LogRead log = search::readSearchLogText(text);
    // Lines that could not be read are only reported: the others still make the table, and the
    // exit status is not changed by them.
    if (!log.unread.empty())
        tool::errorLine("log", name + ": " + (log.unread.size() == 1 ? "line " : "lines ") + lineList(log.unread) +
                                   (log.unread.size() == 1 ? " is" : " are") + " no line of a search log (passed over)");
    const std::vector<search::SizeHistory> sizes = search::sizeHistories(log);
    if (sizes.empty()) return report.failure(name + ": no best of any size in it: not the log of a search");
    std::fputs(tableText(sizes).c_str(), stdout);
    std::fflush(stdout);
    if (!plotPath.empty()) {
        // Made whole in memory, then written through the one atomic writer (a full disk
        // keeps the old figure; a device or a FIFO is refused).
        std::string bytes;
        // The file is touched only when the figure was made, as || stops at the first failure; why
        // then holds the line of the step that failed.
        if (!plots::figureBytes(figure, logPanels(sizes), width, height, &bytes, &why) ||
            !platform::writeFileAtomically(plotPath, bytes, &why))
            return report.failure(why);
        // This goes to standard error so that standard output holds nothing but the table.
        std::fprintf(stderr, "plot written to %s\n", plotPath.c_str());
    }
    return 0;
}
