// The plan of a campaign's round (see RoundPlan.h).
#include "search/RoundPlan.h"

#include <algorithm>
#include <cmath>

#include "records/PairRule.h"

namespace search {

// Decides which sizes the next round searches and for how long. planRound gives each size reason
// bits from its entry and the last round, shares out part of the time left evenly, and drops the
// weaker claims when there is too little for all. The functions keep no state between calls.
// roundReasonWords depends on its words standing in the order of the RoundReason bits.
std::vector<std::string> roundReasonWords(unsigned reasons)
{
    static const char* const words[] = {"first share", "no record", "pair rule", "table pass", "improved", "sweep"};
    std::vector<std::string> out;
    for (unsigned bit = 0; bit < sizeof words / sizeof words[0]; ++bit)
        if (reasons & (1u << bit)) out.push_back(words[bit]);
    return out;
}

double RoundPlan::seconds() const
{
    double s = 0.0;
    for (const RoundShare& r : shares) s += r.seconds;
    return s;
}

double firstShareSeconds(double searchSeconds, int sizes)
{
    return sizes > 0 ? kFirstShareFraction * searchSeconds / sizes : 0.0;
}

RoundPlan planRound(const std::vector<SizeState>& sizes, double nextEnergy, double secondsLeft, double firstShare)
{
    RoundPlan plan;
    // Written as negated comparisons so that NaN ends in the empty plan too. With a first share of
    // 10 s, anything under 5 s left plans nothing.
    if (sizes.empty() || !(firstShare > 0.0) || !(secondsLeft >= 0.5 * firstShare)) return plan;
    for (std::size_t k = 0; k < sizes.size(); ++k) {
        const SizeState& s = sizes[k];
        const double next = k + 1 < sizes.size() ? sizes[k + 1].energy : nextEnergy;
        unsigned why = 0;
        if (!(s.energy < 0.0)) why |= kNoRecord;
        else if (next < 0.0 && records::breaksPairRule(s.n, s.energy, next)) why |= kPairRule;
        if (s.passImproved) why |= kTablePass;
        if (s.improved) why |= kImproved;
        if (why) plan.shares.push_back({s.n, 0.0, why});
    }
    if (plan.shares.empty())
        for (const SizeState& s : sizes) plan.shares.push_back({s.n, 0.0, kSweep});

    // With 400 s left, a first share of 10 s and two sizes, 50 s each is capped to 40 s. With 60 s
    // left and ten sizes, 1.5 s each is raised to 10 s, which makes 100 s and takes the branch
    // below.
    double share = secondsLeft * kRoundFraction / static_cast<double>(plan.shares.size());
    share = std::min(std::max(share, firstShare), kMostShares * firstShare);
    if (share * static_cast<double>(plan.shares.size()) > secondsLeft) {
        // Too little time for all: evidence against a record first, then the smaller sizes.
        const unsigned evidence = kNoRecord | kPairRule | kTablePass;
        // The shares stand in rising n and the partition is stable, so the cut below drops from
        // the back: the largest of the merely improved sizes go first.
        std::stable_partition(plan.shares.begin(), plan.shares.end(),
                              [&](const RoundShare& r) { return (r.reasons & evidence) != 0; });
        // Between half a first share and a whole one the quotient rounds down to 0; the 1 lets a
        // single size have all that is left.
        const std::size_t fit = std::max<std::size_t>(1, static_cast<std::size_t>(std::floor(secondsLeft / firstShare)));
        if (plan.shares.size() > fit) plan.shares.resize(fit);
        // The partition broke the rising order of sizes that a plan keeps.
        std::sort(plan.shares.begin(), plan.shares.end(), [](const RoundShare& a, const RoundShare& b) { return a.n < b.n; });
        share = secondsLeft / static_cast<double>(plan.shares.size());
    }
    for (RoundShare& r : plan.shares) r.seconds = share;
    return plan;
}

}  // namespace search
