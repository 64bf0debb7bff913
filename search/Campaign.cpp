// The search of a size or a range of sizes (see Campaign.h).
#include "search/Campaign.h"

#include <ctime>
#include <map>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "platform/Platform.h"
#include "records/RecordService.h"
#include "search/CampaignParts.h"

namespace search {

namespace {

// The time of a size in each round of a range searched without a budget.
constexpr double kRoundSeconds = 60.0;

// The share of a range's time budget kept for the table pass. The searches of the sizes
// spend all the time they are given, so the pass gets its share up front or nothing. A
// round of it costs about seven quenches per size (0.05 s for sizes 13..60), where each
// size's search makes thousands in its share of the budget: 2 % fits the usual two or
// three rounds many times over while taking little from the searches; what the pass
// leaves unused only ends the command that much sooner.
constexpr double kTablePassShare = 0.02;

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

}  // namespace search
