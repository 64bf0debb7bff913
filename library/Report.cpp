// The report on a best-energy table (include/clusterlab/Report.h), on report/: the
// overview's rows, their texts and plots, two tables compared, and the neighbour check
// (library/NeighbourCheck.h); and the figures' names and sides (clusterlab/Figure.h).
#include "clusterlab/Report.h"

#include <utility>

#include "clusterlab/Error.h"
#include "cluster/BestEnergyTable.h"
#include "library/Internal.h"
#include "library/NeighbourCheck.h"
#include "report/Figure.h"
#include "report/Overview.h"

using cluster::kBestEnergyCount;

namespace clusterlab {

// The face states these limits as its own constants, so the build stops if they drift from the
// report library's: writePlots below tests a plot's sides against the face's pair before report/
// sees them.
static_assert(kSmallestFigureSide == report::kSmallestSide && kLargestFigureSide == report::kLargestSide,
              "the figures' sides");
// The largest size is one less than the number of entries, which fits a table indexed by size from
// 0: with 151 entries the last size would be 150.
static_assert(kLargestRecordSize == kBestEnergyCount - 1, "the table's sizes");

// The format found is thrown away; f is there because the lookup needs somewhere to put it.
bool isFigureName(const std::string& path)
{
    report::FigureFormat f;
    return report::figureFormatOf(path, &f);
}

// Damage is handed back beside the entries and does not throw by itself; an Error comes when the
// reader returns false, with its reason as the text.
OverviewTable readOverviewTable(const std::string& path)
{
    OverviewTable t;
    std::string why;
    if (!report::readTable(path, &t.entries, &t.damage, &why)) throw Error(why);
    return t;
}

Reference readReference(const std::string& path)
{
    Reference r;
    std::string why;
    if (!report::readReference(path, &r.energies, &r.isTable, &r.damage, &why)) throw Error(why);
    return r;
}

namespace {

// The last enumerator breaks out to the return below, which also gives a value outside the enum a
// defined answer. Without a default label, a compiler can warn when a new enumerator has no case
// here. Keep it in step with faceWhat, its inverse.
report::PlotWhat internalWhat(PlotWhat w)
{
    switch (w) {
    case PlotWhat::Energy: return report::PlotWhat::Energy;
    case PlotWhat::Fit: return report::PlotWhat::Fit;
    case PlotWhat::SecondDifference: return report::PlotWhat::SecondDifference;
    case PlotWhat::PerParticle: return report::PlotWhat::PerParticle;
    case PlotWhat::FitAndSecondDifference: break;
    }
    return report::PlotWhat::FitAndSecondDifference;
}

PlotWhat faceWhat(report::PlotWhat w)
{
    switch (w) {
    case report::PlotWhat::Energy: return PlotWhat::Energy;
    case report::PlotWhat::Fit: return PlotWhat::Fit;
    case report::PlotWhat::SecondDifference: return PlotWhat::SecondDifference;
    case report::PlotWhat::PerParticle: return PlotWhat::PerParticle;
    case report::PlotWhat::FitAndSecondDifference: break;
    }
    return PlotWhat::FitAndSecondDifference;
}

}  // namespace

// On an unknown word *what keeps the value it had, so a caller can set its default first.
bool plotWhatOf(const std::string& word, PlotWhat* what)
{
    report::PlotWhat w;
    if (!report::plotWhatOf(word, &w)) return false;
    *what = faceWhat(w);
    return true;
}

// Defined here and not in the class, so report::Row stays out of what users of the face compile
// against.
struct Overview::Rows {
    std::vector<report::Row> rows;
};

// The rows are worked out once, here; the other methods read or filter what this leaves in rows_.
Overview::Overview(const std::vector<double>& entries, const std::string& folder,
                   const std::map<int, double>& reference, int threads)
    : rows_(new Rows)
{
    rows_->rows = report::overview(entries, folder, reference, threads);
}

// A deep copy, so two overviews share no rows. The source must still hold its rows: one that was
// moved from has none to copy.
Overview::Overview(const Overview& other) : rows_(new Rows(*other.rows_)) {}

Overview& Overview::operator=(const Overview& other)
{
    // The new copy is made before reset frees the old rows, so if copying throws, this overview is
    // unchanged.
    if (this != &other) rows_.reset(new Rows(*other.rows_));
    return *this;
}

// Defaulted here, where Rows is complete: the pointer's deleter needs the full type.
Overview::Overview(Overview&&) noexcept = default;
Overview& Overview::operator=(Overview&&) noexcept = default;
Overview::~Overview() = default;

std::vector<OverviewRow> Overview::rows() const
{
    std::vector<OverviewRow> out;
    for (const report::Row& r : rows_->rows) out.push_back(detail::faceRow(r));
    return out;
}

// Both ends count: sizes(13, 55) keeps 13 and 55 themselves. A range that matches nothing gives an
// overview without rows, not an error.
Overview Overview::sizes(int first, int last) const
{
    Overview o(*this);
    std::vector<report::Row>& rows = o.rows_->rows;
    std::vector<report::Row> kept;
    // The rows are moved out of o's own copy, so this overview keeps its rows; their order stays
    // the same.
    for (report::Row& r : rows)
        if (r.n >= first && r.n <= last) kept.push_back(std::move(r));
    rows = std::move(kept);
    return o;
}

// Works on the rows held here and not on a copy, so whatever the check leaves in them is what
// text, csv, json and the summary read afterwards.
NeighbourCheckRun Overview::checkNeighbours(int first, int last, int threads)
{
    return detail::checkNeighbours(rows_->rows, first, last, threads);
}

std::string Overview::text(bool withReference, bool withNeighbours) const
{
    return report::plainText(rows_->rows, withReference, withNeighbours);
}

// The summary is made afresh on each call, so it follows the rows as they stand, also after
// checkNeighbours.
std::string Overview::summaryLine(bool withReference, bool withNeighbours) const
{
    return report::summaryLine(report::summarize(rows_->rows), withReference, withNeighbours);
}

std::string Overview::csv(bool withNeighbours) const { return report::csvText(rows_->rows, withNeighbours); }

std::string Overview::json(const std::string& tableName, bool withNeighbours) const
{
    return report::jsonText(tableName, rows_->rows, withNeighbours);
}

std::string Overview::neighbourCheckPhrase() const
{
    return report::neighbourCheckPhrase(report::summarize(rows_->rows));
}

std::string Overview::recordFileTrouble() const { return report::recordFileTrouble(report::summarize(rows_->rows)); }

// The sides are checked before anything is drawn, and both limits are themselves allowed. A
// failure in report/ comes out as an Error with its reason.
void Overview::writePlots(const std::string& path, int width, int height, const PlotOptions& options) const
{
    if (width < kSmallestFigureSide || height < kSmallestFigureSide || width > kLargestFigureSide ||
        height > kLargestFigureSide)
        throw Error("a plot is " + std::to_string(kSmallestFigureSide) + " to " + std::to_string(kLargestFigureSide) +
                    " wide and high, not " + std::to_string(width) + "x" + std::to_string(height));
    report::PlotOptions o;
    o.what = internalWhat(options.what);
    o.reference = options.reference;
    o.labelMagic = options.labelMagic;
    std::string why;
    if (!report::writePlots(rows_->rows, path, width, height, o, &why)) throw Error(why);
}

// The summaries of both tables are kept beside the size-by-size comparison because summaryLine
// needs all three.
struct TableComparison::Sizes {
    std::vector<report::ComparedSize> sizes;
    report::Summary a, b;
};

// Compared and summarized once, here; the overviews are not kept, so a later change to either does
// not alter this comparison. The order matters: a goes with nameA and b with nameB in the texts
// below.
TableComparison::TableComparison(const Overview& a, const Overview& b) : sizes_(new Sizes)
{
    sizes_->sizes = report::compareRows(a.rows_->rows, b.rows_->rows);
    sizes_->a = report::summarize(a.rows_->rows);
    sizes_->b = report::summarize(b.rows_->rows);
}

TableComparison::TableComparison(const TableComparison& other) : sizes_(new Sizes(*other.sizes_)) {}

TableComparison& TableComparison::operator=(const TableComparison& other)
{
    if (this != &other) sizes_.reset(new Sizes(*other.sizes_));
    return *this;
}

TableComparison::~TableComparison() = default;

std::string TableComparison::text() const { return report::compareText(sizes_->sizes); }

std::string TableComparison::csv() const { return report::compareCsv(sizes_->sizes); }

std::string TableComparison::json(const std::string& nameA, const std::string& nameB) const
{
    return report::compareJson(nameA, nameB, sizes_->sizes);
}

std::string TableComparison::summaryLine(const std::string& nameA, const std::string& nameB) const
{
    return report::compareSummaryLine(nameA, sizes_->a, nameB, sizes_->b, report::summarizeCompare(sizes_->sizes));
}

}  // namespace clusterlab
