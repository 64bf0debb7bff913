// The search's result types and the summary's lines (see Results.h).
#include "search/Results.h"

#include <cstdio>

namespace search {

// Turns a size's outcome into the fixed-width text of the summary. Header and row are separate
// format strings, so a change to a column's width must be made in both.
const char* sizeResultWord(SizeResult r)
{
    switch (r) {
    case SizeResult::Recorded: return "recorded";
    case SizeResult::Kept: return "kept";
    case SizeResult::Failed: return "failed";
    case SizeResult::Skipped: break;
    }
    return "skipped";
}

std::string formatEnergy(double e)
{
    char b[64];
    // Zero stands for no energy, so -173.9284268 prints as -173.928427 but 0 as "none".
    if (e >= 0.0) return "none";
    std::snprintf(b, sizeof b, "%.6f", e);
    return b;
}

const char* summaryHeader(bool withRounds)
{
    return withRounds ? "    N            best           table  result       steps  quenches  seconds  to_best  rounds"
                      : "    N            best           table  result       steps  quenches  seconds  to_best";
}

std::string summaryLine(const SizeSummary& s, bool withRounds)
{
    char b[200];
    std::snprintf(b, sizeof b, "%5d  %14s  %14s  %-8s  %8ld  %8ld  %7.2f", s.n, formatEnergy(s.best).c_str(),
                  formatEnergy(s.table).c_str(), sizeResultWord(s.result), s.steps, s.quenches, s.seconds);
    // The default is nine characters, as wide as "  %7.2f", so the rounds column stays aligned
    // when no best was found.
    char toBest[32] = "     none";
    if (s.best < 0.0) std::snprintf(toBest, sizeof toBest, "  %7.2f", s.secondsToBest);
    std::string line = b + std::string(toBest);
    if (withRounds) {
        char rounds[32];
        std::snprintf(rounds, sizeof rounds, "  %6d", s.rounds);
        line += rounds;
    }
    return line;
}

}  // namespace search
