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
#include "search/RoundPlan.h"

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

// The rounds of a campaign (SearchOptions::campaign) until the search's deadline (steady
// seconds): every size's first share, then, after each table pass, the round
// planRound makes of where the sizes stand, until no round fits in the time left.
// searchOne(k, seconds, round, shownRound) searches the k-th size, pass(deadline) runs
// the table pass; each round is logged and told to the reporter before it runs.
template <class SearchOne, class Pass>
void runRounds(const SearchOptions& o, SearchStart& begin, SearchReporter& reporter, double deadline,
               std::vector<SizeOutcome>& outcomes, const std::map<int, PassImprovement>& passed, SearchOne searchOne,
               Pass pass)
{
    const platform::StopToken& token = *o.stop;
    const int sizes = o.last - o.first + 1;
    const double firstShare = firstShareSeconds(deadline - steadySeconds(), sizes);
    std::vector<SizeState> states(static_cast<std::size_t>(sizes));
    for (int k = 0; k < sizes; ++k) states[static_cast<std::size_t>(k)].n = o.first + k;

    auto runPlan = [&](int round, const RoundPlan& plan) {
        if (begin.log.isOpen()) begin.log.write(roundLogLine(steadySeconds() - begin.seconds, round, plan));
        reporter.roundPlanned(round, plan);
        for (SizeState& s : states) s.improved = false;
        for (const RoundShare& share : plan.shares) {
            const double left = deadline - steadySeconds();
            if (token.stopRequested() || left <= 0) break;
            const int k = share.n - o.first;
            SizeOutcome& out = outcomes[static_cast<std::size_t>(k)];
            const double entry = out.table;
            const double bestBefore = out.best;
            searchOne(k, std::min(share.seconds, left), round - 1, round);
            ++out.rounds;
            // Improved: below the entry it began with (a first record of an empty entry
            // tells nothing of whether the size is still going down).
            states[static_cast<std::size_t>(k)].improved =
                entry < 0.0 && out.best < bestBefore - BestStore::kSameEnergy && out.best < entry - 1e-6;
        }
    };

    RoundPlan first;
    for (const SizeState& s : states) first.shares.push_back({s.n, firstShare, kFirstShare});
    runPlan(1, first);
    for (int round = 2; !token.stopRequested() && steadySeconds() < deadline; ++round) {
        const std::map<int, PassImprovement> before = passed;
        pass(deadline);
        if (token.stopRequested()) break;
        for (SizeState& s : states) {
            const auto now = passed.find(s.n);
            const auto was = before.find(s.n);
            s.passImproved = now != passed.end() && (was == before.end() || now->second.energy != was->second.energy);
        }
        // Where the sizes stand: the table as it is now (other runs may share it).
        std::vector<double> table;
        double next = 0.0;
        if (records::readBestEnergies(begin.place.table, &table, nullptr)) {
            for (int k = 0; k < sizes; ++k) outcomes[static_cast<std::size_t>(k)].table = table[static_cast<std::size_t>(o.first + k)];
            if (o.last < kMaxSize) next = table[static_cast<std::size_t>(o.last + 1)];
        }
        for (int k = 0; k < sizes; ++k) states[static_cast<std::size_t>(k)].energy = outcomes[static_cast<std::size_t>(k)].table;
        const RoundPlan plan = planRound(states, next, deadline - steadySeconds(), firstShare);
        if (plan.shares.empty()) break;
        runPlan(round, plan);
    }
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

    // The search of the k-th size for at most `seconds` (0: no time limit) in the given
    // round (0 the first; it varies the walkers' seed), shown as round `shownRound`.
    auto searchOne = [&](int k, double seconds, int round, int shownRound) {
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
        limits.seconds = seconds;
        SearchSettings s = settings;
        s.seed = settings.seed + static_cast<std::uint64_t>(n) * 7919u + static_cast<std::uint64_t>(round) * 104729u;
        SizeOutcome& out = outcomes[static_cast<std::size_t>(k)];
        RunPlace at;
        at.index = k + 1;
        at.count = sizes;
        at.round = shownRound;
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
    };
    // The table pass over the range until the deadline (steady seconds, 0: none).
    auto runPass = [&](double deadline) {
        const PassEnd end = tablePassOnRecords(begin, o.first, o.last, deadline, token, reporter, passed);
        passFailed = !end.ok || passFailed;
        passDone = passDone || !end.stoppedBySignal;
        passStopped = passStopped || end.stoppedBySignal;
    };

    if (o.campaign && sizes > 1 && o.seconds > 0 && !o.tablePassOnly) {
        runRounds(o, begin, reporter, start + searchSeconds, outcomes, passed, searchOne,
                  [&](double deadline) { if (tablePass) runPass(deadline); });
        // The run is whole only when its last pass is: one the stop signal kept from
        // starting leaves it incomplete, whatever the passes between rounds did.
        passDone = false;
        if (tablePass && !token.stopRequested()) runPass(start + o.seconds);
    } else {
        for (int round = 0; !token.stopRequested(); ++round) {
            for (int k = 0; k < sizes && !o.tablePassOnly && !token.stopRequested(); ++k) {
                double seconds = 0.0;
                if (o.seconds > 0) {
                    const double left = searchSeconds - (steadySeconds() - start);
                    if (left <= 0) break;
                    seconds = left / (sizes - k);
                } else if (rounds) {
                    seconds = kRoundSeconds;
                }
                searchOne(k, seconds, round, rounds ? round + 1 : 0);
            }
            if (tablePass && !token.stopRequested()) runPass(o.seconds > 0 ? start + o.seconds : 0.0);
            if (!rounds) break;
        }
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
