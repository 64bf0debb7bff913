// Sequence and trajectory playback from the idle callback, and its prompts.

#include <climits>
#include <filesystem>

#include "ViewerFixture.h"
#include "viewer/Playback.h"

using cluster::Cluster;
using viewer::loadClusterFile;
using viewer::onIdle;
using viewer::onKey;
using viewer::promptSequence;
using viewer::promptTrajectory;
using viewer::table0;
using viewer::table3;

using view::ViewState;

namespace viewertest {

using view::view;

namespace {

using Playback = ViewerTest;

// The particle counts shown by successive idle steps.
std::vector<int> shownCounts(int steps)
{
    std::vector<int> counts;
    for (int i = 0; i < steps; ++i) {
        onIdle();
        // A step that leaves no current cluster is recorded as -1. Calls made after playback has
        // stopped still add an entry, so the result has one element per requested step.
        counts.push_back(view.currentCluster ? view.currentCluster->particleCount : -1);
    }
    return counts;
}

// Writes da013.000 to da015.000 with as many points as the number in the name, so a particle count
// tells which file a step loaded. Number 16 is left out, and a sequence that asks for it runs into
// a missing file.
void writeSequenceFiles()
{
    // The writers name their files in lower case; playback asks for DA013.000.
    for (int n : {13, 14, 15}) {
        char name[32];
        // The precision in %3.3d pads with zeros, so 13 gives da013.000.
        std::snprintf(name, sizeof name, "da%3.3d.000", n);
        writeClusterFile(name, gridPoints(n));
    }
}

TEST_F(Playback, SequenceRunsForwardAndRepeats)
{
    writeSequenceFiles();
    loadCurrent("start.txt", gridPoints(8));
    // The answers have to be waiting before P is sent, because the key handler reads both counts
    // from standard input before it returns.
    feedStdin("13\n15\n");
    captured([] { onKey('P', 0, 0); });
    ASSERT_EQ(view.playbackMode, 1);
    std::vector<int> counts;
    const std::string out = captured([&] { counts = shownCounts(4); });
    // After the last count the sequence starts over, so the fourth step shows 13 again.
    EXPECT_EQ(counts, (std::vector<int>{13, 14, 15, 13}));
    EXPECT_EQ(pauses, (std::vector<int>{1000, 1000, 1000, 1000}));
    // The key press through onKey asks for one redraw and each of the four steps for another.
    EXPECT_EQ(redraws, 1 + 4);
    EXPECT_EQ(view.currentCount, 13);   // each step reports the new cluster
    EXPECT_NE(out.find("\nV=    14    *pot*="), std::string::npos);
    EXPECT_EQ(view.playbackMode, 1);
    // Only a switch of the idle callback adds an entry here; wrapping from 15 back to 13 does not.
    EXPECT_EQ(idleChanges, std::vector<bool>{true});
    // P again stops it.
    captured([] { onKey('P', 0, 0); });
    EXPECT_EQ(view.playbackMode, 0);
    EXPECT_EQ(idleChanges, (std::vector<bool>{true, false}));
    // An idle call after the stop must do nothing, so the number of pauses stays at the four from
    // before.
    shownCounts(1);
    EXPECT_EQ(pauses.size(), 4u);
}

TEST_F(Playback, SequenceRunsBackward)
{
    writeSequenceFiles();
    loadCurrent("start.txt", gridPoints(8));
    // A first count above the last one selects the backward direction. Both answers may also stand
    // on one line.
    feedStdin("15 13\n");
    captured([] { table0(view, 'P', 0, 0); });
    std::vector<int> counts;
    captured([&] { counts = shownCounts(4); });
    EXPECT_EQ(counts, (std::vector<int>{15, 14, 13, 15}));
}

TEST_F(Playback, MissingSequenceFileStopsPlayback)
{
    writeSequenceFiles();
    loadCurrent("start.txt", gridPoints(8));
    feedStdin("14 16\n");
    captured([] { table0(view, 'P', 0, 0); });
    std::vector<int> counts;
    const std::string out = captured([&] { counts = shownCounts(4); });
    // Steps one and two load 14 and 15. Step three asks for 16, finds no file and clears the
    // cluster, and step four runs with playback already off.
    EXPECT_EQ(counts, (std::vector<int>{14, 15, -1, -1}));
    EXPECT_NE(out.find("*** File NOT Found *** =>DA016.000\n"), std::string::npos);
    EXPECT_EQ(view.playbackMode, 0);
    // The failing third step still pauses; the fourth call does not.
    EXPECT_EQ(pauses.size(), 3u);
    EXPECT_EQ(idleChanges, (std::vector<bool>{true, false}));
}

// A step's file that exists but cannot be loaded is reported and stops the playback;
// unlike a missing file it leaves the cluster of the last step shown.
TEST_F(Playback, UnreadableStepFileStopsPlaybackAndKeepsTheCluster)
{
    const struct {
        bool trajectory;   // key P of table 3, else of table 0
        const char* answers;
        const char* file;
    } cases[] = {
        {false, "14 16\n", "da015.000"},
        {true, "38 2\n", "DA0038_00001.K48"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Both cases run in one fixture, so the view is reset here and the recorded pauses are
        // cleared at the end of each pass.
        view = ViewState();
        writeSequenceFiles();
        // The trajectory case needs a good frame 0, so that a cluster is on show when frame 1
        // fails.
        writeClusterFile("DA0038_00000.K48", gridPoints(38));
        // This must follow writeSequenceFiles, which writes a readable da015.000 that the garbled
        // text replaces.
        testsupport::writeText(c.file, "garbled\n");
        loadCurrent("start.txt", gridPoints(8));
        feedStdin(c.answers);
        const bool trajectory = c.trajectory;
        captured([&] { (trajectory ? table3 : table0)(view, 'P', 0, 0); });
        std::vector<int> counts;
        const std::string out = captured([&] { counts = shownCounts(3); });
        const int first = trajectory ? 38 : 14;
        // The first step loads its file, the second fails and keeps that cluster, and the third
        // finds playback stopped.
        EXPECT_EQ(counts, (std::vector<int>{first, first, first}));
        // The message is checked in two halves, which leaves the file name between > and <
        // unchecked.
        EXPECT_NE(out.find("Error al leer la cabecera del archivo >"), std::string::npos) << out;
        EXPECT_NE(out.find("<: no empieza con un numero\n"), std::string::npos) << out;
        EXPECT_EQ(view.playbackMode, 0);
        EXPECT_EQ(pauses.size(), 2u);
        pauses.clear();
    }
}

TEST_F(Playback, WithoutClusterIdleWaitsForOne)
{
    writeSequenceFiles();
    feedStdin("13 14\n");
    captured([] { table0(view, 'P', 0, 0); });
    // With no cluster to replace, the idle call prints nothing, does not pause and leaves playback
    // switched on.
    EXPECT_EQ(captured([] { onIdle(); }), "");
    EXPECT_EQ(view.playbackMode, 1);
    EXPECT_TRUE(pauses.empty());
    EXPECT_EQ(redraws, 0);
    // Opening a file later starts the steps.
    loadCurrent("start.txt", gridPoints(8));
    captured([] { onIdle(); });
    ASSERT_TRUE(view.currentCluster);
    // The waiting call used up no step, so the first file shown is 13 and not 14.
    EXPECT_EQ(view.currentCluster->particleCount, 13);
}

TEST_F(Playback, LargeLatticePlaysItsOffLists)
{
    loadCurrent("lattice.txt", gridPoints(9483));
    // The pointer does not own the lattice; comparing it later shows that the steps change the
    // switches of the same object instead of loading a new one.
    const Cluster* lattice = view.currentCluster.get();
    // A list holds particle numbers counted from 1, so number 3 is onFlag[2]. Three listed
    // particles leave 9483 - 3 = 9480 on.
    std::ofstream("LJ09483.00001") << "1\n2\n3\n\n";
    std::ofstream("LJ09483.00002") << "9483\n\n";
    feedStdin("1 2\n");
    captured([] { table0(view, 'P', 0, 0); });
    std::string out = captured([] { onIdle(); });
    EXPECT_EQ(out, "Open => LJ09483.00001\n");   // the lattice stays; no report
    EXPECT_EQ(view.currentCluster.get(), lattice);
    EXPECT_EQ(lattice->onCount, 9480);
    EXPECT_EQ(lattice->onFlag[2], -1);
    out = captured([] { onIdle(); });
    EXPECT_EQ(out, "Open => LJ09483.00002\n");
    // Each list replaces the one before: only particle 9483 is off now, giving 9482. Adding up the
    // lists would give 9479.
    EXPECT_EQ(lattice->onCount, 9482);
    EXPECT_EQ(lattice->onFlag[9482], -1);
    // Step 2 was the last, so the next step is 1 again and playback stays on.
    EXPECT_EQ(view.playbackStep, 1);
    EXPECT_EQ(view.playbackMode, 1);
}

// A list that cannot be read (here a folder of that name) ends the playback; the lattice
// and its switches stay and the viewer goes on.
TEST_F(Playback, LargeLatticeStopsAtAListItCannotRead)
{
    loadCurrent("lattice.txt", gridPoints(9483));
    const Cluster* lattice = view.currentCluster.get();
    std::ofstream("LJ09483.00001") << "1\n2\n3\n\n";
    ASSERT_TRUE(std::filesystem::create_directory("LJ09483.00002"));
    feedStdin("1 3\n");
    captured([] { table0(view, 'P', 0, 0); });
    captured([] { onIdle(); });
    const std::string out = captured([] { onIdle(); });
    // Calling rfind with position 0 tests whether the output starts with this text.
    EXPECT_EQ(out.rfind("Open => LJ09483.00002\nError al abrir el archivo LJ09483.00002\n", 0), 0u) << out;
    EXPECT_NE(out.find("V.On=  9480 "), std::string::npos) << out;
    EXPECT_EQ(view.playbackMode, 0);
    EXPECT_EQ(view.currentCluster.get(), lattice);
    // The failed list must not reset the switches, so the three particles of the first list are
    // still off.
    EXPECT_EQ(lattice->onCount, 9480);
}

// Writes frames numbered from 0, so four frames of 38 particles are DA0038_00000.K48 to
// DA0038_00003.K48.
void writeFrames(int count, int frames)
{
    for (int f = 0; f < frames; ++f) {
        char name[32];
        std::snprintf(name, sizeof name, "DA%4.4d_%5.5d.K48", count, f);
        Positions p = dimerPoints(count);
        p[0].x -= 0.1 * f;   // each frame has its own energy
        writeClusterFile(name, p);
    }
}

TEST_F(Playback, TrajectoryBackwardStopsAfterFrameZero)
{
    writeFrames(38, 4);
    loadCurrent("start.txt", gridPoints(8));
    view.Menu = 3;
    // The sign gives the direction and the size gives the last frame: -3 starts at frame 3 and
    // counts down to 0. Unlike a sequence, a trajectory ends there and does not repeat.
    feedStdin("38\n-3\n");
    const std::string prompts = captured([] { table3(view, 'P', 0, 0); });
    EXPECT_EQ(prompts,
              "\nDar no.particulas cluster simulacion (de KV48_simula)=> "
              "\nDar no.archivo final  (>0 forward <0 backward) => ");
    std::string out;
    for (int i = 0; i < 4; ++i) out += captured([] { onIdle(); });
    EXPECT_EQ(view.playbackMode, 0);
    const char* steps[] = {"step=00003 of 00003", "step=00002 of 00003", "step=00001 of 00003",
                           "step=00000 of 00003"};
    size_t at = 0;
    for (const char* s : steps) {
        // Each search starts at the beginning of the output, so comparing the positions proves the
        // order of the steps.
        const size_t found = out.find(std::string("V=    38 ") + s + " pot =");
        ASSERT_NE(found, std::string::npos) << s;
        EXPECT_GT(found + 1, at) << s;   // in this order
        at = found;
    }
    // The last step ends with a status report.
    EXPECT_NE(out.find("\nMenu = 3\n", at), std::string::npos);
    EXPECT_EQ(idleChanges, (std::vector<bool>{true, false}));
    EXPECT_EQ(captured([] { onIdle(); }), "");
}

TEST_F(Playback, TrajectoryForwardShowsFramesUpToTheLast)
{
    writeFrames(38, 3);
    loadCurrent("start.txt", gridPoints(8));
    // The second answer is the number of the last frame, not a count: 2 plays the three frames 0,
    // 1 and 2.
    feedStdin("38 2\n");
    captured([] { table3(view, 'P', 0, 0); });
    std::string out;
    for (int i = 0; i < 3; ++i) out += captured([] { onIdle(); });
    // Frame 0 is written with a shift of 0.1 * 0 = 0, so its energy can be compared digit for
    // digit.
    EXPECT_NE(out.find("V=    38 step=00000 of 00002 pot =   -19.0000000 |g|="), std::string::npos) << out;
    EXPECT_NE(out.find("V=    38 step=00002 of 00002 pot ="), std::string::npos);
    EXPECT_EQ(view.playbackMode, 0);
}

TEST_F(Playback, MissingFrameStopsWithOneReport)
{
    writeFrames(38, 1);
    loadCurrent("start.txt", gridPoints(8));
    feedStdin("38 5\n");
    captured([] { table3(view, 'P', 0, 0); });
    captured([] { onIdle(); });
    const std::string out = captured([] { onIdle(); });
    EXPECT_EQ(out.rfind("*** File NOT Found *** =>DA0038_00001.K48\n", 0), 0u) << out;
    EXPECT_EQ(view.playbackMode, 0);
    EXPECT_FALSE(view.currentCluster);
    // Equal first and last positions mean that the report is not printed twice.
    EXPECT_EQ(out.find("Menu ="), out.rfind("Menu ="));
    EXPECT_EQ(view.playbackStep, 2);   // the step still advances past the missing frame
}

TEST_F(Playback, MissingLastFrameAlsoReportsPassingTheEnd)
{
    writeFrames(38, 1);
    loadCurrent("start.txt", gridPoints(8));
    feedStdin("38 1\n");
    captured([] { table3(view, 'P', 0, 0); });
    captured([] { onIdle(); });
    // Two endings meet in this step: frame 1 is missing, and advancing to 2 passes the last frame
    // 1. Each prints its own report, whereas with a last frame of 5 only the missing file does.
    const std::string out = captured([] { onIdle(); });
    EXPECT_EQ(out.rfind("*** File NOT Found *** =>DA0038_00001.K48\n", 0), 0u) << out;
    EXPECT_EQ(view.playbackMode, 0);
    EXPECT_EQ(view.playbackStep, 2);
    const size_t first = out.find("\nMenu =");
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(out.find("\nMenu =", first + 1), std::string::npos) << out;   // two reports
}

TEST_F(Playback, LoadClusterFileFindsOtherLetterCase)
{
    writeClusterFile("da021.000", gridPoints(21));
    std::unique_ptr<Cluster> c;
    EXPECT_EQ(captured([&] { c = loadClusterFile("DA021.000"); }), "");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->particleCount, 21);
    // The pointer still holds the 21 particle cluster here, so the check below shows that a failed
    // load hands back null. The message names the file as it was asked for.
    EXPECT_EQ(captured([&] { c = loadClusterFile("DA022.000"); }), "*** File NOT Found *** =>DA022.000\n");
    EXPECT_FALSE(c);
}

TEST_F(Playback, PromptsAskAgainForNonNumbers)
{
    feedStdin("abc\n13\nx 16\n15\n");   // the rest of a bad line is dropped
    const std::string out = captured([] { promptSequence(view); });
    // Each question appears twice, once for the rejected line and once for the accepted one.
    EXPECT_EQ(out,
              "\nDar no.particulas cluster inicial=> \nDar no.particulas cluster inicial=> "
              "\nDar no.particulas cluster final  => \nDar no.particulas cluster final  => ");
    EXPECT_EQ(view.firstCount, 13);
    // The 16 behind the x went with its line, so the last count comes from the next line.
    EXPECT_EQ(view.lastCount, 15);
}

TEST_F(Playback, PromptsKeepTheValuesAtTheEndOfInput)
{
    feedStdin("");
    view.firstCount = 20;
    view.lastCount = 18;
    const std::string out = captured([] { promptSequence(view); });
    // When input ends at the first question, the second one is not asked.
    EXPECT_EQ(out, "\nDar no.particulas cluster inicial=> ");
    EXPECT_EQ(view.firstCount, 20);
    EXPECT_EQ(view.lastCount, 18);
    // Start and direction are still set from the kept values: 20 is above 18, so playback would
    // begin at 20 and count down.
    EXPECT_EQ(view.playbackStep, 20);
    EXPECT_EQ(view.playbackDirection, -1);
}

TEST_F(Playback, MostNegativeLastFrameIsTakenAsTheLargest)
{
    // The size of this number, 2147483648, is one more than an int can hold, so plain negation
    // would overflow; the largest int is used instead.
    feedStdin("38 -2147483648\n");
    captured([] { promptTrajectory(view); });
    EXPECT_EQ(view.lastFrame, INT_MAX);
    EXPECT_EQ(view.playbackStep, INT_MAX);
    EXPECT_EQ(view.playbackDirection, -1);
}

}  // namespace
}  // namespace viewertest
