// The step of a record that reads, compares and writes the table (see TableUpdate.h).

#include "records/TableUpdate.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "cluster/BestEnergyTable.h"
#include "platform/FolderLock.h"
#include "platform/Platform.h"

using cluster::kBestEnergyCount;
using cluster::TableReadReport;
using cluster::tryEscribirTabla;
using cluster::tryLeerTabla;

namespace records {

namespace {

std::string folderOf(const std::string& path)
{
    const std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

bool sameFolder(const std::string& a, const std::string& b)
{
    struct stat sa, sb;
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return a == b;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::string energyText(double e)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.14f", e);
    return text;
}

}  // namespace

RecordOutcome recordBestEnergy(const std::string& tableName, int n, double energy,
                               const std::function<bool(std::string* why)>& writeRecord)
{
    RecordOutcome r;
    const std::string found = platform::findFileCaseInsensitive(tableName);
    const std::string target = platform::resolveLinks(found);

    // A table shared through a link is updated by the programs of every folder that
    // links to it, so the lock of the folder that holds it is taken too.
    platform::FolderLock sharedLock;
    if (!sameFolder(folderOf(found), folderOf(target))) {
        std::string why;
        if (!sharedLock.acquire(folderOf(target), {}, &why)) {
            r.kind = RecordOutcome::Kind::Failed;
            r.why = "en EscribirTabla no se pudo bloquear la tabla compartida " + target + ": " + why;
            return r;
        }
    }

    std::vector<double> table(kBestEnergyCount, 0.0);
    TableReadReport report;
    std::string unread;
    if (!tryLeerTabla(found, table.data(), kBestEnergyCount, &report, &unread)) {
        // Without the table there is nothing to compare with, and a new table would drop
        // every record the missing one held.
        r.kind = RecordOutcome::Kind::Failed;
        r.why = "en LeerTabla no se pudo abrir el archivo " + tableName + " (" + unread +
                "): no se graba el record " + energyText(energy) + " de " + std::to_string(n) +
                " particulas";
        return r;
    }
    r.previous = table[static_cast<std::size_t>(n)];
    if (!(std::fabs(r.previous - energy) > 5e-7 && r.previous > energy)) return r;

    if (platform::isReadOnlyFile(target)) {
        r.kind = RecordOutcome::Kind::Failed;
        r.why = "en EscribirTabla el archivo " + tableName + " es de solo lectura: no se graba el record " +
                energyText(energy) + " de " + std::to_string(n) + " particulas";
        return r;
    }
    // The lines that gave no entry would vanish from the rewritten table: the file as it
    // stands is kept beside it first.
    if (!report.problems.empty()) {
        const std::string kept = target + "~";
        if (!platform::copyFile(target, kept)) {
            r.kind = RecordOutcome::Kind::Failed;
            r.why = "en EscribirTabla no se pudo guardar la tabla anterior en " + kept +
                    ": no se graba el record " + energyText(energy) + " de " + std::to_string(n) +
                    " particulas";
            return r;
        }
        r.note = "en EscribirTabla la tabla anterior, con lineas que no se pudieron leer, queda en " + kept;
    }

    std::string why;
    if (writeRecord && !writeRecord(&why)) {
        r.kind = RecordOutcome::Kind::Failed;
        r.why = why;
        return r;
    }
    table[static_cast<std::size_t>(n)] = energy;
    if (!tryEscribirTabla(found, table.data(), kBestEnergyCount, &why)) {
        r.kind = RecordOutcome::Kind::Failed;
        r.why = "en EscribirTabla no se pudo escribir el archivo: " + tableName + " (" + why +
                "); la tabla sigue con " + energyText(r.previous) + " para " + std::to_string(n) +
                " particulas";
        return r;
    }
    r.kind = RecordOutcome::Kind::Recorded;
    return r;
}

}  // namespace records
