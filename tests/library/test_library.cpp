// The public face as a program of its own uses it: two searches at once with their own
// tokens and observers, relaxations and files byte for byte the command line's, and bad
// input as one line, the command line's.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "clusterlab/clusterlab.h"
#include "tests/support/TestFiles.h"

namespace {

namespace fs = std::filesystem;

const std::string kBin = CLUSTERLAB_BIN_DIR;
const std::string kExamples = std::string(CLUSTERLAB_TEST_DATA_DIR) + "/../../examples";

// Runs clustertool with the arguments; its standard error into *err.
int clustertool(const std::string& args, std::string* err = nullptr)
{
    const int status = std::system((kBin + "/clustertool " + args + " >out.txt 2>err.txt").c_str());
    if (err) *err = testsupport::readText("err.txt");
    return status;
}

clusterlab::SearchOptions quick(const std::string& folder, int n, long steps, std::uint64_t seed)
{
    fs::create_directories(folder);
    testsupport::writeBestEnergyTable(folder + "/TabPot.dat");
    clusterlab::SearchOptions o;
    o.first = o.last = n;
    o.steps = steps;
    o.walkers = 1;
    o.seed = seed;
    o.table = folder + "/TabPot.dat";
    o.stop = clusterlab::StopToken();
    return o;
}

struct Counting : clusterlab::SearchObserver {
    std::atomic<int> records{0};
    clusterlab::StopToken* stopAfterFirst = nullptr;
    void recorded(int, double, double, long, double) override
    {
        ++records;
        if (stopAfterFirst) stopAfterFirst->requestStop();
    }
};

TEST(LibrarySearch, TwoSearchesAtOnceEachWithItsOwnTokenAndObserver)
{
    // a is stopped by its observer after its first record, long before its budget; b runs
    // to its steps meanwhile and writes what it writes alone.
    clusterlab::SearchOptions a = quick("a", 38, 0, 3);
    a.seconds = 60;
    clusterlab::SearchOptions b = quick("b", 13, 300, 5);
    Counting seenA, seenB;
    clusterlab::StopToken stopA = a.stop;
    seenA.stopAfterFirst = &stopA;
    clusterlab::SearchResult ra, rb;
    std::thread ta([&] { ra = clusterlab::search(a, &seenA); });
    std::thread tb([&] { rb = clusterlab::search(b, &seenB); });
    ta.join();
    tb.join();

    ASSERT_EQ(ra.sizes.size(), 1u);
    EXPECT_LT(ra.sizes[0].seconds, 30.0);
    EXPECT_EQ(ra.sizes[0].result, clusterlab::SizeResult::Recorded);
    EXPECT_GE(seenA.records.load(), 1);
    EXPECT_TRUE(stopA.stopRequested());
    ASSERT_EQ(rb.sizes.size(), 1u);
    EXPECT_EQ(rb.status, 0);
    EXPECT_EQ(rb.sizes[0].steps, 300);
    EXPECT_FALSE(b.stop.stopRequested());
    EXPECT_FALSE(clusterlab::programStopToken().stopRequested());

    clusterlab::SearchOptions alone = quick("alone", 13, 300, 5);
    ASSERT_EQ(clusterlab::search(alone).status, 0);
    EXPECT_EQ(testsupport::readText("alone/TabPot.dat"), testsupport::readText("b/TabPot.dat"));
    EXPECT_EQ(testsupport::readText("alone/da013.000"), testsupport::readText("b/da013.000"));
}

TEST(LibrarySearch, GivesTheCommandsFilesWithOneWalkerAndASeed)
{
    const clusterlab::SearchResult r = clusterlab::search(quick("lib", 14, 80, 9));
    ASSERT_EQ(r.status, 0);
    fs::create_directories("cli");
    testsupport::writeBestEnergyTable("cli/TabPot.dat");
    ASSERT_EQ(clustertool("search 14 --steps 80 -j 1 --seed 9 --table cli/TabPot.dat"), 0);
    EXPECT_EQ(testsupport::readText("lib/TabPot.dat"), testsupport::readText("cli/TabPot.dat"));
    EXPECT_EQ(testsupport::readText("lib/da014.000"), testsupport::readText("cli/da014.000"));
    const std::vector<std::string> out = testsupport::readLines("out.txt");
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], clusterlab::summaryHeader());
    // The same columns; the seconds differ.
    EXPECT_EQ(out[1].substr(0, 60), clusterlab::summaryLine(r.sizes[0]).substr(0, 60));
}

