// The optimisation round trip and the matching-driven workflows, with the real kelvix.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <regex>
#include <string>

#include "analysis/Load.h"
#include "tests/matching/ClusterFixtures.h"
#include "view/ViewState.h"
#include "workflows/Minimizer.h"
#include "workflows/Workflows.h"

using fixtures::readLines;
using fixtures::readText;

namespace {

// kelvix of this build: CLUSTERLAB_BIN when the test runner sets it, else the build's
// program folder compiled in.
std::string builtKelvix()
{
    const char* bin = std::getenv("CLUSTERLAB_BIN");
    const std::string folder = bin != nullptr ? bin : CLUSTERLAB_BIN_DIR;
    const std::string path = folder + "/kelvix";
    return std::filesystem::exists(path) ? path : std::string();
}

// The workflows cannot be shown without the minimizer: a missing kelvix is a failure of
// the build or of the test set-up, never a reason to pass.
#define NEED_KELVIX()                                                                  \
    do {                                                                               \
        if (builtKelvix().empty()) GTEST_FAIL() << "kelvix is not built (looked in the" \
                                                   " program folder of this build)";   \
    } while (0)

void writeTable(const std::map<int, double>& entries)
{
    testsupport::writeBestEnergyTable("TabPot.dat", {entries.begin(), entries.end()});
}

double tableEntry(int n)
{
    const std::vector<std::string> lines = readLines("TabPot.dat");
    int index = -1;
    double value = 0.0;
    if (static_cast<int>(lines.size()) <= n || std::sscanf(lines[n].c_str(), "%d %lf", &index, &value) != 2)
        ADD_FAILURE() << "no table line " << n;
    return value;
}

const double kA = 1.0 / std::sqrt(2.0);

class WorkflowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        {
            std::ofstream("AFILKV48.txt") << "da000.txt\n";
        }
        writeTable({});
        minimizerProgramOverride() = builtKelvix();
    }
    void TearDown() override
    {
        minimizerProgramOverride().clear();
    }

    void setCurrent(const std::vector<Point3>& points)
    {
        v.currentCluster = fixtures::makeCluster("current.txt", points);
        v.currentCount = v.currentCluster->particleCount;
    }
    void setOverlay(const std::vector<Point3>& points)
    {
        v.overlayCluster = fixtures::makeCluster("overlay.txt", points);
    }

    template <class Run>
    std::string console(Run run)
    {
        testing::internal::CaptureStdout();
        run();
        std::cout.flush();
        return testing::internal::GetCapturedStdout();
    }

    ViewState v;
};

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

}  // namespace

// ---- optimisation round trip -------------------------------------------------------------

TEST_F(WorkflowsTest, OptimisationRecordsANewBestOnceOnly)
{
    NEED_KELVIX();
    setCurrent(fixtures::perturbed(fixtures::truncatedOctahedron38(), 0.05));
    v.x_sph = 0.5;
    v.r_sph = 2.0;
    v.fac_exp_comp = 1.3;
    v.selected = 2;

    const std::string out = console([&] { optimiseCurrentCluster(v); });

    // The work file, its copy before and after, the minimizer's trace between.
    const std::size_t said = out.find("Minimizaci\xC3\xB3n\n");
    const std::size_t traced = out.find(" DAR NOMBRE ARCHIVO BASE TIPO DA000");
    const std::size_t vertices = out.find("Vertices=38 ");
    ASSERT_NE(said, std::string::npos) << out;
    ASSERT_NE(traced, std::string::npos) << out;
    ASSERT_NE(vertices, std::string::npos) << out;
    EXPECT_LT(said, traced);
    EXPECT_LT(traced, vertices);
    EXPECT_TRUE(contains(readText("da000.txA"), "Centro de noLat"));
    EXPECT_EQ(readText("da000.txB"), readText("da000.txt"));
    EXPECT_EQ(readText("Null.da0"), "        1 file(s) copied.\n");

    ASSERT_TRUE(v.currentCluster);
    EXPECT_EQ(v.currentCount, 38);
    EXPECT_LT(v.pt, -173.9);   // the truncated octahedron's minimum is -173.928427
    ASSERT_TRUE(v.currentCluster->textLines[0].has_value());
    EXPECT_EQ(v.currentCluster->textLines[0]->rfind(" PARTS ", 0), 0u);

    // A table entry of 0 is beaten: WATCH block, record file and table entry.
    EXPECT_TRUE(contains(out, "**********  WATCH *************************\n*** new LJ da038.000 newPt="));
    EXPECT_TRUE(std::filesystem::exists("da038.000"));
    EXPECT_EQ(v.bestEnergy[38], v.pt);
    EXPECT_NEAR(tableEntry(38), v.pt, 1e-13);
    const std::unique_ptr<Cluster> recordLoaded = loadCluster("da038.000");
    Cluster& record = *recordLoaded;
    EXPECT_NEAR(record.PotLj(), v.pt, 1e-9);

    // The view was reset.
    EXPECT_EQ(v.x_sph, 0.0);
    EXPECT_EQ(v.r_sph, 7.5);
    EXPECT_EQ(v.fac_exp_comp, 1.0);
    EXPECT_EQ(v.selected, -1);
    EXPECT_EQ(v.showAxes, 0);

    // Relaxing the relaxed cluster again finds nothing new.
    const std::string table = readText("TabPot.dat");
    const std::string recordText = readText("da038.000");
    const std::string again = console([&] { optimiseCurrentCluster(v); });
    EXPECT_TRUE(contains(again, "Vertices=38 ")) << again;
    EXPECT_FALSE(contains(again, "WATCH")) << again;
    EXPECT_EQ(readText("TabPot.dat"), table);
    EXPECT_EQ(readText("da038.000"), recordText);
}

