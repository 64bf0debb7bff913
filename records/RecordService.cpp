// Recording a new best (see RecordService.h).
//
// The order of the writes lives here and only here:
//   1. under the folder lock the table is read once and compared (recordBestEnergy,
//      TableUpdate.h);
//   2. the record file is written to its temporary and flushed to the disk, and the
//      table as it stands gets a second name (a hard link, or a copy);
//   3. the new table is written to its temporary, flushed, and renamed over the table;
//   4. the record file's temporary is renamed over the record file.
// Everything that can run out of room (both temporaries) is done before either rename,
// so a full disk stops the record at step 2 or 3 with both files as they were. The
// table goes first because it is what every program compares with: should step 4 fail
// (the record file's name is taken by a folder, say), the table's second name is put
// back over it, and the table again names the cluster the record file holds. Were the
// record file renamed first and the table then fail, the record file would hold the
// new cluster under the old energy, and a later record between the two energies would
// overwrite the better cluster.

#include "records/RecordService.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "cluster/BestEnergyTable.h"
#include "cluster/Cluster.h"
#include "cluster/Energy.h"
#include "platform/Platform.h"
#include "records/TableUpdate.h"

using cluster::bestEnergyTableText;
using cluster::Cluster;
using cluster::clusterEnergy;
using cluster::kBestEnergyCount;
using cluster::layoutClusterFile;
using cluster::tryLeerTabla;

