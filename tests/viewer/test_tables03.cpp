// Edit modes 0 and 3, the view reset and the file-open dialog.

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <memory>
#include <string>

#include "ViewerFixture.h"
#include "analysis/Load.h"
#include "analysis/ProbeMapPoints.h"
#include "analysis/Switches.h"
#include "viewer/EditCommands.h"

using cluster::Cluster;
using viewer::BadFile;
using viewer::openClusterDialog;
using viewer::table0;
using viewer::table2;
using viewer::table3;

using analysis::energyGridPoints;
using analysis::energyShade;
using analysis::loadCluster;
using analysis::probeEnergies;
using analysis::setOn;

using view::ViewState;

namespace viewertest {

using view::view;

namespace {

using GeneralTables = ViewerTest;

TEST_F(GeneralTables, CompressionIsCumulative)
{
    loadCurrent("a.txt", gridPoints(8));
    for (int i = 0; i < 3; ++i) table0(view, '(', 0, 0);
    EXPECT_NEAR(view.fac_exp_comp, std::pow(16.0 / 17.0, 3), 1e-15);
    table0(view, '8', 0, 0);
    EXPECT_NEAR(view.fac_exp_comp, std::pow(16.0 / 17.0, 3) * 1.0625, 1e-15);
    // Table 3 has neither key; without a cluster table 0 leaves the factor alone.
    table3(view, '(', 0, 0);
    table3(view, '8', 0, 0);
    view.currentCluster.reset();
    table0(view, '(', 0, 0);
    EXPECT_NEAR(view.fac_exp_comp, std::pow(16.0 / 17.0, 3) * 1.0625, 1e-15);
}

TEST_F(GeneralTables, ProbeSphereStepsAndTheRadiusFloor)
{
    view.r_sph = 0.05;
    table0(view, 'j', 0, 0);
    EXPECT_EQ(view.r_sph, 0.0);
    table3(view, 'J', 0, 0);
    EXPECT_EQ(view.r_sph, static_cast<double>(0.1f));
    table0(view, 'k', 0, 0);
    table0(view, 'L', 0, 0);
    table3(view, 'm', 0, 0);
    EXPECT_EQ(view.x_sph, static_cast<double>(0.1f));
    EXPECT_EQ(view.y_sph, -static_cast<double>(0.1f));
    EXPECT_EQ(view.z_sph, static_cast<double>(0.1f));
    view.driftStep[0] = 0.5f;
    view.driftStep[2] = -0.25f;
    table0(view, '!', 0, 0);
    table0(view, '!', 0, 0);
    table0(view, '"', 0, 0);
    EXPECT_DOUBLE_EQ(view.x_sph, 0.1f + 0.5);
    EXPECT_DOUBLE_EQ(view.z_sph, 0.1f - 0.25);
}

TEST_F(GeneralTables, ProbeSphereKeysApplyTheSphere)
{
    loadCurrent("dimers4.txt", dimerPoints(4));   // particles at x = 0, 1, 1000, 1001
    view.r_sph = 0.5;
    table0(view, 'K', 0, 0);    // centre to x = -0.1: only particle 0 inside
    EXPECT_EQ(view.currentCluster->onCount, 1);
    EXPECT_EQ(view.currentCluster->onFlag[0], 1);
    table0(view, 'R', 0, 0);    // keep the outside instead
    EXPECT_EQ(view.keepOutsideSphere, 1);
    EXPECT_EQ(view.currentCluster->onCount, 3);
    EXPECT_EQ(view.currentCluster->onFlag[0], 0);
}

TEST_F(GeneralTables, PlaybackKeyTogglesAndPrompts)
{
    feedStdin("13 15\n38 -3\n");
    view.playbackMode = 2;
    const std::string out = captured([] { table0(view, 'P', 0, 0); });
    EXPECT_EQ(view.playbackMode, 1);
    EXPECT_EQ(out, "\nDar no.particulas cluster inicial=> \nDar no.particulas cluster final  => ");
    EXPECT_EQ(view.firstCount, 13);
    EXPECT_EQ(view.lastCount, 15);
    EXPECT_EQ(view.playbackStep, 13);
    EXPECT_EQ(view.playbackDirection, 1);
    // Table 3 stops any playback, then starts a trajectory.
    EXPECT_EQ(captured([] { table3(view, 'P', 0, 0); }), "");
    EXPECT_EQ(view.playbackMode, 0);
    captured([] { table3(view, 'P', 0, 0); });
    EXPECT_EQ(view.playbackMode, 2);
    EXPECT_EQ(view.trajectoryCount, 38);
    EXPECT_EQ(view.lastFrame, 3);
    EXPECT_EQ(view.playbackStep, 3);
    EXPECT_EQ(view.playbackDirection, -1);
    // Table 0 turns a trajectory into a sequence and a sequence off.
    feedStdin("20 18\n");
    captured([] { table0(view, 'P', 0, 0); });
    EXPECT_EQ(view.playbackMode, 1);
    EXPECT_EQ(view.playbackDirection, -1);
    EXPECT_EQ(captured([] { table0(view, 'P', 0, 0); }), "");
    EXPECT_EQ(view.playbackMode, 0);
    EXPECT_EQ(idleChanges, (std::vector<bool>{true, false, true, true, false}));
}

TEST_F(GeneralTables, SaveSwitchedOnParticlesNamedAfterTheirCount)
{
    struct Case { void (*table)(ViewState&, int, int, int); const char* name; const char* message; };
    const Case cases[] = {
        {table0, "da035.018", "File of the particles on in new position ->da035.018\n"},
        {table3, "da035.015", "File with particles on =>da035.015\n"},
    };
    for (const Case& c : cases) {
        loadCurrent("grid38.txt", gridPoints(38));
        for (int i : {3, 17, 30}) setOn(*view.currentCluster, i, 0);
        EXPECT_EQ(captured([&] { c.table(view, 'W', 0, 0); }), c.message);
        const std::vector<std::string> lines = readLines(c.name);
        ASSERT_EQ(lines.size(), 3u + 35 + 1 + 2) << c.name;
        EXPECT_EQ(lines[0], "  105");
        EXPECT_EQ(lines[39].rfind("Centro de noLat ", 0), 0u) << lines[39];
        EXPECT_EQ(lines[40].rfind("Radio=>", 0), 0u) << lines[40];
    }
    // Without a cluster, nothing is written.
    view.currentCluster.reset();
    EXPECT_EQ(captured([] { table0(view, 'W', 0, 0); }), "");
}

// A file that cannot be written (a folder stands in its place) is reported in one line,
// its name line is not printed, and the viewer goes on.
TEST_F(GeneralTables, SaveThatCannotBeWrittenIsReportedNotAnnounced)
{
    struct Case { void (*table)(ViewState&, int, int, int); const char* name; };
    const Case cases[] = {{table0, "da035.018"}, {table3, "da035.015"}};
    for (const Case& c : cases) {
        loadCurrent("grid38.txt", gridPoints(38));
        for (int i : {3, 17, 30}) setOn(*view.currentCluster, i, 0);
        std::filesystem::create_directory(c.name);
        EXPECT_EQ(captured([&] { c.table(view, 'W', 0, 0); }),
                  std::string("Error al abrir el archivo ") + c.name + ": Is a directory\n");
        EXPECT_TRUE(std::filesystem::is_directory(c.name));
        EXPECT_FALSE(quitStatus.has_value());
    }
}

TEST_F(GeneralTables, ResetViewPutsBackTheResetValues)
{
    loadCurrent("a.txt", gridPoints(27));
    for (Point3& p : view.currentCluster->positions) p.x += 10;
    view.x_sph = view.y_sph = view.z_sph = 1;
    view.rotX = view.rotY = view.rotZ = 30;
    view.selected = 2;
    view.keepOutsideSphere = 1;
    view.fac_exp_comp = 0.5;
    view.centreCount = 2;
    view.energyMapMode = 2;
    view.showGradient = 1;
    view.r_sph = 3;
    view.transX = 4;
    view.sceneScale = 6;
    view.Menu = 0;
    view.displayMode = 3;
    view.dsp_wire_flag = 2;
    table0(view, 'r', 0, 0);
    EXPECT_EQ(view.x_sph + view.y_sph + view.z_sph, 0);
    EXPECT_EQ(view.rotX + view.rotY + view.rotZ, 0);
    EXPECT_EQ(view.selected, -1);
    EXPECT_EQ(view.keepOutsideSphere, 0);
    EXPECT_EQ(view.fac_exp_comp, 1.0);
    EXPECT_EQ(view.centreCount, 0);
    EXPECT_EQ(view.energyMapMode, 0);
    EXPECT_EQ(view.showGradient, 0);
    EXPECT_EQ(view.showAxes, 0);
    EXPECT_EQ(view.r_sph, 3);
    EXPECT_EQ(view.transX, 4);
    EXPECT_EQ(view.sceneScale, 6);
    EXPECT_EQ(view.displayMode, 3);
    EXPECT_EQ(view.dsp_wire_flag, 2);
    double sx = 0;
    for (const Point3& p : view.currentCluster->positions) sx += p.x;
    EXPECT_NEAR(sx, 0, 1e-9);   // centred again
    table3(view, 'H', 0, 0);
    EXPECT_EQ(view.showAxes, 1);
}

TEST_F(GeneralTables, EnergyMapKeyOfTableThreeToggles)
{
    loadCurrent("dimers2.txt", dimerPoints(2));
    table3(view, '3', 0, 0);
    EXPECT_EQ(view.energyMapMode, 1);
    EXPECT_EQ(view.uniformColour, 1);
    table3(view, '3', 0, 0);
    EXPECT_EQ(view.energyMapMode, 0);
    table0(view, '3', 0, 0);
    table0(view, '3', 0, 0);
    EXPECT_EQ(view.energyMapMode, 1);
    table3(view, '#', 0, 0);
    EXPECT_EQ(view.uniformColour, 0);
    EXPECT_EQ(view.energyMapMode, 1);
    table0(view, '#', 0, 0);
    EXPECT_EQ(view.energyMapMode, 0);
}

TEST_F(GeneralTables, EnergyMapRadiiFollowTheClusterExtent)
{
    // Two particles 2R apart: the centred cluster has bounding radius R.
    struct Case { double radius; bool tableThree; double low, high; };
    const Case cases[] = {
        {0.5, false, 0.4, 1.0}, {2.0, false, 1.9, 3.5}, {4.5, false, 4.4, 7.5},
        {5.5, false, 5.4, 9.0}, {8.0, false, 6.0, 10.0}, {2.0, true, 1.5, 5.0},
    };
    for (const Case& c : cases) {
        loadCurrent("pair.txt", {{3, 1, 0}, {3 + 2 * c.radius, 1, 0}});
        view.energyMapMode = 0;
        (c.tableThree ? table3 : table0)(view, '3', 0, 0);
        EXPECT_NEAR(view.mapRadiusLow, c.low, 1e-5) << c.radius;
        EXPECT_NEAR(view.mapRadiusHigh, c.high, 1e-5) << c.radius;
        EXPECT_NEAR(view.currentCluster->positions[0].x, -c.radius, 1e-12);
    }
}

TEST_F(GeneralTables, GridMapKeyTogglesAndSizesTheGrid)
{
    loadCurrent("a.txt", gridPoints(8));
    view.currentCluster->shellMax = 3;
    table0(view, '4', 0, 0);
    EXPECT_EQ(view.energyMapMode, 2);
    EXPECT_EQ(view.uniformColour, 1);
    EXPECT_FLOAT_EQ(view.gridHalfWidth, 4.1f);
    table3(view, '4', 0, 0);
    EXPECT_EQ(view.energyMapMode, 0);
}

// A simple cubic block of n x n x n particles with unit spacing.
Positions cubicBlock(int n)
{
    Positions p;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            for (int k = 0; k < n; ++k) p.push_back({double(i), double(j), double(k)});
    return p;
}

// Share of the grid's points drawn at full size (shade 0) against a reference energy.
double fullSizeShare(const Cluster& c, float half, double reference)
{
    const std::vector<double> e = probeEnergies(c, energyGridPoints(c, half, 32, 32, 32));
    int full = 0;
    for (double E : e) full += energyShade(E, reference) == 0.0;
    return static_cast<double>(full) / e.size();
}

TEST_F(GeneralTables, GridMapKeyGivesAClusterWithoutRangeTheShellMapReference)
{
    // The reference that key 3 samples for this lattice of 2197 particles.
    loadCurrent("lattice.txt", cubicBlock(13));
    table0(view, '3', 0, 0);
    const double shellReference = view.currentCluster->pot_MIN_energy;
    ASSERT_LT(shellReference, -1.0);

    // Key 4 first: the range is sampled the same way; the shell map's radii stay unset.
    view = ViewState();
    loadCurrent("lattice.txt", cubicBlock(13));
    const Cluster& c = *view.currentCluster;
    ASSERT_EQ(c.pot_MIN_energy, 0.0);
    table0(view, '4', 0, 0);
    ASSERT_EQ(view.energyMapMode, 2);
    EXPECT_EQ(c.pot_MIN_energy, shellReference);
    EXPECT_EQ(view.mapRadiusLow, 0.0f);
    EXPECT_EQ(view.mapRadiusHigh, 0.0f);
    // Against it only the points near the best binding energy are full size; against the
    // start value 0 every point away from the lattice would be.
    EXPECT_LT(fullSizeShare(c, view.gridHalfWidth, c.pot_MIN_energy), 0.05);
    EXPECT_GT(fullSizeShare(c, view.gridHalfWidth, 0.0), 0.3);

    // A range that a shell sampling left is kept, by either table's key 4.
    view.energyMapMode = 0;
    view.currentCluster->pot_MIN_energy = -2.5;
    view.currentCluster->potMaxEnergy = 1.5;
    table3(view, '4', 0, 0);
    EXPECT_EQ(c.pot_MIN_energy, -2.5);
    EXPECT_EQ(c.potMaxEnergy, 1.5);
}

TEST_F(GeneralTables, ShellKeysActOnTheShellMax)
{
    loadCurrent("grid30.txt", gridPoints(30));
    Cluster& k = *view.currentCluster;
    for (int i = 0; i < k.particleCount; ++i) k.capa[i] = i % 2;
    k.shellMax = 1;
    table0(view, 'e', 0, 0);
    EXPECT_EQ(k.onCount, 15);
    EXPECT_EQ(k.onFlag[1], 0);
    table3(view, 'E', 0, 0);
    EXPECT_EQ(k.onCount, 30);
    table0(view, 'd', 0, 0);
    table0(view, 'c', 0, 0);
    table3(view, 'D', 0, 0);
    table3(view, 'D', 0, 0);
    EXPECT_EQ(k.shellMax, 2);
    EXPECT_EQ(k.shellMin, 1);
}

TEST_F(GeneralTables, DisplayCyclesAndToggles)
{
    loadCurrent("a.txt", gridPoints(8));
    for (int expected : {2, 3, 0, 1}) {
        table0(view, 'p', 0, 0);
        EXPECT_EQ(view.displayMode, expected);
    }
    for (int expected : {2, 3, 0}) {
        table3(view, 'w', 0, 0);
        EXPECT_EQ(view.dsp_wire_flag, expected);
    }
    table0(view, 'f', 0, 0);
    EXPECT_EQ(view.currentCluster->flatMap, 1);
    table0(view, 'B', 0, 0);
    EXPECT_EQ(view.currentCluster->showLabels, 1);
    table0(view, 'h', 0, 0);
    EXPECT_EQ(view.showGradient, 1);
    table0(view, 'n', 0, 0);
    EXPECT_EQ(view.showProbeSphere, 1);
    view.selected = 1;
    table0(view, 'A', 0, 0);
    EXPECT_EQ(view.selected, -1);
}

TEST_F(GeneralTables, TableThreeLacksTheTableZeroOnlyKeys)
{
    loadCurrent("a.txt", gridPoints(8));
    view.centreCount = 5;
    writeClusterFile("donor.txt", gridPoints(8));
    nextPath = "donor.txt";
    for (char key : {'%', '(', '8', '5', '6', '7'}) table3(view, key, 0, 0);
    EXPECT_EQ(view.centreCount, 5);
    EXPECT_EQ(view.fac_exp_comp, 1.0);
    EXPECT_EQ(dialogs, 0);
    table0(view, '%', 0, 0);
    EXPECT_EQ(view.centreCount, 0);
}

TEST_F(GeneralTables, OpenKeyReplacesTheCurrentCluster)
{
    loadCurrent("a.txt", gridPoints(8));
    Positions lattice;
    for (int i = 0; i < 12; ++i) lattice.push_back({0.5 * (i % 3), 0.5 * (i / 3), 0});
    writeClusterFile("lattice.txt", lattice);
    nextPath = "lattice.txt";
    view.displayMode = 3;
    view.energyMapMode = 2;
    view.showGradient = 1;
    view.centreCount = 4;
    table0(view, 'o', 0, 0);
    ASSERT_TRUE(view.currentCluster);
    EXPECT_EQ(view.currentCluster->particleCount, 12);
    EXPECT_EQ(view.currentCount, 12);
    EXPECT_EQ(view.openedCount, 12);
    EXPECT_EQ(view.displayMode, 1);
    EXPECT_EQ(view.dsp_wire_flag, view.currentCluster->initialWireMode);
    EXPECT_EQ(view.energyMapMode, 0);
    EXPECT_EQ(view.showGradient, 0);
    EXPECT_EQ(view.centreCount, 0);
    EXPECT_EQ(lastFilter, "");
    // A cancelled dialog leaves the current cluster as it was.
    const Cluster* opened = view.currentCluster.get();
    nextPath.reset();
    table3(view, 'o', 0, 0);
    EXPECT_EQ(view.currentCluster.get(), opened);
    EXPECT_EQ(view.currentCount, 12);
    // With no current cluster the cluster keys do nothing.
    view.currentCluster.reset();
    for (char key : {'1', '2', '3', '4', 'B', 'C', 'D', 'E', 'F', 'I', 'O', 'T', 'W', 'b'}) table3(view, key, 0, 0);
    EXPECT_EQ(view.energyMapMode, 0);
}

// Key o while the viewer runs (modes 0 and 3 on the current cluster, mode 2 on the
// overlay): a file that cannot be loaded is reported with its name and reason, and the
// cluster that was there stays with the view's opening settings untouched. A UTF-8
// byte-order mark is no fault: such a file opens.
TEST_F(GeneralTables, OpenKeyReportsABadFileAndKeepsTheCluster)
{
    mkdir("folder", 0755);
    ASSERT_EQ(mkfifo("fifo", 0644), 0);
    alarm(30);   // a FIFO that were opened would block: end the test instead of hanging
    testsupport::writeText("empty.txt", "");
    testsupport::writeText("garbled.txt", "@@@ not a cluster\n");
    testsupport::writeText("zero.txt", "    0\n    0\n    0\n");
    testsupport::writeText("huge.txt", "2147483646 0 0\n1 2 3\n");
    writeClusterFile("plain.txt", gridPoints(5));
    testsupport::writeText("marked.txt", "\xEF\xBB\xBF" + testsupport::readText("plain.txt"));
    const struct {
        const char* file;
        const char* reason;   // empty: the file opens
    } cases[] = {
        {"folder", "Error al abrir el archivo Poliedro:>folder< es una carpeta"},
        {"fifo", "Error al abrir el archivo Poliedro:>fifo< no es un archivo regular"},
        {"/dev/null", "Error al abrir el archivo Poliedro:>/dev/null< no es un archivo regular"},
        {"missing.txt", "Error al abrir el archivo Poliedro:>missing.txt< no existe"},
        {"empty.txt", "Error al leer la cabecera del archivo >empty.txt<: archivo vacio"},
        {"garbled.txt", "Error al leer la cabecera del archivo >garbled.txt<: no empieza con un numero"},
        {"zero.txt", "Error al leer el archivo >zero.txt<: anuncia 0 particulas"},
        {"huge.txt", "Error al leer la cabecera del archivo >huge.txt<: anuncia 715827882 particulas, "
                     "el maximo es 10000000"},
        {"marked.txt", ""},
    };
    const struct {
        const char* name;
        void (*table)(ViewState&, int, int, int);
        std::unique_ptr<Cluster> ViewState::*slot;
    } modes[] = {
        {"table 0", table0, &ViewState::currentCluster},
        {"table 3", table3, &ViewState::currentCluster},
        {"table 2", table2, &ViewState::overlayCluster},
    };
    for (const auto& m : modes) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(m.name) + " " + c.file);
            loadCurrent("a.txt", gridPoints(8));
            loadOverlay("b.txt", gridPoints(27));
            const Cluster* before = (view.*m.slot).get();
            view.displayMode = 3;
            view.openedCount = 27;
            nextPath = c.file;
            const std::string out = captured([&] { m.table(view, 'o', 0, 0); });
            ASSERT_TRUE(view.*m.slot);
            if (*c.reason == '\0') {
                EXPECT_EQ(out, "");
                EXPECT_EQ((view.*m.slot)->particleCount, 5);
                EXPECT_EQ(view.openedCount, 5);
                continue;
            }
            EXPECT_EQ(out, std::string(c.reason) + "\n");
            EXPECT_EQ((view.*m.slot).get(), before);
            EXPECT_EQ(view.currentCount, 8);
            EXPECT_EQ(view.displayMode, 3);
            EXPECT_EQ(view.openedCount, 27);
        }
    }
    alarm(0);
}