TEST_F(WorkflowsTest, SwitchedOffParticlesDoNotComeBack)
{
    NEED_KELVIX();
    setCurrent(fixtures::icosahedron13());
    for (int i : {2, 5, 11}) v.currentCluster->setOn(i, 0);
    console([&] { optimiseCurrentCluster(v); });
    ASSERT_TRUE(v.currentCluster);
    EXPECT_EQ(v.currentCluster->particleCount, 10);
    EXPECT_EQ(v.currentCluster->onCount, 10);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(v.currentCluster->onFlag[i], 1);
    EXPECT_EQ(v.currentCount, 10);
}

// Without a minimizer the round trip says so and reads back the file it wrote.
TEST_F(WorkflowsTest, MissingMinimizerIsReported)
{
    minimizerProgramOverride() = "/nonexistent/folder/kelvix";
    const std::vector<Point3> start = fixtures::perturbed(fixtures::icosahedron13(), 0.05);
    setCurrent(start);
    v.bestEnergy[13] = -1000.0;   // the file, not this copy, is the reference
    const std::string out = console([&] { optimiseCurrentCluster(v); });
    EXPECT_TRUE(contains(out, "Minimizaci\xC3\xB3n\n*** kelvix could not be started "
                              "(/nonexistent/folder/kelvix); da000.txt is read back as written\n"
                              "Vertices=13 "))
        << out;
    ASSERT_TRUE(v.currentCluster);
    ASSERT_EQ(v.currentCluster->particleCount, 13);
    // The record file and the table still follow the (unrelaxed) energy.
    EXPECT_TRUE(std::filesystem::exists("da013.000"));
    EXPECT_NEAR(tableEntry(13), v.pt, 1e-13);
}

// Clusters beyond the table's sizes: the energy line only, no table, no view reset.
TEST_F(WorkflowsTest, LargeClusterTouchesNeitherTableNorView)
{
    minimizerProgramOverride() = "/nonexistent/folder/kelvix";
    setCurrent(fixtures::cubicGrid(20, 10, 10));
    v.x_sph = 0.25;
    const std::string table = readText("TabPot.dat");
    const std::string out = console([&] { optimiseCurrentCluster(v); });
    EXPECT_TRUE(contains(out, "Vertices=2000 ")) << out;
    EXPECT_FALSE(contains(out, "WATCH"));
    EXPECT_EQ(readText("TabPot.dat"), table);
    EXPECT_EQ(v.x_sph, 0.25);
}

// ---- matching workflows --------------------------------------------------------------------

namespace {

// A lattice of 300 fcc sites around an octahedral hole and, as overlay, the truncated
// octahedron cut from it, slightly compressed and shifted off the sites.
std::vector<Point3> latticeSites() { return fixtures::fccNearest(300, {kA, 0, 0}); }

std::vector<Point3> overlayCluster()
{
    std::vector<Point3> p = fixtures::truncatedOctahedron38();
    for (Point3& q : p) q = Point3{kA + (q.x - kA) * 0.99 + 0.2, q.y * 0.99 + 0.1, q.z * 0.99 + 0.05};
    return fixtures::perturbed(p, 0.02);
}

}  // namespace

