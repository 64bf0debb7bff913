// clustertool search run as a program in a folder of its own: the known minima of small
// sizes, repeatability with a seed and one walker, many searches (some killed) writing
// into one table, sizes at once through GNU parallel, Ctrl-C, the table pass alone, and bad
// input.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <memory>
#include <vector>

#include "analysis/Load.h"
#include "cluster/Cluster.h"
#include "tests/support/ClusterFiles.h"
#include "tests/support/TestFiles.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string tool()
{
    const char* bin = std::getenv("CLUSTERLAB_BIN");
    return std::string(bin && *bin ? bin : CLUSTERLAB_BIN_DIR) + "/clustertool";
}

// Starts a program with standard output and error into files; returns its pid.
pid_t start(const std::vector<std::string>& args, const std::string& out, const std::string& err)
{
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    return rc == 0 ? pid : -1;
}

int finish(pid_t pid)
{
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

struct Outcome {
    int status;
    std::string out, err;
};

Outcome search(std::vector<std::string> args)
{
    args.insert(args.begin(), {tool(), "search"});
    const int status = finish(start(args, "search.out", "search.err"));
    Outcome r{status, testsupport::readText("search.out"), testsupport::readText("search.err")};
    fs::remove("search.out");
    fs::remove("search.err");
    return r;
}

void writeEmptyTable(const std::string& name = "TabPot.dat")
{
    std::FILE* f = std::fopen(name.c_str(), "w");
    ASSERT_NE(f, nullptr);
    for (int i = 0; i < 1613; ++i) std::fprintf(f, "%4d  %22.14f\n", i, 0.0);
    std::fclose(f);
}

std::vector<double> readTable(const std::string& name = "TabPot.dat")
{
    std::vector<double> t;
    std::ifstream in(name);
    int i = 0;
    double v = 0.0;
    while (in >> i >> v) t.push_back(v);
    return t;
}

std::string recordName(int n, const std::string& folder = "")
{
    char b[32];
    std::snprintf(b, sizeof b, "da%03d.000", n);
    return folder.empty() ? b : folder + "/" + b;
}

// The table's entry of n is the viewer's PotLj of the record file, as the table prints it.
void expectRecordMatchesTable(int n, const std::string& folder = "")
{
    const std::vector<double> t = readTable(folder.empty() ? "TabPot.dat" : folder + "/TabPot.dat");
    ASSERT_EQ(t.size(), 1613u);
    ASSERT_LT(t[static_cast<std::size_t>(n)], 0.0) << n;
    const std::unique_ptr<Cluster> loaded = loadCluster(recordName(n, folder));
    Cluster& c = *loaded;
    ASSERT_EQ(c.particleCount, n);
    char a[64], b[64];
    std::snprintf(a, sizeof a, "%.14f", c.PotLj());
    std::snprintf(b, sizeof b, "%.14f", t[static_cast<std::size_t>(n)]);
    EXPECT_STREQ(a, b) << n;
}

// The fields of size n's line in the summary on standard output: n, best, table, result,
// steps, quenches, seconds; empty when there is no such line.
std::vector<std::string> summaryFields(const std::string& out, int n)
{
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream in(line);
        std::vector<std::string> fields;
        for (std::string w; in >> w;) fields.push_back(w);
        if (!fields.empty() && fields[0] == std::to_string(n)) return fields;
    }
    return {};
}

