// The viewer as a user meets it: start-up, the picture of a cluster, the keys that
// change what is drawn, the pop-up menu and the quit key, in a real window under Xvfb.

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

#include "GuiFixture.h"

namespace gui {
namespace {

// Centre of the window: the projected origin of the start-up view.
constexpr int kCentreX = 300, kCentreY = 300;

int outsideBox(const Image& img, int half) {
    int n = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            if ((std::abs(x - kCentreX) > half || std::abs(y - kCentreY) > half) && isNotWhite(img.at(x, y))) ++n;
    return n;
}

class ViewTest : public GuiTest {
protected:
    // The icosahedron spread out by four presses of s, so every particle shows apart
    // (the particle shapes keep their size while the positions are scaled).
    void startSpreadIcosahedron() {
        startOn("ico13.txt");
        for (int i = 0; i < 4; ++i) ASSERT_TRUE(viewer->key("s"));
    }
};

TEST_F(ViewTest, IcosahedronOnWhiteShowsRedCentreAndGreenShell) {
    startOn("ico13.txt");
    EXPECT_EQ(readFile(path("AFILKV48.txt")), "da000.txt\n");
    // The report printed before the window opened already shows the cluster.
    EXPECT_NE(viewer->console().find("V.On=    13"), std::string::npos) << viewer->console();
    EXPECT_NE(viewer->console().find("V=    13 T="), std::string::npos);
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(viewer->key("s"));

    const Image img = viewer->frameWhere([](const Image& i) {
        return isRed(i.at(kCentreX, kCentreY)) && i.count(isGreen) > 300;
    });
    ASSERT_FALSE(img.empty());
    EXPECT_EQ(img.width, 600);
    EXPECT_EQ(img.height, 600);
    // The centre particle (shell 0, red) shows in the gap between the front particles.
    EXPECT_TRUE(isRed(img.at(kCentreX, kCentreY)));
    EXPECT_TRUE(isRed(img.at(kCentreX - 1, kCentreY - 1)));
    const int red = img.count(isRed);
    EXPECT_GT(red, 40);
    EXPECT_LT(red, 120);
    // Twelve shell particles (shell 1, green), most of each visible.
    EXPECT_GT(img.count(isGreen), 12 * 25);
    // Bonds between the particles, and nothing far from the cluster: the rest is white.
    EXPECT_GT(img.count(isBondGrey), 0);
    EXPECT_EQ(outsideBox(img, 40), 0);
    EXPECT_TRUE(isWhite(img.at(0, 0)) && isWhite(img.at(599, 599)));
    quitViewer();
}

TEST_F(ViewTest, DisplayWireAndFrameKeysChangeThePicture) {
    startSpreadIcosahedron();
    const Image mode1 = viewer->frameWhere([](const Image& i) { return isRed(i.at(kCentreX, kCentreY)); });
    const int green1 = mode1.count(isGreen);
    ASSERT_GT(green1, 300);
    ASSERT_GT(mode1.count(isBondGrey), 0);

    // p: display mode 2 draws smaller spheres of the same colours.
    ASSERT_TRUE(viewer->key("p"));
    const Image mode2 = viewer->frameWhere([&](const Image& i) { return i.count(isGreen) < green1 * 0.8; });
    EXPECT_LT(mode2.count(isGreen), green1 * 0.8);
    EXPECT_GT(mode2.count(isGreen), green1 * 0.3);
    EXPECT_TRUE(isRed(mode2.at(kCentreX, kCentreY)));

    // p: display mode 3 draws no particles; the bonds and the reference frame stay.
    ASSERT_TRUE(viewer->key("p"));
    const Image mode3 = viewer->frameWhere([](const Image& i) { return i.count(isGreen) < 60; });
    EXPECT_LT(mode3.count(isGreen), 60);
    EXPECT_GT(mode3.count(isBondGrey), 0);

    // w: wire mode 2 (same bonds for this cluster), then 3 adds the lattice box.
    ASSERT_TRUE(viewer->key("w"));
    ASSERT_TRUE(viewer->key("w"));
    const Image wire3 = viewer->frameWhere([](const Image& i) { return i.count(isBoxBlue) > 100; });
    EXPECT_GT(wire3.count(isBoxBlue), 100);

    // w: wire mode 0 draws neither bonds nor box: only the reference frame is left.
    ASSERT_TRUE(viewer->key("w"));
    const Image frameOnly = viewer->frameWhere(
        [](const Image& i) { return i.count(isBondGrey) == 0 && i.count(isBoxBlue) == 0; });
    EXPECT_EQ(frameOnly.count(isBondGrey), 0);
    EXPECT_EQ(frameOnly.count(isBoxBlue), 0);
    EXPECT_GT(frameOnly.count(isNotWhite), 0);
    EXPECT_EQ(outsideBox(frameOnly, 20), 0);

    // H switches the reference frame off (all white) and on again.
    ASSERT_TRUE(viewer->key("H"));
    const Image blank = viewer->frameWhere([](const Image& i) { return i.count(isNotWhite) == 0; });
    EXPECT_EQ(blank.count(isNotWhite), 0);
    ASSERT_TRUE(viewer->key("H"));
    const Image again = viewer->frameWhere([](const Image& i) { return i.count(isNotWhite) > 0; });
    EXPECT_EQ(again.count(isNotWhite), frameOnly.count(isNotWhite));
    quitViewer();
}

TEST_F(ViewTest, MenuEntryTranslateXActsLikeTheCommaKey) {
    startOn("ico13.txt");
    const Image before = viewer->frameWhere([](const Image& i) { return isRed(i.at(kCentreX, kCentreY)); });
    const auto [cx0, cy0] = before.centroid(isNotWhite);
    ASSERT_GE(cx0, 0);

    // Right button down over the window opens the main menu at the pointer; releasing
    // it over an entry chooses that entry.
    const Image screen0 = viewer->captureRoot();
    const MenuBox opened = viewer->openMenu(420, 420);
    const Box& menu = opened.box;
    ASSERT_GE(menu.x1, 0) << "no menu appeared";
    // The ten entries come first, one row each.
    const double row = opened.row;
    ASSERT_GT(row, 8.0);
    const int reportsBefore = viewer->reports();
    viewer->chooseMenuRow(opened, 3);
    ASSERT_TRUE(viewer->waitFor("===>>> key=, <======")) << viewer->console();
    ASSERT_TRUE(viewer->waitFor("|g|=", reportsBefore + 1));

    // transX + 1 moves the picture right by one eye unit at depth 300 (about 2.4 pixels).
    auto shiftedBy = [&](double dx) {
        return [&, dx](const Image& i) {
            const auto [cx, cy] = i.centroid(isNotWhite);
            return cx - cx0 > dx - 0.9 && std::abs(cy - cy0) < 0.5;
        };
    };
    const Image afterMenu = viewer->frameWhere(shiftedBy(2.4));
    const auto [cx1, cy1] = afterMenu.centroid(isNotWhite);
    EXPECT_NEAR(cx1 - cx0, 2.4, 0.9);
    EXPECT_NEAR(cy1 - cy0, 0.0, 0.5);
    // The menu is gone again.
    EXPECT_LT(changedBox(screen0, viewer->captureRoot()).height(), 600 - 20);

    // The key itself moves the picture by the same step.
    ASSERT_TRUE(viewer->key("comma"));
    EXPECT_EQ(countOf(viewer->console(), "===>>> key=, <======"), 2);
    const Image afterKey = viewer->frameWhere(shiftedBy(4.8));
    const auto [cx2, cy2] = afterKey.centroid(isNotWhite);
    EXPECT_NEAR(cx2 - cx1, cx1 - cx0, 0.3);
    EXPECT_NEAR(cy2 - cy0, 0.0, 0.5);
    quitViewer();
}

TEST_F(ViewTest, QuitKeyEndsTheProgramWithStatusZero) {
    startOn("ico13.txt");
    const int reports = viewer->reports();
    quitViewer();
    const std::string console = viewer->console();
    EXPECT_NE(console.find("\n===>>> key=q <======\n"), std::string::npos);
    // Quitting prints no report after the echo.
    EXPECT_EQ(viewer->reports(), reports);
    std::string out;
    // Status 1 is xdotool's "no window matched"; any other status means the search
    // itself failed, which must not count as a vanished window.
    EXPECT_EQ(runTool({"xdotool", "search", "--name", "^Particles System$"}, {x.envEntry()}, &out), 1);
    EXPECT_EQ(out, "") << "the window is still there";
}

// Playback runs from the idle callback, which is installed only while it plays: the
// steps come by themselves, one report each, with no key pressed.
TEST_F(ViewTest, SequencePlaybackStepsWithoutKeys) {
    copyFixture("ico13.txt");
    std::filesystem::copy_file(path("ico13.txt"), path("da013.000"));   // read as DA013.000
    startOn("ico13.txt");
    viewer->typeLine("13");
    viewer->typeLine("13");
    const int before = viewer->reports();
    ASSERT_TRUE(viewer->key("P"));
    EXPECT_TRUE(viewer->waitFor("|g|=", before + 3, 30000)) << viewer->console();
    EXPECT_EQ(countOf(viewer->console(), "*** File NOT Found ***"), 0);
    EXPECT_TRUE(viewer->running());
    quitViewer();
}

// Start-up steps in order: the first cluster, the minimizer's input file, the table, the
// report, then the window. A failing step ends the program and leaves the later ones
// undone.
TEST(StartUp, FailingStepsEndTheProgramInOrder) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::function<void(const std::string& dir)> prepare;
        std::string display;                   // DISPLAY for the viewer
        std::string stderrText;
        bool writesMinimizerInput;
        bool printsReport;
    };
    const std::string noDisplay = "DISPLAY=:4987";
    const Case cases[] = {
        {"unknown option", {"-x", "ico13.txt"}, nullptr, noDisplay,
         "clusterlab: unknown option -x\nusage: clusterlab", false, false},
        {"missing cluster file", {"missing.txt"}, nullptr, noDisplay,
         "Error al abrir el archivo Poliedro:>missing.txt<\n", false, false},
        {"FIFO as cluster file", {"fifo"},
         [](const std::string& d) { ::mkfifo((d + "/fifo").c_str(), 0644); }, noDisplay,
         "Error al abrir el archivo Poliedro:>fifo<\n", false, false},
        {"count above the ceiling", {"huge.txt"},
         [](const std::string& d) { writeFile(d + "/huge.txt", "2147483646\n0\n0\n1 2 3\n"); }, noDisplay,
         "Error al leer la cabecera del archivo: anuncia 715827882 particulas, el maximo es 10000000\n",
         false, false},
        {"minimizer input not writable", {"ico13.txt"},
         [](const std::string& d) { std::filesystem::create_directory(d + "/AFILKV48.txt"); }, noDisplay,
         "Error al abrir el archivo AFILKV48.txt\n", false, false},
        {"no table", {"ico13.txt"},
         [](const std::string& d) { std::filesystem::remove(d + "/TabPot.dat"); }, noDisplay,
         "***Error: en LeerTabla al abrir el archivoTabPot.dat\n", true, false},
        {"no display", {"ico13.txt"}, nullptr, noDisplay,
         "freeglut (clusterlab): failed to open display", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = testFolder() + "/" + std::to_string(&c - cases);
        std::filesystem::create_directories(dir);
        std::filesystem::copy_file(testDataDir() + "/ico13.txt", dir + "/ico13.txt");
        writeBestEnergyTable(dir + "/TabPot.dat");
        if (c.prepare) c.prepare(dir);
        SpawnOptions o;
        o.workDir = dir;
        o.env = {c.display};
        o.stdoutPath = dir + "/console.out";
        o.stderrPath = dir + "/console.err";
        std::vector<std::string> argv = {binDir() + "/clusterlab"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const pid_t pid = spawn(argv, o);
        const std::optional<int> status = waitExit(pid, 30000);
        if (!status) killAndReap(pid);
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(*status, 1);
        const std::string err = readFile(dir + "/console.err");
        EXPECT_NE(err.find(c.stderrText), std::string::npos) << err;
        EXPECT_EQ(std::filesystem::is_regular_file(dir + "/AFILKV48.txt"), c.writesMinimizerInput);
        const std::string out = readFile(dir + "/console.out");
        EXPECT_EQ(out.find("V=    13 T=") != std::string::npos, c.printsReport) << out;
    }
}

}  // namespace
}  // namespace gui