TEST_F(WorkflowsTest, MatchingByPotentialRecordsTheRelaxedCut)
{
    NEED_KELVIX();
    setCurrent(latticeSites());
    setOverlay(overlayCluster());
    const std::string out = console([&] { matchingByPotential(v); });

    EXPECT_TRUE(contains(out, "\nComparacion 300 vs 38 bexito->1\n")) << out;
    EXPECT_TRUE(std::regex_search(out, std::regex("Old Potential =>\\s+-17\\d\\.\\d{14}\n"
                                                  "New Potential =>\\s+-173\\.9\\d{13}\n"
                                                  "Dif           =>\\s+\\d\\.\\d{14}\n")))
        << out;
    EXPECT_TRUE(contains(out, "Matching by potential 300 vs 38 bexito->1\n"));
    EXPECT_TRUE(contains(out, "File of the mathcing opt cluster =>da038.000\n"));
    EXPECT_TRUE(contains(out, "File initial cluster of the latice  => 300 ->da038.015\n"));
    EXPECT_EQ(v.openedCount, 38);
    // The console's number format is back to its default.
    EXPECT_EQ(std::cout.precision(), 6);
    EXPECT_EQ(std::cout.flags() & std::ios_base::floatfield, std::ios_base::fmtflags(0));

    EXPECT_TRUE(contains(readText("ZPASONUL.TXT"), " DAR NOMBRE ARCHIVO BASE TIPO DA000"));
    EXPECT_TRUE(std::filesystem::exists("da000.tx0"));

    // The relaxed cut and the table.
    const std::unique_ptr<Cluster> relaxedLoaded = loadCluster("da038.000");
    Cluster& relaxed = *relaxedLoaded;
    EXPECT_EQ(relaxed.particleCount, 38);
    EXPECT_NEAR(tableEntry(38), relaxed.PotLj(), 1e-9);
    EXPECT_LT(tableEntry(38), -173.9);

    // The unrelaxed cut: the paired lattice sites in index order, the same as the on list.
    const Cluster& lattice = *v.currentCluster;
    const std::unique_ptr<Cluster> cutLoaded = loadCluster("da038.015");
    Cluster& cut = *cutLoaded;
    ASSERT_EQ(cut.particleCount, 38);
    std::vector<std::string> on = readLines("LA300.038");
    ASSERT_EQ(on.size(), 39u);   // 38 numbers and the empty last line
    EXPECT_EQ(on.back(), "");
    for (int j = 0; j < 38; ++j) {
        const int number = std::stoi(on[j]);
        EXPECT_EQ(lattice.onFlag[number - 1], 1);
        EXPECT_NEAR(cut.positions[j].x, lattice.positions[number - 1].x, 1e-12) << j;
        EXPECT_NEAR(cut.positions[j].y, lattice.positions[number - 1].y, 1e-12) << j;
    }
    EXPECT_EQ(readLines("LJ300.038").size(), 300u - 38u + 1u);
}

TEST_F(WorkflowsTest, OrderedMatchingWritesTheCutInOverlayOrder)
{
    NEED_KELVIX();
    setCurrent(latticeSites());
    const std::vector<Point3> overlay = overlayCluster();
    setOverlay(overlay);
    const std::string out = console([&] { matchingByPotentialOrdered(v); });

    EXPECT_TRUE(std::regex_search(out, std::regex("Potencial Viejo ->\\s+-17\\d\\.\\d{14}\n"
                                                  "Potencial Nuevo ->\\s+-173\\.9\\d{13}\n"
                                                  "Dif             ->\\s+\\d\\.\\d{14}\n")))
        << out;
    EXPECT_TRUE(contains(out, "Concuerda por potencial con 300 vs 38 bexito->1\n"));
    EXPECT_TRUE(contains(out, "File cluster in new position =>da038.000\n"));
    EXPECT_TRUE(contains(out, "Escribo cluster orden del cluster sobre la latice 300 ->da038.015\n"));

    // Line j of the cut is the site of overlay particle j (0.23 away through the shift).
    const std::unique_ptr<Cluster> cutLoaded = loadCluster("da038.015");
    Cluster& cut = *cutLoaded;
    ASSERT_EQ(cut.particleCount, 38);
    for (int j = 0; j < 38; ++j) {
        const Point3 back{overlay[j].x - 0.2, overlay[j].y - 0.1, overlay[j].z - 0.05};
        EXPECT_LT(std::sqrt(squaredDistance(cut.positions[j], back)), 0.1) << j;
    }
    EXPECT_TRUE(std::filesystem::exists("LA300.038"));
    EXPECT_LT(tableEntry(38), -173.9);
}

