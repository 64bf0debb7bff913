// The optimisation round trip and the matching-driven workflows, with the real kelvix.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <thread>

#include "analysis/Load.h"
#include "analysis/Switches.h"
#include "tests/matching/ClusterFixtures.h"
#include "tests/support/CollapsingClusters.h"
#include "platform/FolderLock.h"
#include "view/ViewState.h"
#include "workflows/Minimizer.h"
#include "workflows/Workflows.h"

using analysis::loadCluster;
using analysis::setOn;
using cluster::Cluster;

using view::ViewState;

using fixtures::readLines;
using fixtures::readText;
using namespace workflows;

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

    void setCurrent(const Positions& points)
    {
        v.currentCluster = fixtures::makeCluster("current.txt", points);
        v.currentCount = v.currentCluster->particleCount;
    }
    void setOverlay(const Positions& points)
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
    for (int i : {2, 5, 11}) setOn(*v.currentCluster, i, 0);
    console([&] { optimiseCurrentCluster(v); });
    ASSERT_TRUE(v.currentCluster);
    EXPECT_EQ(v.currentCluster->particleCount, 10);
    EXPECT_EQ(v.currentCluster->onCount, 10);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(v.currentCluster->onFlag[i], 1);
    EXPECT_EQ(v.currentCount, 10);
}

// A new best is announced only once the record file and the table are written. When a
// write cannot be done (the record file's name is taken by a folder, the table is
// read-only) one line says so, the table and the memory copy stay as the file holds it.
TEST_F(WorkflowsTest, RecordIsAnnouncedOnlyOnceWritten)
{
    NEED_KELVIX();
    struct Case {
        const char* what;
        void (*prepare)();
        const char* line;     // printed instead of (or beside) the WATCH block
        bool recorded;
    };
    const Case cases[] = {
        {"record file cannot be written", [] { std::filesystem::create_directory("da013.000"); },
         "Error al abrir el archivo da013.000: Is a directory\n", false},
        {"read-only table", [] { std::filesystem::permissions("TabPot.dat", std::filesystem::perms::owner_read); },
         "en EscribirTabla el archivo TabPot.dat es de solo lectura: no se graba el record -44.32680", false},
        {"table with an unreadable line",
         [] {
             std::string table = readText("TabPot.dat");
             table.insert(0, "# sizes and energies\n");
             std::ofstream("TabPot.dat") << table;
         },
         "en EscribirTabla la tabla anterior, con lineas que no se pudieron leer, queda en TabPot.dat~\n", true},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all("da013.000");
        std::filesystem::remove("TabPot.dat");
        writeTable({{12, -37.967592}});
        c.prepare();
        const std::string table = readText("TabPot.dat");
        setCurrent(fixtures::perturbed(fixtures::icosahedron13(), 0.05));
        const std::string out = console([&] { optimiseCurrentCluster(v); });
        EXPECT_TRUE(contains(out, c.line)) << c.what << "\n" << out;
        EXPECT_EQ(contains(out, "*** new LJ da013.000 newPt="), c.recorded) << c.what << "\n" << out;
        ASSERT_TRUE(v.currentCluster) << c.what;
        if (c.recorded) {
            EXPECT_EQ(readText("TabPot.dat~"), table);
            EXPECT_NEAR(tableEntry(13), v.pt, 1e-13) << c.what;
            EXPECT_NEAR(tableEntry(12), -37.967592, 1e-13) << c.what;   // kept in the rewrite
            EXPECT_EQ(v.bestEnergy[13], v.pt) << c.what;
        } else {
            EXPECT_EQ(readText("TabPot.dat"), table) << c.what;
            EXPECT_EQ(v.bestEnergy[13], 0.0) << c.what;
            EXPECT_EQ(v.bestEnergy[12], -37.967592) << c.what;
        }
        std::filesystem::permissions("TabPot.dat", std::filesystem::perms::owner_all);
    }
}

