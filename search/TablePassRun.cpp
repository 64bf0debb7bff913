// The table pass of a campaign on the table's records (see CampaignParts.h).
#include <algorithm>

#include "records/RecordService.h"
#include "search/CampaignParts.h"

namespace search {

// Runs runTablePass on the stored records: the table gives the energies, recordOfSize the
// positions, and the callbacks below polish, write and announce each gain. An unreadable table
// ends it before any relaxation, with ok false.
PassEnd tablePassOnRecords(SearchStart& start, int first, int last, double deadline, const platform::StopToken& token,
                           SearchReporter& reporter,
                           std::map<int, PassImprovement>& latest)
{
    const RecordPlace& place = start.place;
    PassEnd end;
    std::vector<double> table;
    std::string why;
    if (!records::readBestEnergies(place.table, &table, &why)) {
        reporter.problem(0, why);
        end.ok = false;
        return end;
    }
    std::map<int, TableRecord> records;
    // One size beyond each end is loaded too, since runTablePass reads neighbours: for 20 to 30
    // that is 19 to 31, cut to kMinSize and kMaxSize.
    for (int n = std::max(kMinSize, first - 1); n <= std::min(kMaxSize, last + 1); ++n) {
        TableRecord& r = records[n];
        // Empty positions fail the size check in candidatesFor, so a size without a record offers
        // its neighbours no candidates.
        if (!recordOfSize(place, n, r.x)) r.x.clear();
        r.energy = table[static_cast<std::size_t>(n)];
    }
    // Stays true once set: the pass goes on with other sizes, but only the first failure is
    // reported and the end is not ok.
    bool failed = false;
    const PassRecord record = [&](int n, Positions& x, double& energy) {
        // Polishes in place, so the positions runTablePass keeps for the neighbours are the
        // polished ones.
        polishCluster(x);
        const records::RecordOutcome a = recordCluster(place, x);
        if (a.failed()) {
            if (!failed) reporter.problem(n, a.why);
            failed = true;
            return false;
        }
        if (!a.recorded()) return false;
        if (!a.note.empty()) reporter.problem(n, a.note);
        energy = a.energy;
        return true;
    };
    const PassRecorded announce = [&](const PassImprovement& i) {
        // Announced and logged now that the record file and the table are written, before
        // the pass goes on, so that a run killed in the pass has said what it recorded.
        reporter.passRecorded(i.n, i.energy, recordSourceName(i.source));
        if (start.log.isOpen())
            start.log.write(passLogLine(steadySeconds() - start.seconds, i.n, i.energy, i.round, recordSourceName(i.source)));
        // A later round's gain for the same size replaces the earlier one.
        latest[i.n] = i;
    };
    // A deadline of zero or less means no time limit.
    const PassStop stop = [&] { return token.stopRequested() || (deadline > 0 && steadySeconds() >= deadline); };
    const double began = steadySeconds();
    const TablePassResult r = runTablePass(
        first, last, records, TablePassSettings(), [](Positions& x) { return quenchCluster(x); }, record, stop, announce);
    const int made = static_cast<int>(r.improvements.size());
    // r.stopped is also set by the deadline, so the token decides; a pass out of time is reported
    // as ended.
    end.stoppedBySignal = r.stopped && token.stopRequested();
    end.ok = !failed;
    if (end.stoppedBySignal)
        reporter.passStopped(first, last, r.rounds, made, steadySeconds() - began, platform::stopSignal());
    else if (r.rounds > 0)
        reporter.passEnded(first, last, r.rounds, made, steadySeconds() - began);
    const std::string failure = start.log.takeFailure();
    if (!failure.empty()) reporter.problem(0, failure);
    return end;
}

}  // namespace search
