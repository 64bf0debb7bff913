// XYZ files of several frames in the viewer: the line that counts them when one is
// opened, and key P of edit mode 0 playing them from memory, one per idle step.

#include <cstdio>
#include <string>
#include <vector>

#include "ViewerFixture.h"
#include "tests/support/TestFiles.h"

using cluster::Cluster;
using viewer::BadFile;
using viewer::kMenuNextFrame;
using viewer::kMenuPreviousFrame;
using viewer::onIdle;
using viewer::onKey;
using viewer::onMenu;
using viewer::openClusterDialog;
using viewer::table0;

using view::ViewState;

namespace viewertest {

using view::view;

namespace {

using testsupport::writeText;

// Frame k of the test trajectory: 5 + k grid particles (its size tells the frames apart),
// in sigma units as an XYZ file holds them.
Positions framePoints(int k)
{
    Positions p = gridPoints(5 + k);
    p[0].x -= 0.05 * k;
    return p;
}

std::string xyzFrameText(const Positions& p, const std::string& comment)
{
    std::string out = std::to_string(p.size()) + "\n" + comment + "\n";
    char line[128];
    for (const Point3& q : p) {
        std::snprintf(line, sizeof line, "Ar %.10f %.10f %.10f\n", q.x, q.y, q.z);
        out += line;
    }
    return out;
}

// An XYZ file holding frames first..first+count-1 of the test trajectory.
void writeXyzFrames(const std::string& name, int count, int first = 0)
{
    std::string text;
    for (int k = first; k < first + count; ++k) text += xyzFrameText(framePoints(k), "frame " + std::to_string(k));
    writeText(name, text);
}

class FramePlayback : public ViewerTest {
protected:
    // Opens name through key o of edit mode 0 (the dialog gives name); returns the output.
    std::string openWithKeyO(const std::string& name)
    {
        nextPath = name;
        view.Menu = 0;
        return captured([] { onKey('o', 0, 0); });
    }

