#pragma once
// How a campaign (search --campaign) spends a range's time after every size had its
// first share: by rounds, each round going to the sizes whose records are shown not to be
// minima yet and to the sizes still improving. The rule is one function, the sizes'
// states in and the round's plan out, so it can be judged on its own.

#include <string>
#include <vector>

namespace search {

// Why a size gets time in a round (a size may have several reasons).
enum RoundReason : unsigned {
    kFirstShare = 1u << 0,   // the short share every size gets before the rounds
    kNoRecord = 1u << 1,     // the table holds no entry of it yet
    kPairRule = 1u << 2,     // its entry breaks the pair-energy rule against the next size's
    kTablePass = 1u << 3,    // the table pass just improved it from a neighbour's record
    kImproved = 1u << 4,     // its own search beat its entry in the last round
    kSweep = 1u << 5,        // no size was flagged: every size gets a share
};

// The reasons' words, as the log writes them, in the order of the bits:
// "first share", "no record", "pair rule", "table pass", "improved", "sweep".
std::vector<std::string> roundReasonWords(unsigned reasons);

// Where a size of the range stands when a round is planned.
struct SizeState {
    int n = 0;
    double energy = 0.0;         // the table's entry now, 0: none
    bool passImproved = false;   // the table pass after the last round recorded it
    bool improved = false;       // its search in the last round went below the entry it began with
};

struct RoundShare {
    int n = 0;
    double seconds = 0.0;
    unsigned reasons = 0;   // RoundReason bits
};

// The sizes of a round in rising size, each with its seconds; empty when the time left
// is too short for another round.
struct RoundPlan {
    std::vector<RoundShare> shares;
    double seconds() const;
};

// The campaign's pacing: the first share of each size is kFirstShareFraction of the
// search's time spread evenly; a round takes at most kRoundFraction of the time left,
// each size in it between one and kMostShares first shares (fewer sizes, longer shares,
// up to that cap, so that no one size swallows the rest of the run).
constexpr double kFirstShareFraction = 0.25;
constexpr double kRoundFraction = 0.25;
constexpr double kMostShares = 4.0;

// The first share of each of `sizes` sizes when the search has searchSeconds in all.
double firstShareSeconds(double searchSeconds, int sizes);

// The plan of the next round over sizes (first..last in rising size; nextEnergy is the
// table's entry of last+1, 0: none) with secondsLeft until the search's time ends.
// A size is chosen when it has no entry, breaks the pair-energy rule, was improved by
// the table pass or improved itself in the last round; when none is, every size is (a
// sweep). Each chosen size gets kRoundFraction of the time left over their number,
// held between firstShare and kMostShares first shares. When the time left cannot give
// each chosen size a first share, the ones with evidence against their record (no
// record, pair rule, table pass) go before the ones that only improved, the smaller
// sizes first among equals, as many as get a first share each out of what is left (one
// at least, when half a first share is left); the time is then split evenly among them.
RoundPlan planRound(const std::vector<SizeState>& sizes, double nextEnergy, double secondsLeft, double firstShare);

}  // namespace search