// While another program holds the folder lock, the round trip says that it waits and
// starts once the lock is free.
TEST_F(WorkflowsTest, RoundTripWaitsForTheFolderLock)
{
    NEED_KELVIX();
    platform::FolderLock other;
    ASSERT_TRUE(other.acquire(""));
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        other.release();
    });
    setCurrent(fixtures::icosahedron13());
    const std::string out = console([&] { optimiseCurrentCluster(v); });
    releaser.join();
    const std::size_t waited =
        out.find("*** another relaxation is running in this folder (clusterlab.lock): waiting for it to end\n");
    ASSERT_NE(waited, std::string::npos) << out;
    EXPECT_LT(waited, out.find("Minimizaci"));
    EXPECT_TRUE(contains(out, "Vertices=13 ")) << out;
}

// Without a minimizer the round trip says so, keeps the cluster as it was and records
// nothing: an unrelaxed cluster must not become a record.
TEST_F(WorkflowsTest, MissingMinimizerIsReported)
{
    minimizerProgramOverride() = "/nonexistent/folder/kelvix";
    const Positions start = fixtures::perturbed(fixtures::icosahedron13(), 0.05);
    setCurrent(start);
    const Cluster* before = v.currentCluster.get();
    const std::string out = console([&] { optimiseCurrentCluster(v); });
    EXPECT_TRUE(contains(out, "Minimizaci\xC3\xB3n\n*** kelvix could not be started "
                              "(/nonexistent/folder/kelvix); nothing is relaxed\n"))
        << out;
    EXPECT_FALSE(contains(out, "Vertices=")) << out;
    ASSERT_EQ(v.currentCluster.get(), before);
    EXPECT_FALSE(std::filesystem::exists("da013.000"));
    EXPECT_EQ(tableEntry(13), 0.0);

    // The minimizer's input file removed while the viewer runs: the line names it.
    std::remove("AFILKV48.txt");
    minimizerProgramOverride() = "/bin/true";
    const std::string noInput = console([&] { optimiseCurrentCluster(v); });
    EXPECT_TRUE(contains(noInput, "*** kelvix could not be started (/bin/true: AFILKV48.txt cannot be read); "
                                  "nothing is relaxed\n"))
        << noInput;
    EXPECT_EQ(v.currentCluster.get(), before);
}

