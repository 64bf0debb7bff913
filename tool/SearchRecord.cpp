// Recording a new best cluster of the search (see SearchRecord.h).
#include "tool/SearchRecord.h"

#include <cstdio>
#include <cstdlib>

#include "cluster/Energy.h"
#include "minimizer/FortranFormat.h"
#include "numerics/Lbfgs.h"
#include "numerics/LjSweeps.h"
#include "records/RecordService.h"

RecordPlace recordPlaceOf(const std::string& tablePath)
{
    RecordPlace p;
    p.table = tablePath;
    p.folder = records::tableFolder(tablePath);
    return p;
}

std::string recordFileName(const RecordPlace& place, int n) { return records::recordFileName(place.table, n); }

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

}  // namespace

RecordAttempt recordCluster(const RecordPlace& place, const Coordinates& x)
{
    RecordAttempt a;
    const Coordinates written = asWritten(x);
    a.energy = clusterEnergy(written);   // the viewer's PotLj of the record file
    const int n = static_cast<int>(x.size() / 3);

    records::RecordOptions options;
    // A table that vanished or turned into something else since the start is reported,
    // not fatal.
    options.requireEntries = true;
    options.recordFileFailure = [](const std::string& name, const std::string&) { return name + ": cannot be written"; };
    const records::RecordOutcome r =
        records::recordNewBest(place.table, n, a.energy, recordFileText(written, a.energy), options);
    a.previous = r.previous;
    a.recorded = r.recorded();
    a.failed = r.failed();
    if (r.lockFailed)
        a.message = "cannot lock the folder of " + place.table + ": " + r.why;
    else if (a.failed)
        a.message = r.why;
    if (a.recorded) a.note = r.note;
    return a;
}
