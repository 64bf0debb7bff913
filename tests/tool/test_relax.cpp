// clustertool relax: known minima from known geometry, kelvix's own results byte for
// byte under a pool of parallel runs, a bad file among good ones, and new best energies
// recorded as the viewer records them.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <chrono>
#include <ctime>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <sstream>
#include <thread>

#include "analysis/Load.h"
#include "cluster/BestEnergyTable.h"
#include "cluster/Cluster.h"
#include "cluster/Energy.h"
#include "formats/Formats.h"
#include "platform/FolderLock.h"
#include "tests/support/FormatsTestSupport.h"
#include "tests/support/CollapsingClusters.h"

using analysis::loadCluster;
using cluster::Cluster;
using cluster::clusterEnergy;
using cluster::ClusterWriteRequest;
using cluster::EscribirTabla;
using cluster::kBestEnergyCount;
using cluster::LeerTabla;

namespace {

namespace fs = std::filesystem;
using namespace formatstest;

// Starts args[0] with args, its standard output into out.txt and its standard error into
// err.txt, and returns its process id at once (-1 if it could not start): the caller
// signals it and waits.
pid_t startWritingOutputFiles(std::vector<std::string> args)
{
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, "err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    if (::posix_spawn(&pid, args[0].c_str(), &fa, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    return pid;
}

double energyOf(const std::string& path)
{
    formats::Structure s;
    std::string why;
    EXPECT_TRUE(formats::readStructureFile(path, {}, &s, &why)) << why;
    return s.frames.empty() ? 0.0 : clusterEnergy(s.last().positions);
}

// The 13-particle icosahedron and the 38-particle truncated octahedron, written in sigma
// units as bare coordinate lists, relax to the known minima of their sizes.
TEST(Relax, KnownMinimaFromKnownGeometryInSigmaUnits)
{
    const struct {
        const char* name;
        Positions sigmaPoints;
        double minimum;
    } cases[] = {
        {"LJ13", scaled(icosahedron13(1.0), kSigmaPerRmin * 1.02), -44.326801},
        {"LJ38", scaled(truncatedOctahedron38(1.0), kSigmaPerRmin * 0.98), -173.928427},
    };
    for (const auto& c : cases) {
        writeText(c.name, listText(c.sigmaPoints));
        const ToolRun r = clustertool({"relax", c.name});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");   // no progress bar when standard error is no terminal
        EXPECT_NEAR(energyOf(c.name), c.minimum, 5e-7) << c.name;
        // Written back as a list in sigma units: the pair minimum sits at 2^(1/6).
        formats::Structure s;
        std::string why;
        formats::ReadOptions raw;
        raw.units = formats::Units{formats::LengthUnit::Rmin};
        ASSERT_TRUE(formats::readStructureFile(c.name, raw, &s, &why)) << why;
        EXPECT_EQ(s.format, formats::FileFormat::List);
        const Positions& p = s.last().positions;
        double nearest = 1e9;
        for (std::size_t j = 1; j < p.size(); ++j) nearest = std::min(nearest, std::sqrt(squaredDistance(p[0], p[j])));
        // (the compressed core of a relaxed cluster sits some 4% inside it)
        EXPECT_NEAR(nearest, kSigmaPerRmin, 0.06) << c.name;
        // The summary line: file, N, start and final energy.
        std::istringstream table(r.out);
        std::string header, file;
        std::getline(table, header);
        int n = 0;
        double start = 0, final = 0;
        table >> file >> n >> start >> final;
        EXPECT_EQ(file, c.name);
        EXPECT_EQ(n, static_cast<int>(c.sigmaPoints.size()));
        EXPECT_GT(start, final);
        EXPECT_NEAR(final, c.minimum, 5e-7);
    }
}

// An argon XYZ file in angstrom is relaxed in our unit and written back in angstrom.
TEST(Relax, ArgonXyzInAngstromComesBackInAngstrom)
{
    formats::Units angstrom;
    angstrom.unit = formats::LengthUnit::Angstrom;
    writeText("ar13.xyz", formats::xyzText(icosahedron13(1.03), angstrom, 0.0));
    // A cluster file relaxed in the same run stays in our unit: it gets kelvix's result.
    const std::string cluster = formats::clusterFileText(truncatedOctahedron38(1.02));
    writeText("to38.txt", cluster);
    writeText("reference.txt", cluster);
    ASSERT_EQ(kelvixOn("reference.txt").status, 0);
    const ToolRun r = clustertool({"relax", "ar13.xyz", "to38.txt", "--units", "angstrom"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readText("to38.txt"), readText("reference.txt"));
    formats::Structure s;
    std::string why;
    formats::ReadOptions ro;
    ro.units = angstrom;
    ASSERT_TRUE(formats::readStructureFile("ar13.xyz", ro, &s, &why)) << why;
    EXPECT_NEAR(clusterEnergy(s.last().positions), -44.326801, 5e-7);
    EXPECT_NE(s.last().comment.find("energy=-44.3268014"), std::string::npos) << s.last().comment;
    EXPECT_NE(s.last().comment.find("units=angstrom:3.405"), std::string::npos) << s.last().comment;
}

// 200 small clusters relaxed by a pool of parallel runs come out exactly as 200 kelvix
// runs on the same files leave them.
TEST(Relax, ParallelRunsEqualKelvixRunsByteForByte)
{
    fs::create_directory("work");
    fs::create_directory("reference");
    std::vector<std::string> args{"relax", "-j", "8"};
    for (int k = 0; k < 200; ++k) {
        const std::string name = "c" + std::to_string(k) + ".txt";
        const std::string text = formats::clusterFileText(randomCluster(4 + k % 27, 100 + k), 0, 0,
                                                          {"cluster " + std::to_string(k)});
        writeText("work/" + name, text);
        writeText("reference/" + name, text);
        args.push_back("work/" + name);
    }
    const ToolRun r = clustertool(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    fs::current_path("reference");
    for (int k = 0; k < 200; ++k) {
        const std::string name = "c" + std::to_string(k) + ".txt";
        ASSERT_EQ(kelvixOn(name).status, 0);
        EXPECT_EQ(readText("../work/" + name), readText(name)) << name;
    }
    fs::current_path("..");
    // Nothing else is left in the folder: the work folders are gone.
    EXPECT_EQ(fs::status("work/c0.txt").permissions(), fs::status("reference/c0.txt").permissions());
    EXPECT_EQ(std::distance(fs::directory_iterator("work"), fs::directory_iterator()), 200);
}

// A file named twice, by its name again, another path or a link, is relaxed once, as one
// kelvix run leaves it, whatever the number of parallel runs.
TEST(Relax, AFileNamedTwiceIsRelaxedOnce)
{
    fs::create_directory("reference");
    const std::string text = formats::clusterFileText(randomCluster(20, 3));
    writeText("a.txt", text);
    writeText("reference/a.txt", text);
    fs::create_symlink("a.txt", "link.txt");
    const ToolRun r = clustertool({"relax", "-j", "4", "a.txt", "./a.txt", "link.txt", "a.txt"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err,
              "clustertool relax: ./a.txt: the same file as a.txt, relaxed once\n"
              "clustertool relax: link.txt: the same file as a.txt, relaxed once\n"
              "clustertool relax: a.txt: named twice, relaxed once\n");
    fs::current_path("reference");
    ASSERT_EQ(kelvixOn("a.txt").status, 0);
    fs::current_path("..");
    EXPECT_EQ(readText("a.txt"), readText("reference/a.txt"));
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 2) << r.out;   // the header and one row
}

TEST(Relax, BadFileIsReportedInOneLineAndTheOthersGoOn)
{
    writeText("a.txt", formats::clusterFileText(icosahedron13(1.05)));
    writeText("bad.xyz", "3\nc\nAr 0 0 0\nAr 1 x 0\nAr 0 1 0\n");
    writeText("traj.xyz", "1\na\nAr 0 0 0\n1\nb\nAr 0 0 0\n");
    writeText("c.xyz", "2\nc\nNe 0 0 0\nNe 1.3 0 0\n");
    writeText("same.txt", formats::clusterFileText({{0, 0, 0}, {1, 0, 0}, {0, 0, 0}}));
    // The viewer's reader takes a few characters after x y z; kelvix does not.
    writeText("odd.txt", "    6\n    0\n    0\n0 0 0 abc\n1.1 0 0\n");
    fs::create_directory("real");
    writeText("real/linked.txt", formats::clusterFileText(icosahedron13(0.97)));
    fs::create_symlink("real/linked.txt", "link.txt");
    fs::permissions("real/linked.txt", fs::perms::owner_read | fs::perms::owner_write);
    const std::string bad = readText("bad.xyz");
    const std::string odd = readText("odd.txt");
    const std::string same = readText("same.txt");
    const ToolRun r = clustertool({"relax", "a.txt", "bad.xyz", "missing.txt", "traj.xyz", "c.xyz", "odd.txt", "link.txt",
                                   "same.txt", "-j2"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "clustertool relax: bad.xyz: line 4: atom 2 has a coordinate that is not a finite number\n"
              "clustertool relax: missing.txt: no such file\n"
              "clustertool relax: traj.xyz: holds 2 frames; take one with clustertool convert --frame\n"
              "clustertool relax: odd.txt: kelvix: numero ilegible >abc< en la linea 4 del archivo >odd.txt<\n"
              "clustertool relax: same.txt: the energy is not finite (two particles at one place); nothing is relaxed\n");
    EXPECT_EQ(readText("same.txt"), same);
    EXPECT_EQ(readText("bad.xyz"), bad);
    EXPECT_EQ(readText("odd.txt"), odd);
    EXPECT_NEAR(energyOf("a.txt"), -44.326801, 5e-7);
    EXPECT_NEAR(energyOf("c.xyz"), -1.0, 1e-9);
    EXPECT_NE(readText("c.xyz").find("\nNe "), std::string::npos);   // its element stays
    EXPECT_TRUE(fs::is_symlink("link.txt"));   // the link still leads to the relaxed file
    EXPECT_NEAR(energyOf("real/linked.txt"), -44.326801, 5e-7);
    EXPECT_EQ(fs::status("real/linked.txt").permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_NE(r.out.find("bad.xyz"), std::string::npos);
    EXPECT_NE(r.out.find("failed"), std::string::npos);
}

// A widely spaced cluster that kelvix's line search collapses: kelvix refuses the
// result, so relax reports its line, fails and keeps the file; --converge relaxes it.
TEST(Relax, ACollapsedRelaxationKeepsTheFileAndConvergeRelaxesIt)
{
    for (double s : testsupport::collapsingSpacings()) {
        SCOPED_TRACE(s);
        const std::string text = testsupport::octahedronClusterText(s);
        writeText("oct.txt", text);
        const double start = energyOf("oct.txt");
        const ToolRun r = clustertool({"relax", "oct.txt"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err.rfind("clustertool relax: oct.txt: kelvix: la energia final ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(" en el archivo >oct.txt<; no se escribe nada\n"), std::string::npos) << r.err;
        EXPECT_NE(r.out.find("failed"), std::string::npos) << r.out;
        EXPECT_EQ(readText("oct.txt"), text);
        // The summary shows the start energy the relaxation was refused at, and no end.
        std::istringstream summary(r.out.substr(r.out.find("\noct.txt ") + 1));
        std::string file, n, startEnergy, finalEnergy;
        summary >> file >> n >> startEnergy >> finalEnergy;
        EXPECT_EQ(n, "7") << r.out;
        EXPECT_NEAR(std::atof(startEnergy.c_str()), start, 1e-6) << r.out;
        EXPECT_EQ(finalEnergy, "-") << r.out;

        const ToolRun converged = clustertool({"relax", "oct.txt", "--converge"});
        EXPECT_EQ(converged.status, 0) << converged.err;
        EXPECT_LT(energyOf("oct.txt"), start);
    }
}

// Relaxed clusters are no collapse: they end within the rounding of the energy, or the
// window of kelvix's stalled line search, of where they start. The records a search wrote
// for LJ13, LJ38 and LJ49 (kelvix ends 5e-14 and 4e-13 above the first two, --converge
// a little above the third) and a dimer and a square of four that kelvix has relaxed
// once (relaxed again, they end 7e-10 and 1e-9 above their start) are relaxed again by
// kelvix, relax and relax --converge, and stay at their energy.
TEST(Relax, RelaxedClustersAreRelaxedAgainByKelvixRelaxAndConverge)
{
    ASSERT_EQ(clustertool({"table", "--new"}).status, 0);
    for (const auto& [n, steps] : {std::pair<const char*, const char*>{"13", "30"}, {"38", "300"}, {"49", "100"}}) {
        const ToolRun search = clustertool({"search", n, "--steps", steps, "-j", "1", "--seed", "1"});
        ASSERT_EQ(search.status, 0) << search.err;
    }
    writeText("dimer.txt", "    6\n    0\n    0\n0 0 0\n0.8 0 0\n");
    writeText("square.txt", "   12\n    0\n    0\n0 0 0\n1.35 0 0\n0 1.35 0\n1.35 1.35 0\n");
    for (const char* once : {"dimer.txt", "square.txt"}) ASSERT_EQ(kelvixOn(once).status, 0) << once;

    for (const char* file : {"da013.000", "da038.000", "da049.000", "dimer.txt", "square.txt"}) {
        SCOPED_TRACE(file);
        const std::string text = readText(file);
        const double energy = energyOf(file);

        writeText("again.txt", text);
        const ToolRun kelvix = kelvixOn("again.txt");
        EXPECT_EQ(kelvix.status, 0) << kelvix.err;
        EXPECT_EQ(kelvix.err, "");
        EXPECT_NE(kelvix.out.find(" TERMINA MINIMIZACION\n"), std::string::npos) << kelvix.out;
        EXPECT_NEAR(energyOf("again.txt"), energy, 1e-6);

        for (const std::vector<std::string>& args : {std::vector<std::string>{"relax", "again.txt"},
                                                     std::vector<std::string>{"relax", "again.txt", "--converge"}}) {
            SCOPED_TRACE(args.back());
            writeText("again.txt", text);
            const ToolRun r = clustertool(args);
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(r.out.find("failed"), std::string::npos) << r.out;
            EXPECT_NEAR(energyOf("again.txt"), energy, 1e-6);
        }
    }
}

// With a table, a new best energy gives the record file and the table line the viewer's
// round trip writes; a second run finds nothing better.
TEST(Relax, NewBestEnergiesAreRecordedAsTheViewerRecordsThem)
{
    fs::create_directory("runs");
    std::vector<double> table(kBestEnergyCount, 0.0);
    table[38] = -173.0;
    table[13] = -50.0;   // out of reach: nothing recorded for 13
    EscribirTabla("TabPot.dat", table.data(), kBestEnergyCount);
    writeText("runs/to38.txt", formats::clusterFileText(truncatedOctahedron38(0.99)));
    writeText("runs/ico13.txt", formats::clusterFileText(icosahedron13(1.0)));
    const ToolRun r = clustertool({"relax", "runs/to38.txt", "runs/ico13.txt", "--table", "TabPot.dat"});
    ASSERT_EQ(r.status, 0) << r.err;

    const std::unique_ptr<Cluster> relaxedLoad = loadCluster("runs/to38.txt");
    Cluster& relaxed = *relaxedLoad;
    const double pt = relaxed.PotLj();
    relaxed.writeFile("expected.000", ClusterWriteRequest::recordFile());
    EXPECT_EQ(readText("da038.000"), readText("expected.000"));
    EXPECT_FALSE(fs::exists("da013.000"));
    std::vector<double> after(kBestEnergyCount, 0.0);
    LeerTabla("TabPot.dat", after.data(), kBestEnergyCount);
    char written[64];
    std::snprintf(written, sizeof written, "%.14f", pt);   // the table's 14 decimals
    EXPECT_EQ(after[38], std::stod(written));
    EXPECT_EQ(after[13], -50.0);
    EXPECT_TRUE(fs::exists("clusterlab.lock"));
    EXPECT_NE(r.out.find("new best da038.000: N=38"), std::string::npos) << r.out;

    const ToolRun again = clustertool({"relax", "runs/to38.txt", "--table", "TabPot.dat"});
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.out.find("new best"), std::string::npos) << again.out;
}

// While another program holds the folder lock (a viewer's round trip), the record waits
// for it and says so once, naming the holder as its lock file names it; it is made when
// the lock is free.
TEST(Relax, ARecordWaitsForTheFolderLockAndSaysSo)
{
    std::vector<double> table(kBestEnergyCount, 0.0);
    EscribirTabla("TabPot.dat", table.data(), kBestEnergyCount);
    writeText("ico13.txt", formats::clusterFileText(icosahedron13(1.0)));
    platform::FolderLock held;
    ASSERT_TRUE(held.acquire(""));
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        held.release();
    });
    const ToolRun r = clustertool({"relax", "ico13.txt", "--table", "TabPot.dat"});
    release.join();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "clustertool relax: waiting for the folder lock of . (clusterlab.lock): "
                     "held by test_relax (pid " + std::to_string(::getpid()) + ")\n");
    std::vector<double> after(kBestEnergyCount, 0.0);
    LeerTabla("TabPot.dat", after.data(), kBestEnergyCount);
    EXPECT_LT(after[13], -44.3);
}

// A record file that cannot be written is one line about that file: the table keeps its
// entry, the other files are relaxed and recorded, and the summary is printed.
TEST(Relax, ARecordThatCannotBeWrittenEndsOnlyThatRecord)
{
    std::vector<double> table(kBestEnergyCount, 0.0);
    EscribirTabla("TabPot.dat", table.data(), kBestEnergyCount);
    fs::create_directory("da013.000");
    writeText("ico13.txt", formats::clusterFileText(icosahedron13(1.0)));
    writeText("to38.txt", formats::clusterFileText(truncatedOctahedron38(0.99)));
    const ToolRun r = clustertool({"relax", "ico13.txt", "to38.txt", "-j1", "--table", "TabPot.dat"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "clustertool relax: ico13.txt: its new best energy is not recorded: "
                     "Error al abrir el archivo da013.000: Is a directory\n");
    std::vector<double> after(kBestEnergyCount, 0.0);
    LeerTabla("TabPot.dat", after.data(), kBestEnergyCount);
    EXPECT_EQ(after[13], 0.0);
    EXPECT_LT(after[38], -173.9);
    EXPECT_TRUE(fs::is_regular_file("da038.000"));
    EXPECT_NE(r.out.find("\nico13.txt "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("new best da038.000: N=38"), std::string::npos) << r.out;
}

// A stop signal in the middle of a run lets the run under way end and starts no more:
// no work folder is left, every file is either as it was or kelvix's result, and the
// command ends by the signal.
TEST(Relax, AStopSignalLeavesNoWorkFolderAndNoHalfDoneFile)
{
    fs::create_directory("work");
    fs::create_directory("reference");
    std::vector<std::string> args{binary("clustertool"), "relax", "-j", "1"};
    for (int k = 0; k < 300; ++k) {
        const std::string name = "c" + std::to_string(k) + ".txt";
        const std::string text = formats::clusterFileText(randomCluster(30, 500 + k));
        writeText("work/" + name, text);
        writeText("reference/" + name, text);
        args.push_back("work/" + name);
    }
    const pid_t pid = startWritingOutputFiles(args);
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << readText("err.txt");
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_NE(readText("err.txt").find("clustertool relax: stopped by signal 15: "), std::string::npos) << readText("err.txt");
    EXPECT_NE(readText("out.txt").find("not started"), std::string::npos);
    // Only the 300 files are left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator("work"), fs::directory_iterator()), 300);
    fs::current_path("reference");
    int relaxed = 0;
    for (int k = 0; k < 300; ++k) {
        const std::string name = "c" + std::to_string(k) + ".txt";
        const std::string now = readText("../work/" + name);
        if (now == readText(name)) continue;
        ASSERT_EQ(kelvixOn(name).status, 0);
        EXPECT_EQ(now, readText(name)) << name;
        ++relaxed;
    }
    fs::current_path("..");
    EXPECT_LT(relaxed, 300);
}

// On a terminal the progress bar counts the files on standard error; the data stays
// on standard output.
// A stop signal ends a --converge run under way within about a second (the relaxation of
// a large cluster takes far longer), leaves the file as it was and ends by the signal.
TEST(Relax, AStopSignalEndsAConvergeRunUnderWay)
{
    const std::string text = formats::clusterFileText(randomCluster(3000, 7));
    writeText("big.txt", text);
    std::vector<std::string> args{binary("clustertool"), "relax", "--converge", "big.txt"};
    const pid_t pid = startWritingOutputFiles(args);
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    const auto stop = std::chrono::steady_clock::now();
    ::kill(pid, SIGINT);
    int status = 0;
    ::waitpid(pid, &status, 0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - stop).count();
    EXPECT_LT(seconds, 2.0);
    ASSERT_TRUE(WIFSIGNALED(status)) << readText("err.txt");
    EXPECT_EQ(WTERMSIG(status), SIGINT);
    EXPECT_NE(readText("err.txt").find("clustertool relax: big.txt: stopped before it was relaxed, left as it was\n"),
              std::string::npos)
        << readText("err.txt");
    EXPECT_NE(readText("out.txt").find("stopped"), std::string::npos) << readText("out.txt");
    EXPECT_EQ(readText("big.txt"), text);
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 3);   // big, out, err
}

// The work folder of a run that was killed outright is removed by the next relax in that
// folder; the folder of a run under way (its lock held) is left alone.
TEST(Relax, ClearsTheWorkFoldersOfKilledRuns)
{
    const std::time_t hourAgo = std::time(nullptr) - 3600;
    const utimbuf old{hourAgo, hourAgo};
    for (const char* folder : {".clustertool-relax-Ab12Cd", ".clustertool-relax-Live00"}) {
        fs::create_directory(folder);
        writeText(std::string(folder) + "/in.txt", "3\n0\n1\n0 0 0\n");
        ASSERT_EQ(::utime(folder, &old), 0);
    }
    platform::FolderLock live;
    ASSERT_TRUE(live.acquire(".clustertool-relax-Live00"));
    ASSERT_EQ(::utime(".clustertool-relax-Live00", &old), 0);
    writeText("ico13.txt", formats::clusterFileText(icosahedron13(1.0)));
    const ToolRun r = clustertool({"relax", "ico13.txt"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(fs::exists(".clustertool-relax-Ab12Cd"));
    EXPECT_TRUE(fs::exists(".clustertool-relax-Live00/in.txt"));
}

TEST(Relax, ProgressBarOnlyOnATerminal)
{
    writeText("a.txt", formats::clusterFileText(icosahedron13(1.05)));
    writeText("b.txt", formats::clusterFileText(icosahedron13(0.95)));
    int master = -1, slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    const int out = ::open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const std::string program = binary("clustertool");
    std::vector<std::string> args{program, "relax", "-j", "1", "a.txt", "b.txt"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out, 1);
    posix_spawn_file_actions_adddup2(&fa, slave, 2);
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&fa);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(out);
    ::close(slave);
    std::string terminal;
    char buf[4096];
    for (ssize_t n; (n = ::read(master, buf, sizeof buf)) > 0;) terminal.append(buf, static_cast<std::size_t>(n));
    ::close(master);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(terminal.find("] 0/2"), std::string::npos) << terminal;
    EXPECT_NE(terminal.find("\r[####################                    ] 1/2"), std::string::npos) << terminal;
    EXPECT_NE(terminal.find("] 2/2\r\n"), std::string::npos) << terminal;   // the terminal turns \n into \r\n
    EXPECT_EQ(terminal.find("file"), std::string::npos);
    EXPECT_NE(readText("out.txt").find("a.txt"), std::string::npos);
}

}  // namespace
