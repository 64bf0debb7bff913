#pragma once
// What a search of a size or a range is asked (SearchOptions) and what it tells as it goes
// (SearchReporter): the campaign (Campaign.h) runs on them, and its steps
// (CampaignParts.h) read and report through them.

#include <cstdint>
#include <string>
#include <vector>

#include "cluster/BestEnergyTable.h"
#include "platform/StopToken.h"
#include "search/Results.h"
#include "search/RoundPlan.h"

namespace search {

// The sizes a search takes.
constexpr int kMinSize = 2;
constexpr int kMaxSize = cluster::kBestEnergyCount - 1;   // 1612

struct SearchOptions {
    int first = 0, last = 0;          // the sizes searched, first..last
    double seconds = 0.0;             // wall-time budget of the whole run, 0 = none
    long steps = 0;                   // basin-hopping steps per size, 0 = none
    bool hasTarget = false;
    double target = 0.0;              // stop the (single) size at this energy
    int walkers = 0;                  // 0: one per core
    bool hasSeed = false;
    std::uint64_t seed = 0;
    std::string from;                 // a start file, or empty
    std::string table = "TabPot.dat";
    bool plain = false;
    bool unbiased = false;            // random starts only, with the unbiased moves
    double temperature = 0.8;         // kT of the Metropolis rule
    double step = 0.4;                // starting largest displacement of a coordinate
    bool noTablePass = false;         // a range without the table pass at its end
    // A range with a time budget spent by rounds (search/RoundPlan.h): a first share for
    // every size, then rounds for the sizes whose records are shown not to be minima
    // yet and those still improving, the table pass between rounds. Off: equal shares.
    bool campaign = false;
    bool tablePassOnly = false;       // the table pass alone on the table's records
    std::string reference;            // a list of reference energies, or empty
    std::string log;                  // the JSON Lines log of the run, or empty
    int keep = 0;                     // lowest distinct minima written per size, 0 = none
    // The search stops once this token asks it to; the program's token (set by the stop
    // signals, which the search then catches) unless the caller passes its own.
    const platform::StopToken* stop = &platform::programStopToken();
    std::vector<std::string> commandLine;   // the words that started the run, for the log's header
};

// What the search tells as it goes, from the threads it runs on: the command's console
// lines, the face's observer, a test's record of the lines.
class SearchReporter {
public:
    virtual ~SearchReporter() = default;
    // Whether status() is wanted (about once a second while a size runs).
    virtual bool wantsStatus() const { return false; }
    virtual void status(const SizeStatus&) {}
    // The size's search ended (after its last status()).
    virtual void sizeEnded(const SizeStatus&) {}
    // A new best of size n, announced once its record file and table line are written.
    virtual void recorded(int n, double energy, double previous, long steps, double seconds) = 0;
    // One line of what went wrong or what else happened, without the command's prefix;
    // n is the size it concerns, 0 for the run as a whole.
    virtual void problem(int n, const std::string& what) = 0;
    // The summary of every size asked for, in order, after the run.
    virtual void summary(const SizeSummary& s) = 0;
    // The table pass: a record it made (announced as soon as it is written), the end of a pass, and
    // after the summaries each size whose record came from it, with its source
    // ("neighbour up": from the record of n+1, "neighbour down": from that of n-1).
    virtual void passRecorded(int /*n*/, double /*energy*/, const char* /*source*/) {}
    // A size that went below its reference energy (--reference): a new record.
    virtual void belowReference(int /*n*/, double /*energy*/, double /*reference*/) {}
    virtual void passEnded(int /*first*/, int /*last*/, int /*rounds*/, int /*records*/, double /*seconds*/) {}
    // The pass was ended by a stop signal (instead of passEnded): in round `rounds` with
    // `records` made, or before it began (rounds 0); the run's status is then 1.
    virtual void passStopped(int /*first*/, int /*last*/, int /*rounds*/, int /*records*/, double /*seconds*/,
                             int /*signal*/) {}
    virtual void passSummary(int /*n*/, double /*energy*/, const char* /*source*/) {}
    // A campaign (SearchOptions::campaign) planned a round (1: the first share of every
    // size), before it runs.
    virtual void roundPlanned(int /*round*/, const RoundPlan& /*plan*/) {}
};

}  // namespace search