namespace records {

namespace {

// A temporary of ours is removed only when it was last changed this long before the
// lock was taken, so a writer that does not take the lock (key w writes da%03d.000) is
// never caught between two of its writes.
constexpr long long kSettleSeconds = 5;

std::string baseName(const std::string& path)
{
    const std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string folderPart(const std::string& path)
{
    const std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// "da" three digits ".000": the record files.
bool isRecordFileName(const std::string& name)
{
    if (name.size() != 9 || name.compare(0, 2, "da") != 0 || name.compare(5, 4, ".000") != 0) return false;
    for (int k = 2; k < 5; ++k)
        if (name[static_cast<std::size_t>(k)] < '0' || name[static_cast<std::size_t>(k)] > '9') return false;
    return true;
}

std::string viewerWriteFailure(const std::string& name, const std::string& reason)
{
    return "Error al abrir el archivo " + name + ": " + reason;
}

// A second name for the table's file as it stands, in its own folder and of the
// pattern of our temporaries (so one left by a killed program is cleared later): a hard
// link, or a copy where the folder takes no links. Empty when neither can be made.
std::string keepSecondName(const std::string& target)
{
    std::string name = folderPart(target) + "." + baseName(target) + ".tmpXXXXXX";
    const int fd = ::mkstemp(&name[0]);
    if (fd < 0) return std::string();
    ::close(fd);
    ::unlink(name.c_str());
    if (::link(target.c_str(), name.c_str()) == 0) return name;
    if (platform::copyFile(target, name)) return name;
    ::unlink(name.c_str());
    return std::string();
}

// The positions as the record file holds them: printed "%30.25f" and read back. For
// positions read from a file of ours they are the same doubles; a search's cluster may
// hold more digits near 0 than the file keeps.
Positions asWritten(const Positions& positions)
{
    Positions written(positions.size());
    char buf[400];   // room for the widest double in %30.25f
    const auto again = [&](double v) {
        std::snprintf(buf, sizeof buf, "%30.25f", v);
        return std::strtod(buf, nullptr);
    };
    for (std::size_t i = 0; i < positions.size(); ++i)
        written[i] = Point3{again(positions[i].x), again(positions[i].y), again(positions[i].z)};
    return written;
}

}  // namespace

std::string tableFolder(const std::string& table)
{
    const std::size_t slash = table.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return table.substr(0, slash);
}

std::string recordFileIn(const std::string& folder, int n)
{
    char name[32];
    std::snprintf(name, sizeof name, "da%3.3d.000", n);
    return folder.empty() || folder == "." ? std::string(name) : folder + "/" + name;
}

std::string recordFileName(const std::string& table, int n) { return recordFileIn(tableFolder(table), n); }

Candidate candidateOf(const Cluster& c)
{
    Candidate k;
    k.positions.assign(c.positions.begin(), c.positions.begin() + c.particleCount);
    k.rangeParameterInt = c.rangeParameterInt;
    k.headerFlag = c.headerFlag;
    k.trailer = c.keptTrailerLines();
    return k;
}

int removeStaleTemporaries(const std::string& table, const platform::FolderLock& lock)
{
    if (!lock.held()) return 0;
    const std::string tableName = baseName(platform::findFileCaseInsensitive(table));
    return platform::removeStaleTemporaries(
        tableFolder(table),
        [&](const std::string& name) {
            return name == tableName || name == tableName + "~" || isRecordFileName(name);
        },
        lock.acquiredAt() - kSettleSeconds);
}

bool checkTable(const std::string& table, TableCheck check, std::string* why)
{
    const std::string found = platform::findFileCaseInsensitive(table);
    struct stat st;
    if (::stat(found.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        if (why) *why = table + ": is a folder, not a best-energy table";
        return false;
    }
    errno = 0;
    std::ifstream in(found);
    if (!in) {
        if (why) *why = table + ": cannot be read (" + std::strerror(errno != 0 ? errno : ENOENT) + ")";
        return false;
    }
    if (check == TableCheck::Openable) return true;
    int index = 0;
    double value = 0.0;
    if (!(in >> index >> value)) {
        if (why) *why = table + ": not a best-energy table (no \"index value\" lines)";
        return false;
    }
    return true;
}

bool readBestEnergies(const std::string& table, std::vector<double>* entries, std::string* why)
{
    platform::FolderLock lock;
    std::string reason;
    if (!lock.acquire(tableFolder(table), {}, &reason)) {
        if (why) *why = "cannot lock the folder of " + table + ": " + reason;
        return false;
    }
    removeStaleTemporaries(table, lock);
    if (!checkTable(table, TableCheck::HoldsEntries, why)) return false;
    std::vector<double> read(kBestEnergyCount, 0.0);
    if (!tryLeerTabla(table, read.data(), kBestEnergyCount, nullptr, &reason)) {
        if (why) *why = table + ": cannot be read (" + reason + ")";
        return false;
    }
    *entries = std::move(read);
    return true;
}

bool createEmptyTable(const std::string& table, std::string* why)
{
    platform::FolderLock lock;
    std::string reason;
    if (!lock.acquire(tableFolder(table), {}, &reason)) {
        if (why) *why = "cannot lock the folder of " + table + ": " + reason;
        return false;
    }
    // Under the lock no program of ours writes the table, so what is seen here stays.
    struct stat st;
    const std::string found = platform::findFileCaseInsensitive(table);
    if (::lstat(table.c_str(), &st) == 0 || found != table) {
        if (why)
            *why = table + ": exists already" + (found != table ? " (as " + found + ")" : std::string()) +
                   "; it is left as it is";
        return false;
    }
    const std::vector<double> empty(kBestEnergyCount, 0.0);
    return platform::writeFileAtomically(table, bestEnergyTableText(empty.data(), kBestEnergyCount), why);
}

std::string missingTableHint(const std::string& table)
{
    if (platform::fileStamp(platform::findFileCaseInsensitive(table)).exists ||
        !platform::fileStamp(tableFolder(table)).exists)
        return std::string();
    return std::string(" (clustertool table --new ") + (table == "TabPot.dat" ? "" : table + " ") +
           "writes an empty one)";
}

RecordOutcome recordNewBest(const std::string& table, const Candidate& candidate, const RecordOptions& options)
{
    RecordOutcome out;
    const int n = static_cast<int>(candidate.positions.size());
    out.recordFile = recordFileName(table, n);
    if (n < 1 || n >= kBestEnergyCount) {
        out.kind = RecordOutcome::Kind::Failed;
        out.why = table + ": has no entry for " + std::to_string(n) + " particles (1 to " +
                  std::to_string(kBestEnergyCount - 1) + ")";
        return out;
    }
    // The record file's positions and their energy, in the viewer's pair order: what any
    // program reading the record back computes.
    const Positions written = asWritten(candidate.positions);
    const double energy = clusterEnergy(written);
    out.energy = energy;
    std::vector<std::string> trailer = candidate.trailer;
    if (candidate.summaryLine) trailer.push_back(candidate.summaryLine(n, energy));
    const std::string recordText = layoutClusterFile(written, candidate.rangeParameterInt, candidate.headerFlag, trailer);

    const auto fails = [&](RecordStep step) { return options.failAfter && options.failAfter(step); };
    const auto writeFailure = [&](int error) {
        const std::string reason = std::strerror(error != 0 ? error : EIO);
        return options.recordFileFailure ? options.recordFileFailure(out.recordFile, reason)
                                         : viewerWriteFailure(out.recordFile, reason);
    };

    platform::FolderLock own;
    const platform::FolderLock* lock = options.heldLock;
    if (lock == nullptr) {
        if (!own.acquire(tableFolder(table), options.onWait, &out.why)) {
            out.kind = RecordOutcome::Kind::Failed;
            out.lockFailed = true;
            return out;
        }
        lock = &own;
    }
    removeStaleTemporaries(table, *lock);
    if (options.requireEntries && !checkTable(table, TableCheck::HoldsEntries, &out.why)) {
        out.kind = RecordOutcome::Kind::Failed;
        return out;
    }

    platform::AtomicFile record;
    std::string secondName;   // the table as it was, while the record file is not in place
    const RecordOutcome r = recordBestEnergy(table, n, energy, [&](std::string* why) {
        if (!record.open(out.recordFile)) {
            *why = writeFailure(record.lastError());
            return false;
        }
        std::fwrite(recordText.data(), 1, recordText.size(), record.file());
        if (!record.finishWriting() || fails(RecordStep::RecordFileWritten)) {
            *why = writeFailure(record.lastError() != 0 ? record.lastError() : ENOSPC);
            record.abandon();
            return false;
        }
        secondName = keepSecondName(platform::resolveLinks(platform::findFileCaseInsensitive(table)));
        if (secondName.empty()) {
            *why = "en EscribirTabla no se pudo guardar la tabla " + table + " mientras se graba " + out.recordFile;
            record.abandon();
            return false;
        }
        return true;
    });
    out.previous = r.previous;
    out.note = r.note;
    if (!r.recorded()) {
        record.abandon();
        if (!secondName.empty()) ::unlink(secondName.c_str());
        out.kind = r.kind;
        out.why = r.why;
        return out;
    }

    const bool placed = !fails(RecordStep::TableReplaced) && record.commit();
    if (!placed) {
        const int error = record.lastError() != 0 ? record.lastError() : EIO;
        record.abandon();
        out.kind = RecordOutcome::Kind::Failed;
        out.why = writeFailure(error);
        out.note.clear();
        // The table goes back to what it was, so it names the cluster the record file
        // still holds.
        const std::string target = platform::resolveLinks(platform::findFileCaseInsensitive(table));
        if (std::rename(secondName.c_str(), target.c_str()) != 0) {
            ::unlink(secondName.c_str());
            out.why += "; en EscribirTabla la tabla " + table + " no se pudo devolver a su valor anterior";
        }
        return out;
    }
    ::unlink(secondName.c_str());
    out.kind = RecordOutcome::Kind::Recorded;
    return out;
}

}  // namespace records