TEST_F(WorkflowsTest, CutWorseThanTheTableRecordsNothing)
{
    NEED_KELVIX();
    writeTable({{38, -200.0}});
    const std::string table = readText("TabPot.dat");
    setCurrent(latticeSites());
    setOverlay(overlayCluster());
    const std::string out = console([&] { matchingByPotential(v); });
    EXPECT_TRUE(std::regex_search(out, std::regex("Old Potential =>\\s+-200\\.0{14}\n")));
    EXPECT_TRUE(contains(out, "\nNo matching Latice =>300\n")) << out;
    EXPECT_FALSE(std::filesystem::exists("da038.000"));
    EXPECT_FALSE(std::filesystem::exists("da038.015"));
    EXPECT_FALSE(std::filesystem::exists("LA300.038"));
    EXPECT_EQ(readText("TabPot.dat"), table);
}

TEST_F(WorkflowsTest, LatticeSmallerThanTheOverlay)
{
    setCurrent(fixtures::icosahedron13());
    setOverlay(overlayCluster());
    // By potential: nothing at all.
    EXPECT_EQ(console([&] { matchingByPotential(v); }), "");
    EXPECT_EQ(v.currentCluster->onCount, 13);
    // The others report the failure of the match and write nothing.
    const std::string compared = console([&] { latticeComparison(v); });
    EXPECT_TRUE(contains(compared, " No Matching: cluster of 38 particles does not fit a lattice of 13\n"
                                   "\nComparacion 13 vs 38 bexito->0\n"
                                   "\nNo corresponde con latice de nver=>13\n"))
        << compared;
    const std::string ordered = console([&] { matchingByPotentialOrdered(v); });
    EXPECT_TRUE(contains(ordered, "\nComparacion 13 vs 38 bexito->0\n")) << ordered;
    EXPECT_FALSE(contains(ordered, "Potencial"));
    EXPECT_FALSE(std::filesystem::exists("da000.txt"));
}

TEST_F(WorkflowsTest, LatticeComparisonWritesTheSwitchLists)
{
    setCurrent(latticeSites());
    setOverlay(overlayCluster());
    const std::string out = console([&] { latticeComparison(v); });
    EXPECT_TRUE(contains(out, "\nComparacion 300 vs 38 bexito->1\n")) << out;
    EXPECT_TRUE(contains(out, "File (on) -> LA300.038\n"));
    EXPECT_EQ(readLines("LA300.038").size(), 39u);
    EXPECT_EQ(v.currentCluster->onCount, 38);
    EXPECT_EQ(v.openedCount, 38);
}

TEST_F(WorkflowsTest, DistanceReportOnIdenticalClustersWritesTheOverlay)
{
    setCurrent(fixtures::icosahedron13({0.1, 0, 0}));
    setOverlay(fixtures::icosahedron13({0.1, 0, 0}));
    const std::string stars = "***************************************************\n";
    const std::string out = console([&] { matchingDistanceReport(v); });
    EXPECT_EQ(out,
              "\nExecuta Compara Apaga clstr_1 = 13 vs clstr_2=13\n"
              "Particulas que no coinciden cluster 1 = 0\n"
              "Particulas que no coinciden cluster 2 = 0\n"
              "\nComparacion 13 vs 13"
              "\n    Num Vecinos lejanos, distancia >0.33 ->0"
              "\n    Distancia Max Min entre particulas   ->0\n" +
                  stars + "Matching distance \nFile in new position =>[da013.d02]\n" + stars + "\n");
    const std::unique_ptr<Cluster> writtenLoaded = loadCluster("da013.d02");
    Cluster& written = *writtenLoaded;
    EXPECT_EQ(written.particleCount, 13);
    EXPECT_NEAR(written.positions[0].x, 0.1, 1e-15);
    EXPECT_EQ(v.currentCluster->onCount, 0);
    EXPECT_EQ(v.overlayCluster->onCount, 0);
}

TEST_F(WorkflowsTest, DistanceReportWithOneFarParticleWritesNothing)
{
    setCurrent(fixtures::icosahedron13());
    std::vector<Point3> overlay = fixtures::icosahedron13();
    overlay[7] = Point3{5, 5, 5};
    setOverlay(overlay);
    const std::string out = console([&] { matchingDistanceReport(v); });
    EXPECT_TRUE(contains(out, "distancia >0.33 ->2\n")) << out;
    EXPECT_FALSE(std::filesystem::exists("da013.d02"));
}

TEST_F(WorkflowsTest, WorkflowsWithoutClustersDoNothing)
{
    const std::string out = console([&] {
        optimiseCurrentCluster(v);
        matchingDistanceReport(v);
        latticeComparison(v);
        matchingByPotential(v);
        matchingByPotentialOrdered(v);
    });
    EXPECT_EQ(out, "");
    setCurrent(fixtures::icosahedron13());
    EXPECT_EQ(console([&] { matchingByPotentialOrdered(v); }), "");
}
