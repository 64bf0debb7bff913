// The best-energy table file: one line per particle count, "%4d  %22.14f".

#include "cluster/BestEnergyTable.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <cmath>
#include <limits>
#include <vector>

#include "common/Fatal.h"
#include "platform/Platform.h"

void LeerTabla(const std::string& name, double* table, int count)
{
    const std::string found = platform::findFileCaseInsensitive(name);
    // A folder of that name opens as a stream on some systems but cannot be read.
    std::error_code ec;
    FatalIf(std::filesystem::is_directory(found, ec), "en LeerTabla al abrir el archivo", name);
    std::ifstream in(found);
    FatalIf(!in.is_open(), "en LeerTabla al abrir el archivo", name);
    for (int i = 0; i < count; ++i) {
        if (!in.good()) break;
        int index = 0;
        double value = 0.0;
        in >> index >> value;   // the index column is not used: entries go in line order
        // A value that cannot be read ends the reading; this entry keeps its contents.
        if (in.fail()) break;
        table[i] = value;
        // The whole rest of the line is dropped, however long, so a long remark after a
        // value cannot shift the later lines onto the wrong entries.
        in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
}

void EscribirTabla(const std::string& name, const double* table, int count)
{
    // The table is written to a temporary file beside the target and renamed over it
    // only when every line was written, so a full disk or an interrupted write keeps the
    // previous table whole.
    platform::AtomicFile out;
    FatalIf(!out.open(name), "en EscribirTabla al abrir el archivo: ", name);
    bool ok = true;
    for (int i = 0; i < count && ok; ++i)
        ok = std::fprintf(out.file(), "%4d  %22.14f\n", i, table[i]) > 0;
    if (ok) ok = out.commit();
    else out.abandon();
    if (!ok) {
        std::fflush(stdout);
        std::fprintf(stderr, "en EscribirTabla no se pudo escribir el archivo: %s\n", name.c_str());
        std::fflush(stderr);
    }
}

RecordResult recordBestEnergy(const std::string& tableName, int n, double energy,
                              const std::function<bool(std::string* why)>& writeRecord)
{
    RecordResult r;
    std::vector<double> table(kBestEnergyCount, 0.0);
    LeerTabla(tableName, table.data(), kBestEnergyCount);
    r.previous = table[static_cast<std::size_t>(n)];
    if (!(std::fabs(r.previous - energy) > 5e-7 && r.previous > energy)) return r;
    std::string why;
    if (writeRecord && !writeRecord(&why)) {
        r.outcome = RecordOutcome::Failed;
        r.message = why;
        return r;
    }
    table[static_cast<std::size_t>(n)] = energy;
    EscribirTabla(tableName, table.data(), kBestEnergyCount);
    r.outcome = RecordOutcome::Recorded;
    return r;
}