// A cluster kelvix cannot take is refused before anything is written: one line, no work
// file, no minimizer run, the cluster and the view settings as they were.
TEST_F(WorkflowsTest, NothingToRelaxIsSaidBeforeAnythingIsWritten)
{
    struct Case {
        const char* name;
        std::function<void()> prepare;
        const char* line;
    };
    const Case cases[] = {
        {"every particle off",
         [this] {
             setCurrent(fixtures::icosahedron13());
             for (int i = 0; i < 13; ++i) setOn(*v.currentCluster, i, 0);
         },
         "*** nothing to relax: no particle is switched on\n"},
        {"more than kelvix holds",
         [this] { setCurrent(fixtures::cubicGrid(20, 16, 16)); },
         "*** nothing to relax: 5120 particles are switched on, kelvix takes at most 5100\n"},
        {"two particles at one place",
         [this] {
             Positions p = fixtures::icosahedron13();
             p[5] = p[4];
             setCurrent(p);
         },
         "*** nothing to relax: the energy of the cluster is not finite\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        const Cluster* before = v.currentCluster.get();
        v.r_sph = 2.0;
        const std::string out = console([&] { optimiseCurrentCluster(v); });
        EXPECT_TRUE(contains(out, c.line)) << out;
        EXPECT_FALSE(contains(out, "Minimizaci")) << out;
        EXPECT_FALSE(std::filesystem::exists("da000.txt"));
        EXPECT_EQ(v.currentCluster.get(), before);
        EXPECT_EQ(v.r_sph, 2.0);
    }
}

// A work file that cannot be written (here a folder stands in its way) is reported in one
// line; nothing is run and the cluster stays.
TEST_F(WorkflowsTest, WorkFileThatCannotBeWrittenRunsNothing)
{
    ASSERT_TRUE(std::filesystem::create_directory("da000.txt"));
    setCurrent(fixtures::icosahedron13());
    const Cluster* before = v.currentCluster.get();
    const std::string out = console([&] { optimiseCurrentCluster(v); });
    EXPECT_TRUE(contains(out, "Error al abrir el archivo da000.txt: Is a directory\n")) << out;
    EXPECT_FALSE(contains(out, "Minimizaci")) << out;
    EXPECT_FALSE(std::filesystem::exists("da000.txA"));
    EXPECT_EQ(v.currentCluster.get(), before);
}

// A minimizer that fails, or leaves the work file without the whole cluster that was
// sent, leaves the current cluster as it was and records nothing.
TEST_F(WorkflowsTest, FailedRelaxationKeepsTheClusterAndRecordsNothing)
{
    const struct {
        const char* mode;
        const char* line;
    } cases[] = {
        {"exit1", "kelvix failed: exit status 1\n"},
        {"segv", "kelvix failed: killed by signal 11\n"},
        {"truncate", "*** no relaxed cluster read back: da000.txt is cut short: 6 of 13 particle lines\n"},
        {"fewer", "*** no relaxed cluster read back: da000.txt holds 1 particles, not 13\n"},
        {"empty", "*** no relaxed cluster read back: Error al leer la cabecera del archivo >da000.txt<: "
                  "archivo vacio\n"},
        {"garble", "*** no relaxed cluster read back: Error al leer la cabecera del archivo >da000.txt<: "
                   "no empieza con un numero\n"},
        {"remove", "*** no relaxed cluster read back: Error al abrir el archivo Poliedro:>da000.txt< "
                   "no existe\n"},
    };
    minimizerProgramOverride() = FAKE_KELVIX;
    setCurrent(fixtures::perturbed(fixtures::icosahedron13(), 0.05));
    const Cluster* before = v.currentCluster.get();
    v.currentCount = 13;
    const std::string table = readText("TabPot.dat");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        std::ofstream("fake_kelvix.mode") << c.mode;
        const std::string out = console([&] { optimiseCurrentCluster(v); });
        EXPECT_TRUE(contains(out, c.line)) << out;
        EXPECT_FALSE(contains(out, "Vertices=")) << out;
        EXPECT_EQ(v.currentCluster.get(), before);
        EXPECT_EQ(v.currentCount, 13);
        EXPECT_FALSE(std::filesystem::exists("da013.000"));
        EXPECT_FALSE(std::filesystem::exists("da000.txB"));
        EXPECT_EQ(readText("TabPot.dat"), table);
    }
}

namespace {

// Whether the process runs: a child of a dead parent waiting to be reaped no longer does.
bool running(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z';
}

}  // namespace

