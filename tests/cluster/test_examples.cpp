// The sample generator: its kinds load as clusters of the announced size and spacing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include <unistd.h>

#include "analysis/Load.h"
#include "analysis/Neighbours.h"
#include "cluster/Cluster.h"
#include "platform/Platform.h"
#include "TestFiles.h"

using analysis::loadCluster;
using analysis::structureLabel;
using cluster::Cluster;

using namespace testfiles;

namespace {

// build/helpers, from CLUSTERLAB_HELPERS or else the folder of this build.
std::string helperFolder()
{
    const char* helpers = std::getenv("CLUSTERLAB_HELPERS");
    // An empty variable counts as unset, so the folder compiled into the test is used then too.
    return helpers != nullptr && *helpers != '\0' ? helpers : CLUSTERLAB_HELPER_DIR;
}

int generate(const std::vector<std::string>& args)
{
    return platform::runProgram(helperFolder() + "/cluster_examples", args, "/dev/null", "generator.out");
}

// Compares squared distances over every pair and takes one root at the end. The cost grows with
// the square of the count, and a cluster of fewer than two particles would give 1e150, the root of
// the starting value.
double nearestDistance(const Cluster& c)
{
    double best = 1e300;
    for (int i = 0; i < c.particleCount; ++i)
        for (int j = i + 1; j < c.particleCount; ++j)
            best = std::min(best, squaredDistance(c.positions[i], c.positions[j]));
    return std::sqrt(best);
}

}  // namespace

TEST(Examples, KindsHaveTheirSizesAndSpacing)
{
    // Sizes of complete icosahedra with n shells, (10n^3 + 15n^2 + 11n + 3) / 3: n = 1 gives 39 /
    // 3 = 13 and n = 2 gives 165 / 3 = 55.
    const int mackay[] = {13, 55, 147, 309, 561, 923, 1415};
    for (int shells = 1; shells <= 7; ++shells) {
        // Each round reuses ico.txt, so a failed run must end the test here; otherwise the load
        // could read the file of the round before.
        ASSERT_EQ(generate({"ico", std::to_string(shells), "ico.txt"}), 0);
        const std::unique_ptr<Cluster> cLoaded = loadCluster("ico.txt");
        Cluster& c = *cLoaded;
        EXPECT_EQ(c.particleCount, mackay[shells - 1]);
        EXPECT_NEAR(nearestDistance(c), 1.0, 1e-12) << shells;
    }
    ASSERT_EQ(generate({"fcc", "500", "fcc.txt"}), 0);
    const std::unique_ptr<Cluster> fccLoaded = loadCluster("fcc.txt");
    Cluster& fcc = *fccLoaded;
    EXPECT_EQ(fcc.particleCount, 500);
    EXPECT_NEAR(nearestDistance(fcc), 1.0, 1e-12);
    EXPECT_EQ(structureLabel(fcc), "FU");

    // Random clusters: the seed decides the file; no two particles closer than 0.9.
    ASSERT_EQ(generate({"random", "400", "7", "r1.txt"}), 0);
    ASSERT_EQ(generate({"random", "400", "7", "r2.txt"}), 0);
    ASSERT_EQ(generate({"random", "400", "8", "r3.txt"}), 0);
    EXPECT_EQ(readText("r1.txt"), readText("r2.txt"));
    EXPECT_NE(readText("r1.txt"), readText("r3.txt"));
    const std::unique_ptr<Cluster> rLoaded = loadCluster("r1.txt");
    Cluster& r = *rLoaded;
    EXPECT_EQ(r.particleCount, 400);
    EXPECT_GE(nearestDistance(r), 0.9);

    EXPECT_EQ(generate({"ico"}), 2);   // a usage error
    EXPECT_EQ(generate({"--help"}), 0);
    // Searching backwards from position 0 can match only at the very start, so the usage text must
    // open the output of the --help run just above.
    EXPECT_EQ(readText("generator.out").rfind("usage: cluster_examples", 0), 0u);
}