    std::vector<int> shownCounts(int steps)
    {
        std::vector<int> counts;
        for (int i = 0; i < steps; ++i) {
            onIdle();
            counts.push_back(view.currentCluster ? view.currentCluster->particleCount : -1);
        }
        return counts;
    }
};

// The count line names the file, the number of frames and the frame shown (the last);
// only the opening of the current cluster keeps the frames for key P.
TEST_F(FramePlayback, OpeningAFileOfSeveralFramesSaysHowManyAndWhichIsShown)
{
    writeXyzFrames("38.min.xyz", 3);
    const std::string kept = "38.min.xyz: 3 frames; frame 3 is shown (P in edit mode 0 plays them)\n";
    enum class Opening { startUp, keyO, overlayKeyO };
    const struct {
        Opening how;
        std::string line;
        bool keepsFrames;
    } cases[] = {
        {Opening::startUp, kept, true},
        {Opening::keyO, kept, true},
        {Opening::overlayKeyO, "38.min.xyz: 3 frames; frame 3 is opened\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.how));
        view = ViewState();
        nextPath = "38.min.xyz";
        std::string out;
        if (c.how == Opening::startUp) {
            // As the program opens its first cluster, before the start-up report.
            out = captured([] {
                view.currentCluster = openClusterDialog(view, BadFile::endProgram, &view.currentFrames);
            });
            EXPECT_EQ(out, c.line);
        } else {
            view.Menu = c.how == Opening::keyO ? 0 : 2;
            out = captured([] { onKey('o', 0, 0); });
            EXPECT_NE(out.find(c.line), std::string::npos) << out;
        }
        EXPECT_EQ(out.find(c.line), out.rfind(c.line)) << "once";
        const Cluster* opened =
            (c.how == Opening::overlayKeyO ? view.overlayCluster : view.currentCluster).get();
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(opened->particleCount, 7);   // the last frame
        EXPECT_EQ(view.currentFrames.positions.size(), c.keepsFrames ? 3u : 0u);
    }
}

// Minima listed lowest first (each comment line with its energy, never falling), as a
// search's minima file holds them, open on the first frame, the lowest; any other file of
// frames (energies that fall, as a relaxation writes them, or none) on its last.
TEST_F(FramePlayback, MinimaListedLowestFirstOpenOnTheLowest)
{
    const auto writeWithEnergies = [](const std::string& name, const std::vector<double>& energies) {
        std::string text;
        for (std::size_t k = 0; k < energies.size(); ++k)
            text += xyzFrameText(framePoints(static_cast<int>(k)),
                                 "Properties=species:S:1:pos:R:3 energy=" + std::to_string(energies[k]) + " units=sigma");
        writeText(name, text);
    };
    writeWithEnergies("da005.min.xyz", {-9.5, -9.0, -9.0});
    writeWithEnergies("relax.xyz", {-3.0, -7.0, -9.0});
    writeXyzFrames("run.xyz", 3);
    const struct {
        const char* file;
        int count;          // of the frame shown
        int shown;          // 0-based
        const char* line;
    } cases[] = {
        {"da005.min.xyz", 5, 0,
         "da005.min.xyz: 3 frames, the lowest first; frame 1 is shown ([ and ] step through them, P in edit mode 0 "
         "plays them)\n"},
        {"relax.xyz", 7, 2, "relax.xyz: 3 frames; frame 3 is shown (P in edit mode 0 plays them)\n"},
        {"run.xyz", 7, 2, "run.xyz: 3 frames; frame 3 is shown (P in edit mode 0 plays them)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        view = ViewState();
        const std::string out = openWithKeyO(c.file);
        EXPECT_NE(out.find(c.line), std::string::npos) << out;
        ASSERT_TRUE(view.currentCluster);
        EXPECT_EQ(view.currentCluster->particleCount, c.count);
        EXPECT_EQ(view.currentFrames.shown, c.shown);
    }
    // As the overlay: the same frame, its line without the keys.
    view = ViewState();
    view.Menu = 2;
    nextPath = "da005.min.xyz";
    const std::string out = captured([] { onKey('o', 0, 0); });
    EXPECT_NE(out.find("da005.min.xyz: 3 frames, the lowest first; frame 1 is opened\n"), std::string::npos) << out;
    ASSERT_TRUE(view.overlayCluster);
    EXPECT_EQ(view.overlayCluster->particleCount, 5);
}

// [ and ] step to the frame before and after the one shown, in every edit mode, as the
// menu's "Previous frame" and "Next frame" do; at either end one line says so and the
// cluster stays. Without frames the keys do nothing but the echo and the report.
TEST_F(FramePlayback, BracketKeysAndMenuEntriesStepThroughTheFrames)
{
    writeXyzFrames("run.xyz", 3);
    const struct {
        int menu;
        std::vector<int> steps;     // '[' -1, ']' +1; in the menu 10x that
        std::vector<int> counts;    // the particles of the frame shown after each
        const char* last;           // the line of the last step
    } cases[] = {
        {0, {-1, -1, -1}, {6, 5, 5}, "run.xyz: frame 1 of 3 is the first\n"},
        {1, {-1, +1, +1}, {6, 7, 7}, "run.xyz: frame 3 of 3 is the last\n"},
        {2, {-10, -10, +10}, {6, 5, 6}, "run.xyz: frame 2 of 3\n"},
        {3, {-1, -10, +1}, {6, 5, 6}, "run.xyz: frame 2 of 3\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.menu);
        view = ViewState();
        openWithKeyO("run.xyz");
        view.Menu = c.menu;
        const Cluster* overlay = view.overlayCluster.get();
        for (std::size_t k = 0; k < c.steps.size(); ++k) {
            const int step = c.steps[k];
            const std::string out = captured([step] {
                if (step == -1 || step == 1) onKey(step < 0 ? '[' : ']', 0, 0);
                else onMenu(step < 0 ? kMenuPreviousFrame : kMenuNextFrame);
            });
            ASSERT_TRUE(view.currentCluster);
            EXPECT_EQ(view.currentCluster->particleCount, c.counts[k]) << k;
            EXPECT_NE(out.find("\nMenu = " + std::to_string(c.menu) + "\n"), std::string::npos) << out;
            if (k + 1 == c.steps.size()) {
                EXPECT_NE(out.find(c.last), std::string::npos) << out;
            }
        }
        EXPECT_EQ(view.Menu, c.menu);
        EXPECT_EQ(view.overlayCluster.get(), overlay);
    }

    // A step while the frames play: the playback goes on from the frame after it.
    view = ViewState();
    openWithKeyO("run.xyz");
    captured([] { onKey('P', 0, 0); });
    EXPECT_EQ(shownCounts(1), std::vector<int>{5});
    captured([] { onKey(']', 0, 0); });
    EXPECT_EQ(view.currentCluster->particleCount, 6);
    EXPECT_EQ(shownCounts(2), (std::vector<int>{7, 5}));

    // No frames: nothing changes and nothing but the echo and the report is printed.
    view = ViewState();
    writeClusterFile("plain.txt", gridPoints(8));
    openWithKeyO("plain.txt");
    const Cluster* before = view.currentCluster.get();
    for (const int key : {'[', ']'}) {
        const std::string out = captured([key] { onKey(key, 0, 0); });
        EXPECT_EQ(out.find("frame"), std::string::npos) << out;
        EXPECT_EQ(view.currentCluster.get(), before);
    }
    EXPECT_EQ(captured([] { onMenu(kMenuNextFrame); }), "");
    EXPECT_EQ(view.currentCluster.get(), before);
}

TEST_F(FramePlayback, KeyPStepsThroughTheFramesInOrderAndWrapsAround)
{
    writeXyzFrames("run.xyz", 3);
    openWithKeyO("run.xyz");
    feedStdin("13\n15\n");   // answers a sequence prompt would take
    const std::string started = captured([] { onKey('P', 0, 0); });
    EXPECT_EQ(started.find("Dar no."), std::string::npos) << started;
    EXPECT_EQ(view.playbackMode, ViewState::kFramePlayback);
    EXPECT_EQ(idleChanges, std::vector<bool>{true});

    // The file is read once: the frames play from memory even with the file gone.
    std::remove("run.xyz");
    std::vector<int> counts;
    const std::string out = captured([&] { counts = shownCounts(4); });
    EXPECT_EQ(counts, (std::vector<int>{5, 6, 7, 5}));
    EXPECT_EQ(pauses, (std::vector<int>{1000, 1000, 1000, 1000}));
    // Each step names its frame, then reports the cluster as a sequence step does.
    const char* lines[] = {"run.xyz: frame 1 of 3\n\nMenu = 0\n", "run.xyz: frame 2 of 3\n\nMenu = 0\n",
                           "run.xyz: frame 3 of 3\n\nMenu = 0\n", "run.xyz: frame 1 of 3\n\nMenu = 0\n"};
    std::size_t at = 0;
    for (const char* line : lines) {
        const std::size_t found = out.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << out;
        at = found + 1;
    }
    EXPECT_NE(out.find("\nV=     6    *pot*="), std::string::npos) << out;
    EXPECT_EQ(view.currentCount, 5);

    // P again stops; the frame shown stays and the frames stay for the next P.
    captured([] { onKey('P', 0, 0); });
    EXPECT_EQ(view.playbackMode, 0);
    EXPECT_EQ(idleChanges, (std::vector<bool>{true, false}));
    EXPECT_EQ(captured([] { onIdle(); }), "");
    EXPECT_EQ(view.currentCluster->particleCount, 5);
    captured([] { onKey('P', 0, 0); });
    EXPECT_EQ(shownCounts(1), std::vector<int>{5});   // again from the first frame
}

// Each step shows the frame as opening a file of that frame alone would: same units,
// same positions, same energy.
TEST_F(FramePlayback, AStepShowsTheFrameAsItsOwnFileWould)
{
    writeXyzFrames("run.xyz", 3);
    writeXyzFrames("second.xyz", 1, 1);
    nextPath = "second.xyz";
    std::unique_ptr<Cluster> alone = openClusterDialog(view);
    ASSERT_TRUE(alone);
    openWithKeyO("run.xyz");
    captured([] { onKey('P', 0, 0); });
    captured([] { onIdle(); });
    captured([] { onIdle(); });
    const Cluster& shown = *view.currentCluster;
    ASSERT_EQ(shown.particleCount, alone->particleCount);
    for (std::size_t i = 0; i < shown.positions.size(); ++i) {
        EXPECT_EQ(shown.positions[i].x, alone->positions[i].x) << i;
        EXPECT_EQ(shown.positions[i].y, alone->positions[i].y) << i;
        EXPECT_EQ(shown.positions[i].z, alone->positions[i].z) << i;
    }
    EXPECT_EQ(view.currentCluster->PotLj(), alone->PotLj());
}

// Without frames of the current cluster, key P asks for a growth sequence as always:
// after opening a cluster file or an XYZ file of one frame (which forget the frames of
// the file before), or when the frames' cluster was replaced by a playback step.
TEST_F(FramePlayback, KeyPStillPromptsWhenTheCurrentClusterHasNoFrames)
{
    writeClusterFile("plain.txt", gridPoints(8));
    writeXyzFrames("one.xyz", 1);
    writeXyzFrames("run.xyz", 3);
    for (const char* other : {"plain.txt", "one.xyz"}) {
        SCOPED_TRACE(other);
        view = ViewState();
        openWithKeyO("run.xyz");
        ASSERT_EQ(view.currentFrames.positions.size(), 3u);
        openWithKeyO(other);
        EXPECT_TRUE(view.currentFrames.positions.empty());
        feedStdin("13\n15\n");
        const std::string out = captured([] { onKey('P', 0, 0); });
        EXPECT_NE(out.find("\nDar no.particulas cluster inicial=> \nDar no.particulas cluster final  => "),
                  std::string::npos)
            << out;
        EXPECT_EQ(view.playbackMode, 1);
        EXPECT_EQ(view.firstCount, 13);
        EXPECT_EQ(view.lastCount, 15);
    }
}

// Another file opened while the frames play forgets them: the playback ends at the next
// idle step (or at the next P, which then prompts for nothing), the new cluster stays.
TEST_F(FramePlayback, OpeningAnotherFileWhileTheFramesPlayEndsThePlayback)
{
    writeClusterFile("plain.txt", gridPoints(8));
    writeXyzFrames("run.xyz", 3);
    for (const bool byKeyP : {false, true}) {
        SCOPED_TRACE(byKeyP ? "P" : "idle step");
        view = ViewState();
        idleChanges.clear();
        openWithKeyO("run.xyz");
        captured([] { onKey('P', 0, 0); });
        captured([] { onIdle(); });
        openWithKeyO("plain.txt");
        feedStdin("");
        const std::string out = captured([byKeyP] {
            if (byKeyP) table0(view, 'P', 0, 0);
            else onIdle();
        });
        EXPECT_EQ(out, "");
        EXPECT_EQ(view.playbackMode, 0);
        EXPECT_EQ(idleChanges, (std::vector<bool>{true, false}));
        EXPECT_EQ(view.currentCluster->particleCount, 8);
    }
}

TEST_F(FramePlayback, TrajectoryStepForgetsTheFrames)
{
    writeClusterFile("DA0038_00000.K48", dimerPoints(38));
    writeXyzFrames("run.xyz", 3);
    openWithKeyO("run.xyz");
    view.Menu = 3;
    feedStdin("38 0\n");
    captured([] { onKey('P', 0, 0); });
    captured([] { onIdle(); });
    EXPECT_EQ(view.currentCluster->particleCount, 38);
    EXPECT_TRUE(view.currentFrames.positions.empty());
}

// A file of one cluster opens as before: no line of its own, no frames kept.
TEST_F(FramePlayback, OneFrameFilePrintsNothingNew)
{
    writeXyzFrames("one.xyz", 1);
    writeText("list.txt", "0 0 0\n1 0 0\n0 1 0\n");
    for (const char* name : {"one.xyz", "list.txt"}) {
        SCOPED_TRACE(name);
        nextPath = name;
        std::unique_ptr<Cluster> opened;
        EXPECT_EQ(captured([&] { opened = openClusterDialog(view, BadFile::report, &view.currentFrames); }), "");
        ASSERT_TRUE(opened);
        EXPECT_TRUE(view.currentFrames.positions.empty());
    }
}

// A file with a bad frame is one line; the current cluster and its frames stay.
TEST_F(FramePlayback, BadFileKeepsTheFramesOfTheCurrentCluster)
{
    writeXyzFrames("run.xyz", 3);
    writeText("bad.xyz", xyzFrameText(framePoints(0), "fine") + "3\nshort\nAr 0 0 0\n");
    openWithKeyO("run.xyz");
    const Cluster* before = view.currentCluster.get();
    const std::string out = openWithKeyO("bad.xyz");
    EXPECT_NE(out.find("bad.xyz: line 8: the count 3 announces more atoms than the file holds"), std::string::npos)
        << out;
    EXPECT_EQ(view.currentCluster.get(), before);
    EXPECT_EQ(view.currentFrames.positions.size(), 3u);
    EXPECT_EQ(view.currentFrames.file, "run.xyz");
}

}  // namespace
}  // namespace viewertest