TEST(LibrarySearch, RefusesWhatTheCommandLineRefusesWithItsLine)
{
    struct Case {
        int first, last;
        bool unbiased, plain;
        const char* line;
    } cases[] = {
        {1, 1, false, false, "size 1 outside 2..1612"},
        {10, 1613, false, false, "size 10-1613 outside 2..1612"},
        {13, 13, true, true, "--unbiased and --plain are two searches: give one"},
    };
    for (const Case& c : cases) {
        clusterlab::SearchOptions o = quick("x", 13, 5, 1);
        o.first = c.first;
        o.last = c.last;
        o.unbiased = c.unbiased;
        o.plain = c.plain;
        try {
            clusterlab::search(o);
            ADD_FAILURE() << c.line;
        } catch (const clusterlab::Error& e) {
            EXPECT_EQ(std::string(e.what()), c.line);
        }
    }
}

// A cluster out of shape in each format, relaxed by the face and by clustertool relax.
TEST(LibraryRelax, WritesTheFilesClustertoolRelaxLeaves)
{
    const clusterlab::Cluster to38 = clusterlab::read(kExamples + "/to38.txt");
    clusterlab::write(to38, "start.txt");
    clusterlab::write(to38, "start.xyz");
    struct Case {
        const char* file;
        clusterlab::RelaxMethod method;
        const char* option;
    } cases[] = {
        {"start.txt", clusterlab::RelaxMethod::Kelvix, ""},
        {"start.xyz", clusterlab::RelaxMethod::Kelvix, ""},
        {"start.txt", clusterlab::RelaxMethod::Converge, "--converge "},
        {"start.xyz", clusterlab::RelaxMethod::Converge, "--converge "},
    };
    for (const Case& c : cases) {
        const std::string ext = fs::path(c.file).extension().string();
        const std::string mine = "mine" + ext, theirs = "theirs" + ext;
        fs::copy_file(c.file, theirs, fs::copy_options::overwrite_existing);
        clusterlab::RelaxOptions options;
        options.method = c.method;
        const clusterlab::RelaxResult r = clusterlab::relax(clusterlab::read(c.file), options);
        clusterlab::write(r.cluster, mine);
        ASSERT_EQ(clustertool(std::string("relax -j 1 ") + c.option + theirs), 0) << c.file;
        EXPECT_EQ(testsupport::readText(mine), testsupport::readText(theirs)) << c.file << " " << c.option;
        EXPECT_LT(r.energy, r.startEnergy);
        EXPECT_GT(r.evaluations, 0);
        EXPECT_GE(r.passes, 1);
    }
}

