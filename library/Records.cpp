// The best-energy table and its records (include/clusterlab/Records.h): the one record
// service (records/) and the overview of clustertool records (report/).
#include "clusterlab/Records.h"

#include <memory>
#include <string_view>
#include <thread>

#include "clusterlab/Error.h"
#include "cluster/BestEnergyTable.h"
#include "cluster/Cluster.h"
#include "formats/Formats.h"
#include "library/Internal.h"
#include "platform/FolderLock.h"
#include "platform/Platform.h"
#include "formats/ReferenceList.h"
#include "records/RecordService.h"
#include "report/Overview.h"

using cluster::kBestEnergyCount;

namespace clusterlab {

namespace {

// Opens or creates a best-energy table, reads its entries, records clusters in it and gives its
// overview as rows, text or plots. A Table works from its path and asks the record service again
// at each call, so there is no copy of the entries here to keep up to date. The overview calls
// share rowsOf, which joins the entries, the record folder and an optional reference list.
// Failures are thrown as Error, except in tableAccess, which returns them as a state.
std::map<int, double> referenceOf(const std::string& path)
{
    std::map<int, double> reference;
    std::string why;
    // An empty path means that no reference was asked for and gives an empty map, not an error.
    if (!path.empty() && !formats::readReferenceList(path, &reference, &why)) throw Error(why);
    return reference;
}

}  // namespace

static_assert(std::string_view(kFolderLockFile) == platform::kFolderLockFile, "one lock file in every folder");

bool LockHolder::isThisProcess() const
{
    platform::FolderLockHolder h;
    h.pid = pid;
    return h.isThisProcess();
}

TableAccess tableAccess(const std::string& path)
{
    // Asked before checkTable, because opening a pipe can wait for a writer that never comes.
    if (platform::fileKind(path) == platform::FileKind::other) return TableAccess::NotAFile;
    if (!records::checkTable(path, records::TableCheck::Openable, nullptr)) return TableAccess::Unreadable;
    return TableAccess::Readable;
}

std::string missingTableHint(const std::string& table) { return records::missingTableHint(table); }

OverviewRow detail::faceRow(const report::Row& r)
{
    OverviewRow o;
    o.n = r.n;
    o.energy = r.energy;
    o.recordFile = r.recordFile;
    // The check and the verdict leave as their names, so callers need none of report's enums.
    o.check = report::checkName(r.check);
    o.fileEnergy = r.fileEnergy;
    o.type = r.type;
    o.label = r.label;
    o.verdict = report::verdictName(r.verdict);
    o.reference = r.reference;
    o.breaksPairRule = r.breaksPairRule;
    o.fromAbove = r.fromAbove;
    o.pairRuleJudged = r.pairRuleJudged;
    o.neighboursChecked = r.neighboursChecked;
    o.neighbourLowest = r.neighbourLowest;
    o.beatenByNeighbour = r.beatenByNeighbour;
    o.beatenBy = r.beatenBy;
    return o;
}

Table::Table(std::string path) : path_(std::move(path))
{
    std::string why;
    if (platform::fileKind(path_) == platform::FileKind::other)
        throw Error(path_ + ": is not a regular file (a device, a pipe or a socket), not a best-energy table");
    if (!records::checkTable(path_, records::TableCheck::Openable, &why))
        throw Error(why.empty() ? path_ + ": the best-energy table cannot be read" : why);
}

Table Table::create(const std::string& path)
{
    std::string why;
    if (!records::createEmptyTable(path, &why)) throw Error(why);
    // Goes through the constructor, so a new table passes the same checks as one that was already
    // there.
    return Table(path);
}

std::string Table::folder() const { return records::tableFolder(path_); }

std::vector<double> Table::entries() const
{
    std::vector<double> e;
    std::string why;
    if (!records::readBestEnergies(path_, &e, &why)) throw Error(why);
    return e;
}

double Table::best(int n) const
{
    // Keeps the index below within the sizes. Entries are indexed by size itself, so 0 is refused
    // as well.
    if (n < 1 || n > kLargestRecordSize)
        throw Error("size " + std::to_string(n) + " outside 1.." + std::to_string(kLargestRecordSize));
    // Reads the whole table for one entry; a loop over many sizes does better to call entries
    // once.
    const double e = entries()[static_cast<std::size_t>(n)];
    // Whatever is not below zero comes back as 0.0, a NaN too: -12.5 stays -12.5, and 3.0 gives
    // 0.0.
    return e < 0.0 ? e : 0.0;
}

std::string Table::recordFile(int n) const { return records::recordFileName(path_, n); }

// The lookup finds a record file whose name differs from recordFile's only in case.
Cluster Table::recordCluster(int n) const { return read(platform::findFileCaseInsensitive(recordFile(n))); }

RecordResult Table::record(const Cluster& c) const
{
    const std::string name = c.name.empty() ? std::string("cluster") : c.name;
    detail::requireParticles(c);
    // The energy judged and written is the viewer's, of the cluster as the viewer loads it.
    std::unique_ptr<cluster::Cluster> cl = formats::clusterFromText(c.clusterFileText(), name);
    const int n = cl->particleCount;
    // The count includes index 0, so the largest size is one less. The size tested is that of the
    // loaded cluster, the one that is judged.
    if (n <= 0 || n >= kBestEnergyCount)
        throw Error(name + ": " + std::to_string(n) + " particles, outside the table's sizes 1.." +
                    std::to_string(kBestEnergyCount - 1));
    const records::RecordOutcome o = records::recordNewBest(path_, records::candidateOf(*cl));
    // Tested before the general failure because the lock concerns the folder, so the message names
    // the table and not the cluster.
    if (o.lockFailed) throw Error(path_ + ": the folder lock cannot be taken (" + o.why + ")");
    if (o.failed()) throw Error(name + ": its new best energy is not recorded: " + o.why);
    RecordResult r;
    // Not being recorded is no error by itself: recorded can be false here, with energy and
    // previous returned for comparison.
    r.recorded = o.recorded();
    r.energy = o.energy;
    r.previous = o.previous;
    r.recordFile = o.recordFile;
    r.note = o.note;
    return r;
}

namespace {

std::vector<report::Row> rowsOf(const Table& t, const std::map<int, double>& reference, int threads)
{
    // Zero or less asks for one thread per hardware thread. hardware_concurrency may return 0 when
    // it cannot tell, hence the floor of 1.
    if (threads <= 0) threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    return report::overview(t.entries(), t.folder(), reference, threads);
}

}  // namespace

std::vector<OverviewRow> Table::overview(const std::string& reference, int threads) const
{
    std::vector<OverviewRow> rows;
    // The reference list is read before the table's entries, so an unreadable one ends the call
    // early.
    for (const report::Row& r : rowsOf(*this, referenceOf(reference), threads)) rows.push_back(detail::faceRow(r));
    return rows;
}

void Table::writePlots(const std::string& path, int width, int height, const std::string& reference) const
{
    // Refused before the reference or the table is read; each side may be 1 to 8192.
    if (width < 1 || height < 1 || width > 8192 || height > 8192)
        throw Error("--size takes WxH, such as 1000x900");
    std::string why;
    if (!report::writePlots(rowsOf(*this, referenceOf(reference), 0), path, width, height, &why)) throw Error(why);
}

std::string Table::overviewText(const std::string& form, const std::string& reference) const
{
    const std::vector<report::Row> rows = rowsOf(*this, referenceOf(reference), 0);
    if (form == "json") return report::jsonText(path_, rows);
    if (form == "csv") return report::csvText(rows);
    if (form != "text") throw Error("the overview is text, csv or json, not '" + form + "'");
    // The flag tells whether a reference was asked for, not whether it held entries, so an empty
    // list still counts as one.
    return report::plainText(rows, !reference.empty()) +
           report::summaryLine(report::summarize(rows), !reference.empty()) + "\n";
}

}  // namespace clusterlab