std::vector<std::string> folderListing()
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(".")) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(SearchCommand, SmallSizesReachTheirKnownMinimaWithAFixedSeed)
{
    writeEmptyTable();
    const struct {
        int n;
        const char* energy;
    } known[] = {{13, "-44.326801"}, {19, "-72.659782"}, {26, "-108.315616"}, {31, "-133.586422"}, {38, "-173.928427"}};
    for (const auto& k : known) {
        const Outcome r = search({std::to_string(k.n), "--target", k.energy, "--time", "60", "-j", "1", "--seed", "1"});
        ASSERT_EQ(r.status, 0) << r.err;
        // One header line, then the size's line.
        EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "    N            best           table  result       steps  quenches  seconds");
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 2) << r.out;
        const std::vector<std::string> f = summaryFields(r.out, k.n);
        ASSERT_EQ(f.size(), 7u) << r.out;
        EXPECT_EQ(f[1], k.energy) << r.out;
        EXPECT_EQ(f[2], k.energy) << r.out;
        EXPECT_EQ(f[3], "recorded") << r.out;
        expectRecordMatchesTable(k.n);
        EXPECT_NEAR(readTable()[static_cast<std::size_t>(k.n)], std::atof(k.energy), 1e-6);
    }
}

TEST(SearchCommand, ASeedAndOneWalkerRepeatTheRunExactly)
{
    for (const char* folder : {"a", "b"}) {
        fs::create_directory(folder);
        writeEmptyTable(std::string(folder) + "/TabPot.dat");
        const Outcome r = search({"24-25", "--steps", "150", "-j", "1", "--seed", "42", "--table", std::string(folder) + "/TabPot.dat"});
        ASSERT_EQ(r.status, 0) << r.err;
    }
    EXPECT_EQ(testsupport::readText("a/TabPot.dat"), testsupport::readText("b/TabPot.dat"));
    for (int n : {24, 25}) {
        EXPECT_EQ(testsupport::readText(recordName(n, "a")), testsupport::readText(recordName(n, "b")));
        expectRecordMatchesTable(n, "a");
    }
}

// 64-bit FNV-1a of a file's bytes: a fingerprint of a record or minima file's every digit.
std::string fingerprint(const std::string& name)
{
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (unsigned char c : testsupport::readText(name)) h = (h ^ c) * 0x100000001b3ULL;
    char b[17];
    std::snprintf(b, sizeof b, "%016llx", static_cast<unsigned long long>(h));
    return b;
}

// Below the size from which the walks quench on the near pairs (LjQuench.h,
// kQuenchNearFirstFrom) a seeded one-walker search is the run it was before the near
// pairs came: the same summary, record file and five lowest minima, digit for digit, as
// the build before them gave for the full search, plain basin hopping and the unbiased
// search, up to one particle below the switch.
TEST(SearchCommand, BelowTheNearPairsSwitchASeededRunIsTheRunBeforeIt)
{
    const struct Case {
        std::vector<std::string> args;
        const char* best;
        const char* quenches;
        const char* record;
        const char* minima;
    } cases[] = {
        {{"38", "--steps", "300"}, "-173.928427", "302", "48a9bb6ac0f97561", "47b42a9e5a3212db"},
        {{"147", "--steps", "40"}, "-851.039644", "41", "ff5a6afc145af2d6", "46808d357499ab9f"},
        {{"38", "--steps", "300", "--plain"}, "-173.134317", "301", "d3da2487126c2b93", "37f5d5f9c6c8ad68"},
        {{"60", "--steps", "150", "--unbiased"}, "-305.875476", "151", "c8eab71b87c54f97", "0f5190896ff3ce16"},
        {{"399", "--steps", "20", "--plain"}, "-2503.300628", "21", "df219ecf638e98b8", "da01bbf67e393efb"},
    };
    for (const Case& c : cases) {
        for (const auto& e : fs::directory_iterator(".")) fs::remove(e.path());
        writeEmptyTable();
        std::vector<std::string> args = c.args;
        for (const char* a : {"-j", "1", "--seed", "7", "--keep", "5"}) args.push_back(a);
        const Outcome r = search(args);
        ASSERT_EQ(r.status, 0) << r.err;
        const int n = std::stoi(c.args[0]);
        const std::vector<std::string> f = summaryFields(r.out, n);
        ASSERT_EQ(f.size(), 7u) << r.out;
        EXPECT_EQ(f[1], c.best) << c.args[0];
        EXPECT_EQ(f[5], c.quenches) << c.args[0];
        char minima[32];
        std::snprintf(minima, sizeof minima, "da%03d.min.xyz", n);
        EXPECT_EQ(fingerprint(recordName(n)), c.record) << c.args[0] << " " << c.args.back();
        EXPECT_EQ(fingerprint(minima), c.minima) << c.args[0] << " " << c.args.back();
    }
}