TEST(LibraryFormats, ReadAndWriteAsTheCommandLineDoes)
{
    // Unchanged, a cluster file is written back as read; into XYZ as convert writes it.
    const clusterlab::Cluster c = clusterlab::read(kExamples + "/ico13.txt");
    EXPECT_EQ(c.units.unit, clusterlab::LengthUnit::Rmin);
    clusterlab::write(c, "same.txt");
    EXPECT_EQ(testsupport::readText("same.txt"), testsupport::readText(kExamples + "/ico13.txt"));
    clusterlab::write(c, "mine.xyz");
    ASSERT_EQ(clustertool("convert " + kExamples + "/ico13.txt theirs.xyz"), 0);
    EXPECT_EQ(testsupport::readText("mine.xyz"), testsupport::readText("theirs.xyz"));
    // Read back from XYZ: in sigma, and the energy of the same cluster.
    const clusterlab::Cluster x = clusterlab::read("mine.xyz");
    EXPECT_EQ(x.units.unit, clusterlab::LengthUnit::Sigma);
    EXPECT_EQ(x.format, clusterlab::Format::Xyz);
    EXPECT_NEAR(clusterlab::energy(x), clusterlab::energy(c), 1e-9);
    // A moved cluster is written from its positions, in the viewer's layout.
    clusterlab::Cluster moved = c;
    moved.positions.setPoint(0, {0.1, 0.0, 0.0});
    EXPECT_NE(clusterlab::fileText(moved, clusterlab::Format::Cluster), clusterlab::fileText(c, clusterlab::Format::Cluster));
}

TEST(LibraryFormats, BadInputIsTheCommandLinesLine)
{
    testsupport::writeText("bad.xyz", "2\ncomment\nAr 0 0 0\nAr 1 x 0\n");
    testsupport::writeText("two.xyz", "1\na\nAr 0 0 0\n1\nb\nAr 0 0 1\n");
    struct Case {
        const char* file;
        int frame;
        const char* command;   // the command whose line the error must be
    } cases[] = {
        {"missing.txt", -1, "info missing.txt"},
        {"bad.xyz", -1, "info bad.xyz"},
        {"two.xyz", 3, "convert two.xyz out.xyz --frame 3"},
    };
    for (const Case& c : cases) {
        std::string err;
        EXPECT_NE(clustertool(c.command, &err), 0);
        const std::string line = err.substr(err.find(": ") + 2);
        clusterlab::ReadOptions options;
        options.frame = c.frame;
        try {
            clusterlab::read(c.file, options);
            ADD_FAILURE() << c.file;
        } catch (const clusterlab::Error& e) {
            EXPECT_EQ(std::string(e.what()) + "\n", line) << c.file;
        }
    }
}

TEST(LibraryEnergy, TheModelsAgreeWithTheFunctionsAndEachOther)
{
    const clusterlab::Cluster c = clusterlab::read(kExamples + "/ico55.txt");
    const clusterlab::Positions x = c.inOurUnit();
    const clusterlab::EnergyGradient eg = clusterlab::energyGradient(c);
    for (clusterlab::LennardJones kind : {clusterlab::LennardJones::ViewerOrder, clusterlab::LennardJones::Fused,
                                          clusterlab::LennardJones::Lanes}) {
        const auto model = clusterlab::lennardJones(kind);
        std::vector<double> g;
        const double e = model->energyGradient(x, g);
        EXPECT_NEAR(e, eg.energy, 1e-10 * std::abs(eg.energy)) << model->name();
        ASSERT_EQ(g.size(), eg.gradient.size());
        for (std::size_t i = 0; i < g.size(); ++i) EXPECT_NEAR(g[i], eg.gradient[i], 1e-9) << model->name();
    }
    EXPECT_EQ(clusterlab::lennardJones()->energy(x), clusterlab::energy(c));
    // Particle energies add up to twice the energy; the probe at a particle's place less
    // that particle is its particle energy.
    const std::vector<double> pe = clusterlab::particleEnergies(c);
    double sum = 0;
    for (double v : pe) sum += v;
    EXPECT_NEAR(sum, 2 * clusterlab::energy(c), 1e-9);
    clusterlab::Positions rest;
    for (std::size_t i = 1; i < x.size(); ++i) rest.append(x.point(i));
    EXPECT_NEAR(clusterlab::lennardJones()->probe(rest, x.point(0)), pe[0], 1e-9);
}

