/*
 * Turns a table of best energies by size into rows checked against record files, a reference and
 * the pair-energy rule, and renders them as text, CSV, JSON and plots. readTable and readReference
 * supply the numbers, overview builds the rows and fills them on several threads, and summarize
 * and the writers then only read them. The pair rule is judged after the threads have joined,
 * because it needs the positions of the next row. Rows stay in rising size throughout; the
 * differences, the magic sizes and the plots count on that order. Two such row lists can also be
 * compared size by size.
 */
#include "report/Overview.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <thread>

#include "cluster/Cluster.h"
#include "cluster/Energy.h"
#include "common/PairTerm.h"
#include "cluster/Limits.h"
#include "analysis/Neighbours.h"
#include "formats/Formats.h"
#include "formats/ReferenceList.h"
#include "numerics/LjFastSweep.h"
#include "platform/Platform.h"
#include "report/Figure.h"
#include "records/RecordService.h"

using cluster::Cluster;
using cluster::kBestEnergyCount;
using cluster::TableLineProblem;
using cluster::TableReadReport;
using cluster::tryLeerTabla;
using numerics::LjFastEnergyGradient;
using numerics::LjFastScratch;

using analysis::structureLabel;
using analysis::structureType;

using common::ljPairEnergy;

namespace report {

namespace {

// The format must hold exactly one conversion, and one for a double. The result is cut at 63
// characters, which is enough for %.17g: its longest output, such as -1.7976931348623157e+308, has
// 24.
std::string format(const char* f, double v)
{
    char b[64];
    std::snprintf(b, sizeof b, f, v);
    return b;
}

// printf into a string of whatever length the numbers need: an energy of -1e300 in
// fixed notation is some 300 characters.
std::string formatted(const char* f, ...)
{
    // The text is printed twice, first to measure it and then to write it. The first pass uses up
    // its argument list, so the second needs a copy taken beforehand.
    va_list a, b;
    va_start(a, f);
    va_copy(b, a);
    // The count leaves out the closing null. A negative result, an encoding error, gives an empty
    // string.
    const int n = std::vsnprintf(nullptr, 0, f, a);
    va_end(a);
    std::string out(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
    // The size passed is one more than the string's length because vsnprintf also writes a null;
    // that null lands on the string's own terminator.
    if (n > 0) std::vsnprintf(&out[0], out.size() + 1, f, b);
    va_end(b);
    return out;
}

// Numbers (sizes or line numbers) in rising order as "3, 7-9, 12", at most kListed
// pieces and then "and K more".
std::string numberList(const std::vector<long>& v)
{
    constexpr int kListed = 6;
    std::string out;
    int pieces = 0;
    // Each turn takes one run of consecutive numbers, from k to end. With 3, 7, 8, 9, 12 the runs
    // start at k = 0, 1 and 4 and give "3", ", 7-9" and ", 12".
    for (std::size_t k = 0; k < v.size();) {
        std::size_t end = k;
        while (end + 1 < v.size() && v[end + 1] == v[end] + 1) ++end;
        // Tested only when a further run exists, so a list of exactly six pieces ends without the
        // phrase. The count that follows is of the numbers left, not of the pieces.
        if (pieces == kListed) {
            out += " and " + std::to_string(v.size() - k) + " more";
            break;
        }
        out += (pieces++ ? ", " : "") + std::to_string(v[k]);
        // A run of two is written "7, 8", since a dash would save nothing; it still counts as one
        // piece.
        if (end > k) out += (end == k + 1 ? ", " : "-") + std::to_string(v[end]);
        k = end + 1;
    }
    return out;
}

// Reads the record file of a row: its cluster made as the viewer makes it, its energy
// in the viewer's pair order, and its structure.
void examineRecordFile(Row& r)
{
    // Asked before loading, so that an absent file is told apart from one that is there but cannot
    // be read.
    if (!platform::fileStamp(r.recordFile).exists) {
        r.check = RecordFileCheck::Missing;
        return;
    }
    // Read once, as the viewer opens it (the reader and the analysis of a load); a file
    // with fewer particle lines than its header announces is no record.
    std::unique_ptr<Cluster> c = formats::loadClusterFile(r.recordFile, &r.why);
    if (!c) {
        r.check = RecordFileCheck::Unreadable;
        return;
    }
    // A short file is refused before its size is compared, so a header announcing the right count
    // does not let it pass as a record.
    if (c->particleLinesRead < c->particleCount) {
        r.check = RecordFileCheck::Unreadable;
        r.why = r.recordFile + " is cut short: " + std::to_string(c->particleLinesRead) + " of " +
                std::to_string(c->particleCount) + " particle lines";
        return;
    }
    // The positions are not taken over from a cluster of another size, and neither energy nor
    // structure is worked out for it.
    if (c->particleCount != r.n) {
        r.check = RecordFileCheck::WrongSize;
        r.why = "holds " + std::to_string(c->particleCount) + " particles";
        return;
    }
    // Kept in the row because markPairRuleBreaks later takes a particle away from this cluster to
    // judge the row one size below.
    r.positions = c->positions;
    // The energy is compared with the table's within records::kAgreement, so the lane sweep's sum
    // (the same pair terms in another order) serves, at a fraction of the all-pairs loop's
    // time: a full table is some 700 million pairs.
    std::vector<double> g(3 * c->positions.size());
    // Local to the call, so rows examined at the same time on different threads share no work
    // space.
    LjFastScratch scratch;
    // The count passed is that of the coordinates, three for each particle, not that of the
    // particles. The gradient written to g is not used; only the energy is kept.
    r.fileEnergy = LjFastEnergyGradient(static_cast<int>(g.size()), c->positions.data(), g.data(), scratch);
    r.type = structureType(*c);
    r.label = structureLabel(*c);
    // An energy that is not finite counts as a difference, as does one further from the table than
    // the tolerance. The energy, type and label are set by now in both cases, so a row that
    // differs can still show them.
    r.check = std::isfinite(r.fileEnergy) && std::fabs(r.fileEnergy - r.energy) <= records::kAgreement
                  ? RecordFileCheck::Agrees
                  : RecordFileCheck::Differs;
}

std::string jsonString(const std::string& s)
{
    std::string out = "\"";
    for (const char ch : s) {
        // Where char is signed, bytes from 0x80 up are negative and would pass the test for being
        // below 0x20; the cast keeps the bytes of UTF-8 letters out of the escapes.
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') { out += '\\'; out += ch; }
        else if (c < 0x20 || c == 0x7f) { char b[8]; std::snprintf(b, sizeof b, "\\u%04x", c); out += b; }
        else out += ch;
    }
    return out + "\"";
}

// JSON has no notation for infinity or NaN, so these become null. Seventeen significant digits are
// enough for a reader to get the same double back.
std::string jsonNumber(double v)
{
    if (!std::isfinite(v)) return "null";
    return format("%.17g", v);
}

// CSV fields are quoted when they hold a comma, a quote or a line end.
std::string csvField(const std::string& s)
{
    if (s.find_first_of(",\"\n\r") == std::string::npos) return s;
    std::string out = "\"";
    // A quote inside a quoted field is doubled: a"b becomes "a""b".
    for (const char c : s) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// Writes each size out, without joining runs as numberList does. The JSON writers put the result
// between brackets as an array, where "7-9" would not be a list of numbers.
std::string sizeList(const std::vector<int>& sizes)
{
    std::string s;
    for (std::size_t k = 0; k < sizes.size(); ++k) s += (k ? ", " : "") + std::to_string(sizes[k]);
    return s;
}

// Where the candidate that beats a row's record came from, as the search's table pass
// names it; empty for a row no neighbour beats.
const char* beatenFromName(const Row& r)
{
    // beatenBy is the size of the neighbour whose record gave the better candidate: for N = 38, a
    // value of 39 is "neighbour up" and 37 is "neighbour down".
    if (!r.beatenByNeighbour) return "";
    return r.beatenBy > r.n ? "neighbour up" : "neighbour down";
}

// What the record files of a summary are: "7 agree, 1 missing".
std::string recordFilesPhrase(const Summary& s)
{
    // The agreeing files are named even when there are none; the other kinds appear only when they
    // occur.
    std::string out = std::to_string(s.agree) + " agree";
    if (s.missing) out += ", " + std::to_string(s.missing) + " missing";
    if (s.unreadable) out += ", " + std::to_string(s.unreadable) + " unreadable";
    if (s.wrongSize) out += ", " + std::to_string(s.wrongSize) + " of the wrong size";
    if (s.differ) out += ", " + std::to_string(s.differ) + " differ from the table";
    return out;
}

}  // namespace

// These words go into the text table, the CSV and the JSON alike, so changing one changes what
// programs reading those outputs see.
const char* checkName(RecordFileCheck c)
{
    switch (c) {
    case RecordFileCheck::Agrees: return "ok";
    case RecordFileCheck::Missing: return "missing";
    case RecordFileCheck::Unreadable: return "unreadable";
    case RecordFileCheck::WrongSize: return "wrong size";
    case RecordFileCheck::Differs: return "differs";
    }
    return "?";
}

// No verdict gives an empty word. The writers test for Verdict::None themselves and put a dash,
// empty fields or no keys in its place.
const char* verdictName(Verdict v)
{
    switch (v) {
    case Verdict::None: return "";
    case Verdict::At: return "at";
    case Verdict::Above: return "above";
    case Verdict::Below: return "below";
    }
    return "?";
}

// Tells a table with faults from something that is no table. False, with *why, is for the second
// alone; a damaged table returns true with its faults listed in *damage, and a sound one returns
// true with *damage empty. When the result is false, *damage is left as it was.
bool judgeTableRead(const TableReadReport& report, const std::vector<double>& entries, std::string* damage,
                    std::string* why)
{
    std::vector<long> unreadable, outside, twice;
    // Any kind that is neither unreadable nor out of range is taken as a repeated size. numberList
    // joins runs only in rising order, so this counts on the problems being listed in the order of
    // their lines.
    for (const TableLineProblem& p : report.problems)
        (p.kind == TableLineProblem::Kind::Unreadable   ? unreadable
         : p.kind == TableLineProblem::Kind::OutOfRange ? outside
                                                        : twice)
            .push_back(p.line);
    // A text or a picture read as a table gives few entries or none: it is no table.
    if (report.entries == 0 || static_cast<long>(unreadable.size()) > report.entries) {
        // Entries and problem lines together make the total in the message: with 2 entries and 5
        // problems, all of them unreadable, it says that 5 of its 7 lines do not read.
        const long lines = report.entries + static_cast<long>(report.problems.size());
        *why = "not a best-energy table (" +
               (report.entries == 0 ? std::string("no line of it reads as 'size energy'")
                                    : std::to_string(unreadable.size()) + " of its " + std::to_string(lines) +
                                          " lines do not read as 'size energy'") +
               ")";
        return false;
    }
    std::vector<long> positive, unnamed;
    // The largest size that some line names, or -1 when there is none. It divides gaps inside the
    // table from a missing end.
    long last = -1;
    for (std::size_t n = 0; n < report.named.size(); ++n)
        if (report.named[n]) last = static_cast<long>(n);
    // Sizes left out up to the last named one are gaps; those after it are reported once, as a
    // cut. Of ten sizes with 3, 8 and 9 unnamed, 3 is listed as a gap and the table is "cut short
    // after N = 7".
    for (long n = 0; n <= last; ++n) {
        if (!report.named[static_cast<std::size_t>(n)]) unnamed.push_back(n);
        else if (static_cast<std::size_t>(n) < entries.size() && entries[static_cast<std::size_t>(n)] > 0.0)
            positive.push_back(n);
    }
    std::vector<std::string> parts;
    const auto lines = [](const std::vector<long>& v) { return (v.size() == 1 ? "line " : "lines ") + numberList(v); };
    if (!unreadable.empty())
        parts.push_back(lines(unreadable) + (unreadable.size() == 1 ? " does" : " do") + " not read as 'size energy'");
    // The range in the message comes from the length of named, which has one place for each size
    // allowed.
    if (!outside.empty())
        parts.push_back(lines(outside) + " name" + (outside.size() == 1 ? "s" : "") + " a size outside 0.." +
                        std::to_string(static_cast<long>(report.named.size()) - 1));
    if (!twice.empty())
        parts.push_back(lines(twice) + " repeat" + (twice.size() == 1 ? "s" : "") +
                        " a size (the lower energy counts)");
    if (!positive.empty())
        parts.push_back("a positive energy for N = " + numberList(positive) + " (read as no record)");
    if (!unnamed.empty()) parts.push_back("no line gives N = " + numberList(unnamed));
    // A last line without a line end is evidence of a cut by itself, so it is reported even when
    // each size up to the end has been named.
    if (last + 1 < static_cast<long>(report.named.size()))
        parts.push_back("cut short after N = " + std::to_string(last) +
                        (report.lastLineEnded ? "" : ", its last line without a line end"));
    else if (!report.lastLineEnded)
        parts.push_back("cut short: its last line has no line end");
    // Cleared only now that the text is known to be a table. With no faults it stays empty, which
    // is how callers recognise an undamaged read.
    damage->clear();
    for (std::size_t k = 0; k < parts.size(); ++k)
        *damage += (k ? "; " : "a damaged table, read as far as it goes: ") + parts[k];
    return true;
}

// Reads a table into one energy for each size, with the index as the size. On failure only *why is
// written, so the caller's earlier entries and damage text survive. On success *damage may still
// hold faults that the caller should show.
bool readTable(const std::string& path, std::vector<double>* entries, std::string* damage, std::string* why)
{
    // Zero stands for no record: overview and readReference accept only energies below zero.
    std::vector<double> read(kBestEnergyCount, 0.0);
    TableReadReport report;
    std::string reason;
    if (!tryLeerTabla(path, read.data(), kBestEnergyCount, &report, &reason) ||
        !judgeTableRead(report, read, damage, &reason)) {
        *why = path + ": " + reason;
        return false;
    }
    if (!damage->empty()) *damage = path + ": " + *damage;
    *entries = std::move(read);
    return true;
}

// Tries the file as a plain reference list first and as a best-energy table second. *isTable says
// which of the two it was. Damage is reported only for a table, since a list with a bad line is
// refused as a list.
bool readReference(const std::string& path, std::map<int, double>* out, bool* isTable, std::string* damage,
                   std::string* why)
{
    *isTable = false;
    damage->clear();
    std::string listWhy;
    if (formats::readReferenceList(path, out, &listWhy)) return true;
    // Not a list: a table is read as such when it holds what only a table holds. A file
    // that could not be read at all (missing, no regular file, too long) was refused
    // before any line, and is no table either.
    std::vector<double> entries(kBestEnergyCount, 0.0);
    TableReadReport report;
    std::string reason;
    // A message starting with the path and ": line " shows that the reader got as far as the
    // lines; the 7 is the length of ": line ". The test rests on the wording of
    // readReferenceList's messages: if that changed, tables would no longer be accepted as
    // references.
    const bool readable = platform::fileKind(path) == platform::FileKind::regular &&
                          listWhy.compare(0, path.size() + 7, path + ": line ") == 0;
    if (!readable || !tryLeerTabla(path, entries.data(), kBestEnergyCount, &report, &reason)) {
        *why = listWhy;
        return false;
    }
    // Every table our programs write has the lines of sizes 0 and 1 (never records).
    const bool tableOnly = report.named.size() > 1 && (report.named[0] || report.named[1]);
    // Without a line for size 0 or 1 this is more likely a list with a mistake in it, so the list
    // reader's own message, which names the line, is the one passed on.
    if (!tableOnly) {
        *why = listWhy;
        return false;
    }
    if (!judgeTableRead(report, entries, damage, &reason)) {
        *why = path + ": " + reason;
        return false;
    }
    if (!damage->empty()) *damage = path + ": " + *damage;
    // Built apart and then moved over *out, so nothing that the failed attempt at a list may have
    // put there is mixed with the table's energies.
    std::map<int, double> list;
    // Starts at 2 because sizes 0 and 1 are never records, and takes only energies below zero,
    // since the others mean no record.
    for (int n = 2; n < kBestEnergyCount; ++n)
        if (entries[static_cast<std::size_t>(n)] < 0.0) list.emplace(n, entries[static_cast<std::size_t>(n)]);
    *out = std::move(list);
    *isTable = true;
    return true;
}

// The energy of the cluster after its least bound particle is taken out, the others staying where
// they are. The energies of all pairs are summed once, then the share of that particle is
// subtracted. With three particles whose pairs each give -1, the total is -3, each particle's
// share is -2, and -1 is left: the one remaining pair.
double energyLessWeakestParticle(const Positions& positions)
{
    const std::size_t n = positions.size();
    std::vector<double> binding(n, 0.0);
    double total = 0.0;
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j) {
            const Point3& a = positions[i];
            const Point3& b = positions[j];
            const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
            // The pair energy takes the squared distance, so no square root is needed.
            const double v = ljPairEnergy(dx * dx + dy * dy + dz * dz);
            // Each pair counts in full for both of its particles, so taking one particle's sum
            // from the total removes exactly the pairs it belongs to.
            binding[i] += v;
            binding[j] += v;
            total += v;
        }
    // Needed before the next line: the maximum of an empty range is its end, which may not be
    // read.
    if (n == 0) return 0.0;
    // Binding energies are negative, so the least bound particle is the one with the largest sum.
    return total - *std::max_element(binding.begin(), binding.end());
}

// Judges each row by the next one, so the rows must be in rising size and their record files
// already examined. The last row has no successor and is not judged.
void markPairRuleBreaks(std::vector<Row>& rows)
{
    for (std::size_t k = 0; k + 1 < rows.size(); ++k) {
        Row& r = rows[k];
        const Row& up = rows[k + 1];
        // The rule compares sizes n and n + 1, so a gap in the table leaves the row unjudged. So
        // does a neighbour whose file contradicts its table energy; a neighbour with no usable
        // file is still judged by, since only the table energies are compared.
        if (up.n != r.n + 1 || up.check == RecordFileCheck::Differs) continue;
        r.pairRuleJudged = true;
        r.breaksPairRule = records::breaksPairRule(r.n, r.energy, up.energy);
        // The removal needs the neighbour's positions, and those must be of the energy in the
        // table, so it is done only when that file agrees. The writers read 0.0 in fromAbove as no
        // value.
        if (r.breaksPairRule && up.check == RecordFileCheck::Agrees)
            r.fromAbove = energyLessWeakestParticle(up.positions);
    }
}

// Makes one row for each size with a record, adds the verdict on the reference, then has the
// record files examined in parallel and the pair rule judged. The rows come out in rising size,
// which the later steps need. Without a reference entry for a size its verdict is left at its
// default.
std::vector<Row> overview(const std::vector<double>& table, const std::string& folder,
                          const std::map<int, double>& reference, int threads)
{
    std::vector<Row> rows;
    for (int n = 1; n < static_cast<int>(table.size()) && n < kBestEnergyCount; ++n) {
        // Written as a negated comparison so that a NaN is skipped as well as zero and positive
        // values.
        if (!(table[static_cast<std::size_t>(n)] < 0.0)) continue;
        Row r;
        r.n = n;
        r.energy = table[static_cast<std::size_t>(n)];
        r.recordFile = records::recordFileIn(folder, n);
        const auto ref = reference.find(n);
        if (ref != reference.end()) {
            r.reference = ref->second;
            const double d = r.energy - r.reference;
            // Within the tolerance the record counts as at the reference. Beyond it the sign
            // decides: energies are negative, so a positive difference means that the record lies
            // higher, and is worse.
            r.verdict = std::fabs(d) <= records::kAgreement ? Verdict::At : d > 0 ? Verdict::Above : Verdict::Below;
        }
        rows.push_back(std::move(r));
    }
    // The record files are read and analysed on several threads: a full table is some
    // 1600 clusters of up to 1612 particles, each energy over all pairs.
    std::atomic<std::size_t> next{0};
    // Each worker takes the next index until none is left. The atomic increment gives every row to
    // one worker only, so the rows need no lock, provided the vector does not change size
    // meanwhile. Taking them one at a time also evens out the work, as the time grows with the
    // cluster.
    const auto work = [&] {
        for (std::size_t k; (k = next++) < rows.size();) examineRecordFile(rows[k]);
    };
    std::vector<std::thread> pool;
    // At least one worker, whatever number was asked for, and no more than there are rows: 8
    // threads for 3 rows make 3 workers.
    const int count = std::max(1, std::min<int>(threads, static_cast<int>(rows.size())));
    // Counts from 1 because the calling thread is the first worker, through the direct call to
    // work.
    for (int t = 1; t < count; ++t) pool.emplace_back(work);
    work();
    // No row may be read before this: the next step looks at the positions of neighbouring rows,
    // which other threads may have filled.
    for (std::thread& t : pool) t.join();
    markPairRuleBreaks(rows);
    return rows;
}

// Counts the rows by file check, by verdict and by the two neighbour tests. These are independent,
// so one row can add to several of them. The size lists follow the order of the rows.
Summary summarize(const std::vector<Row>& rows)
{
    Summary s;
    for (const Row& r : rows) {
        ++s.records;
        switch (r.check) {
        case RecordFileCheck::Agrees: ++s.agree; break;
        case RecordFileCheck::Missing: ++s.missing; s.missingSizes.push_back(r.n); break;
        case RecordFileCheck::Unreadable: ++s.unreadable; s.unreadableSizes.push_back(r.n); break;
        case RecordFileCheck::WrongSize: ++s.wrongSize; s.wrongSizeSizes.push_back(r.n); break;
        case RecordFileCheck::Differs: ++s.differ; break;
        }
        if (r.verdict == Verdict::At) ++s.at;
        if (r.verdict == Verdict::Above) ++s.above;
        if (r.verdict == Verdict::Below) {
            ++s.below;
            s.belowSizes.push_back(r.n);
        }
        if (r.breaksPairRule) s.breakSizes.push_back(r.n);
        if (r.pairRuleJudged) ++s.pairRuleJudged;
        if (r.neighboursChecked) ++s.neighboursChecked;
        if (r.beatenByNeighbour) s.beatenSizes.push_back(r.n);
    }
    return s;
}

// The totals are the rows actually judged or checked, not all records, so "0 of 0" means that the
// test was not made rather than passed.
std::string neighbourCheckPhrase(const Summary& s)
{
    std::string out = "pair-energy rule: " + std::to_string(s.breakSizes.size()) + " of " +
                      std::to_string(s.pairRuleJudged) + " judged fail";
    out += "; beaten by a neighbour's record: " + std::to_string(s.beatenSizes.size()) + " of " +
           std::to_string(s.neighboursChecked) + " checked";
    // numberList takes longs, hence the copy; it joins runs of sizes and cuts a long list short.
    if (!s.beatenSizes.empty())
        out += " (N = " + numberList(std::vector<long>(s.beatenSizes.begin(), s.beatenSizes.end())) + ")";
    return out;
}

// Writes the table with a heading, then a sentence for each record that fails the pair rule and,
// if asked for, for each one beaten by a neighbour. Heading and rows repeat the same column
// widths, so a change to one format needs the same change in the other.
std::string plainText(const std::vector<Row>& rows, bool withReference, bool withNeighbours)
{
    // The verdict is the last column unless the neighbour check's follow it: then it is
    // as wide as its widest word.
    const int verdictWidth = withNeighbours ? 17 : 0;
    std::string out;
    out += formatted("%5s %18s %12s  %-12s %-10s %2s %-5s", "N", "energy", "E/N", "record", "check", "T", "label");
    // The star takes the column width from the argument before the text. The 17 is the length of
    // "BELOW: NEW RECORD"; a width of 0 adds no padding.
    if (withReference) out += formatted(" %18s %14s  %-*s", "reference", "difference", verdictWidth, "verdict");
    if (withNeighbours) out += formatted("  %-4s %-9s %18s", "pair", "neighbour", "neighbour best");
    out += "\n";
    for (const Row& r : rows) {
        // Missing values are written as a dash, so that no column is blank.
        const std::string type = r.type < 0 ? "-" : std::to_string(r.type);
        out += formatted("%5d %18.9f %12.7f  %-12s %-10s %2s %-5s", r.n, r.energy, r.energy / r.n,
                         r.recordFile.c_str(), checkName(r.check), type.c_str(),
                         r.label.empty() ? "-" : r.label.c_str());
        if (withReference) {
            if (r.verdict == Verdict::None)
                out += formatted(" %18s %14s  %-*s", "-", "-", verdictWidth, "-");
            else
                out += formatted(" %18.9f %14.9f  %-*s", r.reference, r.energy - r.reference, verdictWidth,
                                 r.verdict == Verdict::Below ? "BELOW: NEW RECORD" : verdictName(r.verdict));
        }
        if (withNeighbours) {
            // A row that was not judged gets a dash, which keeps "not tested" apart from "pass";
            // the neighbour column does the same.
            const char* pair = !r.pairRuleJudged ? "-" : r.breaksPairRule ? "FAIL" : "pass";
            const char* beaten = !r.neighboursChecked ? "-" : r.beatenByNeighbour ? "BEATEN" : "ok";
            out += formatted("  %-4s %-9s ", pair, beaten);
            out += r.neighboursChecked ? formatted("%18.9f", r.neighbourLowest) : formatted("%18s", "-");
        }
        // Trailing blanks of the last column are not part of the table.
        while (!out.empty() && out.back() == ' ') out.pop_back();
        out += "\n";
    }
    for (const Row& r : rows) {
        if (!r.breaksPairRule) continue;
        out += formatted("N=%d: the average pair energy %.9f lies above that of N=%d, so this record is not the "
                         "minimum of %d",
                         r.n, records::averagePairEnergy(r.n, r.energy), r.n + 1, r.n);
        // The energy is that of the larger cluster with one particle removed and nothing moved, so
        // it is given as unrelaxed.
        if (r.fromAbove != 0.0)
            out += formatted("; the record of %d less its least bound particle gives %.9f unrelaxed", r.n + 1,
                             r.fromAbove);
        out += "\n";
    }
    if (withNeighbours)
        for (const Row& r : rows) {
            if (!r.beatenByNeighbour) continue;
            // A candidate from the size above lost a particle and one from below gained one: for N
            // = 38 beaten by 39, the line reads "the record of 39 less a particle". The second
            // figure is how much lower the candidate lies.
            out += formatted("N=%d: the record of %d %s a particle relaxes to %.9f, %.9f below this record\n", r.n,
                             r.beatenBy, r.beatenBy > r.n ? "less" : "plus", r.neighbourLowest,
                             r.energy - r.neighbourLowest);
        }
    return out;
}

// Empty when there is nothing to say, so callers can test the result. Files whose energy differs
// from the table are not counted in this text; summaryLine mentions them through
// recordFilesPhrase.
std::string recordFileTrouble(const Summary& s)
{
    std::vector<std::string> parts;
    const auto add = [&](const std::vector<int>& sizes, const char* what) {
        if (!sizes.empty()) parts.push_back(std::string(what) + " for N = " + numberList(std::vector<long>(sizes.begin(), sizes.end())));
    };
    add(s.missingSizes, "missing");
    add(s.unreadableSizes, "unreadable");
    add(s.wrongSizeSizes, "of the wrong size");
    if (parts.empty()) return {};
    // Adds up the same three kinds that are listed after it, so the number matches the sizes
    // named.
    const int count = s.missing + s.unreadable + s.wrongSize;
    std::string out = std::to_string(count) + (count == 1 ? " record file does" : " record files do") +
                      " not hold the table's record: ";
    for (std::size_t k = 0; k < parts.size(); ++k) out += (k ? "; " : "") + parts[k];
    return out;
}

// The whole overview in one line. Sizes below the reference are listed in full and in capitals,
// since they are new records; the reference and neighbour parts appear only when asked for.
std::string summaryLine(const Summary& s, bool withReference, bool withNeighbours)
{
    std::string out = std::to_string(s.records) + (s.records == 1 ? " record" : " records");
    out += "; record files: " + recordFilesPhrase(s);
    if (withReference) {
        out += "; reference: " + std::to_string(s.at) + " at, " + std::to_string(s.above) + " above";
        if (s.below)
            out += ", " + std::to_string(s.below) + " BELOW IT: NEW RECORD" + (s.below == 1 ? "" : "S") +
                   " FOR N = " + sizeList(s.belowSizes);
        else
            out += ", 0 below";
    }
    // Said even without the neighbour check, because overview judges this rule in any case.
    if (!s.breakSizes.empty())
        out += "; not minima by the pair-energy rule: N = " + sizeList(s.breakSizes);
    if (withNeighbours) out += "; " + neighbourCheckPhrase(s);
    return out;
}

std::string csvEnergy(double v)
{
    // Fixed notation with 14 decimals as in the table, with up to 17 where 14 do not give
    // the number back; beyond 1e21 fixed notation runs to hundreds of digits, and below
    // 1e-3 17 decimals may not hold the number: there the shortest exponent form that
    // gives it back.
    std::string text;
    // Each try is read back and kept only if it gives the same double. An energy such as
    // -44.326801 passes with 14 decimals, while 1/3 needs 16.
    if (std::fabs(v) < 1e21)
        for (int d = 14; d <= 17; ++d) {
            text = formatted("%.*f", d, v);
            if (std::strtod(text.c_str(), nullptr) == v) return text;
        }
    for (int d = 15; d <= 17; ++d) {
        text = formatted("%.*g", d, v);
        if (std::strtod(text.c_str(), nullptr) == v) return text;
    }
    // Seventeen significant digits give back any finite double, so only a NaN, which equals
    // nothing, gets this far; it is written as the library prints it.
    return text;
}

// One line for each row, with the same number of fields in all of them: a value that is absent
// leaves its field empty instead of dropping it. Energies go through csvEnergy so that they read
// back exactly.
std::string csvText(const std::vector<Row>& rows, bool withNeighbours)
{
    std::string out = "n,energy,energy_per_particle,record_file,check,file_energy,type,label,reference,"
                      "difference,verdict,breaks_pair_rule,next_less_weakest";
    out += withNeighbours ? ",pair_rule,neighbour_check,neighbour_lowest,neighbour_source\n" : "\n";
    for (const Row& r : rows) {
        // Only these two results come with an energy computed from the file; for the others the
        // field stays empty.
        const bool read = r.check == RecordFileCheck::Agrees || r.check == RecordFileCheck::Differs;
        out += std::to_string(r.n) + "," + csvEnergy(r.energy) + "," + csvEnergy(r.energy / r.n) + ",";
        out += csvField(r.recordFile) + "," + checkName(r.check) + ",";
        out += (read ? csvEnergy(r.fileEnergy) : "") + ",";
        out += (r.type < 0 ? "" : std::to_string(r.type)) + "," + r.label + ",";
        if (r.verdict != Verdict::None)
            out += csvEnergy(r.reference) + "," + csvEnergy(r.energy - r.reference) + "," + verdictName(r.verdict);
        else
            out += ",,";
        // This leading comma also ends the verdict field. The two commas written for a row without
        // a verdict plus this one make three empty fields: reference, difference and verdict.
        out += std::string(",") + (r.breaksPairRule ? "yes" : "no") + ",";
        out += r.fromAbove != 0.0 ? csvEnergy(r.fromAbove) : "";
        if (withNeighbours) {
            out += std::string(",") + (!r.pairRuleJudged ? "" : r.breaksPairRule ? "fail" : "pass");
            out += std::string(",") + (!r.neighboursChecked ? "" : r.beatenByNeighbour ? "beaten" : "ok");
            out += "," + (r.neighboursChecked ? csvEnergy(r.neighbourLowest) : std::string());
            out += std::string(",") + beatenFromName(r);
        }
        out += "\n";
    }
    return out;
}

// Writes the records and their summary as one JSON object. File energy and type are null when
// unknown, but the reference keys and next_less_weakest are left out altogether when a row has
// none, so readers must allow for absent keys.
std::string jsonText(const std::string& tableName, const std::vector<Row>& rows, bool withNeighbours)
{
    std::string out = "{\"table\": " + jsonString(tableName) + ",\n \"records\": [";
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const Row& r = rows[k];
        const bool read = r.check == RecordFileCheck::Agrees || r.check == RecordFileCheck::Differs;
        // The separator goes before each record but the first, so no comma is left after the last
        // one.
        out += k ? ",\n  " : "\n  ";
        out += "{\"n\": " + std::to_string(r.n) + ", \"energy\": " + jsonNumber(r.energy);
        out += ", \"energy_per_particle\": " + jsonNumber(r.energy / r.n);
        out += ", \"record_file\": " + jsonString(r.recordFile) + ", \"check\": \"" + checkName(r.check) + "\"";
        out += ", \"file_energy\": " + (read ? jsonNumber(r.fileEnergy) : std::string("null"));
        out += ", \"type\": " + (r.type < 0 ? std::string("null") : std::to_string(r.type));
        out += ", \"label\": " + jsonString(r.label);
        if (r.verdict != Verdict::None)
            out += ", \"reference\": " + jsonNumber(r.reference) + ", \"difference\": " +
                   jsonNumber(r.energy - r.reference) + ", \"verdict\": \"" + verdictName(r.verdict) + "\"";
        out += std::string(", \"breaks_pair_rule\": ") + (r.breaksPairRule ? "true" : "false");
        if (r.fromAbove != 0.0) out += ", \"next_less_weakest\": " + jsonNumber(r.fromAbove);
        if (withNeighbours) {
            out += std::string(", \"pair_rule\": ") +
                   (!r.pairRuleJudged ? "null" : r.breaksPairRule ? "\"fail\"" : "\"pass\"");
            out += std::string(", \"neighbour_check\": ") +
                   (!r.neighboursChecked ? "null" : r.beatenByNeighbour ? "\"beaten\"" : "\"ok\"");
            out += ", \"neighbour_lowest\": " + (r.neighboursChecked ? jsonNumber(r.neighbourLowest) : "null");
            out += ", \"neighbour_source\": " + (r.beatenByNeighbour ? jsonString(beatenFromName(r)) : "null");
        }
        out += "}";
    }
    // Worked out from the rows just written, so the summary cannot disagree with them.
    const Summary s = summarize(rows);
    out += rows.empty() ? "],\n" : "\n ],\n";
    out += " \"summary\": {\"records\": " + std::to_string(s.records) + ", \"agree\": " + std::to_string(s.agree) +
           ", \"missing\": " + std::to_string(s.missing) + ", \"unreadable\": " + std::to_string(s.unreadable) +
           ", \"wrong_size\": " + std::to_string(s.wrongSize) + ", \"differ\": " + std::to_string(s.differ) +
           ", \"at\": " + std::to_string(s.at) + ", \"above\": " + std::to_string(s.above) +
           ", \"below\": [" + sizeList(s.belowSizes) + "], \"breaks_pair_rule\": [" + sizeList(s.breakSizes) + "]";
    if (withNeighbours)
        out += ", \"pair_rule_judged\": " + std::to_string(s.pairRuleJudged) +
               ", \"pair_rule_fails\": " + std::to_string(s.breakSizes.size()) +
               ", \"neighbours_checked\": " + std::to_string(s.neighboursChecked) +
               ", \"neighbours_beaten\": " + std::to_string(s.beatenSizes.size()) +
               ", \"beaten_by_neighbour\": [" + sizeList(s.beatenSizes) + "]";
    out += "}}\n";
    return out;
}

// ---- two tables side by side ----------------------------------------------------------

const char* lowerName(Lower l)
{
    switch (l) {
    case Lower::Same: return "same";
    case Lower::A: return "A";
    case Lower::B: return "B";
    case Lower::OnlyA: return "A only";
    case Lower::OnlyB: return "B only";
    }
    return "?";
}

// Merges two row lists by size. The map takes sizes found in either list and returns them in
// rising order, whatever the order of the input; a size occurring twice in one list keeps its last
// row.
std::vector<ComparedSize> compareRows(const std::vector<Row>& a, const std::vector<Row>& b)
{
    std::map<int, ComparedSize> sizes;
    for (const Row& r : a) {
        // The bracket operator makes a fresh entry for a size not met yet and finds the existing
        // one otherwise, which is how both sides end up in one record.
        ComparedSize& c = sizes[r.n];
        c.n = r.n, c.inA = true, c.a = r.energy, c.checkA = r.check;
    }
    for (const Row& r : b) {
        ComparedSize& c = sizes[r.n];
        c.n = r.n, c.inB = true, c.b = r.energy, c.checkB = r.check;
    }
    std::vector<ComparedSize> out;
    for (auto& [n, c] : sizes) {
        // Presence is settled first, because the energy of an absent side means nothing and must
        // not be compared. After that, a difference within the tolerance counts as the same, so
        // rounding does not make one table look better.
        c.lower = !c.inB                             ? Lower::OnlyA
                  : !c.inA                           ? Lower::OnlyB
                  : std::fabs(c.a - c.b) <= records::kAgreement ? Lower::Same
                  : c.a < c.b                        ? Lower::A
                                                     : Lower::B;
        out.push_back(c);
    }
    return out;
}

// Only the sizes where one table is lower are listed one by one; equal and one-sided sizes are
// just counted.
CompareSummary summarizeCompare(const std::vector<ComparedSize>& sizes)
{
    CompareSummary s;
    for (const ComparedSize& c : sizes) {
        ++s.sizes;
        switch (c.lower) {
        case Lower::Same: ++s.same; break;
        case Lower::A: ++s.lowerA; s.lowerASizes.push_back(c.n); break;
        case Lower::B: ++s.lowerB; s.lowerBSizes.push_back(c.n); break;
        case Lower::OnlyA: ++s.onlyA; break;
        case Lower::OnlyB: ++s.onlyB; break;
        }
    }
    return s;
}

// A table for reading, with energies to nine decimals and a dash where a side has no record.
// compareCsv gives the exact differences.
std::string compareText(const std::vector<ComparedSize>& sizes)
{
    std::string out = formatted("%5s %18s %18s %14s  %-6s  %-10s  %s\n", "N", "energy A", "energy B", "A - B",
                                "lower", "record A", "record B");
    for (const ComparedSize& c : sizes) {
        const std::string a = c.inA ? formatted("%18.9f", c.a) : formatted("%18s", "-");
        const std::string b = c.inB ? formatted("%18.9f", c.b) : formatted("%18s", "-");
        // A difference that rounds to zero in nine decimals is written 0, not -0.
        const double diff = std::fabs(c.a - c.b) < 5e-10 ? 0.0 : c.a - c.b;
        // A difference exists only where both sides have a record.
        const std::string d = c.inA && c.inB ? formatted("%14.9f", diff) : formatted("%14s", "-");
        out += formatted("%5d %s %s %s  %-6s  %-10s  %s\n", c.n, a.c_str(), b.c_str(), d.c_str(), lowerName(c.lower),
                         c.inA ? checkName(c.checkA) : "-", c.inB ? checkName(c.checkB) : "-");
    }
    return out;
}

// The difference is not rounded, unlike in the text table, so two energies counted as the same can
// show a tiny value that is not zero.
std::string compareCsv(const std::vector<ComparedSize>& sizes)
{
    std::string out = "n,energy_a,energy_b,difference,lower,check_a,check_b\n";
    for (const ComparedSize& c : sizes) {
        out += std::to_string(c.n) + "," + (c.inA ? csvEnergy(c.a) : "") + "," + (c.inB ? csvEnergy(c.b) : "") + ",";
        out += (c.inA && c.inB ? csvEnergy(c.a - c.b) : "") + "," + lowerName(c.lower) + ",";
        out += std::string(c.inA ? checkName(c.checkA) : "") + "," + (c.inB ? checkName(c.checkB) : "") + "\n";
    }
    return out;
}

// Every size has all its keys, with null for the side that has no record, so the objects share one
// shape.
std::string compareJson(const std::string& nameA, const std::string& nameB, const std::vector<ComparedSize>& sizes)
{
    std::string out = "{\"a\": " + jsonString(nameA) + ", \"b\": " + jsonString(nameB) + ",\n \"sizes\": [";
    for (std::size_t k = 0; k < sizes.size(); ++k) {
        const ComparedSize& c = sizes[k];
        out += k ? ",\n  " : "\n  ";
        out += "{\"n\": " + std::to_string(c.n);
        out += ", \"energy_a\": " + (c.inA ? jsonNumber(c.a) : std::string("null"));
        out += ", \"energy_b\": " + (c.inB ? jsonNumber(c.b) : std::string("null"));
        out += ", \"difference\": " + (c.inA && c.inB ? jsonNumber(c.a - c.b) : std::string("null"));
        out += std::string(", \"lower\": \"") + lowerName(c.lower) + "\"";
        out += ", \"check_a\": " + (c.inA ? jsonString(checkName(c.checkA)) : std::string("null"));
        out += ", \"check_b\": " + (c.inB ? jsonString(checkName(c.checkB)) : std::string("null")) + "}";
    }
    const CompareSummary s = summarizeCompare(sizes);
    out += sizes.empty() ? "],\n" : "\n ],\n";
    out += " \"summary\": {\"sizes\": " + std::to_string(s.sizes) + ", \"same\": " + std::to_string(s.same) +
           ", \"lower_a\": [" + sizeList(s.lowerASizes) + "], \"lower_b\": [" + sizeList(s.lowerBSizes) +
           "], \"only_a\": " + std::to_string(s.onlyA) + ", \"only_b\": " + std::to_string(s.onlyB) + "}}\n";
    return out;
}

// Joins the counts of the comparison with the state of the record files of both tables. The sizes
// are named only where one table is lower.
std::string compareSummaryLine(const std::string& nameA, const Summary& a, const std::string& nameB,
                               const Summary& b, const CompareSummary& s)
{
    std::string out = std::to_string(s.sizes) + (s.sizes == 1 ? " size" : " sizes") + " of A = " + nameA +
                      " and B = " + nameB + ": " + std::to_string(s.same) + " the same";
    out += ", " + std::to_string(s.lowerA) + " lower in A";
    if (s.lowerA) out += " (N = " + sizeList(s.lowerASizes) + ")";
    out += ", " + std::to_string(s.lowerB) + " lower in B";
    if (s.lowerB) out += " (N = " + sizeList(s.lowerBSizes) + ")";
    out += ", " + std::to_string(s.onlyA) + " only in A, " + std::to_string(s.onlyB) + " only in B";
    out += "; record files of A: " + recordFilesPhrase(a) + "; of B: " + recordFilesPhrase(b);
    return out;
}

// ---- plots -------------------------------------------------------------------------------

bool smoothFit(const std::vector<Row>& rows, double c[4])
{
    // Four coefficients need at least four equations; with fewer sizes the fit is not determined.
    if (rows.size() < 4) return false;
    // Householder QR of the design matrix [n, n^(2/3), n^(1/3), 1], columns scaled to
    // unit size first: the normal equations of these columns are badly conditioned.
    const std::size_t m = rows.size();
    // The matrix is stored row by row, so entry (i, j) is at i * 4 + j. Both arrays are
    // overwritten: a becomes upper triangular in its first four rows, and b is turned along with
    // it.
    std::vector<double> a(m * 4), b(m);
    double scale[4] = {0, 0, 0, 0};
    for (std::size_t i = 0; i < m; ++i) {
        const double n = rows[i].n;
        const double col[4] = {n, std::cbrt(n * n), std::cbrt(n), 1.0};
        for (int j = 0; j < 4; ++j) {
            a[i * 4 + j] = col[j];
            scale[j] = std::max(scale[j], std::fabs(col[j]));
        }
        b[i] = rows[i].energy;
    }
    // Every column now has a largest entry of 1, so the linear term no longer dwarfs the constant
    // one.
    for (std::size_t i = 0; i < m; ++i)
        for (int j = 0; j < 4; ++j) a[i * 4 + j] /= scale[j];
    // Step j reflects the part of column j from row j down onto its first entry, which leaves
    // zeros below the diagonal. Rows above j are finished and are not touched.
    for (int j = 0; j < 4; ++j) {
        double norm = 0.0;
        for (std::size_t i = j; i < m; ++i) norm += a[i * 4 + j] * a[i * 4 + j];
        norm = std::sqrt(norm);
        // Nothing is left of this column, so it depends on the earlier ones and the coefficients
        // cannot be told apart.
        if (norm == 0.0) return false;
        // The sign is opposite to the diagonal entry, so that the subtraction below adds
        // magnitudes and loses no digits. With an entry of 3 and a norm of 5, alpha is -5 and v[j]
        // becomes 8; with +5 it would be -2.
        const double alpha = a[j * 4 + j] > 0 ? -norm : norm;
        std::vector<double> v(m, 0.0);
        for (std::size_t i = j; i < m; ++i) v[i] = a[i * 4 + j];
        v[j] -= alpha;
        double vv = 0.0;
        for (std::size_t i = j; i < m; ++i) vv += v[i] * v[i];
        if (vv == 0.0) continue;
        // Applies the reflection x - v (2 v·x / v·v) to this column and those right of it, without
        // forming the reflection as a matrix.
        for (int k = j; k < 4; ++k) {
            double d = 0.0;
            for (std::size_t i = j; i < m; ++i) d += v[i] * a[i * 4 + k];
            d *= 2.0 / vv;
            for (std::size_t i = j; i < m; ++i) a[i * 4 + k] -= d * v[i];
        }
        // The energies go through the same reflection, which keeps the least-squares problem the
        // same.
        double d = 0.0;
        for (std::size_t i = j; i < m; ++i) d += v[i] * b[i];
        d *= 2.0 / vv;
        for (std::size_t i = j; i < m; ++i) b[i] -= d * v[i];
    }
    // Solves the triangular system from the last coefficient back, as each row needs those after
    // it. Only the first four entries of b take part; the rest hold what the fit cannot reach.
    for (int j = 3; j >= 0; --j) {
        double s = b[j];
        for (int k = j + 1; k < 4; ++k) s -= a[j * 4 + k] * c[k];
        if (a[j * 4 + j] == 0.0) return false;
        c[j] = s / a[j * 4 + j];
    }
    // Undoes the scaling. With a column divided by 1000, a fitted coefficient of -8000 stands for
    // -8 on the unscaled column.
    for (int j = 0; j < 4; ++j) c[j] /= scale[j];
    return true;
}

// The terms must stay in the order of the columns in smoothFit: n, n^(2/3), n^(1/3) and 1.
double smoothFitAt(const double c[4], int n)
{
    const double x = n;
    return c[0] * x + c[1] * std::cbrt(x * x) + c[2] * std::cbrt(x) + c[3];
}

// E(n+1) + E(n-1) - 2E(n) for each size with a record on both sides; sizes next to a gap are left
// out. Energies of -9, -12 and -14 give -14 - 9 + 24 = 1, and a positive value means that the
// middle size is more stable than the mean of its neighbours.
std::vector<SecondDifference> secondDifferences(const std::vector<Row>& rows)
{
    std::vector<SecondDifference> out;
    for (std::size_t k = 1; k + 1 < rows.size(); ++k)
        if (rows[k - 1].n == rows[k].n - 1 && rows[k + 1].n == rows[k].n + 1)
            out.push_back({rows[k].n, rows[k + 1].energy + rows[k - 1].energy - 2.0 * rows[k].energy, rows[k].type});
    return out;
}

// The name is also the key by which PanelPoints::add groups points, so rows with the same name
// share a colour and a legend entry. A known label is looked up before the type number, and a
// negative type comes before both.
std::string structureTypeName(int type, const std::string& label)
{
    static const struct { const char* label; const char* words; } kNames[] = {
        {"IC", "icosahedral"}, {"IR", "decahedral"}, {"FU", "fcc"}, {"FR", "hcp"}, {"CB", "other 12-neighbour"},
    };
    if (type < 0) return "no record file";
    for (const auto& k : kNames)
        if (label == k.label) return std::string(k.words) + " (" + label + ")";
    if (type == 0) return "no 12-neighbour site";
    if (type == 6) return "loose particles";
    return "T=" + std::to_string(type) + (label.empty() ? std::string(" (no label)") : " " + label);
}

// Picks the sizes whose second difference is a local maximum and above the mean magnitude. For 1,
// 5 and 2 at sizes 12, 13 and 14 the mean is 2.67, so 13 is chosen. The result is in rising order,
// which the binary search in addMagicLabels needs.
std::vector<int> magicSizes(const std::vector<Row>& rows)
{
    const std::vector<SecondDifference> d = secondDifferences(rows);
    double mean = 0.0;
    // Magnitudes are averaged because positive and negative differences would largely cancel.
    for (const SecondDifference& x : d) mean += std::fabs(x.value);
    if (!d.empty()) mean /= static_cast<double>(d.size());
    std::vector<int> out;
    for (std::size_t k = 0; k < d.size(); ++k) {
        // Entries next to each other in the list may be sizes apart, so a neighbour counts only
        // when its size is exactly one away.
        const bool left = k > 0 && d[k - 1].n == d[k].n - 1;
        const bool right = k + 1 < d.size() && d[k + 1].n == d[k].n + 1;
        // A value with no neighbour on either side has nothing to be a maximum against. At the end
        // of a run one neighbour is enough.
        if (!left && !right) continue;
        // Strictly greater, so two equal neighbouring values are both passed over.
        if (left && !(d[k].value > d[k - 1].value)) continue;
        if (right && !(d[k].value > d[k + 1].value)) continue;
        if (d[k].value > mean) out.push_back(d[k].n);
    }
    return out;
}

// Matches the whole word in lower case and leaves *what alone when none fits. The combined view,
// FitAndSecondDifference, has no word of its own.
bool plotWhatOf(const std::string& word, PlotWhat* what)
{
    static const struct { const char* word; PlotWhat what; } kWords[] = {
        {"energy", PlotWhat::Energy},
        {"fit", PlotWhat::Fit},
        {"second-difference", PlotWhat::SecondDifference},
        {"per-particle", PlotWhat::PerParticle},
    };
    for (const auto& k : kWords)
        if (word == k.word) {
            *what = k.what;
            return true;
        }
    return false;
}

namespace {

// A point with this coordinate is not drawn and interrupts the line, which is how gaps and
// separate strokes are put into one set.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The points of one panel: one set per structure type (in the order the types first
// appear by size, the same in every panel), under a thin grey line through all of them
// in N, broken where a size is missing.
struct PanelPoints {
    Panel panel;
    // Points to the list owned by plotPanels and shared by its panels, so a type has the same
    // index, and with it the same style, in each of them.
    std::vector<std::string>* names;
    PointSet line;
    // Zero means that no point has been added; sizes start at 1.
    int lastN = 0;

