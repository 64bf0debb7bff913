// The viewer driving kelvix for real: the optimisation round trip of key u, picking
// particles with the pointer, and the matching-by-potential workflows of edit mode 2.
//
// Fixtures (tests/data/gui): ico13.txt is the 13-particle icosahedron with unit edges
// and a face towards the viewer; lj38_relaxed.txt is the 38-particle truncated
// octahedron relaxed to E = -173.928427 around an octahedral hole at the origin, and
// lj38_perturbed.txt the same with every coordinate moved by up to 0.04; fcc172.txt is
// the face-centred cubic block of 172 sites (unit nearest-neighbour distance) around the
// same hole, so the 38-particle cluster fits onto its sites.

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "GuiFixture.h"
#include "common/Positions.h"

namespace gui {
namespace {

constexpr double kLj38 = -173.928427;

double distance(const Point3& p, const Point3& q) { return std::sqrt(squaredDistance(p, q)); }

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

int firstHeaderValue(const std::string& file) {
    std::istringstream in(readFile(file));
    int n3 = -1;
    in >> n3;
    return n3;
}

// The numbers of a particle-number list, which ends with one empty line.
std::vector<int> numberList(const std::string& file) {
    const std::vector<std::string> ls = lines(readFile(file));
    std::vector<int> out;
    for (const std::string& l : ls)
        if (!l.empty()) out.push_back(std::stoi(l));
    return out;
}

using WorkflowTest = GuiTest;

TEST_F(WorkflowTest, OptimisationRoundTripRecordsANewBestOnce) {
    startOn("lj38_perturbed.txt");
    const std::string sent = readFile(path("lj38_perturbed.txt"));
    ASSERT_TRUE(viewer->key("u"));
    ASSERT_TRUE(viewer->waitFor("Vertices=38 ")) << viewer->console() << viewer->errors();
    const std::string c = viewer->console();

    // The echo, then kelvix's own trace in the viewer's console, then the reload. The
    // accented letter may come in the Windows code page or in UTF-8.
    size_t echo = c.find("Minimizaci\xF3n\n");
    if (echo == std::string::npos) echo = c.find("Minimizaci\xC3\xB3n\n");
    const size_t prompt = c.find(" DAR NOMBRE ARCHIVO BASE TIPO DA000");
    const size_t pass0 = c.find(" V-> 0 PTS->  38 F*->");
    const size_t done = c.find(" TERMINA MINIMIZACION");
    const size_t vertices = c.find("Vertices=38 -173.928");
    ASSERT_NE(echo, std::string::npos) << c;
    ASSERT_NE(prompt, std::string::npos) << c;
    ASSERT_NE(pass0, std::string::npos) << c;
    ASSERT_NE(done, std::string::npos) << c;
    ASSERT_NE(vertices, std::string::npos) << c;
    EXPECT_LT(echo, prompt);
    EXPECT_LT(prompt, pass0);
    EXPECT_LT(pass0, done);
    EXPECT_LT(done, vertices);
    EXPECT_NE(c.find("*** new LJ da038.000 newPt="), std::string::npos) << c;
    EXPECT_EQ(countOf(c, "**********  WATCH *************************"), 3);

    // The copies before and after the minimizer, and the relaxed work file.
    const std::string before = readFile(path("da000.txA"));
    EXPECT_EQ(particles(path("da000.txA")).size(), 38u);
    EXPECT_NE(before.find("Centro de noLat"), std::string::npos);
    EXPECT_NE(before.find("Radio=>    7.500000 pto donde=>1 vecinos=>0"), std::string::npos) << before;
    EXPECT_EQ(readFile(path("da000.txB")), readFile(path("da000.txt")));
    EXPECT_NE(readFile(path("da000.txB")).find(" PARTS    38 OPT*="), std::string::npos);
    // The work file's particles are the sent ones, relaxed: all near where they were.
    const Positions in = particles(path("lj38_perturbed.txt")), out = particles(path("da000.txt"));
    ASSERT_EQ(out.size(), 38u);
    for (size_t i = 0; i < out.size(); ++i) EXPECT_LT(distance(in[i], out[i]), 0.2) << i;
    EXPECT_EQ(readFile(path("lj38_perturbed.txt")), sent);

    // The record file and the table entry.
    EXPECT_EQ(firstHeaderValue(path("da038.000")), 114);
    EXPECT_EQ(particles(path("da038.000")).size(), 38u);
    const std::optional<double> best = bestEnergyEntry(path("TabPot.dat"), 38);
    ASSERT_TRUE(best.has_value());
    EXPECT_NEAR(*best, kLj38, 1e-5);
    EXPECT_EQ(bestEnergyEntry(path("TabPot.dat"), 37), 0.0);
    EXPECT_EQ(lines(readFile(path("TabPot.dat"))).size(), 1613u);

    // A second u finds the same minimum: nothing new is recorded.
    const std::string record = readFile(path("da038.000"));
    const std::string table = readFile(path("TabPot.dat"));
    ASSERT_TRUE(viewer->key("u"));
    ASSERT_TRUE(viewer->waitFor("Vertices=38 ", 2));
    EXPECT_EQ(countOf(viewer->console(), "*** new LJ da038.000"), 1);
    EXPECT_EQ(readFile(path("da038.000")), record);
    EXPECT_EQ(readFile(path("TabPot.dat")), table);
    quitViewer();
}

// Key u with a kelvix that crashes, fails or cuts the work file short: a copy of the
// viewer runs the failing stand-in placed beside it. Each time one line says what went
// wrong, the viewer goes on with its cluster, and nothing is recorded.
TEST_F(WorkflowTest, FailingMinimizerLeavesTheClusterAndRecordsNothing) {
    const std::string bin = path("bin");
    std::filesystem::create_directory(bin);
    std::filesystem::copy_file(binDir() + "/clusterlab", bin + "/clusterlab");
    std::filesystem::copy_file(FAKE_KELVIX, bin + "/kelvix");
    ::setenv("CLUSTERLAB_BIN", bin.c_str(), 1);   // the harness starts the copy
    startOn("lj38_perturbed.txt");
    const std::string table = readFile(path("TabPot.dat"));

    const struct {
        const char* mode;
        const char* line;
    } cases[] = {
        {"segv", "kelvix failed: killed by signal 11\n"},
        {"exit1", "kelvix failed: exit status 1\n"},
        {"truncate", "*** no relaxed cluster read back: da000.txt is cut short: 19 of 38 particle lines\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        writeFile(path("fake_kelvix.mode"), c.mode);
        ASSERT_TRUE(viewer->key("u")) << viewer->console() << viewer->errors();
        EXPECT_EQ(countOf(viewer->console(), c.line), 1) << viewer->console();
        EXPECT_TRUE(viewer->running());
        EXPECT_NE(lastReport().find("V.On=    38"), std::string::npos) << lastReport();
    }
    const std::string c = viewer->console();
    EXPECT_EQ(c.find("Vertices="), std::string::npos) << c;
    EXPECT_EQ(c.find("WATCH"), std::string::npos) << c;
    EXPECT_FALSE(std::filesystem::exists(path("da038.000")));
    EXPECT_EQ(readFile(path("TabPot.dat")), table);
    // Every report shows the cluster that was opened.
    EXPECT_EQ(countOf(c, "V=    38 T="), countOf(c, "|g|="));
    quitViewer();
}

// Key o with the console's open prompt (no desktop dialog here): a FIFO, a folder and a
// garbled file are each reported, the viewer keeps its cluster and goes on.
TEST_F(WorkflowTest, OpenKeyWithABadFileKeepsTheViewerAndItsCluster) {
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0644), 0);
    std::filesystem::create_directory(path("folder"));
    writeFile(path("garbled.txt"), "@@@\n");
    startOn("ico13.txt");
    const struct {
        const char* typed;
        const char* line;
    } cases[] = {
        {"fifo", "Error al abrir el archivo Poliedro:>fifo< no es un archivo regular\n"},
        {"folder", "Error al abrir el archivo Poliedro:>folder< es una carpeta\n"},
        {"garbled.txt", "Error al leer la cabecera del archivo >garbled.txt<: no empieza con un numero\n"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.typed);
        viewer->typeLine(k.typed);
        ASSERT_TRUE(viewer->key("o")) << viewer->console() << viewer->errors();
        EXPECT_EQ(countOf(viewer->console(), k.line), 1) << viewer->console();
        EXPECT_NE(lastReport().find("V.On=    13"), std::string::npos) << lastReport();
    }
    EXPECT_TRUE(viewer->running());
    quitViewer();
}

TEST_F(WorkflowTest, PickTogglesTheParticleUnderThePointerAndTheRoundTripKeepsTheRest) {
    startOn("ico13.txt");
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(viewer->key("s"));
    const double scale = scaleAfterPresses(4);
    const Image start = viewer->frameWhere([](const Image& i) { return isRed(i.at(300, 300)); });
    const int green = start.count(isGreen);
    const Positions ico = particles(path("ico13.txt"));
    ASSERT_EQ(ico.size(), 13u);

    // Where nothing is drawn a pick does nothing.
    ASSERT_TRUE(viewer->keyAt("t", 100, 100));
    EXPECT_EQ(viewer->console().find("Cto sel pto="), std::string::npos);
    EXPECT_NE(lastReport().find("V.On=    13"), std::string::npos) << lastReport();

    // The three particles of the face towards the viewer, one after the other.
    const char* expected[] = {"Cto sel pto=1 V=001 capa=1 flg=0\n", "Cto sel pto=2 V=002 capa=1 flg=0\n",
                              "Cto sel pto=3 V=003 capa=1 flg=0\n"};
    const char* onCounts[] = {"V.On=    12", "V.On=    11", "V.On=    10"};
    for (int k = 0; k < 3; ++k) {
        const Point3& p = ico[k + 1];
        ASSERT_GT(p.z, 0.5) << "particle " << k + 1 << " is not in front";
        const Pixel px = projectedPixel(p.x, p.y, p.z, scale);
        ASSERT_TRUE(viewer->keyAt("t", px.x, px.y));
        EXPECT_NE(viewer->console().find(expected[k]), std::string::npos) << viewer->console();
        EXPECT_NE(lastReport().find(onCounts[k]), std::string::npos) << lastReport();
    }
    // Switched-off particles are drawn small.
    const Image picked = viewer->frameWhere([&](const Image& i) { return i.count(isGreen) < green - 100; });
    EXPECT_LT(picked.count(isGreen), green - 100);

    // The round trip sends only the ten that are on and brings back ten, all on.
    ASSERT_TRUE(viewer->key("u"));
    ASSERT_TRUE(viewer->waitFor("Vertices=10 ")) << viewer->console() << viewer->errors();
    EXPECT_EQ(particles(path("da000.txA")).size(), 10u);
    EXPECT_EQ(firstHeaderValue(path("da000.txA")), 30);
    EXPECT_EQ(firstHeaderValue(path("da010.000")), 30);
    EXPECT_NE(lastReport().find("V.On=    10"), std::string::npos) << lastReport();
    EXPECT_NE(lastReport().find("V=    10 T="), std::string::npos) << lastReport();
    const std::optional<double> best = bestEnergyEntry(path("TabPot.dat"), 10);
    ASSERT_TRUE(best.has_value());
    EXPECT_LT(*best, -20.0);
    quitViewer();
}

// A resized window keeps the cluster round and centred (the projection follows the
// aspect ratio) and a pick reads the new viewport and matrices at the time of the key.
TEST_F(WorkflowTest, ResizedWindowKeepsTheProjectionAndThePicks) {
    startOn("ico13.txt");
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(viewer->key("s"));
    const Image square = viewer->frameWhere([](const Image& i) { return isRed(i.at(300, 300)); });
    const int red = square.count(isRed);

    ASSERT_TRUE(viewer->resize(400, 600));
    const Image narrow = viewer->frameWhere([](const Image& i) { return i.width == 400 && isRed(i.at(200, 300)); });
    ASSERT_EQ(narrow.width, 400);
    ASSERT_EQ(narrow.height, 600);
    EXPECT_TRUE(isRed(narrow.at(200, 300)));
    const auto [cx, cy] = narrow.centroid(isRed);
    EXPECT_NEAR(cx, 199.5, 1.0);
    EXPECT_NEAR(cy, 299.5, 1.0);
    EXPECT_NEAR(narrow.count(isRed), red, red * 0.2);

    const Positions ico = particles(path("ico13.txt"));
    const Pixel px = projectedPixel(ico[1].x, ico[1].y, ico[1].z, scaleAfterPresses(4), 400, 600);
    ASSERT_TRUE(viewer->keyAt("t", px.x, px.y));
    EXPECT_NE(viewer->console().find("Cto sel pto=1 V=001 capa=1 flg=0\n"), std::string::npos) << viewer->console();
    EXPECT_NE(lastReport().find("V.On=    12"), std::string::npos) << lastReport();
    quitViewer();
}

TEST_F(WorkflowTest, MatchingByPotentialCutsTheOverlayOutOfTheLattice) {
    // The table knows a worse 38-particle cluster, so the relaxed cut is an improvement.
    writeBestEnergyTable(path("TabPot.dat"), {{38, -173.0}});
    copyFixture("lj38_relaxed.txt");
    startOn("fcc172.txt");
    ASSERT_TRUE(viewer->key("0"));
    ASSERT_TRUE(viewer->key("0"));
    EXPECT_NE(lastReport().find("Menu = 2"), std::string::npos) << lastReport();

    // Key o of edit mode 2 opens the overlay; with no desktop dialog the viewer asks for
    // the path on its console.
    viewer->typeLine(path("lj38_relaxed.txt"));
    ASSERT_TRUE(viewer->key("o"));

    ASSERT_TRUE(viewer->key("m"));
    std::string c = viewer->console();
    ASSERT_NE(c.find("Comparacion 172 vs 38 bexito->1"), std::string::npos) << c << viewer->errors();
    EXPECT_NE(c.find("Old Potential =>   -173.00000000000000"), std::string::npos) << c;
    EXPECT_NE(c.find("New Potential =>   -173.928"), std::string::npos) << c;
    EXPECT_NE(c.find("Matching by potential 172 vs 38 bexito->1"), std::string::npos) << c;
    EXPECT_NE(c.find("File (off) -> LJ172.038"), std::string::npos);
    EXPECT_NE(c.find("File (on) -> LA172.038"), std::string::npos);
    EXPECT_NE(c.find("File of the mathcing opt cluster =>da038.000"), std::string::npos);
    EXPECT_NE(c.find("File initial cluster of the latice  => 172 ->da038.015"), std::string::npos);
    EXPECT_NE(readFile(path("ZPASONUL.TXT")).find(" TERMINA MINIMIZACION"), std::string::npos);

    // The cut: 38 lattice sites on, 134 excluded, the lists partition the lattice.
    const std::vector<int> on = numberList(path("LA172.038")), off = numberList(path("LJ172.038"));
    EXPECT_EQ(on.size(), 38u);
    EXPECT_EQ(off.size(), 134u);
    std::vector<int> all(on);
    all.insert(all.end(), off.begin(), off.end());
    std::sort(all.begin(), all.end());
    for (int i = 0; i < static_cast<int>(all.size()); ++i) EXPECT_EQ(all[i], i + 1);
    EXPECT_EQ(readFile(path("LA172.038")).substr(readFile(path("LA172.038")).size() - 2), "\n\n");
    // The unrelaxed cut holds exactly the listed sites; the relaxed one is the minimum.
    const Positions lattice = particles(path("fcc172.txt"));
    const Positions cut = particles(path("da038.015"));
    ASSERT_EQ(cut.size(), 38u);
    for (size_t j = 0; j < on.size(); ++j) EXPECT_LT(distance(cut[j], lattice[on[j] - 1]), 1e-6) << j;
    EXPECT_NE(readFile(path("da038.015")).find("Centro de Lat"), std::string::npos);
    EXPECT_EQ(particles(path("da038.000")).size(), 38u);
    std::optional<double> best = bestEnergyEntry(path("TabPot.dat"), 38);
    ASSERT_TRUE(best.has_value());
    EXPECT_NEAR(*best, kLj38, 1e-5);

    // Key 6: the same cut in the overlay's order, judged against the new record.
    ASSERT_TRUE(viewer->key("6"));
    c = viewer->console();
    EXPECT_EQ(countOf(c, "Comparacion 172 vs 38 bexito->1"), 2) << c;
    EXPECT_NE(c.find("Potencial Viejo ->   -173.928"), std::string::npos) << c;
    EXPECT_NE(c.find("Concuerda por potencial con 172 vs 38 bexito->1"), std::string::npos) << c;
    EXPECT_NE(c.find("Escribo cluster orden del cluster sobre la latice 172 ->da038.015"), std::string::npos);
    const Positions overlay = particles(path("lj38_relaxed.txt"));
    const Positions ordered = particles(path("da038.015"));
    ASSERT_EQ(ordered.size(), 38u);
    for (size_t j = 0; j < ordered.size(); ++j) EXPECT_LT(distance(ordered[j], overlay[j]), 0.2) << j;
    best = bestEnergyEntry(path("TabPot.dat"), 38);
    ASSERT_TRUE(best.has_value());
    EXPECT_NEAR(*best, kLj38, 1e-5);
    quitViewer();
}

// Two viewers in one folder, each pressing u while the other's kelvix (a slow one,
// beside a copy of the viewer) still runs: the second says it waits for the other
// relaxation, each gets back its own cluster, and both records reach the table. The
// table starts with a comment line: it is reported at start-up, kept aside in
// TabPot.dat~ by the first record, and loses none of its records.
TEST_F(WorkflowTest, TwoViewersInOneFolderTakeTurnsAndKeepTheirClusters) {
#ifndef SLOW_KELVIX
    GTEST_SKIP() << "kelvix is not built";
#else
    const std::string bin = path("slowbin");
    std::filesystem::create_directory(bin);
    std::filesystem::copy_file(binDir() + "/clusterlab", bin + "/clusterlab");
    std::filesystem::copy_file(SLOW_KELVIX, bin + "/kelvix");
    ::setenv("CLUSTERLAB_BIN", bin.c_str(), 1);
    // Long enough for the second key to arrive on a busy machine while the first runs.
    ::setenv("SLOW_KELVIX_MS", "5000", 1);
    const std::string table = "# best energies\n" + readFile(path("TabPot.dat"));
    writeFile(path("TabPot.dat"), table);
    copyFixture("lj38_perturbed.txt");
    copyFixture("ico13.txt");

    XServer x2;
    ASSERT_TRUE(x2.ok());
    Viewer a(x, dir, "console_a"), b(x2, dir, "console_b");
    std::string why;
    ASSERT_TRUE(a.start({"-geometry", "+0+0", "lj38_perturbed.txt"}, &why)) << why;
    ASSERT_TRUE(b.start({"-geometry", "+0+0", "ico13.txt"}, &why)) << why;
    const std::string reported = "en LeerTabla la linea 1 del archivo TabPot.dat no se pudo leer: # best energies\n";
    EXPECT_NE(a.console().find(reported), std::string::npos) << a.console();

    runTool({"xdotool", "key", "--window", a.window(), "u"}, {x.envEntry()});
    ASSERT_TRUE(a.waitFor("Minimizaci")) << a.console();
    runTool({"xdotool", "key", "--window", b.window(), "u"}, {x2.envEntry()});
    const std::string waits = "*** another relaxation is running in this folder (clusterlab.lock): waiting for it to end\n";
    ASSERT_TRUE(b.waitFor(waits)) << b.console();
    ASSERT_TRUE(a.waitFor("Vertices=38 ")) << a.console() << a.errors();
    ASSERT_TRUE(b.waitFor("Vertices=13 ")) << b.console() << b.errors();
    const std::string ca = a.console(), cb = b.console();
    EXPECT_EQ(countOf(ca, "Vertices="), 1) << ca;
    EXPECT_EQ(countOf(cb, "Vertices="), 1) << cb;
    EXPECT_LT(cb.find(waits), cb.find("Minimizaci")) << cb;
    EXPECT_NE(ca.find("*** new LJ da038.000 newPt="), std::string::npos) << ca;
    EXPECT_NE(cb.find("*** new LJ da013.000 newPt="), std::string::npos) << cb;
    const std::string keptAside = "en EscribirTabla la tabla anterior, con lineas que no se pudieron leer, queda en TabPot.dat~\n";
    EXPECT_NE(ca.find(keptAside), std::string::npos) << ca;
    EXPECT_EQ(cb.find(keptAside), std::string::npos) << cb;

    // Both records and both record files; the old table kept aside as it was.
    EXPECT_EQ(firstHeaderValue(path("da038.000")), 114);
    EXPECT_EQ(firstHeaderValue(path("da013.000")), 39);
    const std::optional<double> e38 = bestEnergyEntry(path("TabPot.dat"), 38);
    const std::optional<double> e13 = bestEnergyEntry(path("TabPot.dat"), 13);
    ASSERT_TRUE(e38 && e13);
    EXPECT_NEAR(*e38, kLj38, 1e-5);
    EXPECT_NEAR(*e13, -44.326801, 1e-5);
    EXPECT_EQ(lines(readFile(path("TabPot.dat"))).size(), 1613u);
    EXPECT_EQ(readFile(path("TabPot.dat~")), table);

    for (Viewer* v : {&a, &b}) {
        const std::optional<int> status = v->quit();
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(*status, 0) << v->errors();
    }
#endif
}

}  // namespace
}  // namespace gui
