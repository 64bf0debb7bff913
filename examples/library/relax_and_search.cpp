// relax_and_search CLUSTER RELAXED TABLE N STEPS SEED
//
// Reads a cluster, relaxes it as `clustertool relax` does (kelvix) and writes the result
// to RELAXED; then runs a short seeded search of size N with one walker, recording in
// TABLE as `clustertool search N --steps STEPS -j 1 --seed SEED --table TABLE` does, and
// prints the search's summary.
#include <clusterlab/clusterlab.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 7) {
        std::fprintf(stderr, "usage: relax_and_search CLUSTER RELAXED TABLE N STEPS SEED\n");
        return 2;
    }
    try {
        const clusterlab::Cluster c = clusterlab::read(argv[1]);
        const clusterlab::RelaxResult r = clusterlab::relax(c);
        clusterlab::write(r.cluster, argv[2]);
        std::printf("relaxed %s: N=%zu %.10f -> %.10f, %ld evaluations, %d passes\n", argv[1], c.size(),
                    r.startEnergy, r.energy, r.evaluations, r.passes);

        clusterlab::SearchOptions o;
        o.first = o.last = std::atoi(argv[4]);
        o.steps = std::atol(argv[5]);
        o.walkers = 1;
        o.seed = std::strtoull(argv[6], nullptr, 10);
        o.table = argv[3];
        const clusterlab::SearchResult s = clusterlab::search(o);
        std::printf("%s\n", clusterlab::summaryHeader().c_str());
        for (const clusterlab::SizeSummary& line : s.sizes) std::printf("%s\n", clusterlab::summaryLine(line).c_str());
        for (const std::string& p : s.problems) std::fprintf(stderr, "%s\n", p.c_str());
        return s.status;
    } catch (const clusterlab::Error& e) {
        std::fprintf(stderr, "relax_and_search: %s\n", e.what());
        return 1;
    }
}