// From the switch on, the walks quench mostly on the near pairs, but what they record is
// a minimum of all pairs: the table's entry is the viewer's PotLj of the record file, and
// the viewer's largest gradient norm there is that of a minimum (the polish leaves a
// record's at about the quench's tolerance, as below the switch).
TEST(SearchCommand, AboveTheNearPairsSwitchTheRecordIsTheViewersMinimum)
{
    for (const char* how : {"--plain", "--unbiased", ""}) {
        for (const auto& e : fs::directory_iterator(".")) fs::remove(e.path());
        writeEmptyTable();
        std::vector<std::string> args = {"420", "--steps", "4", "-j", "1", "--seed", "3"};
        if (*how) args.push_back(how);
        const Outcome r = search(args);
        ASSERT_EQ(r.status, 0) << r.err;
        expectRecordMatchesTable(420);
        EXPECT_LT(loadCluster(recordName(420))->GradLj(), 1e-4) << how;
    }
}

// Searches of the same sizes, several killed at random moments, all writing into one
// table: every record announced survives unless a lower one replaced it, and the table
// always names the energy of the record file beside it.
TEST(SearchCommand, ManyWritersAndKillsLoseNoRecordAndNeverKeepAWorseOne)
{
    writeEmptyTable();
    constexpr int kWriters = 10;
    std::vector<pid_t> pids;
    for (int k = 0; k < kWriters; ++k)
        pids.push_back(start({tool(), "search", "20-23", "--time", "3", "-j", "2", "--seed", std::to_string(k), "--plain"},
                             "out" + std::to_string(k), "err" + std::to_string(k)));
    // Kill three of them, hard, while they write.
    for (int k : {1, 4, 7}) {
        usleep(300000 + 200000 * k);
        kill(pids[static_cast<std::size_t>(k)], SIGKILL);
    }
    for (pid_t p : pids) finish(p);

    std::map<int, double> lowestAnnounced;
    const std::regex line(R"(search (\d+): new best (-?[0-9.]+) recorded)");
    for (int k = 0; k < kWriters; ++k) {
        const std::string err = testsupport::readText("err" + std::to_string(k));
        for (std::sregex_iterator it(err.begin(), err.end(), line), end; it != end; ++it) {
            const int n = std::stoi((*it)[1]);
            const double e = std::stod((*it)[2]);
            if (!lowestAnnounced.count(n) || e < lowestAnnounced[n]) lowestAnnounced[n] = e;
        }
    }
    const std::vector<double> t = readTable();
    ASSERT_EQ(t.size(), 1613u);
    for (int n = 20; n <= 23; ++n) {
        ASSERT_TRUE(lowestAnnounced.count(n)) << n;
        // Announced with 6 decimals: the table holds that or lower.
        EXPECT_LE(t[static_cast<std::size_t>(n)], lowestAnnounced[n] + 5e-7) << n;
        expectRecordMatchesTable(n);
    }
    for (const auto& e : fs::directory_iterator("."))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

TEST(SearchCommand, FourSizesAtOnceThroughGnuParallelIntoOneFolder)
{
    if (std::system("parallel --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "GNU parallel not installed";
    writeEmptyTable();
    const pid_t p = start({"parallel", "-j", "4", tool(), "search", "{}", "--steps", "200", "-j", "1", "--seed", "3",
                           ":::", "13", "14", "15", "16"},
                          "parallel.out", "parallel.err");
    ASSERT_EQ(finish(p), 0) << testsupport::readText("parallel.err");
    const std::string out = testsupport::readText("parallel.out");
    for (int n = 13; n <= 16; ++n) {
        const std::vector<std::string> f = summaryFields(out, n);
        ASSERT_EQ(f.size(), 7u) << out;
        EXPECT_EQ(f[1][0], '-') << out;
        expectRecordMatchesTable(n);
    }
    EXPECT_NEAR(readTable()[13], -44.326801, 1e-6);
}

TEST(SearchCommand, InterruptStopsCleanlyAndKeepsTheRecords)
{
    writeEmptyTable();
    const pid_t p = start({tool(), "search", "30", "-j", "2"}, "out", "err");
    for (int k = 0; k < 100 && !fs::exists("da030.000"); ++k) usleep(50000);
    usleep(300000);
    kill(p, SIGINT);
    EXPECT_EQ(finish(p), 0) << testsupport::readText("err");
    expectRecordMatchesTable(30);
    const std::vector<std::string> f = summaryFields(testsupport::readText("out"), 30);
    ASSERT_EQ(f.size(), 7u) << testsupport::readText("out");
    EXPECT_EQ(f[1][0], '-');
}

// A poor record of 13 (the unrelaxed cuboctahedron) beside the searched record of 14:
// the table pass alone records 14 less its weakest particle, the icosahedron, says so,
// and finds nothing more the second time.
TEST(SearchCommand, TablePassAloneImprovesAPoorRecordFromItsNeighbourUp)
{
    writeEmptyTable();
    Outcome r = search({"14", "--steps", "200", "-j", "1", "--seed", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    const double a = 1.0 / std::sqrt(2.0);
    std::vector<Point3> cubo = {{0, 0, 0}};
    for (int s1 : {-1, 1})
        for (int s2 : {-1, 1}) {
            cubo.push_back({s1 * a, s2 * a, 0});
            cubo.push_back({s1 * a, 0, s2 * a});
            cubo.push_back({0, s1 * a, s2 * a});
        }
    testsupport::writeClusterFile(recordName(13), cubo);
    const double poor = loadCluster(recordName(13))->PotLj();
    ASSERT_GT(poor, -44.0);
    testsupport::writeBestEnergyTable("TabPot.dat", {{13, poor}, {14, readTable()[14]}});
    const std::string record14 = testsupport::readText(recordName(14));

    r = search({"13", "--table-pass"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "pass 13 -44.326801 neighbour up\n");
    EXPECT_NE(r.err.find("search 13: new best -44.326801 recorded by the table pass, neighbour up"), std::string::npos)
        << r.err;
    expectRecordMatchesTable(13);
    EXPECT_EQ(testsupport::readText(recordName(14)), record14);

    const std::string table = testsupport::readText("TabPot.dat");
    r = search({"13", "--table-pass"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("table pass 13-13: 1 round, 0 records"), std::string::npos) << r.err;
    EXPECT_EQ(testsupport::readText("TabPot.dat"), table);
}

TEST(SearchCommand, BadInputGivesOneLineAStatusAndWritesNothing)
{
    writeEmptyTable();
    testsupport::writeClusterFile("five.txt", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}});
    fs::create_directory("folder");
    fs::create_directory("locked");
    writeEmptyTable("locked/TabPot.dat");
    fs::create_directory("locked/clusterlab.lock");   // the lock file cannot be opened
    testsupport::writeText("garbage.dat", "not a table\n");
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"1"}, "outside 2..1612"},
        {{"1613"}, "outside 2..1612"},
        {{"10-2000"}, "outside 2..1612"},
        {{"9-5"}, "outside 2..1612"},
        {{"abc"}, "not a size"},
        {{}, "which size"},
        {{"13", "--time", "-4"}, "--time"},
        {{"13-15", "--target", "-44"}, "single size"},
        {{"13", "--bogus"}, "unknown option"},
        {{"13", "--table", "missing.dat"}, "missing.dat: cannot be read"},
        {{"13", "--table", "folder"}, "folder"},
        {{"13", "--table", "garbage.dat"}, "not a best-energy table"},
        {{"13", "--table", "locked/TabPot.dat"}, "cannot lock"},
        {{"13", "--from", "five.txt"}, "holds 5 particles, not 13"},
        {{"13-15", "--from", "five.txt"}, "outside 13..15"},
        {{"13", "--from", "none.txt"}, "none.txt"},
        {{"13", "--table-pass", "--no-table-pass"}, "exclude each other"},
        {{"13-15", "--table-pass", "--from", "five.txt"}, "--table-pass works on the table's records alone"},
        {{"13", "--log", "folder"}, "folder"},
        {{"13", "--log", "TabPot.dat"}, "TabPot.dat: is the best-energy table"},
        {{"13", "--log", "DA013.000"}, "DA013.000: is the name of a record or minima file"},
        {{"13", "--log", "folder/da013.min.xyz"}, "is the name of a record or minima file"},
        {{"13", "--log", "new.log", "--table", "missing.dat"}, "missing.dat: cannot be read"},
        {{"13", "--keep", "0"}, "--keep needs a number"},
        {{"13", "--keep", "x"}, "--keep needs a number"},
    };
    const auto before = folderListing();
    const std::string lockedBefore = testsupport::readText("locked/TabPot.dat");
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--steps", "5"});
        const Outcome r = search(args);
        EXPECT_NE(r.status, 0) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
    auto after = folderListing();
    after.erase(std::remove(after.begin(), after.end(), "clusterlab.lock"), after.end());
    auto expected = before;
    expected.erase(std::remove(expected.begin(), expected.end(), "clusterlab.lock"), expected.end());
    EXPECT_EQ(after, expected);
    EXPECT_EQ(testsupport::readText("locked/TabPot.dat"), lockedBefore);
    EXPECT_EQ(readTable(), std::vector<double>(1613, 0.0));
}

// --unbiased never starts from the table's records nor from a lattice cut: with the
// truncated octahedron as the record of 38 (its entry far below, so nothing is written)
// the full search has LJ38 at its first quench, the unbiased one does not. A seeded
// one-walker run repeats exactly, and the small sizes reach their known minima.
TEST(SearchCommand, UnbiasedStartsFromRandomClustersOnlyRepeatsAndReachesTheSmallMinima)
{
    std::vector<Point3> fcc;
    const double a = 1.0 / std::sqrt(2.0);
    for (int i = -4; i <= 4; ++i)
        for (int j = -4; j <= 4; ++j)
            for (int k = -4; k <= 4; ++k)
                if (((i + j + k) & 1) == 0) fcc.push_back(Point3{(i - 1) * a, j * a, k * a});
    std::sort(fcc.begin(), fcc.end(), [](const Point3& p, const Point3& q) {
        return p.x * p.x + p.y * p.y + p.z * p.z < q.x * q.x + q.y * q.y + q.z * q.z;
    });
    fcc.resize(38);   // the shells of 6, 8 and 24 around an octahedral hole
    testsupport::writeClusterFile("da037.000", std::vector<Point3>(fcc.begin(), fcc.begin() + 37));
    testsupport::writeClusterFile("da038.000", fcc);
    std::FILE* f = std::fopen("TabPot.dat", "w");
    ASSERT_NE(f, nullptr);
    for (int i = 0; i < 1613; ++i) std::fprintf(f, "%4d  %22.14f\n", i, i == 38 ? -1e9 : i == 37 ? -1.0 : 0.0);
    std::fclose(f);
    const auto before = folderListing();
    const std::string table = testsupport::readText("TabPot.dat"), record = testsupport::readText("da038.000");
    for (bool unbiased : {false, true}) {
        std::vector<std::string> args = {"38", "--steps", "1", "-j", "1", "--seed", "3"};
        if (unbiased) args.push_back("--unbiased");
        const Outcome r = search(args);
        ASSERT_EQ(r.status, 0) << r.err;
        double best = 0.0;
        // The summary's header, then the size's line.
        ASSERT_EQ(std::sscanf(r.out.c_str() + r.out.find('\n') + 1, " 38 %lf", &best), 1) << r.out;
        if (unbiased) EXPECT_GT(best, -173.5) << r.out;
        else EXPECT_NEAR(best, -173.928427, 1e-6) << r.out;
        EXPECT_NE(r.out.find(" kept "), std::string::npos) << r.out;
    }
    EXPECT_EQ(testsupport::readText("TabPot.dat"), table);
    EXPECT_EQ(testsupport::readText("da038.000"), record);
    auto after = folderListing();
    after.erase(std::remove(after.begin(), after.end(), "clusterlab.lock"), after.end());
    EXPECT_EQ(after, before);

    for (const char* folder : {"a", "b"}) {
        fs::create_directory(folder);
        writeEmptyTable(std::string(folder) + "/TabPot.dat");
        const Outcome r = search({"26", "--unbiased", "--steps", "200", "-j", "1", "--seed", "42", "--temperature", "0.7",
                                  "--step", "0.35", "--table", std::string(folder) + "/TabPot.dat"});
        ASSERT_EQ(r.status, 0) << r.err;
    }
    EXPECT_EQ(testsupport::readText("a/TabPot.dat"), testsupport::readText("b/TabPot.dat"));
    EXPECT_EQ(testsupport::readText(recordName(26, "a")), testsupport::readText(recordName(26, "b")));
    expectRecordMatchesTable(26, "a");

    fs::create_directory("small");
    writeEmptyTable("small/TabPot.dat");
    const struct {
        int n;
        const char* energy;
    } known[] = {{13, "-44.326801"}, {19, "-72.659782"}, {26, "-108.315616"}, {31, "-133.586422"}, {38, "-173.928427"}};
    for (const auto& k : known) {
        const Outcome r = search({std::to_string(k.n), "--unbiased", "--target", k.energy, "--time", "60", "-j", "1",
                                  "--seed", "1", "--table", "small/TabPot.dat"});
        ASSERT_EQ(r.status, 0) << r.err;
        // The size's line after the summary's header: N, best, table entry, result.
        int n = 0;
        char best[32] = "", table[32] = "", result[16] = "";
        ASSERT_EQ(std::sscanf(r.out.c_str() + r.out.find('\n') + 1, "%d %31s %31s %15s", &n, best, table, result), 4)
            << r.out;
        EXPECT_EQ(n, k.n);
        EXPECT_STREQ(best, k.energy);
        EXPECT_STREQ(table, k.energy);
        EXPECT_STREQ(result, "recorded");
        expectRecordMatchesTable(k.n, "small");
    }
}

TEST(SearchCommand, BadTemperatureStepOrSearchIsOneLineAndStatusTwo)
{
    writeEmptyTable();
    testsupport::writeClusterFile("five.txt", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}});
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"13", "--temperature", "0"}, "--temperature needs a positive kT"},
        {{"13", "--temperature", "-0.8"}, "--temperature needs a positive kT"},
        {{"13", "--temperature", "warm"}, "--temperature needs a positive kT"},
        {{"13", "--temperature", "inf"}, "--temperature needs a positive kT"},
        {{"13", "--temperature"}, "--temperature needs a positive kT"},
        {{"13", "--step", "0"}, "--step needs a displacement above 0 and at most 1.2"},
        {{"13", "--step", "1.5"}, "--step needs a displacement above 0 and at most 1.2"},
        {{"13", "--step", "nan"}, "--step needs a displacement above 0 and at most 1.2"},
        {{"13", "--unbiased", "--plain"}, "--unbiased and --plain are two searches: give one"},
        {{"5", "--unbiased", "--from", "five.txt"}, "--unbiased starts from random clusters only: no --from"},
    };
    const auto before = folderListing();
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), {"--steps", "5"});
        const Outcome r = search(args);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
    EXPECT_EQ(folderListing(), before);
    EXPECT_EQ(readTable(), std::vector<double>(1613, 0.0));
}
