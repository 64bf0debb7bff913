// A search's log read back and plotted (include/clusterlab/SearchLog.h): the log's lines
// read by the search's own reader (search/Log.h), the plot drawn by report/.
#include "clusterlab/SearchLog.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "clusterlab/Error.h"
#include "platform/Platform.h"
#include "report/Figure.h"
#include "search/Log.h"

namespace clusterlab {

namespace {

// Times are written to the millisecond: a best found at once is drawn at 1 ms on the
// logarithmic axes.
constexpr double kShortestTime = 1e-3;

// The two panels of the plot.
std::vector<report::Panel> logPanels(const std::vector<search::SizeHistory>& sizes)
{
    const bool several = sizes.size() > 1;
    report::Panel progress, found;
    progress.title = several ? "Best energy of each size against time, above its final best"
                             : "Best energy of N = " + std::to_string(sizes.front().n) + " against time";
    progress.xLabel = "seconds since the size's search began";
    progress.yLabel = several ? "#fiE#fn \u2212 #fiE#fn#dfinal#u (#ge)" : "#fiE#fn (#ge)";
    progress.logX = true;
    // A legend names the sizes while it stays short; a long range is told by its colours.
    const bool named = sizes.size() <= 12;
    progress.legend = named;
    for (std::size_t k = 0; k < sizes.size(); ++k) {
        const search::SizeHistory& h = sizes[k];
        report::PointSet s;
        s.legend = named ? "#fiN#fn = " + std::to_string(h.n) : std::string();
        s.style = static_cast<int>(k);
        s.markers = false;
        s.line = true;
        const double base = several ? h.best.energy : 0.0;
        // A staircase: each best holds until the next one, the last until the size ended.
        for (std::size_t j = 0; j < h.t.size(); ++j) {
            const double t = std::max(kShortestTime, h.t[j]);
            if (j > 0) s.x.push_back(t), s.y.push_back(h.energy[j - 1] - base);
            s.x.push_back(t), s.y.push_back(h.energy[j] - base);
        }
        const double last = std::max(kShortestTime, std::max(h.ended, h.t.back()));
        if (last > s.x.back()) s.x.push_back(last), s.y.push_back(h.energy.back() - base);
        progress.sets.push_back(s);
    }
    found.title = "Time to the best of each size, by the start or move that found it";
    found.xLabel = "#fiN#fn";
    found.yLabel = "seconds to the best";
    found.logY = true;
    std::map<std::string, std::size_t> setOf;
    for (const search::SizeHistory& h : sizes) {
        const std::string name = h.best.found.empty() ? "not named" : h.best.found;
        auto it = setOf.find(name);
        if (it == setOf.end()) {
            it = setOf.emplace(name, found.sets.size()).first;
            found.sets.emplace_back();
            found.sets.back().legend = name;
            found.sets.back().style = static_cast<int>(found.sets.size() - 1);
        }
        found.sets[it->second].x.push_back(h.n);
        found.sets[it->second].y.push_back(std::max(kShortestTime, h.timeToBest));
    }
    return {progress, found};
}

LogBest faceBest(const search::LogBest& b)
{
    LogBest r;
    r.t = b.t;
    r.n = b.n;
    r.energy = b.energy;
    r.step = b.step;
    r.walker = b.walker;
    r.found = b.found;
    return r;
}

search::LogBest internalBest(const LogBest& b)
{
    search::LogBest r;
    r.t = b.t;
    r.n = b.n;
    r.energy = b.energy;
    r.step = b.step;
    r.walker = b.walker;
    r.found = b.found;
    return r;
}

// A size's history on the face and back: the same fields, each best translated.
template <class To, class From, class Best>
To copyHistory(const From& h, Best best)
{
    To r;
    r.n = h.n;
    r.began = h.began;
    r.t = h.t;
    r.energy = h.energy;
    r.ended = h.ended;
    r.best = best(h.best);
    r.timeToBest = h.timeToBest;
    r.result = h.result;
    return r;
}

SizeHistory faceHistory(const search::SizeHistory& h) { return copyHistory<SizeHistory>(h, faceBest); }
search::SizeHistory internalHistory(const SizeHistory& s) { return copyHistory<search::SizeHistory>(s, internalBest); }

}  // namespace

SearchLogRead readSearchLog(const std::string& text)
{
    const search::LogRead log = search::readSearchLogText(text);
    SearchLogRead r;
    r.unread = log.unread;
    for (const search::SizeHistory& h : search::sizeHistories(log)) r.sizes.push_back(faceHistory(h));
    return r;
}

void writeSearchLogPlot(const std::vector<SizeHistory>& sizes, const std::string& path, int width, int height)
{
    report::FigureFormat figure;
    if (!report::figureFormatOf(path, &figure)) throw Error(path + ": a plot is written as .png, .svg or .pdf");
    if (sizes.empty()) throw Error(path + ": a log with no best of any size has no plot");
    for (const SizeHistory& s : sizes)
        if (s.t.empty() || s.t.size() != s.energy.size())
            throw Error(path + ": size " + std::to_string(s.n) + " has no best to plot");
    std::vector<search::SizeHistory> internal;
    for (const SizeHistory& s : sizes) internal.push_back(internalHistory(s));
    // Made whole in memory, then written through the one atomic writer (a full disk
    // keeps the old figure; a device or a FIFO is refused).
    std::string bytes, why;
    if (!report::figureBytes(figure, logPanels(internal), width, height, &bytes, &why) ||
        !platform::writeFileAtomically(path, bytes, &why))
        throw Error(why);
}

}  // namespace clusterlab
