// The checks before a campaign runs and the starts of a size (see CampaignParts.h).
#include <algorithm>
#include <cctype>

#include "formats/ReferenceList.h"
#include "formats/TextFiles.h"
#include "platform/Platform.h"
#include "records/RecordService.h"
#include "search/CampaignParts.h"
#include "search/GrowthSites.h"
#include "search/MinimaFile.h"
#include "search/ParticleEnergies.h"

namespace search {

namespace {

// Whether a file name (any folder, any letter case) is one of the files the search keeps
// results in: "da%03d.000" or "da%03d.min.xyz". A log of that name would empty a record.
bool isResultFileName(const std::string& path)
{
    std::string name = path.substr(path.find_last_of('/') + 1);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name.size() < 5 || name.compare(0, 2, "da") != 0) return false;
    for (int k = 2; k < 5; ++k)
        if (!std::isdigit(static_cast<unsigned char>(name[static_cast<std::size_t>(k)]))) return false;
    return name.compare(5, std::string::npos, ".000") == 0 || name.compare(5, std::string::npos, ".min.xyz") == 0;
}

// What the log would empty if it were named like one of the run's own files (the same
// file, through links, or the same name in another letter case): the table, the start
// file, the list of reference energies, the folder lock, or a record or minima file
// (by its name anywhere, and the files of the sizes the run reads or writes by what they
// are). Empty when the log is none of them.
std::string logNamesOwnFile(const SearchOptions& o, const RecordPlace& place)
{
    const std::string& log = o.log;
    if (platform::namesOneFile(log, o.table) || platform::namesOneFile(log, platform::findFileCaseInsensitive(o.table)))
        return "is the best-energy table, not a log";
    if (platform::namesOneFile(log, o.from)) return "is the start file (--from), not a log";
    if (platform::namesOneFile(log, o.reference)) return "is the list of reference energies (--reference), not a log";
    const std::string lock = (place.folder.empty() ? std::string(".") : place.folder) + "/" + platform::kFolderLockFile;
    if (platform::namesOneFile(log, lock)) return "is the folder lock's file, not a log";
    if (isResultFileName(log) || isResultFileName(platform::resolveLinks(log)))
        return "is the name of a record or minima file, not of a log";
    for (int n = std::max(kMinSize, o.first - 1); n <= std::min(kMaxSize, o.last + 1); ++n) {
        const std::string record = recordFileName(place, n);
        if (platform::namesOneFile(log, record) || platform::namesOneFile(log, platform::findFileCaseInsensitive(record)) ||
            platform::namesOneFile(log, minimaFileName(place, n)))
            return "is the name of a record or minima file, not of a log";
    }
    return std::string();
}

}  // namespace

bool prepareSearch(const SearchOptions& o, SearchReporter& reporter, SearchStart& start)
{
    start.place = recordPlaceOf(o.table);
    const RecordPlace& place = start.place;
    // A FIFO or a device would hold the search, and the folder lock with it, for ever.
    for (const std::string& name : {platform::findFileCaseInsensitive(o.table), o.from}) {
        if (!name.empty() && platform::fileKind(name) == platform::FileKind::other) {
            reporter.problem(0, (name == o.from ? o.from : o.table) + ": is not a regular file (a device, a pipe or a socket)");
            return false;
        }
    }
    // Nor should the log wait for a reader of a FIFO with the lock held.
    if (!o.log.empty() && platform::fileKind(o.log) == platform::FileKind::other) {
        reporter.problem(0, o.log + ": is not a regular file (a device, a pipe or a socket)");
        return false;
    }
    // The table must be readable and its folder lockable before anything runs; its
    // entries for the range come from that one read under the lock.
    std::vector<double>& entries = start.entries;
    {
        std::vector<double> table;
        std::string why;
        if (!records::readBestEnergies(place.table, &table, &why)) {
            reporter.problem(0, why + records::missingTableHint(place.table));
            return false;
        }
        for (int n = o.first; n <= o.last; ++n) entries.push_back(table[static_cast<std::size_t>(n)]);
    }
    Positions& from = start.from;
    if (!o.from.empty()) {
        std::string why;
        if (!formats::readClusterPositions(o.from, from, &why)) {
            reporter.problem(0, why);
            return false;
        }
        const int count = static_cast<int>(from.size());
        if (count < o.first || count > o.last) {
            const std::string expected = o.first == o.last ? "not " + std::to_string(o.first)
                                                           : "outside " + std::to_string(o.first) + ".." + std::to_string(o.last);
            reporter.problem(0, o.from + " holds " + std::to_string(count) + " particles, " + expected);
            return false;
        }
    }
    if (!o.reference.empty()) {
        std::string why;
        if (!formats::readReferenceList(o.reference, &start.reference, &why)) {
            reporter.problem(0, why);
            return false;
        }
    }
    // The log is emptied only once everything else is known to be good, and never when
    // it is one of the run's own files.
    if (!o.log.empty()) {
        const std::string why = logNamesOwnFile(o, place);
        if (!why.empty()) {
            reporter.problem(0, o.log + ": " + why);
            return false;
        }
        std::string failure;
        bool held = false;
        if (!start.log.open(o.log, &failure, &held)) {
            reporter.problem(0, held ? o.log + ": another run writes this log; give this one another --log" : failure);
            return false;
        }
    }
    return true;
}

bool recordOfSize(const RecordPlace& place, int n, Positions& x)
{
    if (n < kMinSize || n > kMaxSize) return false;
    const std::string name = platform::findFileCaseInsensitive(recordFileName(place, n));
    return formats::readClusterPositions(name, x, nullptr) && static_cast<int>(x.size()) == n;
}

std::vector<Positions> startsFor(const RecordPlace& place, int n, const Positions* from)
{
    std::vector<Positions> starts;
    Positions x;
    if (from && static_cast<int>(from->size()) == n) starts.push_back(*from);
    if (recordOfSize(place, n, x)) starts.push_back(x);
    if (n > kMinSize && recordOfSize(place, n - 1, x)) {
        double site[3];
        centreCoordinates(x);
        bestGrowthSite(x, site);
        x.push_back({site[0], site[1], site[2]});
        starts.push_back(x);
    }
    if (recordOfSize(place, n + 1, x)) {
        const std::vector<double> e = particleEnergies(x);
        int weakest = 0;
        for (int i = 1; i < n + 1; ++i)
            if (e[static_cast<std::size_t>(i)] > e[static_cast<std::size_t>(weakest)]) weakest = i;
        starts.push_back(withoutParticle(x, weakest));
    }
    return starts;
}

}  // namespace search