    // Must be called in rising size, since the break in the line is found by comparing with the
    // size before.
    void add(int n, int type, const std::string& label, double y)
    {
        const std::string name = structureTypeName(type, label);
        auto at = std::find(names->begin(), names->end(), name);
        if (at == names->end()) at = names->insert(names->end(), name);
        const std::size_t set = static_cast<std::size_t>(at - names->begin());
        // The other panel may have added names that this one has not met, so the index can lie
        // more than one past the end. The sets between stay empty.
        if (panel.sets.size() <= set) panel.sets.resize(set + 1);
        panel.sets[set].x.push_back(n);
        panel.sets[set].y.push_back(y);
        // For sizes 12, 13 and 15 the line gets 12, 13, NaN, 15, so no stroke crosses the missing
        // 14.
        if (lastN && n != lastN + 1) line.x.push_back(kNaN), line.y.push_back(kNaN);
        line.x.push_back(n);
        line.y.push_back(y);
        lastN = n;
    }
};

// The marks of the reference energies, in the panel's own measure of energy: a ring at
// each reference (a record at its reference sits inside it), a thin line from a record
// to a reference it differs from, and a square around a record below its reference.
void addReferenceMarks(Panel& p, const std::vector<Row>& rows, const std::function<double(int, double)>& y)
{
    // Three sets gathered in one pass over the rows: rings for the references, strokes to records
    // that differ, and squares for records below. Each reference is converted by the same measure
    // as the records, so that they can be compared on the plot.
    PointSet ring, apart, below;
    int at = 0, above = 0, under = 0;
    for (const Row& r : rows) {
        if (r.verdict == Verdict::None) continue;
        ring.x.push_back(r.n);
        ring.y.push_back(y(r.n, r.reference));
        if (r.verdict == Verdict::At) {
            ++at;
            continue;
        }
        // Two points and a NaN make one upright stroke; without the NaN the strokes of successive
        // sizes would be joined.
        apart.x.insert(apart.x.end(), {double(r.n), double(r.n), kNaN});
        apart.y.insert(apart.y.end(), {y(r.n, r.energy), y(r.n, r.reference), kNaN});
        if (r.verdict == Verdict::Above) ++above;
        else {
            ++under;
            below.x.push_back(r.n);
            below.y.push_back(y(r.n, r.energy));
        }
    }
    // With no size in the reference nothing is added, and the legend gets no empty entry.
    if (ring.x.empty()) return;
    ring.legend = "reference: " + std::to_string(at) + " at";
    ring.style = 0;   // a circle
    ring.hollow = true;
    ring.markerScale = 1.8;
    ring.ink = PointSet::Ink::Black;
    p.sets.push_back(ring);
    if (above + under > 0) {
        apart.legend = "above it: " + std::to_string(above);
        apart.markers = false;
        apart.line = true;
        apart.ink = PointSet::Ink::Black;
        p.sets.push_back(apart);
    }
    if (!below.x.empty()) {
        below.legend = "below: " + std::to_string(under) + " new record" + (under == 1 ? "" : "s");
        below.style = 1;   // a square, in red
        below.hollow = true;
        below.markerScale = 2.2;
        p.sets.push_back(below);
    }
}

void addMagicLabels(Panel& p, const std::vector<int>& magic, bool below)
{
    for (const PointSet& s : p.sets) {
        // Leaves out the grey line and the strokes, which have no symbols, and the hollow
        // reference marks. They repeat the same sizes, and a magic size would be labelled more
        // than once.
        if (!s.markers || s.hollow) continue;
        for (std::size_t k = 0; k < s.x.size(); ++k)
            if (std::binary_search(magic.begin(), magic.end(), static_cast<int>(s.x[k])))
                p.labels.push_back({s.x[k], s.y[k], std::to_string(static_cast<int>(s.x[k])), below});
    }
}

}  // namespace

// Builds the panels for the chosen view without drawing anything. Points are added to the energy
// panel first and to the second-difference panel after it, and only then are legends and styles
// set, once the list of types is complete. *panels is replaced only on success.
bool plotPanels(const std::vector<Row>& rows, const PlotOptions& options, std::vector<Panel>* panels,
                std::string* why)
{
    const PlotWhat what = options.what;
    const bool fitWanted = what == PlotWhat::FitAndSecondDifference || what == PlotWhat::Fit;
    const bool secondWanted = what == PlotWhat::FitAndSecondDifference || what == PlotWhat::SecondDifference;
    // Filled only when the view uses the fit; the lambda that captures it is evaluated only in
    // those views.
    double c[4];
    if (fitWanted && !smoothFit(rows, c)) {
        if (why) *why = "a plot needs records of at least four sizes (the table has " +
                        std::to_string(rows.size()) + ")";
        return false;
    }
    const std::vector<SecondDifference> differences = secondDifferences(rows);
    // The two panels together draw as they always did, the second one empty when no
    // three consecutive sizes have records; the second difference alone needs them.
    if (what == PlotWhat::SecondDifference && differences.empty()) {
        if (why) *why = "a plot of the second difference needs records of three consecutive sizes";
        return false;
    }
    // Concerns the plain energy views, since the fit and the lone second difference have already
    // refused an empty table.
    if (rows.empty()) {
        if (why) *why = "a plot needs records: the table has none";
        return false;
    }
    std::vector<std::string> names;
    const std::string N = "#fiN#fn", E = "#fiE#fn";
    // The main panel: the energy in the measure asked for (less the fit by default).
    PanelPoints main{{}, &names, {}, 0};
    // Turns a size and an energy into the value plotted. It stays empty for the second difference
    // alone, and that emptiness is what leaves the main panel out.
    std::function<double(int, double)> measure;
    switch (what) {
    case PlotWhat::FitAndSecondDifference:
    case PlotWhat::Fit:
        main.panel.title = "Energy less the smooth fit #fiaN#fn + #fibN#fn#u2/3#d + #ficN#fn#u1/3#d + #fid#fn";
        main.panel.yLabel = E + " \u2212 " + E + "#dfit#u (#ge)";
        main.panel.zeroLine = true;
        // The coefficients are captured by value, so the function holds its own copy of the array.
        measure = [c](int n, double e) { return e - smoothFitAt(c, n); };
        break;
    case PlotWhat::Energy:
        main.panel.title = "Best energy by size";
        main.panel.yLabel = E + " (#ge)";
        measure = [](int, double e) { return e; };
        break;
    case PlotWhat::PerParticle:
        main.panel.title = "Best energy per particle";
        main.panel.yLabel = E + "/" + N + " (#ge)";
        measure = [](int n, double e) { return e / n; };
        break;
    case PlotWhat::SecondDifference: break;
    }
    PanelPoints second{{}, &names, {}, 0};
    second.panel.title = "Second difference #gD#u2#d" + E + " = " + E + "(" + N + "+1) + " + E + "(" + N +
                         "\u22121) \u2212 2" + E + "(" + N + ")";
    second.panel.yLabel = "#gD#u2#d" + E + " (#ge)";
    second.panel.zeroLine = true;
    main.panel.xLabel = second.panel.xLabel = N;

    if (measure)
        for (const Row& r : rows) main.add(r.n, r.type, r.label, measure(r.n, r.energy));
    if (secondWanted) {
        // Rows and differences both rise in size and each difference came from a row, so one pass
        // side by side finds its type and label without a search or a check for the end.
        std::size_t k = 0;
        for (const SecondDifference& d : differences) {
            while (rows[k].n != d.n) ++k;
            second.add(d.n, rows[k].type, rows[k].label, d.value);
        }
    }
    const std::vector<int> magic = options.labelMagic ? magicSizes(rows) : std::vector<int>();
    std::vector<Panel> out;
    for (PanelPoints* p : {&main, &second}) {
        if (p == &main && !measure) continue;
        if (p == &second && !secondWanted) continue;
        // Every panel lists every type, so the legends agree.
        p->panel.sets.resize(names.size());
        // Done before the grey line is put in front, while index s in the sets still matches index
        // s in the names.
        for (std::size_t s = 0; s < names.size(); ++s) {
            p->panel.sets[s].legend = names[s];
            p->panel.sets[s].style = static_cast<int>(s);
        }
        p->line.markers = false;
        p->line.line = true;
        p->line.ink = PointSet::Ink::Grey;
        p->panel.sets.insert(p->panel.sets.begin(), p->line);
        // Only the energy panel gets these marks: the second difference has no reference value,
        // and its measure is not an energy of one size.
        if (p == &main && options.reference) addReferenceMarks(p->panel, rows, measure);
        // Magic sizes lie low in the energy and high in its second difference.
        if (options.labelMagic) addMagicLabels(p->panel, magic, p == &main);
        out.push_back(p->panel);
    }
    // With two panels the lower one takes its x axis and legend from the upper one, which is
    // possible because both list the same types in the same styles.
    if (out.size() == 2) {
        out[0].sharesXWithNext = true;
        out[1].legend = false;   // the legend above names them all
    }
    *panels = std::move(out);
    return true;
}

// The same with the default options.
bool writePlots(const std::vector<Row>& rows, const std::string& path, int width, int height, std::string* why)
{
    return writePlots(rows, path, width, height, PlotOptions(), why);
}

// Checks the extension first, then builds the panels, draws them in memory and writes the result.
// Each step that fails returns at once, so nothing is written unless the whole figure was made.
bool writePlots(const std::vector<Row>& rows, const std::string& path, int width, int height,
                const PlotOptions& options, std::string* why)
{
    FigureFormat figure;
    if (!figureFormatOf(path, &figure)) {
        if (why) *why = path + ": a plot is written as .png, .svg or .pdf";
        return false;
    }
    std::vector<Panel> panels;
    if (!plotPanels(rows, options, &panels, why)) return false;
    // The figure is made whole in memory, then written through the one atomic writer: a
    // write that fails (a full disk) is said and keeps the old figure; a link is written
    // through; a folder, a device, a FIFO or a socket is refused.
    std::string bytes;
    if (!figureBytes(figure, panels, width, height, &bytes, why)) return false;
    return platform::writeFileAtomically(path, bytes, why);
}

}  // namespace report
