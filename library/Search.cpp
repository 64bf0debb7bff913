// The search (include/clusterlab/Search.h) on the search library's campaign
// (search/Campaign.h): the face's options checked as the command line checks its own, and
// the observer behind its reporter.
#include "clusterlab/Search.h"

#include <cmath>
#include <mutex>

#include "clusterlab/Error.h"
#include "library/Internal.h"
#include "search/Campaign.h"
#include "search/StepAdaptation.h"

namespace clusterlab {

namespace {

using ::search::kMaxSize;
using ::search::kMinSize;

// The face repeats the search library's limits as its own constants; the build stops when one side
// changes without the other.
static_assert(kSmallestSearchSize == ::search::kMinSize && kLargestSearchSize == ::search::kMaxSize,
              "the sizes a search takes");
static_assert(kLargestSearchStep == ::search::StepAdaptation::kLargest, "the largest starting step");

// Throws at the first condition that does not hold, so the order of the calls decides which
// message a request with several mistakes gets.
void check(bool good, const std::string& what)
{
    if (!good) throw RequestError(what);
}

// Skipped leaves the switch for the return below, so a value outside the enum also reads as
// Skipped. internalResult is the inverse and needs the same cases.
SizeResult faceResult(::search::SizeResult r)
{
    switch (r) {
    case ::search::SizeResult::Recorded: return SizeResult::Recorded;
    case ::search::SizeResult::Kept: return SizeResult::Kept;
    case ::search::SizeResult::Failed: return SizeResult::Failed;
    case ::search::SizeResult::Skipped: break;
    }
    return SizeResult::Skipped;
}

::search::SizeResult internalResult(SizeResult r)
{
    switch (r) {
    case SizeResult::Recorded: return ::search::SizeResult::Recorded;
    case SizeResult::Kept: return ::search::SizeResult::Kept;
    case SizeResult::Failed: return ::search::SizeResult::Failed;
    case SizeResult::Skipped: break;
    }
    return ::search::SizeResult::Skipped;
}

// Field by field, as internalSummary does the other way. A new field must be added to both, or
// summaryLine would print a summary that lost it on the way.
SizeSummary faceSummary(const ::search::SizeSummary& s)
{
    SizeSummary r;
    r.n = s.n;
    r.best = s.best;
    r.table = s.table;
    r.result = faceResult(s.result);
    r.steps = s.steps;
    r.quenches = s.quenches;
    r.seconds = s.seconds;
    r.secondsToBest = s.secondsToBest;
    r.rounds = s.rounds;
    return r;
}

::search::SizeSummary internalSummary(const SizeSummary& s)
{
    ::search::SizeSummary r;
    r.n = s.n;
    r.best = s.best;
    r.table = s.table;
    r.result = internalResult(s.result);
    r.steps = s.steps;
    r.quenches = s.quenches;
    r.seconds = s.seconds;
    r.secondsToBest = s.secondsToBest;
    r.rounds = s.rounds;
    return r;
}

// Goes one way: a status is shown to the observer and does not come back to the search.
SizeStatus faceStatus(const ::search::SizeStatus& s)
{
    SizeStatus r;
    r.n = s.n;
    r.steps = s.steps;
    r.quenchesPerSecond = s.quenchesPerSecond;
    r.best = s.best;
    r.table = s.table;
    r.seconds = s.seconds;
    r.index = s.index;
    r.count = s.count;
    r.round = s.round;
    r.runSeconds = s.runSeconds;
    r.budgetSeconds = s.budgetSeconds;
    r.budgetSteps = s.budgetSteps;
    r.hasTarget = s.hasTarget;
    r.target = s.target;
    r.improved = s.improved;
    r.improvedSeconds = s.improvedSeconds;
    r.improvedStep = s.improvedStep;
    return r;
}

// The reasons are turned into words here, so an observer needs no knowledge of the search
// library's own reason values. The total is the plan's own sum, not added up again from the
// shares.
SearchRound faceRound(const ::search::RoundPlan& plan)
{
    SearchRound r;
    for (const ::search::RoundShare& share : plan.shares)
        r.shares.push_back({share.n, share.seconds, ::search::roundReasonWords(share.reasons)});
    r.seconds = plan.seconds();
    return r;
}

// The command's reporter, handing everything on to the observer and keeping the summary
// and the problem lines for the result.
class ObserverReporter : public ::search::SearchReporter {
public:
    // The observer may be null: then each call below passes nothing on, while problems and
    // summaries are still collected. The result is held by reference and must outlive the
    // reporter.
    ObserverReporter(SearchObserver* observer, SearchResult& result) : observer_(observer), result_(result) {}
    // Without an observer the answer is false, which tells the search that nobody looks at the
    // statuses.
    bool wantsStatus() const override { return observer_ && observer_->wantsStatus(); }
    void status(const ::search::SizeStatus& s) override
    {
        if (observer_) observer_->status(faceStatus(s));
    }
    void sizeEnded(const ::search::SizeStatus& s) override
    {
        if (observer_) observer_->sizeEnded(faceStatus(s));
    }
    void recorded(int n, double energy, double previous, long steps, double seconds) override
    {
        if (observer_) observer_->recorded(n, energy, previous, steps, seconds);
    }
    void problem(int n, const std::string& what) override
    {
        {
            // The lock covers the list alone and is released before the observer is called, so a
            // slow observer does not hold up another thread that adds a problem. Calls of the
            // observer are therefore not serialized here.
            std::lock_guard<std::mutex> guard(mutex_);
            // A problem with n = 0 belongs to no single size and is kept as it is; one of size 38
            // is kept as "38: " and the text. The observer gets the number and the bare text
            // apart.
            result_.problems.push_back(n == 0 ? what : std::to_string(n) + ": " + what);
        }
        if (observer_) observer_->problem(n, what);
    }
    void summary(const ::search::SizeSummary& s) override
    {
        // Translated once, so the summary kept in the result and the one the observer sees are the
        // same.
        const SizeSummary f = faceSummary(s);
        result_.sizes.push_back(f);
        if (observer_) observer_->summary(f);
    }
    void passRecorded(int n, double energy, const char* source) override
    {
        if (observer_) observer_->passRecorded(n, energy, source);
    }
    void belowReference(int n, double energy, double reference) override
    {
        if (observer_) observer_->belowReference(n, energy, reference);
    }
    void passEnded(int first, int last, int rounds, int records, double seconds) override
    {
        if (observer_) observer_->passEnded(first, last, rounds, records, seconds);
    }
    void passStopped(int first, int last, int rounds, int records, double seconds, int signal) override
    {
        if (observer_) observer_->passStopped(first, last, rounds, records, seconds, signal);
    }
    void passSummary(int n, double energy, const char* source) override
    {
        if (observer_) observer_->passSummary(n, energy, source);
    }
    void roundPlanned(int round, const ::search::RoundPlan& plan) override
    {
        if (observer_) observer_->roundPlanned(round, faceRound(plan));
    }

private:
    SearchObserver* observer_;
    SearchResult& result_;
    // Guards result_.problems.
    std::mutex mutex_;
};

}  // namespace

// Single values are checked first, then the combinations, which can thus rely on a valid range and
// finite numbers. The messages speak of the command's options, though the values may come from a
// program.
void checkSearchOptions(const SearchOptions& o)
{
    // One size reads "38", a range "38-40".
    const std::string sizes = o.first == o.last ? std::to_string(o.first)
                                                : std::to_string(o.first) + "-" + std::to_string(o.last);
    check(o.first >= kMinSize && o.last <= kMaxSize && o.first <= o.last,
          "size " + sizes + " outside " + std::to_string(kMinSize) + ".." + std::to_string(kMaxSize));
    // The finite test is what refuses infinity, which would pass the comparison. Zero passes here;
    // a campaign refuses it further down.
    check(std::isfinite(o.seconds) && o.seconds >= 0, "--time needs a duration: 90 or 90s seconds, 10m, 8h, 1d, 1.5h");
    // Zero passes and counts as no step limit given: the combinations below ask for steps > 0.
    check(o.steps >= 0, "--steps needs a positive whole number");
    check(!o.target || std::isfinite(*o.target), "--target needs an energy");
    check(o.walkers >= 0 && o.walkers <= 4096, "-j needs a number of walkers from 1 to 4096");
    check(!o.table.empty(), "--table needs a file name");
    check(std::isfinite(o.temperature) && o.temperature > 0, "--temperature needs a positive kT");
    // The limit is written out in the message, so a change of kLargestSearchStep needs a change of
    // the text too. The same holds for kMostKeptMinima below.
    check(std::isfinite(o.step) && o.step > 0 && o.step <= kLargestSearchStep,
          "--step needs a displacement above 0 and at most 1.2");
    check(o.keep >= 0 && o.keep <= kMostKeptMinima, "--keep needs a number of minima from 1 to 1000");
    // The combinations, in the order the command line names them.
    check(!o.target || o.first == o.last, "--target stops one size: give a single size");
    check(!o.target || o.reference.empty(), "--target or --reference, not both");
    check(!(o.unbiased && o.plain), "--unbiased and --plain are two searches: give one");
    check(!(o.unbiased && !o.from.empty()), "--unbiased starts from random clusters only: no --from");
    check(!(o.unbiased && o.tablePassOnly), "--unbiased uses no records of the table: no --table-pass");
    // A campaign needs a real range and a time to share out: sizes 10 to 20 with 3600 seconds
    // pass, while the same with 100 steps, or with first and last both 20, are refused.
    check(!(o.campaign && (o.first == o.last || o.seconds <= 0 || o.steps > 0 || o.tablePassOnly)),
          "--campaign spreads the --time of a range N-M: give both, no --steps or --table-pass");
    check(!(o.tablePassOnly && !o.tablePass), "--table-pass and --no-table-pass exclude each other");
    // Each of these options steers a search that a run of the table pass alone does not make, so
    // they are refused here and not silently ignored.
    check(!(o.tablePassOnly && (o.steps > 0 || o.target || !o.from.empty() || o.plain)),
          "--table-pass works on the table's records alone: no --steps, --target, --from or --plain");
}

// Goes back through the internal value so that the words have one source, the search library;
// summaryLine does the same with a whole summary.
const char* sizeResultWord(SizeResult r) { return ::search::sizeResultWord(internalResult(r)); }

std::string summaryHeader(bool withRounds) { return ::search::summaryHeader(withRounds); }
std::string summaryLine(const SizeSummary& s, bool withRounds)
{
    return ::search::summaryLine(internalSummary(s), withRounds);
}
std::string formatEnergy(double e) { return ::search::formatEnergy(e); }

// Checks the options, copies them into the search library's form and runs the search in this call,
// returning when it has ended. A bad request throws before anything starts; how the run itself
// ended is in the result's status.
SearchResult search(const SearchOptions& options, SearchObserver* observer)
{
    checkSearchOptions(options);
    ::search::SearchOptions o;
    o.first = options.first;
    o.last = options.last;
    o.seconds = options.seconds;
    o.steps = options.steps;
    // An optional becomes a flag and a value: the flag tells a target of 0.0 from no target, and
    // in the same way a seed of 0 from no seed.
    o.hasTarget = options.target.has_value();
    o.target = options.target.value_or(0.0);
    o.walkers = options.walkers;
    o.hasSeed = options.seed.has_value();
    o.seed = options.seed.value_or(0);
    o.from = options.from;
    o.table = options.table;
    o.plain = options.plain;
    o.unbiased = options.unbiased;
    o.temperature = options.temperature;
    o.step = options.step;
    // The sense is reversed here: the face says whether to make the pass, the search library
    // whether to leave it out.
    o.noTablePass = !options.tablePass;
    o.tablePassOnly = options.tablePassOnly;
    o.campaign = options.campaign;
    o.reference = options.reference;
    o.log = options.log;
    o.keep = options.keep;
    // A pointer into the caller's options, not a copy, so a stop asked for during the run can
    // reach it. The options must stay alive until runSearch returns.
    o.stop = &options.stop.state().token();
    o.commandLine = options.commandLine;
    SearchResult result;
    // Made after the result it refers to. By the time runSearch returns, the reporter has filled
    // in the sizes and problems, and the status is all that remains to be set.
    ObserverReporter reporter(observer, result);
    result.status = ::search::runSearch(o, reporter);
    return result;
}

}  // namespace clusterlab
