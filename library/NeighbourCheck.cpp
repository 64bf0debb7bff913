// The neighbour check (see NeighbourCheck.h), run through the table pass itself: one
// round over a single size on a copy of its neighbours' records, with a record function
// that keeps nothing, so the candidates, the quench and the margin are the pass's own.
#include "library/NeighbourCheck.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <thread>

#include "search/Engine.h"
#include "search/TablePass.h"

namespace clusterlab {
namespace detail {

namespace {

struct SizeCheck {
    bool checked = false;
    long quenches = 0;
    double lowest = 0.0;
    bool beaten = false;
    search::RecordSource source = search::RecordSource::NeighbourUp;
};

// The table pass's one round over n alone. records holds n (its entry) and whichever of
// n-1 and n+1 have positions; the copy is the pass's to change.
SizeCheck checkSize(int n, std::map<int, search::TableRecord> records)
{
    SizeCheck c;
    search::TablePassSettings settings;
    settings.maxRounds = 1;
    const search::PassRelax relax = [&c](Positions& x) {
        const double e = search::quenchCluster(x);
        if (!c.checked || e < c.lowest) c.lowest = e;
        c.checked = true;
        ++c.quenches;
        return e;
    };
    // Offered only what beats the record; taken (in the copy) and nothing written.
    const search::PassRecord keep = [](int, Positions&, double&) { return true; };
    const search::PassRecorded beaten = [&c](const search::PassImprovement& i) {
        c.beaten = true;
        c.source = i.source;
    };
    search::runTablePass(n, n, records, settings, relax, keep, {}, beaten);
    return c;
}

}  // namespace

NeighbourCheckRun checkNeighbours(std::vector<report::Row>& rows, int first, int last, int threads)
{
    NeighbourCheckRun run;
    const double began = search::steadySeconds();
    // The positions of every row a checked size can take candidates from, once.
    std::map<int, Positions> positions;
    std::vector<std::size_t> checked;   // indices into rows, largest size first
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const report::Row& r = rows[k];
        if (r.n >= first - 1 && r.n <= last + 1 && !r.positions.empty() &&
            static_cast<int>(r.positions.size()) == r.n)
            positions[r.n] = r.positions;
        if (r.n >= first && r.n <= last) checked.push_back(k);
    }
    // The cost of a quench grows as the square of the size: the large ones first keep
    // the threads busy to the end.
    std::reverse(checked.begin(), checked.end());
    std::atomic<std::size_t> next{0};
    std::atomic<long> quenches{0};
    const auto work = [&] {
        for (std::size_t k; (k = next++) < checked.size();) {
            report::Row& r = rows[checked[k]];
            std::map<int, search::TableRecord> records;
            records[r.n].energy = r.energy;
            for (const int m : {r.n - 1, r.n + 1}) {
                const auto p = positions.find(m);
                if (p != positions.end()) records[m].x = p->second;
            }
            const SizeCheck c = checkSize(r.n, std::move(records));
            r.neighboursChecked = c.checked;
            r.neighbourLowest = c.lowest;
            r.beatenByNeighbour = c.beaten;
            r.beatenBy = !c.beaten ? 0 : c.source == search::RecordSource::NeighbourDown ? r.n - 1 : r.n + 1;
            quenches += c.quenches;
        }
    };
    run.threads = std::max(1, std::min<int>(threads, static_cast<int>(checked.size())));
    std::vector<std::thread> pool;
    for (int t = 1; t < run.threads; ++t) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
    run.quenches = quenches;
    run.seconds = search::steadySeconds() - began;
    return run;
}

}  // namespace detail
}  // namespace clusterlab
