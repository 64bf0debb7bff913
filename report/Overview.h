#pragma once
// What the best-energy table holds, size by size, as a researcher checks it after a
// night of searching: each record's energy and energy per particle, whether its record
// file is there and agrees, the structure the analysis finds in it, how it stands
// against a list of reference energies, and the sizes whose record cannot be a minimum.

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "cluster/BestEnergyTable.h"
#include "common/Positions.h"
#include "report/Figure.h"
#include "records/PairRule.h"
#include "records/RecordService.h"

namespace report {

// The best-energy table as the overview reads it: the entries through the table's own
// quiet reader, then what the file holds that a table our programs write never does.
// False with *why ("TABLE: ...", one line) when the file cannot be read or is not a
// table at all: no line of it reads as "size energy", or more of its lines do not than
// do (a text, a picture). Otherwise true with *damage empty for a whole table, or one
// line in English ("TABLE: a damaged table, ...") saying what is wrong with it: lines
// that give no entry (not "size energy", a size outside the table, a size given twice),
// positive entries, sizes with no line, a file cut short. Entries of 0 are no record
// and no damage.
bool readTable(const std::string& path, std::vector<double>* entries, std::string* damage, std::string* why);
// The judgement of readTable on a read already made: true when the read is a table,
// with *damage as above (without the name: "a damaged table, ...").
bool judgeTableRead(const cluster::TableReadReport& report, const std::vector<double>& entries, std::string* damage,
                    std::string* why);

// A reference as a researcher keeps one: a reference list (readReferenceList), or a
// best-energy table such as another folder's TabPot.dat, told from a list by what it
// holds: the line of size 0 or 1, which every table has and no reference list can. A
// table's records are the reference; its sizes without one (its 0 lines) have none. *isTable
// says which it was; *damage is readTable's line for a damaged table (empty otherwise).
// False with *why as readReferenceList's, or readTable's for a file read as a table.
bool readReference(const std::string& path, std::map<int, double>* out, bool* isTable, std::string* damage,
                   std::string* why);

// How a record file stands beside its table entry.
enum class RecordFileCheck {
    Agrees,       // there, of the right size, its energy within kAgreement of the table's
    Missing,      // no such file
    Unreadable,   // there but not a cluster file we can read
    WrongSize,    // a cluster of another size
    Differs,      // its energy is not the table's
};
const char* checkName(RecordFileCheck c);   // "ok", "missing", "unreadable", "wrong size", "differs"

enum class Verdict { None, At, Above, Below };   // None: no reference for the size
const char* verdictName(Verdict v);              // "", "at", "above", "below"

struct Row {
    int n = 0;
    double energy = 0.0;                // the table's entry
    std::string recordFile;             // da%03d.000 beside the table
    RecordFileCheck check = RecordFileCheck::Missing;
    std::string why;                    // for Unreadable: the reader's line
    double fileEnergy = 0.0;            // the record file's energy, as the viewer computes it
    int type = -1;                      // structure type T of the record file, -1 unknown
    std::string label;                  // its label (IC, IR, FU, FR, CB or empty)
    Verdict verdict = Verdict::None;
    double reference = 0.0;             // with a verdict: the reference energy
    // The record of n+1 less its least bound particle, before any relaxation: when lower
    // than this size's record it is a better cluster of n at once. Only computed for a
    // size that breaks the pair-energy rule; 0 when not known.
    double fromAbove = 0.0;
    bool breaksPairRule = false;        // its average pair energy lies above that of n+1
    bool pairRuleJudged = false;        // n+1 has an entry the rule compares with
    Positions positions;                // of the record file, when it was read
    // The neighbour check (clustertool records --check-neighbours), made by the command:
    // the records of n+1 less each of its least bound particles and of n-1 plus a particle
    // at each of its best sites, relaxed as the search's table pass relaxes them.
    bool neighboursChecked = false;     // at least one such candidate was relaxed
    double neighbourLowest = 0.0;       // the lowest candidate's relaxed energy
    bool beatenByNeighbour = false;     // neighbourLowest below the record by more than 1e-6
    int beatenBy = 0;                   // then the neighbour it came from: n+1 or n-1
};

// The rows of every size with a record in table (kBestEnergyCount entries), in rising
// size; the record files are read from folder ("." or the table's folder) on up to
// `threads` threads. reference may be empty.
std::vector<Row> overview(const std::vector<double>& table, const std::string& folder,
                          const std::map<int, double>& reference, int threads);

// Marks the sizes whose record breaks the pair-energy rule against the next size's
// record (both in rows), with the energy of the next record less its least bound
// particle where that record file was read. A next size whose record file differs from
// its entry is not compared with: the entry is not the cluster the folder holds; a size
// compared with its next is pairRuleJudged. Called by overview; public for tests.
void markPairRuleBreaks(std::vector<Row>& rows);

// The energy of positions less the particle that is least bound (whose pair energies
// with the others add up to the least negative sum), not relaxed.
double energyLessWeakestParticle(const Positions& positions);

struct Summary {
    int records = 0;
    int agree = 0, missing = 0, unreadable = 0, wrongSize = 0, differ = 0;
    int at = 0, above = 0, below = 0;
    std::vector<int> belowSizes, breakSizes;
    std::vector<int> missingSizes, unreadableSizes, wrongSizeSizes;
    // Of the neighbour check: the sizes the pair-energy rule was judged at, the sizes
    // with a candidate from a neighbour, and those a neighbour's candidate beats.
    int pairRuleJudged = 0, neighboursChecked = 0;
    std::vector<int> beatenSizes;
};
Summary summarize(const std::vector<Row>& rows);

// One line naming the sizes whose record file is missing, unreadable or of the wrong
// size (the records the folder does not hold), empty when there are none: the records
// command then ends with status 1. A file that differs from its entry is not counted:
// it is there and read, and the row says so.
std::string recordFileTrouble(const Summary& s);

// The three ways of showing the rows: an aligned table with a header line (then the
// sizes that break the pair-energy rule and the summary line), CSV with a header line,
// and one JSON object {"table": ..., "records": [...], "summary": {...}}. The energies of
// the CSV keep the table's 14 decimals, more where 14 would not read back as the same
// number, and exponent form where decimals cannot (csvEnergy); JSON gives 17 digits.
// withNeighbours adds what the neighbour check found, after everything else: columns of
// each row (the pair-energy rule: pass, fail or not judged; the neighbours: ok, beaten or
// none to build from; the lowest candidate's energy), the lines of the sizes a neighbour
// beats, and the counts of both in the summary.
std::string plainText(const std::vector<Row>& rows, bool withReference, bool withNeighbours = false);
std::string summaryLine(const Summary& s, bool withReference, bool withNeighbours = false);
std::string csvText(const std::vector<Row>& rows, bool withNeighbours = false);
std::string csvEnergy(double energy);
std::string jsonText(const std::string& tableName, const std::vector<Row>& rows, bool withNeighbours = false);
// The counts of the neighbour check in one phrase: "pair-energy rule: 2 of 40 judged
// fail; beaten by a neighbour's record: 1 of 41 checked (N = 45)".
std::string neighbourCheckPhrase(const Summary& s);

// ---- two tables side by side (clustertool records A --compare B) ------------------------
// Which of two tables holds the lower record of a size: the same (within kAgreement), A,
// B, or only one of them has a record.
enum class Lower { Same, A, B, OnlyA, OnlyB };
const char* lowerName(Lower l);   // "same", "A", "B", "A only", "B only"

struct ComparedSize {
    int n = 0;
    bool inA = false, inB = false;     // a record in that table
    double a = 0.0, b = 0.0;           // the records, where there are
    RecordFileCheck checkA = RecordFileCheck::Missing, checkB = RecordFileCheck::Missing;
    Lower lower = Lower::Same;
};

// The sizes with a record in either table's rows (each from overview()), in rising size.
std::vector<ComparedSize> compareRows(const std::vector<Row>& a, const std::vector<Row>& b);

struct CompareSummary {
    int sizes = 0, same = 0, lowerA = 0, lowerB = 0, onlyA = 0, onlyB = 0;
    std::vector<int> lowerASizes, lowerBSizes;
};
CompareSummary summarizeCompare(const std::vector<ComparedSize>& sizes);

// An aligned table with a header line (N, both energies, A - B, which is lower, how each
// record file stands beside its table), CSV with a header line, one JSON object; and the
// summary line under the table, naming both tables with their record files' summary.
std::string compareText(const std::vector<ComparedSize>& sizes);
std::string compareCsv(const std::vector<ComparedSize>& sizes);
std::string compareJson(const std::string& nameA, const std::string& nameB, const std::vector<ComparedSize>& sizes);
std::string compareSummaryLine(const std::string& nameA, const Summary& a, const std::string& nameB,
                               const Summary& b, const CompareSummary& s);

// ---- what the plots show ------------------------------------------------------------------
// Least squares of E(n) ~ a n + b n^(2/3) + c n^(1/3) + d over the rows; false when there
// are fewer than four sizes. coefficients = {a, b, c, d}.
bool smoothFit(const std::vector<Row>& rows, double coefficients[4]);
double smoothFitAt(const double coefficients[4], int n);

// E(n+1) + E(n-1) - 2 E(n) for every size whose two neighbours have records: the magic
// sizes stand out as peaks.
struct SecondDifference {
    int n;
    double value;
    int type;
};
std::vector<SecondDifference> secondDifferences(const std::vector<Row>& rows);

// The two plots of the rows into OUT (.png, .svg or .pdf, by its extension) of width x
// height (pixels for PNG, points for SVG and PDF): the energy less the smooth fit, and
// the second difference, points marked by structure type with a legend. False with *why
// for an extension that cannot be written, too few sizes or a failed write.
bool writePlots(const std::vector<Row>& rows, const std::string& path, int width, int height,
                std::string* why);

// What a plot shows (clustertool records --what): by default the energy less the smooth
// fit above the second difference, on one x axis; or one of them alone, the energy, or
// the energy per particle, against N.
enum class PlotWhat { FitAndSecondDifference, Energy, Fit, SecondDifference, PerParticle };
// "energy", "fit", "second-difference", "per-particle"; false for another word.
bool plotWhatOf(const std::string& word, PlotWhat* what);

struct PlotOptions {
    PlotWhat what = PlotWhat::FitAndSecondDifference;
    bool reference = false;     // mark each row's reference energy and its verdict
    bool labelMagic = false;    // write N beside the points of the magic sizes
};

// A structure type in words, as a legend names it: the label the analysis gives read
// out ("icosahedral (IC)", "decahedral (IR)", "fcc (FU)", "hcp (FR)", "other 12-neighbour
// (CB)"), and what T = 0, T = 6 and a record file that could not be read mean.
std::string structureTypeName(int type, const std::string& label);

// The magic sizes: those that stand out as more stable than both neighbours, where the
// second difference E(N+1) + E(N-1) - 2 E(N) (see secondDifferences) is higher than at
// each neighbouring size it is known for, and above the mean of its magnitude over every
// size (small wiggles are no magic). In rising order.
std::vector<int> magicSizes(const std::vector<Row>& rows);

// The panels of the plot the options ask for. False with *why when the rows are too few
// for it (four sizes for the fit, three consecutive ones for the second difference).
bool plotPanels(const std::vector<Row>& rows, const PlotOptions& options, std::vector<Panel>* panels,
                std::string* why);
bool writePlots(const std::vector<Row>& rows, const std::string& path, int width, int height,
                const PlotOptions& options, std::string* why);

}  // namespace report