// A viewer killed outright (SIGKILL) while kelvix relaxes takes kelvix with it, as
// clustertool relax's runs end with relax: nothing goes on writing into the folder.
TEST_F(WorkflowsTest, KelvixEndsWithAViewerKilledDuringTheRoundTrip)
{
    minimizerProgramOverride() = FAKE_KELVIX;
    std::ofstream("fake_kelvix.mode") << "hang";
    setCurrent(fixtures::icosahedron13());
    std::cout.flush();
    std::fflush(nullptr);
    const pid_t viewer = ::fork();
    ASSERT_GE(viewer, 0);
    if (viewer == 0) {
        if (!std::freopen("/dev/null", "w", stdout)) ::_exit(2);
        optimiseCurrentCluster(v);
        ::_exit(0);
    }
    pid_t kelvix = 0;
    for (int k = 0; k < 500 && kelvix == 0; ++k) {
        std::ifstream in("fake_kelvix.pid");
        if (!(in >> kelvix)) kelvix = 0;
        if (kelvix == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_GT(kelvix, 0);
    ASSERT_TRUE(running(kelvix));
    ::kill(viewer, SIGKILL);
    ::waitpid(viewer, nullptr, 0);
    bool ended = false;
    for (int k = 0; k < 100 && !ended; ++k) {
        ended = !running(kelvix);
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(ended);
    if (!ended) ::kill(kelvix, SIGKILL);
}

// kelvix refuses a relaxation that ends above its start (a widely spaced cluster that its
// line search collapses): the round trip keeps the cluster shown and records nothing.
TEST_F(WorkflowsTest, CollapsedRelaxationKeepsTheClusterAndRecordsNothing)
{
    NEED_KELVIX();
    const std::string table = readText("TabPot.dat");
    for (double s : testsupport::collapsingSpacings()) {
        SCOPED_TRACE(s);
        setCurrent(Positions::fromValues(testsupport::octahedronCoordinates(s)));
        Cluster* before = v.currentCluster.get();
        const double energy = before->PotLj();
        const std::string out = console([&] { optimiseCurrentCluster(v); });
        EXPECT_TRUE(contains(out, "kelvix failed: exit status 1\n")) << out;
        EXPECT_FALSE(contains(out, "Vertices=")) << out;
        EXPECT_EQ(v.currentCluster.get(), before);
        EXPECT_EQ(v.currentCluster->PotLj(), energy);
        EXPECT_FALSE(std::filesystem::exists("da007.000"));
        EXPECT_FALSE(std::filesystem::exists("da000.txB"));
        EXPECT_EQ(readText("TabPot.dat"), table);
    }
}

// Key u on a cluster kelvix has relaxed: the second run ends a hair above its start
// (7e-10 for the dimer, 1e-9 for the square of four, within the window of kelvix's
// stalled line search), which is no collapse: the cluster comes back relaxed again.
TEST_F(WorkflowsTest, ARelaxedClusterRelaxesAgain)
{
    NEED_KELVIX();
    const std::vector<Positions> clusters = {
        {{0, 0, 0}, {0.8, 0, 0}},
        {{0, 0, 0}, {1.35, 0, 0}, {0, 1.35, 0}, {1.35, 1.35, 0}},
    };
    for (const Positions& points : clusters) {
        SCOPED_TRACE(points.size());
        setCurrent(points);
        const std::string first = console([&] { optimiseCurrentCluster(v); });
        ASSERT_TRUE(contains(first, "Vertices=" + std::to_string(points.size()) + " ")) << first;
        const double energy = v.currentCluster->PotLj();
        const std::string again = console([&] { optimiseCurrentCluster(v); });
        EXPECT_FALSE(contains(again, "kelvix failed")) << again;
        EXPECT_TRUE(contains(again, "Vertices=" + std::to_string(points.size()) + " ")) << again;
        EXPECT_NEAR(v.currentCluster->PotLj(), energy, 1e-6);
    }
}

// Clusters beyond the table's sizes: the energy line only, no table, no view reset.
TEST_F(WorkflowsTest, LargeClusterTouchesNeitherTableNorView)
{
    NEED_KELVIX();
    minimizerProgramOverride() = builtKelvix();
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
Positions latticeSites() { return fixtures::fccNearest(300, {kA, 0, 0}); }

Positions overlayCluster()
{
    Positions p = fixtures::truncatedOctahedron38();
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

// The table removed while the viewer runs: the relaxation is kept in the viewer, one
// line says the record is not made, no record file appears and the viewer goes on; the
// matching workflow stops before it writes anything.
TEST_F(WorkflowsTest, TableRemovedWhileRunningRecordsNothing)
{
    NEED_KELVIX();
    std::remove("TabPot.dat");
    v.bestEnergy.assign(1613, 0.0);
    v.bestEnergy[38] = -170.0;
    setCurrent(fixtures::perturbed(fixtures::truncatedOctahedron38(), 0.05));
    const std::string out = console([&] { optimiseCurrentCluster(v); });
    EXPECT_TRUE(contains(out, "Vertices=38 ")) << out;
    EXPECT_TRUE(std::regex_search(out, std::regex("\nen LeerTabla no se pudo abrir el archivo TabPot.dat "
                                                  "\\(No such file or directory\\): no se graba el record "
                                                  "-173\\.9\\d{13} de 38 particulas\n")))
        << out;
    EXPECT_FALSE(contains(out, "WATCH")) << out;
    EXPECT_FALSE(std::filesystem::exists("da038.000"));
    EXPECT_FALSE(std::filesystem::exists("TabPot.dat"));
    EXPECT_EQ(v.bestEnergy[38], -170.0);

    setCurrent(latticeSites());
    setOverlay(overlayCluster());
    const std::string matched = console([&] { matchingByPotential(v); });
    EXPECT_TRUE(contains(matched, "\nen LeerTabla no se pudo abrir el archivo TabPot.dat (No such file or "
                                  "directory): no se graba el record de 38 particulas\n"))
        << matched;
    EXPECT_FALSE(contains(matched, "Matching by potential")) << matched;
    EXPECT_FALSE(std::filesystem::exists("da038.000"));
    EXPECT_FALSE(std::filesystem::exists("da038.015"));
    EXPECT_FALSE(std::filesystem::exists("TabPot.dat"));
}

// The matching workflows read the relaxed cut back the same way: a failed minimizer or
// a work file without the whole cut ends the workflow before any record or table write.
TEST_F(WorkflowsTest, MatchingStopsWhenTheRelaxedCutIsNotReadBack)
{
    const struct {
        const char* mode;
        const char* line;
    } cases[] = {
        {"segv", "kelvix failed: killed by signal 11\n"},
        {"truncate", "*** no relaxed cluster read back: da000.txt is cut short: 19 of 38 particle lines\n"},
    };
    minimizerProgramOverride() = FAKE_KELVIX;
    const std::string table = readText("TabPot.dat");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        setCurrent(latticeSites());
        setOverlay(overlayCluster());
        std::ofstream("fake_kelvix.mode") << c.mode;
        const std::string out = console([&] { matchingByPotential(v); });
        EXPECT_TRUE(contains(out, "\nComparacion 300 vs 38 bexito->1\n")) << out;
        EXPECT_TRUE(contains(out, c.line)) << out;
        EXPECT_FALSE(contains(out, "Old Potential")) << out;
        EXPECT_FALSE(std::filesystem::exists("da038.000"));
        EXPECT_FALSE(std::filesystem::exists("LA300.038"));
        EXPECT_EQ(readText("TabPot.dat"), table);
    }
}

TEST_F(WorkflowsTest, OrderedMatchingWritesTheCutInOverlayOrder)
{
    NEED_KELVIX();
    setCurrent(latticeSites());
    const Positions overlay = overlayCluster();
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

// The accepted cut's file lines follow the written files and table: a record file that
// cannot be written is reported instead and the table keeps its entry.
TEST_F(WorkflowsTest, AcceptedCutIsAnnouncedOnlyOnceWritten)
{
    NEED_KELVIX();
    std::filesystem::create_directory("da038.000");
    const std::string table = readText("TabPot.dat");
    setCurrent(latticeSites());
    setOverlay(overlayCluster());
    const std::string out = console([&] { matchingByPotential(v); });
    EXPECT_TRUE(contains(out, "Matching by potential 300 vs 38 bexito->1\n")) << out;
    EXPECT_TRUE(contains(out, "Error al abrir el archivo da038.000: Is a directory\n")) << out;
    EXPECT_FALSE(contains(out, "File of the mathcing opt cluster =>")) << out;
    EXPECT_EQ(readText("TabPot.dat"), table);
    EXPECT_EQ(v.bestEnergy[38], 0.0);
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

    // A file that cannot be written is not announced: one line says so, the viewer goes on.
    std::filesystem::remove("da013.d02");
    ASSERT_TRUE(std::filesystem::create_directory("da013.d02"));
    const std::string failed = console([&] { matchingDistanceReport(v); });
    EXPECT_TRUE(contains(failed, "->0\nError al abrir el archivo da013.d02: Is a directory\n")) << failed;
    EXPECT_FALSE(contains(failed, "File in new position")) << failed;
}

TEST_F(WorkflowsTest, DistanceReportWithOneFarParticleWritesNothing)
{
    setCurrent(fixtures::icosahedron13());
    Positions overlay = fixtures::icosahedron13();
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