// A file shorter than its header announces loads with the missing particles at the
// origin, as the format has it, and one line says how many particle lines it held: on
// key o and for the first cluster alike.
TEST_F(GeneralTables, ShortFileLoadsAndSaysHowManyParticleLinesItHeld)
{
    testsupport::writeText("short.txt", "    9\n    0\n    0\n1 0 0\n0 1 0\n");
    const std::string line = "short.txt is cut short: 2 of 3 particle lines; the other particles are at the origin\n";
    const struct {
        const char* name;
        std::function<std::unique_ptr<Cluster>()> open;
    } ways[] = {
        {"key o", [&] { table0(view, 'o', 0, 0); return std::move(view.currentCluster); }},
        {"start-up", [&] { return openClusterDialog(view, BadFile::endProgram); }},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.name);
        nextPath = "short.txt";
        std::unique_ptr<Cluster> opened;
        const std::string out = captured([&] { opened = w.open(); });
        EXPECT_EQ(out, line);
        ASSERT_TRUE(opened);
        EXPECT_EQ(opened->particleCount, 3);
        EXPECT_EQ(opened->positions[2].x, 0.0);
        EXPECT_EQ(opened->positions[2].y, 0.0);
        EXPECT_EQ(opened->positions[2].z, 0.0);
    }
}

