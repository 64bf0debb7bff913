// One size of a campaign searched, and what it leaves (see CampaignParts.h).
#include <atomic>
#include <mutex>
#include <thread>

#include "platform/Platform.h"
#include "search/CampaignParts.h"
#include "search/MinimaFile.h"

namespace search {

// Searches one size on a runner thread while a watcher thread passes on stop requests and reports
// the status, then adds the result to out. Clusters given to the record callback are polished and
// offered to the records, and the outcome goes into out at once. Steps, quenches and seconds are
// added up rather than set, so one SizeOutcome can serve several rounds of the same size.
// summaryOf condenses it into a summary line, and finishSize writes the kept minima and logs such
// a line.
void searchSize(int n, const SearchSettings& s, const SearchLimits& limits, const SearchOptions& o,
                const RunPlace& at, SearchStart& start, SearchReporter& reporter, SizeOutcome& out)
{
    const RecordPlace& place = start.place;
    // The search is built with the callback and the callback wants the search's counters, so the
    // pointer is filled in after construction; while it is null, a record is announced with 0
    // steps and 0 s.
    SizeSearch* current = nullptr;
    StoreFunction record = [&, n](Positions& x, double) {
        polishCluster(x);
        const records::RecordOutcome a = recordCluster(place, x);
        // out.failed stays set, so only the first failure of a size is reported, even when later
        // rounds use the same out.
        if (a.failed()) {
            if (!out.failed) reporter.problem(n, a.why);
            out.failed = true;
            return a.energy;
        }
        // The entry as it stands after this attempt: the new energy when it was written, otherwise
        // the one that held.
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
    // The search borrows the keeper and out goes on owning it, so finishSize can still read the
    // minima when the search is gone.
    if (out.keeper) search.keepMinima(out.keeper.get());
    // When the best last improved, on the size's clock: the status line shows it, the
    // summary counts the time to the best from it.
    struct Improvement {
        // Guards the three fields below as one, so the status cannot pair the time of one best
        // with the step of another.
        std::mutex mutex;
        bool found = false;
        double seconds = 0.0;
        long step = 0;
    } last;
    search.onNewBest([&start, &search, &last, n](const Positions&, double energy, const Finding& how) {
        {
            std::lock_guard<std::mutex> lock(last.mutex);
            last.found = true;
            last.seconds = search.elapsedSeconds();
            last.step = how.step;
        }
        // Written after the lock is released, so that a status call does not wait for the log.
        if (start.log.isOpen()) start.log.write(bestLogLine(steadySeconds() - start.seconds, n, energy, how));
    });

    std::thread runner([&search] { search.run(); });
    std::atomic<bool> done{false};
    // The walkers stop on an interrupt; the status line is refreshed meanwhile.
    double lastShown = 0.0;
    // Runs on the watcher during the search and once more on the calling thread after both joins.
    auto status = [&]() {
        SizeStatus st;
        st.n = n;
        st.seconds = search.elapsedSeconds();
        st.steps = search.steps();
        st.quenchesPerSecond = st.seconds > 0 ? search.quenches() / st.seconds : 0.0;
        const double best = search.bestEnergy();
        // 0 stands for no minimum yet, as in the table's entries.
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
            // Looked at about every 50 ms, the sleep below, and repeated for as long as the
            // request stands.
            if (o.stop->stopRequested()) search.stop();
            if (reporter.wantsStatus() && steadySeconds() - lastShown >= 1.0) {
                lastShown = steadySeconds();
                reporter.status(status());
            }
            platform::sleepMilliseconds(50);
        }
    });
    // The order matters: the runner ends first, then done lets the watcher leave its loop. With
    // both joined, sizeEnded comes after the last status, and last can be read below without its
    // lock.
    runner.join();
    done = true;
    watcher.join();
    reporter.sizeEnded(status());
    const double best = search.bestEnergy();
    // A round that only finds the best of an earlier round again keeps that one's time.
    if (last.found && best < out.best - BestStore::kSameEnergy) out.secondsToBest = out.seconds + last.seconds;
    // Lowered only after the comparison above, which needs the best of the earlier rounds.
    if (best < out.best) out.best = best;
    out.steps += search.steps();
    out.quenches += search.quenches();
    // Added after secondsToBest was set, which counts from the earlier rounds' seconds: 30 s spent
    // before and a better minimum 5 s into this run give 35 s.
    out.seconds += search.elapsedSeconds();
}

// A file or log that cannot be written is reported as a problem of this size, and the steps after
// it still run.
void finishSize(int n, const SizeSummary& line, SearchStart& start, SearchReporter& reporter, const SizeOutcome& out)
{
    if (out.keeper) {
        const std::vector<KeptMinimum> minima = out.keeper->minima();
        std::string why;
        if (!minima.empty() && !writeMinimaFile(start.place, n, minima, &why)) reporter.problem(n, why);
    }
    if (start.log.isOpen()) start.log.write(sizeLogLine(steadySeconds() - start.seconds, line));
    // Asked after the write above, so that a failure of that line can be reported with its own
    // size.
    const std::string failure = start.log.takeFailure();
    if (!failure.empty()) reporter.problem(n, failure);
}

SizeSummary summaryOf(int n, const SizeOutcome& out)
{
    SizeSummary line;
    line.n = n;
    line.best = out.best < 0.0 ? out.best : 0.0;
    line.table = out.table;
    // The first match wins: a size that recorded once and failed another time is Failed. Kept
    // means minima were found but none was recorded, Skipped that no energy below 0 was found.
    line.result = out.failed     ? SizeResult::Failed
                  : out.recorded ? SizeResult::Recorded
                  : out.best < 0.0 ? SizeResult::Kept
                                   : SizeResult::Skipped;
    line.steps = out.steps;
    line.quenches = out.quenches;
    line.seconds = out.seconds;
    line.secondsToBest = out.secondsToBest;
    line.rounds = out.rounds;
    return line;
}

}  // namespace search
