// Recording a new best cluster of the search (see Record.h).
#include "search/Record.h"

#include "minimizer/FortranFormat.h"
#include "numerics/Lbfgs.h"
#include "numerics/LjSweeps.h"

using minimizer::formatGeneral;
using minimizer::formatInteger;

using numerics::Lbfgs;
using numerics::LbfgsObjective;
using numerics::LbfgsResult;
using numerics::LbfgsSettings;
using numerics::LjEnergyGradientScratch;
using numerics::LjSweepScratch;

namespace search {

// Takes a cluster from the search to its record beside the energy table. The place derived from
// the table's path names both the folder and the record files. Polishing and recording are
// separate steps: recordCluster offers the positions as given, so a caller who wants them polished
// calls polishCluster first.
RecordPlace recordPlaceOf(const std::string& tablePath)
{
    RecordPlace p;
    p.table = tablePath;
    p.folder = records::tableFolder(tablePath);
    return p;
}

std::string recordFileName(const RecordPlace& place, int n) { return records::recordFileName(place.table, n); }

void polishCluster(Positions& positions)
{
    std::vector<double>& x = positions.values();
    LjSweepScratch scratch;
    Lbfgs lbfgs;
    std::vector<double> g;
    LbfgsSettings s;
    s.gradientTolerance = 1e-9;
    s.maxIterations = 2000;
    s.maxRise = 0.0;
    const int n3 = static_cast<int>(x.size());
    // The minimiser works on this copy, so a run that ends badly leaves the caller's cluster as it
    // was.
    Positions trial = positions;
    LbfgsObjective objective = [&](const double* p, double* grad) {
        double f = 0.0;
        LjEnergyGradientScratch(n3, p, f, grad, scratch);
        return f;
    };
    // The starting energy comes from the same objective as the result, so the two compare like for
    // like; the gradient g0 is only there because the objective writes one.
    double before = 0.0;
    {
        std::vector<double> g0(x.size());
        before = objective(x.data(), g0.data());
    }
    const LbfgsResult r = lbfgs.minimise(n3, trial.data(), g, objective, s);
    // An equal energy still takes the polished positions; a higher one or NaN keeps the old.
    if (r.energy <= before) positions.swap(trial);
}

records::RecordOutcome recordCluster(const RecordPlace& place, const Positions& positions)
{
    records::Candidate candidate;
    candidate.positions = positions;
    candidate.headerFlag = 1;
    candidate.summaryLine = [](int count, double energy) {
        return " PARTS " + formatInteger(count, 5) + " OPT*=" + formatGeneral(energy, 18, 10) + " INFO=0";
    };
    records::RecordOptions options;
    // A table that vanished or turned into something else since the start is reported,
    // not fatal.
    options.requireEntries = true;
    options.recordFileFailure = [](const std::string& name, const std::string&) { return name + ": cannot be written"; };
    records::RecordOutcome r = records::recordNewBest(place.table, candidate, options);
    // Only a lock failure gets this prefix; for other outcomes why stays as the service returned
    // it.
    if (r.lockFailed) r.why = "cannot lock the folder of " + place.table + ": " + r.why;
    return r;
}

}  // namespace search
