#pragma once
// The report on a best-energy table, as `clustertool records` gives it: the overview of
// every size with a record (its record file beside the table and how it stands, its
// structure, how it stands against a reference, the pair-energy rule), the neighbour
// check, the overview written as text, CSV or JSON, its plots, and two tables side by
// side. Errors are clusterlab::Error with the command line's line.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "clusterlab/Figure.h"
#include "clusterlab/Records.h"

namespace clusterlab {

// A best-energy table read as the overview reads it: every entry (index = size; 0 or more:
// no record) and, for a damaged table (lines that give no entry, positive entries, sizes
// with no line, a file cut short), one English line "TABLE: a damaged table, ..." saying
// what is wrong; empty for a whole table. The entries are those the table's lines give.
struct OverviewTable {
    std::vector<double> entries;
    std::string damage;
};
// clusterlab::Error ("TABLE: ...") when the file cannot be read or is no table at all.
OverviewTable readOverviewTable(const std::string& path);

// A reference to judge the records by: a list of reference energies (one "size energy" a
// line) or a best-energy table, such as another folder's TabPot.dat, whose records are the
// reference (its sizes without one have none). isTable says which the file was; damage is
// the damaged table's line, as readOverviewTable gives it. clusterlab::Error when the file
// cannot be read as either.
struct Reference {
    std::map<int, double> energies;
    bool isTable = false;
    std::string damage;
};
Reference readReference(const std::string& path);

// What a plot of the overview shows: by default the energy less a smooth fit in N above
// the second difference E(N+1) + E(N-1) - 2 E(N), on one N axis; or one of them alone, the
// energy, or the energy per particle, against N.
enum class PlotWhat { FitAndSecondDifference, Energy, Fit, SecondDifference, PerParticle };
// The word of `records --what`: "energy", "fit", "second-difference", "per-particle";
// false for another word.
bool plotWhatOf(const std::string& word, PlotWhat* what);

struct PlotOptions {
    PlotWhat what = PlotWhat::FitAndSecondDifference;
    bool reference = false;     // mark each row's reference energy and its verdict
    bool labelMagic = false;    // write N beside the points of the magic sizes
};

// What one run of the neighbour check took.
struct NeighbourCheckRun {
    long quenches = 0;    // candidates relaxed
    double seconds = 0.0;
    int threads = 1;
};

// The overview's rows, with the record files' positions they were judged with.
class Overview {
public:
    // The rows of every size with a record in entries (index = size, as readOverviewTable
    // gives them; sizes past kLargestRecordSize are none), in rising size; the record files
    // are read from folder ("." or the table's folder) on up to `threads` threads.
    // reference may be empty.
    Overview(const std::vector<double>& entries, const std::string& folder,
             const std::map<int, double>& reference, int threads);
    Overview(const Overview& other);
    Overview& operator=(const Overview& other);
    Overview(Overview&&) noexcept;
    Overview& operator=(Overview&&) noexcept;
    ~Overview();

    std::vector<OverviewRow> rows() const;
    // The rows of sizes first..last alone; each keeps what was judged with the sizes
    // beside it (the pair-energy rule, the neighbour check).
    Overview sizes(int first, int last) const;

    // The neighbour check of `records --check-neighbours` on the sizes first..last: for
    // each, the record of N+1 less each of its three least bound particles and the record
    // of N-1 plus a particle at each of its three best growth sites, relaxed as the search's
    // table pass relaxes them (a neighbour outside first..last serves as well); the size is
    // beaten when one comes out below its record by more than 1e-6. The sizes are checked
    // on up to `threads` threads. It only reads: nothing is recorded.
    NeighbourCheckRun checkNeighbours(int first, int last, int threads);

    // The overview as the records command writes it: an aligned table with a header line
    // (then the sizes that break the pair-energy rule) and the summary line under it; CSV
    // with a header line; one JSON object naming tableName. withNeighbours adds what the
    // neighbour check found.
    std::string text(bool withReference, bool withNeighbours = false) const;
    std::string summaryLine(bool withReference, bool withNeighbours = false) const;
    std::string csv(bool withNeighbours = false) const;
    std::string json(const std::string& tableName, bool withNeighbours = false) const;
    // The neighbour check's counts in one phrase: "pair-energy rule: 2 of 40 judged fail;
    // beaten by a neighbour's record: 1 of 41 checked (N = 45)".
    std::string neighbourCheckPhrase() const;
    // One line naming the sizes whose record file is missing, unreadable or of the wrong
    // size; empty when the folder holds every record (the records command's status 0).
    std::string recordFileTrouble() const;

    // The plot the options ask for into path (.png, .svg or .pdf, written atomically) of
    // width x height (kSmallestFigureSide to kLargestFigureSide). clusterlab::Error when
    // the rows are too few for it or the file cannot be written.
    void writePlots(const std::string& path, int width, int height, const PlotOptions& options) const;

private:
    friend class TableComparison;
    struct Rows;
    std::unique_ptr<Rows> rows_;
};

// Two tables side by side (`records A --compare B`): per size both records, A - B, which
// is lower (the same within 1e-6, A, B, A only, B only) and how each record file stands.
class TableComparison {
public:
    TableComparison(const Overview& a, const Overview& b);
    TableComparison(const TableComparison& other);
    TableComparison& operator=(const TableComparison& other);
    ~TableComparison();

    std::string text() const;
    std::string csv() const;
    std::string json(const std::string& nameA, const std::string& nameB) const;
    // The summary line under the text, naming both tables with their record files' summary.
    std::string summaryLine(const std::string& nameA, const std::string& nameB) const;

private:
    struct Sizes;
    std::unique_ptr<Sizes> sizes_;
};

}  // namespace clusterlab