TEST(LibraryAnalysis, TheValuesInfoPrints)
{
    const clusterlab::Analysis a = clusterlab::analyse(clusterlab::read(kExamples + "/ico55.txt"));
    ASSERT_EQ(clustertool("info " + kExamples + "/ico55.txt"), 0);
    const std::string line = testsupport::readText("out.txt");
    char e[32];
    std::snprintf(e, sizeof e, "E=%.7f", a.energy);
    EXPECT_NE(line.find(e), std::string::npos) << line;
    EXPECT_NE(line.find("T=" + std::to_string(a.type) + " " + (a.label.empty() ? "-" : a.label)), std::string::npos)
        << line;
    std::string classes = "classes=";
    for (int k = 0; k < 7; ++k) classes += (k ? "/" : "") + std::to_string(a.classes[static_cast<std::size_t>(k)]);
    EXPECT_NE(line.find(classes), std::string::npos) << line;
    ASSERT_EQ(a.particleClass.size(), 55u);
    ASSERT_EQ(a.particleShell.size(), 55u);
}

TEST(LibraryFormats, AClusterOfNoParticlesIsRefusedNotFatal)
{
    // A made cluster of none reaches no internal record (which would end the process).
    const clusterlab::Cluster none{clusterlab::Positions()};
    const clusterlab::Table table = clusterlab::Table::create("TabPot.dat");
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"analyse", [&] { clusterlab::analyse(none); }},
        {"compare", [&] { clusterlab::compare(none, none); }},
        {"growth site", [&] { clusterlab::bestGrowthSite(none); }},
        {"probe", [&] { clusterlab::growthSiteProbeEnergy(none); }},
        {"record", [&] { table.record(none); }},
        {"relax", [&] { clusterlab::relax(none); }},
        {"render", [&] { clusterlab::renderPng(none); }},
    };
    for (const auto& [what, call] : calls) {
        SCOPED_TRACE(what);
        try {
            call();
            ADD_FAILURE() << "no error";
        } catch (const clusterlab::Error& e) {
            EXPECT_EQ(std::string(e.what()), "the cluster: no particles");
        }
    }
    EXPECT_EQ(table.best(2), 0.0);
}

TEST(LibraryRender, TheCommandsPicturesWithItsLookOptions)
{
    const clusterlab::Cluster c = clusterlab::read(kExamples + "/ico13.txt");
    struct Case {
        const char* flags;
        void (*set)(clusterlab::PictureOptions&);
    };
    const Case cases[] = {
        {"", [](clusterlab::PictureOptions&) {}},
        {"--projection orthographic --outline",
         [](clusterlab::PictureOptions& p) { p.orthographic = true, p.outline = true; }},
        {"--colour class --fit", [](clusterlab::PictureOptions& p) { p.colour = "class", p.fit = true; }},
        {"--colour one '#3366cc' --mode 2", [](clusterlab::PictureOptions& p) { p.colour = "#3366cc", p.mode = 2; }},
        {"--colour one grey --shaded", [](clusterlab::PictureOptions& p) { p.colour = "grey", p.shaded = true; }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.flags);
        ASSERT_EQ(clustertool("render " + kExamples + "/ico13.txt -o cli.png --size 200x160 " + k.flags), 0);
        clusterlab::PictureOptions p;
        p.width = 200, p.height = 160;
        k.set(p);
        const std::vector<unsigned char> ours = clusterlab::renderPng(c, p);
        const std::string theirs = testsupport::readText("cli.png");
        EXPECT_EQ(std::string(ours.begin(), ours.end()), theirs);
    }
    clusterlab::PictureOptions bad;
    bad.colour = "mauve";
    std::string err;
    clustertool("render " + kExamples + "/ico13.txt -o cli.png --colour one mauve", &err);
    try {
        clusterlab::renderPicture(c, "never.png", bad);
        ADD_FAILURE() << "a bad colour was drawn";
    } catch (const clusterlab::Error& e) {
        EXPECT_EQ("clustertool render: " + std::string(e.what()) + "\n", err);
    }
    EXPECT_FALSE(fs::exists("never.png"));
}

}  // namespace