// The first cluster at start-up keeps the reader's fatal behaviour: the same bad files
// that key o reports end the program with status 1; a file that announces no particle
// gets key o's own line.
using StartUpDialogDeathTest = ViewerTest;
TEST_F(StartUpDialogDeathTest, BadFirstFileEndsTheProgram)
{
    testsupport::writeText("garbled.txt", "@@@\n");
    testsupport::writeText("zero.txt", "0 0 0\n");
    const struct {
        const char* file;
        const char* message;
    } cases[] = {
        {"garbled.txt", "^Error al leer la cabecera del archivo\n$"},
        {"zero.txt", "^Error al leer el archivo >zero.txt<: anuncia 0 particulas\n$"},
        {"/dev/null", "^Error al abrir el archivo Poliedro:>/dev/null<\n$"},
    };
    for (const auto& c : cases) {
        nextPath = c.file;
        EXPECT_EXIT(
            {
                std::freopen("/dev/null", "r", stdin);
                openClusterDialog(view, BadFile::endProgram);
            },
            ::testing::ExitedWithCode(1), c.message)
            << c.file;
    }
}

TEST_F(GeneralTables, CancelledDialogChangesNothing)
{
    view.displayMode = 3;
    view.dsp_wire_flag = 0;
    view.energyMapMode = 2;
    view.centreCount = 4;
    EXPECT_EQ(openClusterDialog(view), nullptr);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(view.displayMode, 3);
    EXPECT_EQ(view.dsp_wire_flag, 0);
    EXPECT_EQ(view.energyMapMode, 2);
    EXPECT_EQ(view.centreCount, 4);
    EXPECT_EQ(view.openedCount, 0);
}

