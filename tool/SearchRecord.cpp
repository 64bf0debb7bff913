// Recording a new best cluster of the search (see SearchRecord.h).
#include "tool/SearchRecord.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "cluster/BestEnergyTable.h"
#include "formats/TextFiles.h"
#include "minimizer/FortranFormat.h"
#include "minimizer/Lbfgs.h"
#include "minimizer/LjObjective.h"
#include "platform/FolderLock.h"
#include "platform/Platform.h"

RecordPlace recordPlaceOf(const std::string& tablePath)
{
    RecordPlace p;
    p.table = tablePath;
    const std::string folder = std::filesystem::path(tablePath).parent_path().string();
    p.folder = folder.empty() ? std::string(".") : folder;
    return p;
}

std::string recordFileName(const RecordPlace& place, int n)
{
    char name[32];
    std::snprintf(name, sizeof name, "da%3.3d.000", n);
    return place.folder == "." ? std::string(name) : place.folder + "/" + name;
}

std::string recordFileText(const Coordinates& x, double energy)
{
    const int n = static_cast<int>(x.size() / 3);
    std::string text;
    char line[128];
    std::snprintf(line, sizeof line, "%5d\n%5d\n%5d\n", 3 * n, 0, 1);
    text += line;
    for (int i = 0; i < n; ++i) {
        std::snprintf(line, sizeof line, "%30.25f %30.25f %30.25f\n", x[3 * i], x[3 * i + 1], x[3 * i + 2]);
        text += line;
    }
    text += " PARTS " + formatInteger(n, 5) + " OPT*=" + formatGeneral(energy, 18, 10) + " INFO=0\n";
    return text;
}

void polishCluster(Coordinates& x)
{
    LjSweepScratch scratch;
    Lbfgs lbfgs;
    std::vector<double> g;
    LbfgsSettings s;
    s.gradientTolerance = 1e-9;
    s.maxIterations = 2000;
    s.maxRise = 0.0;
    const int n3 = static_cast<int>(x.size());
    Coordinates trial = x;
    LbfgsObjective objective = [&](const double* p, double* grad) {
        double f = 0.0;
        LjEnergyGradientScratch(n3, p, f, grad, scratch);
        return f;
    };
    double before = 0.0;
    {
        std::vector<double> g0(x.size());
        before = objective(x.data(), g0.data());
    }
    const LbfgsResult r = lbfgs.minimise(n3, trial.data(), g, objective, s);
    if (r.energy <= before) x.swap(trial);
}

namespace {

// The positions as the record file will hold them: printed with 25 decimals and read
// back, which gives the same doubles for any cluster of the table's sizes.
Coordinates asWritten(const Coordinates& x)
{
    Coordinates y(x.size());
    char buf[64];
    for (std::size_t k = 0; k < x.size(); ++k) {
        std::snprintf(buf, sizeof buf, "%30.25f", x[k]);
        y[k] = std::strtod(buf, nullptr);
    }
    return y;
}

bool tableReadable(const std::string& table, std::string* why)
{
    const std::string found = platform::findFileCaseInsensitive(table);
    std::error_code ec;
    if (std::filesystem::is_directory(found, ec)) {
        if (why) *why = table + ": is a folder, not a best-energy table";
        return false;
    }
    std::string text;
    int error = 0;
    if (!formats::readFileText(found, &text, &error)) {
        if (why) *why = table + ": cannot be read (" + std::strerror(error) + ")";
        return false;
    }
    std::istringstream in(text);
    int index = 0;
    double value = 0.0;
    if (!(in >> index >> value)) {
        if (why) *why = table + ": not a best-energy table (no \"index value\" lines)";
        return false;
    }
    return true;
}

}  // namespace

bool readTableEntry(const RecordPlace& place, int n, double& entry, std::string* why)
{
    platform::FolderLock lock;
    std::string reason;
    if (!lock.acquire(place.folder, {}, &reason)) {
        if (why) *why = "cannot lock the folder of " + place.table + ": " + reason;
        return false;
    }
    if (!tableReadable(place.table, why)) return false;
    std::vector<double> table(kBestEnergyCount, 0.0);
    LeerTabla(place.table, table.data(), kBestEnergyCount);
    entry = table[static_cast<std::size_t>(n)];
    return true;
}

RecordAttempt recordCluster(const RecordPlace& place, const Coordinates& x)
{
    RecordAttempt a;
    const int n = static_cast<int>(x.size() / 3);
    const Coordinates written = asWritten(x);
    a.energy = viewerEnergy(written);

    platform::FolderLock lock;
    std::string reason;
    if (!lock.acquire(place.folder, {}, &reason)) {
        a.failed = true;
        a.message = "cannot lock the folder of " + place.table + ": " + reason;
        return a;
    }
    // A table that vanished or turned unreadable since the start is reported, not fatal.
    if (!tableReadable(place.table, &a.message)) {
        a.failed = true;
        return a;
    }
    const std::string name = recordFileName(place, n);
    const std::string text = recordFileText(written, a.energy);
    const RecordResult r = recordBestEnergy(place.table, n, a.energy, [&](std::string* why) {
        platform::AtomicFile out;
        if (!out.open(name)) {
            *why = name + ": cannot be written";
            return false;
        }
        const bool ok = std::fwrite(text.data(), 1, text.size(), out.file()) == text.size();
        if (!ok || !out.commit()) {
            out.abandon();
            *why = name + ": cannot be written";
            return false;
        }
        return true;
    });
    a.previous = r.previous;
    a.recorded = r.outcome == RecordOutcome::Recorded;
    a.failed = r.outcome == RecordOutcome::Failed;
    if (a.failed) a.message = r.message;
    if (a.recorded) a.note = r.note;
    return a;
}
