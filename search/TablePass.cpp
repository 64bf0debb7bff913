// The table pass (see TablePass.h).
#include "search/TablePass.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

#include "search/GrowthSites.h"
#include "search/ParticleEnergies.h"

namespace search {

namespace {

// A candidate must beat the record by more than this: the quench stops at a gradient of
// 1e-5, so the same minimum can come out a little above or below the polished record.
constexpr double kBetter = 1e-6;

// Pair energy of a particle at p with every particle of x.
double siteEnergy(const Positions& positions, const double* p)
{
    const std::vector<double>& x = positions.values();
    double e = 0.0;
    for (std::size_t i = 0; i + 2 < x.size(); i += 3) {
        const double r2 = squaredDistance(&x[i], p);
        const double s6 = 1.0 / (r2 * r2 * r2);
        e += s6 * s6 - 2.0 * s6;
    }
    return e;
}

// The candidates of n particles from the records of n+1 (less each of its least-bound
// particles) and n-1 (plus a particle at each of its best sites), each with its source.
std::vector<std::pair<Positions, RecordSource>> candidatesFor(int n, const std::map<int, TableRecord>& records,
                                                                 const TablePassSettings& settings)
{
    std::vector<std::pair<Positions, RecordSource>> out;
    const auto up = records.find(n + 1);
    if (up != records.end() && static_cast<int>(up->second.x.size()) == n + 1) {
        const Positions& x = up->second.x;
        const std::vector<double> e = particleEnergies(x);
        std::vector<int> order(static_cast<std::size_t>(n + 1));
        std::iota(order.begin(), order.end(), 0);
        // Least bound first: the highest particle energy; ties in particle order.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return e[static_cast<std::size_t>(a)] > e[static_cast<std::size_t>(b)];
        });
        const int k = std::min(settings.weakest, n + 1);
        for (int i = 0; i < k; ++i) out.emplace_back(withoutParticle(x, order[static_cast<std::size_t>(i)]), RecordSource::NeighbourUp);
    }
    const auto down = records.find(n - 1);
    if (n > 1 && down != records.end() && static_cast<int>(down->second.x.size()) == n - 1) {
        const Positions& x = down->second.x;
        for (const auto& site : bestGrowthSites(x, settings.sites)) {
            Positions y = x;
            y.push_back({site[0], site[1], site[2]});
            out.emplace_back(std::move(y), RecordSource::NeighbourDown);
        }
    }
    return out;
}

}  // namespace

const char* recordSourceName(RecordSource source)
{
    switch (source) {
    case RecordSource::Search: return "search";
    case RecordSource::NeighbourUp: return "neighbour up";
    case RecordSource::NeighbourDown: return "neighbour down";
    }
    return "search";
}

std::vector<std::array<double, 3>> bestGrowthSites(const Positions& positions, int count)
{
    const std::vector<double>& x = positions.values();
    std::vector<std::array<double, 3>> picked;
    const int n = static_cast<int>(x.size() / 3);
    if (count <= 0 || n == 0) return picked;
    if (n < 3) {
        // Too few particles for a triangle: the one place bestGrowthSite offers.
        std::array<double, 3> p;
        bestGrowthSite(positions, p.data());
        picked.push_back(p);
        return picked;
    }
    // Every place where one more particle would touch three on the surface, scored.
    std::vector<std::pair<double, std::array<double, 3>>> sites;
    forEachSurfaceSite(positions, [&](const double* q) {
        const std::array<double, 3> p = {q[0], q[1], q[2]};
        sites.emplace_back(siteEnergy(positions, p.data()), p);
    });
    std::stable_sort(sites.begin(), sites.end(), [](const auto& s, const auto& t) { return s.first < t.first; });
    for (const auto& s : sites) {
        if (static_cast<int>(picked.size()) >= count) break;
        const bool apart = std::all_of(picked.begin(), picked.end(), [&](const std::array<double, 3>& q) {
            return squaredDistance(q.data(), s.second.data()) >= 0.25;
        });
        if (apart) picked.push_back(s.second);
    }
    return picked;
}

TablePassResult runTablePass(int first, int last, std::map<int, TableRecord>& records, const TablePassSettings& settings,
                             const PassRelax& relax, const PassRecord& record, const PassStop& stop,
                             const PassRecorded& recorded)
{
    TablePassResult result;
    auto stopped = [&] { return stop && (result.stopped = result.stopped || stop()); };
    for (int round = 1; round <= settings.maxRounds && !stopped(); ++round) {
        result.rounds = round;
        bool improved = false;
        for (int n = first; n <= last && !stopped(); ++n) {
            Positions best;
            double bestEnergy = 0.0;
            RecordSource source = RecordSource::NeighbourUp;
            for (auto& candidate : candidatesFor(n, records, settings)) {
                if (stopped()) break;
                const double e = relax(candidate.first);
                if (best.empty() || e < bestEnergy) {
                    best = std::move(candidate.first);
                    bestEnergy = e;
                    source = candidate.second;
                }
            }
            const auto own = records.find(n);
            const double held = own == records.end() ? 0.0 : own->second.energy;
            if (best.empty() || !(bestEnergy < held - kBetter)) continue;
            double energy = bestEnergy;
            if (!record(n, best, energy)) continue;
            TableRecord& r = records[n];
            r.x = std::move(best);
            r.energy = energy;
            result.improvements.push_back({n, energy, source, round});
            if (recorded) recorded(result.improvements.back());
            improved = true;
        }
        if (!improved) break;
    }
    return result;
}

}  // namespace search