TEST_F(GeneralTables, AdoptsTheShellsOfAnotherFile)
{
    loadCurrent("a.txt", gridPoints(27));
    // Off the half-unit grid, so opening it alone would not ask for the wide bonds.
    Positions off = gridPoints(27);
    for (Point3& p : off) p.x += 0.1;
    writeClusterFile("donor.txt", off);
    const std::unique_ptr<Cluster> donorLoaded = loadCluster("donor.txt");
    const Cluster& donor = *donorLoaded;
    for (int i = 0; i < 27; ++i) view.currentCluster->capa[i] = 55;
    view.currentCluster->shellMax = 40;
    nextPath = "donor.txt";
    table0(view, '7', 0, 0);
    for (int i = 0; i < 27; ++i) EXPECT_EQ(view.currentCluster->capa[i], donor.capa[i]) << i;
    EXPECT_EQ(view.currentCluster->shellMax, donor.shellMax);
    EXPECT_EQ(view.dsp_wire_flag, 2);
    // Without a current cluster the opened one is only dropped.
    view.currentCluster.reset();
    view.dsp_wire_flag = 0;
    table0(view, '7', 0, 0);
    EXPECT_FALSE(view.currentCluster);
    EXPECT_EQ(view.dsp_wire_flag, donor.initialWireMode);
}

}  // namespace
}  // namespace viewertest
