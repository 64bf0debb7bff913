#pragma once
// clustertool search's console reporter: the status line of a size on a terminal, a line
// for each new best and each problem on standard error, the summary on standard output.
// The search it reports is the library's (clusterlab/Search.h), heard as its observer.

#include <cstddef>
#include <string>

#include "clusterlab/Search.h"

// The status line of a size, without its leading "\r" (one line):
//   38 (2 of 3)  9.3 s used, 20.7 s left  best -173.928427 at 2.1 s, step 1100
//   table -173.928427  2345 quenches/s  steps 1200  searched 3.1 s
// the size and its place in the range; the budget (the run's time, the size's steps) used
// and left, or the round, the target or "until Ctrl-C" when there is none; the best and
// when it was found on the size's clock; the table's entry, the quench rate, the steps and
// the size's time. With columns above 0 the least telling fields that do not fit in
// columns - 1 are left out (the size always stays), so the line never wraps and "\r"
// redraws it in place.
std::string statusLine(const clusterlab::SizeStatus& s, int columns = 0);

// The lines of the command: status lines on a terminal, else one line per new best on
// standard error; the summary on standard output.
class ConsoleSearchReporter : public clusterlab::SearchObserver {
public:
    // A campaign's summary has the column rounds; each of its rounds is one line.
    explicit ConsoleSearchReporter(bool terminal, bool campaign = false) : terminal_(terminal), campaign_(campaign) {}
    bool wantsStatus() const override { return terminal_; }
    void status(const clusterlab::SizeStatus& s) override;
    void sizeEnded(const clusterlab::SizeStatus& s) override;
    void recorded(int n, double energy, double previous, long steps, double seconds) override;
    void problem(int n, const std::string& what) override;
    void summary(const clusterlab::SizeSummary& s) override;
    void passRecorded(int n, double energy, const std::string& source) override;
    void belowReference(int n, double energy, double reference) override;
    void passEnded(int first, int last, int rounds, int records, double seconds) override;
    void passStopped(int first, int last, int rounds, int records, double seconds, int signal) override;
    void passSummary(int n, double energy, const std::string& source) override;
    void roundPlanned(int round, const clusterlab::SearchRound& plan) override;

private:
    bool terminal_;
    bool campaign_;
    bool statusShown_ = false;
    bool headerShown_ = false;
    std::size_t statusLength_ = 0;   // of the status line on the terminal now
};
