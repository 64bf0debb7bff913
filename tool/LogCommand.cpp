// clustertool log: what a search's log tells after the run, one line per size (its best,
// how long the size took to reach it, and the start or move that found it), and a plot
// of the same: each size's best energy against time, and the times to the best by what
// found them.

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "clusterlab/Error.h"
#include "clusterlab/Files.h"
#include "clusterlab/SearchLog.h"
#include "tool/Commands.h"
#include "tool/FileOptions.h"
#include "tool/ToolOptions.h"

namespace {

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

bool readLog(const std::string& path, std::string* text, std::string* why)
{
    try {
        *text = tool::isStandardStream(path) ? clusterlab::readStandardInput() : clusterlab::readTextFile(path, kMaxLogBytes);
        return true;
    } catch (const clusterlab::Error& e) {
        *why = e.what();
        return false;
    }
}

// Line numbers as "3, 7-9, 12".
std::string lineList(const std::vector<long>& v)
{
    std::string out;
    int pieces = 0;
    for (std::size_t k = 0; k < v.size();) {
        std::size_t end = k;
        while (end + 1 < v.size() && v[end + 1] == v[end] + 1) ++end;
        if (pieces == 6) {
            out += " and " + std::to_string(v.size() - k) + " more";
            break;
        }
        out += (pieces++ ? ", " : "") + std::to_string(v[k]);
        if (end > k) out += (end == k + 1 ? ", " : "-") + std::to_string(v[end]);
        k = end + 1;
    }
    return out;
}

std::string printed(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string printed(const char* format, ...)
{
    char b[512];
    va_list a;
    va_start(a, format);
    std::vsnprintf(b, sizeof b, format, a);
    va_end(a);
    return b;
}

std::string tableText(const std::vector<clusterlab::SizeHistory>& sizes)
{
    std::string out = printed("%5s %16s %12s %10s %7s  %-16s %s\n", "N", "best", "to best (s)", "step", "walker",
                              "found by", "result");
    for (const clusterlab::SizeHistory& h : sizes) {
        std::string line = printed("%5d %16.9f %12.3f %10ld %7d  %-16s %s", h.n, h.best.energy, h.timeToBest,
                                   h.best.step, h.best.walker, h.best.found.empty() ? "-" : h.best.found.c_str(),
                                   h.result.empty() ? "-" : h.result.c_str());
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out += line + "\n";
    }
    return out;
}

}  // namespace

int logCommand(int argc, char** argv)
{
    const tool::Report report{"log"};
    std::string path, plotPath;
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
            const std::string name = arg.substr(0, arg.find('='));
            if (missing || value.empty()) return report.usage(name + " needs a value");
            if (name == "--plot") plotPath = value;
            else if (!tool::parseFigureSize(value, width, height))
                return report.usage("--size takes WxH, such as 1000x900");
            else if (std::min(width, height) < clusterlab::kSmallestFigureSide ||
                     std::max(width, height) > clusterlab::kLargestFigureSide)
                return report.usage("--size " + value + ": a plot is " + std::to_string(clusterlab::kSmallestFigureSide) +
                                    " to " + std::to_string(clusterlab::kLargestFigureSide) + " wide and high");
            else sized = true;
        } else {
            return report.usage("unknown option '" + arg + "'");
        }
    }
    if (!named || path.empty()) return report.usage("name the log: clustertool log FILE");
    if (sized && plotPath.empty()) return report.usage("--size is the size of the plot: give --plot OUT as well");
    if (!plotPath.empty()) {
        const std::string same = tool::outputIsInputRefusal(path, plotPath);
        if (!same.empty()) return report.usageLine(same);
    }
    if (!plotPath.empty() && !clusterlab::isFigureName(plotPath))
        return report.usageLine(plotPath + ": a plot is written as .png, .svg or .pdf");

    std::string text, why;
    if (!readLog(path, &text, &why)) return report.failure(why);
    const std::string name = tool::inputName(path);
    const clusterlab::SearchLogRead log = clusterlab::readSearchLog(text);
    if (!log.unread.empty())
        tool::errorLine("log", name + ": " + (log.unread.size() == 1 ? "line " : "lines ") + lineList(log.unread) +
                                   (log.unread.size() == 1 ? " is" : " are") + " no line of a search log (passed over)");
    const std::vector<clusterlab::SizeHistory>& sizes = log.sizes;
    if (sizes.empty()) return report.failure(name + ": no best of any size in it: not the log of a search");
    std::fputs(tableText(sizes).c_str(), stdout);
    std::fflush(stdout);
    if (!plotPath.empty()) {
        // Made whole in memory, then written through the one atomic writer (a full disk
        // keeps the old figure; a device or a FIFO is refused).
        try {
            clusterlab::writeSearchLogPlot(sizes, plotPath, width, height);
        } catch (const clusterlab::Error& e) {
            return report.failure(e.what());
        }
        std::fprintf(stderr, "plot written to %s\n", plotPath.c_str());
    }
    return 0;
}
