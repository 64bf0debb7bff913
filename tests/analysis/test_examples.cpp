// The sample clusters of the example generator: type label and load-time shells.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Fixtures.h"
#include "analysis/Load.h"
#include "analysis/Neighbours.h"
#include "platform/Platform.h"

using analysis::loadCluster;
using analysis::structureLabel;
using cluster::Cluster;

namespace {

// Runs the example generator as a separate program for each table row, loads the file it writes,
// then checks the particle count, the type label and, where given, the highest shell number. A new
// sample needs only another row.
struct ExampleCase {
    const char* name;
    std::vector<std::string> args;   // generator arguments before the file name
    int particles;
    const char* label;
    int shellMax;   // -1: not checked
};

void PrintTo(const ExampleCase& c, std::ostream* os) { *os << c.name; }

class ExampleClusters : public testing::TestWithParam<ExampleCase> {};

}  // namespace

TEST_P(ExampleClusters, LabelAndShells)
{
    const ExampleCase& t = GetParam();
    const char* set = std::getenv("CLUSTERLAB_HELPERS");
    // A variable that is set but empty counts as unset, so the compiled-in directory is used.
    const std::string helpers = set != nullptr && *set != '\0' ? set : CLUSTERLAB_HELPER_DIR;
    std::vector<std::string> args = t.args;
    args.push_back("example.txt");
    // A failed run ends the test here, so a file left by an earlier row is not loaded as this
    // row's result.
    ASSERT_EQ(platform::runProgram(helpers + "/cluster_examples", args, "/dev/null", "generator.out"), 0);
    const std::unique_ptr<Cluster> cLoaded = loadCluster("example.txt");
    Cluster& c = *cLoaded;
    ASSERT_EQ(c.particleCount, t.particles);
    EXPECT_EQ(structureLabel(c), t.label);
    if (t.shellMax >= 0) {
        EXPECT_EQ(c.shellMax, t.shellMax);
    }
    for (int i = 0; i < c.particleCount; ++i) ASSERT_NE(c.capa[i], 99) << i;
}

// Icosahedral shells hold 12, 42 and 92 particles around the central one, which gives 13, 55 and
// 147 particles for shellMax 1, 2 and 3.
INSTANTIATE_TEST_SUITE_P(
    Generated, ExampleClusters,
    testing::Values(ExampleCase{"ico13", {"ico", "1"}, 13, "IC", 1},
                    ExampleCase{"ico55", {"ico", "2"}, 55, "IC", 2},
                    ExampleCase{"ico147", {"ico", "3"}, 147, "IC", 3},
                    ExampleCase{"cubo13", {"cubo13"}, 13, "FU", 1},
                    ExampleCase{"hcp13", {"hcp13"}, 13, "FR", 1},
                    ExampleCase{"to38", {"to38"}, 38, "FU", -1},
                    ExampleCase{"fcc9999", {"fcc", "9999"}, 9999, "", -1}),
    [](const testing::TestParamInfo<ExampleCase>& info) { return std::string(info.param.name); });
