// clustertool search run as a program in a folder of its own: the known minima of small
// sizes, repeatability with a seed and one walker, many searches (some killed) writing
// into one table, sizes at once through GNU parallel, Ctrl-C, the status line on a
// terminal, the table pass alone, and bad input.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <pty.h>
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
#include "tests/support/TestClusters.h"
#include "tests/support/TestFiles.h"

using analysis::loadCluster;
using cluster::Cluster;

// Runs the clustertool binary as a child process and judges it from outside: by its exit status,
// its two output streams and the files it leaves. A test writes a table into the current folder,
// runs one or more searches on it, then recomputes the energy of each record file and compares it
// with the table entry. start() and finish() are used apart where several programs must overlap or
// one must get a signal; search() joins them for a single run. File names are relative and shared
// between tests, so each test needs a working folder of its own.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// The CLUSTERLAB_BIN environment variable names the folder of the program and wins over the one
// compiled in, so the same test binary can be pointed at another build. A variable that is set but
// empty counts as unset; otherwise the path would become "/clustertool" at the root.
std::string tool()
{
    const char* bin = std::getenv("CLUSTERLAB_BIN");
    return std::string(bin && *bin ? bin : CLUSTERLAB_BIN_DIR) + "/clustertool";
}

// Starts a program with standard output and error into files; returns its pid.
pid_t start(const std::vector<std::string>& args, const std::string& out, const std::string& err)
{
    // The file actions run in the child, in the order they are added and before the program
    // starts, so the test's own descriptors stay as they are. Descriptor 0 reads /dev/null: a
    // program that asks for input gets end of file instead of waiting on a terminal.
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    // O_TRUNC matters when a name is used again: the file then holds the output of this run alone.
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv;
    // argv only points into the strings of args, which the caller keeps alive past the spawn. The
    // cast is there because the interface wants char*, though posix_spawnp does not change the
    // text.
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    // The p variant looks a name without a slash up in PATH, which is how "parallel" is found; the
    // result of tool() has a slash and is taken as a path. The child inherits the whole
    // environment of the test.
    const int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    return rc == 0 ? pid : -1;
}

// Blocks until the process ends and folds both kinds of ending into one number, as a shell does:
// an exit gives its own status, a death by signal gives 128 plus the signal. SIGKILL is 9, so a
// killed search gives 137 and cannot be taken for a clean 0.
int finish(pid_t pid)
{
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// status is what finish() returns; out and err are the complete text of the two streams.
struct Outcome {
    int status;
    std::string out, err;
};

// Runs one search to its end. The output names are fixed, so two calls must not overlap; tests
// with several searches at once call start() with names of their own.
Outcome search(std::vector<std::string> args)
{
    args.insert(args.begin(), {tool(), "search"});
    const int status = finish(start(args, "search.out", "search.err"));
    Outcome r{status, testsupport::readText("search.out"), testsupport::readText("search.err")};
    // Both files go away before returning, so that the folder listings compared by the tests show
    // what the program left and not what this helper did.
    fs::remove("search.out");
    fs::remove("search.err");
    return r;
}

void writeEmptyTable(const std::string& name = "TabPot.dat") { testsupport::writeBestEnergyTable(name); }

// The index read from each line is dropped and the position counts instead, so t[n] belongs to
// size n only while the lines run in order from 0. Reading stops at the first pair that does not
// parse, which leaves a short vector; that is why callers check for 1613 entries before they index
// it.
std::vector<double> readTable(const std::string& name = "TabPot.dat")
{
    std::vector<double> t;
    std::ifstream in(name);
    int i = 0;
    double v = 0.0;
    while (in >> i >> v) t.push_back(v);
    return t;
}

// Pads the size to three digits: 13 gives da013.000, and 1500 would give da1500.000.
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
    // Both energies are printed with the table's 14 decimals and compared as text. The recomputed
    // energy gets the same rounding as the stored one, so no tolerance is needed and a record file
    // from a different cluster shows up.
    std::snprintf(a, sizeof a, "%.14f", c.PotLj());
    std::snprintf(b, sizeof b, "%.14f", t[static_cast<std::size_t>(n)]);
    EXPECT_STREQ(a, b) << n;
}

// The fields of size n's line in the summary on standard output: n, best, table, result,
// steps, quenches, seconds, to_best; empty when there is no such line.
std::vector<std::string> summaryFields(const std::string& out, int n)
{
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream in(line);
        std::vector<std::string> fields;
        for (std::string w; in >> w;) fields.push_back(w);
        // The first word is compared whole, so size 1 does not match the line of 13, and a header
        // starting with "N" never matches. Output that joins several runs, each with its header,
        // can therefore be searched too.
        if (!fields.empty() && fields[0] == std::to_string(n)) return fields;
    }
    return {};
}

// A directory iterator gives no fixed order, so the names are sorted to make two listings
// comparable. Only names at the top level are seen: changed contents, or files inside a subfolder,
// need a check of their own.
std::vector<std::string> folderListing()
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(".")) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The n points of the fcc lattice (nearest neighbours 1 apart) closest to a point off
// every lattice site: a cut the quench lowers a good deal.
Positions fccCut(int n)
{
    Positions fcc;
    const double a = 1.0 / std::sqrt(2.0);
    for (int i = -6; i <= 6; ++i)
        for (int j = -6; j <= 6; ++j)
            for (int k = -6; k <= 6; ++k)
                if (((i + j + k) & 1) == 0) fcc.push_back(Point3{i * a + 0.1, j * a + 0.2, k * a + 0.3});
    std::stable_sort(fcc.begin(), fcc.end(), [](const Point3& p, const Point3& q) {
        return p.x * p.x + p.y * p.y + p.z * p.z < q.x * q.x + q.y * q.y + q.z * q.z;
    });
    fcc.resize(static_cast<std::size_t>(n));
    return fcc;
}

// Unrelaxed fcc cuts as the records of first..last, their energies in the table: the
// table pass improves every size from its neighbours, round after round.
void writeUnrelaxedRecords(int first, int last)
{
    std::vector<std::pair<int, double>> entries;
    for (int n = first; n <= last; ++n) {
        testsupport::writeClusterFile(recordName(n), fccCut(n));
        entries.emplace_back(n, loadCluster(recordName(n))->PotLj());
    }
    testsupport::writeBestEnergyTable("TabPot.dat", entries);
}

// Waits up to `seconds` for `text` in the file; whether it came.
bool waitForText(const std::string& file, const std::string& text, double seconds)
{
    for (int k = 0; k < static_cast<int>(seconds * 50); ++k) {
        if (testsupport::readText(file).find(text) != std::string::npos) return true;
        usleep(20000);
    }
    return false;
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
        EXPECT_EQ(r.out.substr(0, r.out.find('\n')),
                  "    N            best           table  result       steps  quenches  seconds  to_best");
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 2) << r.out;
        const std::vector<std::string> f = summaryFields(r.out, k.n);
        ASSERT_EQ(f.size(), 8u) << r.out;
        EXPECT_EQ(f[1], k.energy) << r.out;
        EXPECT_EQ(f[2], k.energy) << r.out;
        EXPECT_EQ(f[3], "recorded") << r.out;
        expectRecordMatchesTable(k.n);
        EXPECT_NEAR(readTable()[static_cast<std::size_t>(k.n)], std::atof(k.energy), 1e-6);
    }
}

TEST(SearchCommand, ASeedAndOneWalkerRepeatTheRunExactly)
{
    // Each run gets a folder and an empty table of its own, so the second cannot start from what
    // the first recorded. The length is set in steps, since a time limit would stop the two runs
    // at different points.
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
// search, up to one particle below the switch (the minima files as they are written
// since their frames are centred and turned onto the lowest).
TEST(SearchCommand, BelowTheNearPairsSwitchASeededRunIsTheRunBeforeIt)
{
    const struct Case {
        std::vector<std::string> args;
        const char* best;
        const char* quenches;
        const char* record;
        const char* minima;
    } cases[] = {
        {{"38", "--steps", "300"}, "-173.928427", "302", "48a9bb6ac0f97561", "102722f9452aa7a3"},
        {{"147", "--steps", "40"}, "-851.039644", "41", "ff5a6afc145af2d6", "e1f92029aaff6296"},
        {{"38", "--steps", "300", "--plain"}, "-173.134317", "301", "d3da2487126c2b93", "628ac6f02ceabe1c"},
        {{"60", "--steps", "150", "--unbiased"}, "-305.875476", "151", "c8eab71b87c54f97", "c721209751517cea"},
        {{"399", "--steps", "20", "--plain"}, "-2503.300628", "21", "df219ecf638e98b8", "57d8862ac23d3dee"},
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
        ASSERT_EQ(f.size(), 8u) << r.out;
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
    // Ten processes start before any is waited for, each with its own seed and output files, but
    // all on the same table and record names.
    writeEmptyTable();
    constexpr int kWriters = 10;
    std::vector<pid_t> pids;
    for (int k = 0; k < kWriters; ++k)
        pids.push_back(start({tool(), "search", "20-23", "--time", "3", "-j", "2", "--seed", std::to_string(k), "--plain"},
                             "out" + std::to_string(k), "err" + std::to_string(k)));
    // Kill three of them, hard, while they write.
    for (int k : {1, 4, 7}) {
        // The waits follow one another and grow with k: 0.5, 1.1 and 1.7 seconds, so the kills
        // fall at different stages of the work.
        usleep(300000 + 200000 * k);
        // No process has been waited for yet, so its pid cannot have passed to another program,
        // even if the search has already ended.
        kill(pids[static_cast<std::size_t>(k)], SIGKILL);
    }
    for (pid_t p : pids) finish(p);

    // Announcements of the killed writers count as well: whatever they printed before dying must
    // be in the table, or something lower.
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
    // The margin of 5e-7 below is half a unit of the sixth decimal. An entry of, say, -77.1234566
    // is announced as -77.123457, which is 4e-7 lower than the table, and a bare comparison would
    // fail on rounding alone.
    for (int n = 20; n <= 23; ++n) {
        ASSERT_TRUE(lowestAnnounced.count(n)) << n;
        // Announced with 6 decimals: the table holds that or lower.
        EXPECT_LE(t[static_cast<std::size_t>(n)], lowestAnnounced[n] + 5e-7) << n;
        expectRecordMatchesTable(n);
    }
    // This covers the killed writers too: nothing with .tmp in its name may be left once all have
    // ended.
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
        ASSERT_EQ(f.size(), 8u) << out;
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
    ASSERT_EQ(f.size(), 8u) << testsupport::readText("out");
    EXPECT_EQ(f[1][0], '-');
}

// A campaign over 13-20: every size gets its first share and a record, then rounds go
// to the sizes the plan picks, each logged with its sizes and why; Ctrl-C in a round ends
// the run as an interrupted range ends (status 1, the last line says the table pass was
// not run), every entry matches its record file, and the summary says per size the
// seconds it got in all and in how many rounds.
TEST(SearchCommand, ACampaignSpendsARangeByRoundsAndStopsOnCtrlC)
{
    writeEmptyTable();
    const pid_t p = start({tool(), "search", "13-20", "--time", "12", "--campaign", "-j", "2", "--seed", "5", "--log",
                           "campaign.jsonl"},
                          "out", "err");
    ASSERT_TRUE(waitForText("err", "\nround 3: ", 30)) << testsupport::readText("err");
    kill(p, SIGINT);
    EXPECT_EQ(finish(p), 1) << testsupport::readText("err");
    const std::string err = testsupport::readText("err");
    const std::size_t at = err.rfind("table pass 13-20: stopped by signal 2");
    ASSERT_NE(at, std::string::npos) << err;
    EXPECT_EQ(err.find('\n', at) + 1, err.size()) << err;
    EXPECT_NE(err.find("round 1: 8 sizes, "), std::string::npos) << err;

    const std::string out = testsupport::readText("out");
    EXPECT_NE(out.find("seconds  to_best  rounds\n"), std::string::npos) << out;
    double seconds = 0.0;
    for (int n = 13; n <= 20; ++n) {
        const std::vector<std::string> f = summaryFields(out, n);
        ASSERT_EQ(f.size(), 9u) << out;
        EXPECT_EQ(f[3], "recorded") << out;
        EXPECT_GE(std::stoi(f[8]), 1) << out;
        seconds += std::stod(f[6]);
        expectRecordMatchesTable(n);
    }
    EXPECT_LT(seconds, 12.0) << out;

    // The log's rounds: the first share of all eight sizes, then the rounds planned after it.
    const std::string log = testsupport::readText("campaign.jsonl");
    const std::regex roundLine(R"(\{"event":"round","t":[0-9.]+,"round":(\d+),"seconds":[0-9.]+,"sizes":\[(.*)\]\})");
    const std::regex share(R"re(\{"n":(\d+),"seconds":[0-9.]+,"why":\["(first share|no record|pair rule|table pass|improved|sweep)")re");
    int rounds = 0;
    for (std::sregex_iterator it(log.begin(), log.end(), roundLine), end; it != end; ++it) {
        EXPECT_EQ(std::stoi((*it)[1]), ++rounds);
        const std::string sizes = (*it)[2];
        int shares = 0;
        for (std::sregex_iterator s(sizes.begin(), sizes.end(), share); s != end; ++s, ++shares) {
            EXPECT_GE(std::stoi((*s)[1]), 13);
            EXPECT_LE(std::stoi((*s)[1]), 20);
            if (rounds == 1) {
                EXPECT_EQ((*s)[2], "first share");
            }
        }
        EXPECT_GT(shares, 0) << sizes;
        if (rounds == 1) {
            EXPECT_EQ(shares, 8) << sizes;
        }
    }
    EXPECT_GE(rounds, 3) << log;
}

// Runs a search with standard error on a pseudo-terminal of the given width and standard
// output into "out"; returns the exit status and what the terminal showed.
std::pair<int, std::string> searchOnTerminal(const std::vector<std::string>& args, unsigned short columns)
{
    int master = -1, slave = -1;
    struct winsize size {};
    size.ws_row = 24;
    size.ws_col = columns;
    if (::openpty(&master, &slave, nullptr, nullptr, &size) != 0) return {-1, "openpty failed"};
    std::vector<std::string> all = {tool(), "search"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, "out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&fa, slave, 2);
    posix_spawn_file_actions_addclose(&fa, master);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    ::close(slave);
    std::string shown;
    if (rc == 0) {
        // Read as it comes (a full terminal would hold the search), until the search ends.
        char buf[4096];
        for (ssize_t n; (n = ::read(master, buf, sizeof buf)) > 0;) shown.append(buf, static_cast<std::size_t>(n));
    }
    ::close(master);
    return {rc == 0 ? finish(pid) : -1, shown};
}

// On a terminal each size's status line says where the run stands (the size's place in
// the range, the budget used and left), its best with when it was found, and the quench
// rate with its unit, redrawn in place: no piece between two returns is as wide as the
// terminal, so none wraps. The last status of each size stays on its own line, and the
// summary on standard output has each size's time to its best, within its time.
TEST(SearchCommand, OnATerminalTheStatusLineSaysWhereTheRunStands)
{
    const struct {
        std::vector<std::string> args;
        unsigned short columns;
        std::vector<std::string> shown;   // in the last status line of each size
    } cases[] = {
        {{"13-14", "--time", "3", "-j", "1", "--seed", "1", "--no-table-pass"},
         200,
         {"13 (1 of 2)  ", " used, ", " left  best -44.326801 at ", ", step ", " quenches/s  ", "searched "}},
        {{"15-16", "--steps", "3000", "-j", "1", "--seed", "1", "--no-table-pass"},
         200,
         {"15 (1 of 2)  3000 steps, 0 left  best -52.322627 at ", " quenches/s  ", "16 (2 of 2)  3000 steps, 0 left"}},
        // Too narrow for the budget beside the best and when it came: the budget goes.
        {{"38", "--steps", "400", "-j", "1", "--seed", "1"}, 60, {"\r38 (1 of 1)  best -173.928427 at "}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        writeEmptyTable();
        const auto [status, shown] = searchOnTerminal(c.args, c.columns);
        ASSERT_EQ(status, 0) << shown;
        for (const std::string& text : c.shown) EXPECT_NE(shown.find(text), std::string::npos) << text << "\n" << shown;
        std::size_t ended = 0;
        for (std::size_t from = 0; from < shown.size();) {
            const std::size_t to = std::min(shown.find('\r', from), shown.find('\n', from));
            const std::size_t end = to == std::string::npos ? shown.size() : to;
            EXPECT_LT(end - from, c.columns) << shown.substr(from, end - from);
            if (shown.compare(end, 2, "\r\n") == 0 && end > from) ++ended;   // the terminal makes \n into \r\n
            from = end + 1;
        }
        const std::string out = testsupport::readText("out");
        EXPECT_NE(out.find("seconds  to_best\n"), std::string::npos) << out;
        const int first = std::stoi(c.args[0]);
        const int last = c.args[0].find('-') == std::string::npos ? first : std::stoi(c.args[0].substr(c.args[0].find('-') + 1));
        EXPECT_EQ(ended, static_cast<std::size_t>(last - first + 1)) << shown;
        for (int n = first; n <= last; ++n) {
            const std::vector<std::string> f = summaryFields(out, n);
            ASSERT_EQ(f.size(), 8u) << out;
            EXPECT_GE(std::stod(f[7]), 0.0) << out;
            EXPECT_LE(std::stod(f[7]), std::stod(f[6])) << out;
        }
    }
}

// Ctrl-C during a range's table pass, or before it began, ends the run as an interrupted
// search ends (status 1, what was not done said in one line); every record the pass made
// is announced as it is made and logged, so each one the table holds was said.
TEST(SearchCommand, InterruptInTheTablePassSaysSoAndAnnouncesEveryRecord)
{
    const struct {
        std::vector<std::string> args;
        const char* waitFor;   // on standard error, before the interrupt
        const char* line;      // the pass's last line
    } cases[] = {
        {{"150-190", "--table-pass", "--log", "pass.jsonl"}, "recorded by the table pass",
         "table pass 150-190: stopped by signal 2 in round "},
        {{"150-190", "--time", "600", "-j", "1", "--log", "pass.jsonl"}, "search 150: new best",
         "table pass 150-190: stopped by signal 2 before it began\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        writeUnrelaxedRecords(149, 191);
        const std::vector<double> before = readTable();
        std::vector<std::string> args = {tool(), "search"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const pid_t p = start(args, "out", "err");
        ASSERT_TRUE(waitForText("err", c.waitFor, 60)) << testsupport::readText("err");
        kill(p, SIGINT);
        EXPECT_EQ(finish(p), 1) << testsupport::readText("err");
        const std::string err = testsupport::readText("err");
        const std::size_t at = err.find(c.line);
        ASSERT_NE(at, std::string::npos) << err;
        EXPECT_EQ(err.find('\n', at) + 1, err.size()) << err;   // the last line

        // Every entry the pass changed was announced with it, once, and logged.
        const std::vector<double> after = readTable();
        const std::string log = testsupport::readText("pass.jsonl");
        const std::regex announced(R"(search (\d+): new best (-?[0-9.]+) recorded by the table pass, neighbour (up|down))");
        std::map<int, double> lowest;
        int announcements = 0;
        for (std::sregex_iterator it(err.begin(), err.end(), announced), end; it != end; ++it, ++announcements) {
            const int n = std::stoi((*it)[1]);
            const double e = std::stod((*it)[2]);
            if (!lowest.count(n) || e < lowest[n]) lowest[n] = e;
        }
        int passLines = 0;
        for (std::size_t k = 0; (k = log.find("{\"event\":\"pass\",", k)) != std::string::npos; ++k) ++passLines;
        EXPECT_EQ(passLines, announcements) << log;
        if (std::string(c.line).find("in round") != std::string::npos) {
            EXPECT_GT(announcements, 0);
            EXPECT_NE(err.find(", " + std::to_string(announcements) + " record"), std::string::npos) << err;
        }
        for (int n = 150; n <= 190; ++n) {
            if (after[static_cast<std::size_t>(n)] == before[static_cast<std::size_t>(n)] || !lowest.count(n)) continue;
            EXPECT_NEAR(after[static_cast<std::size_t>(n)], lowest[n], 5e-7) << n;
            expectRecordMatchesTable(n);
        }
        for (const auto& l : lowest) EXPECT_LT(after[static_cast<std::size_t>(l.first)], before[static_cast<std::size_t>(l.first)]);
        if (std::string(c.line).find("in round") != std::string::npos) {
            for (int n = 150; n <= 190; ++n)
                if (after[static_cast<std::size_t>(n)] != before[static_cast<std::size_t>(n)]) {
                    EXPECT_TRUE(lowest.count(n)) << n;
                }
        }
    }
}

// Two runs logging into one file: the second is refused in one line before it does
// anything (by the log's name, a link to it, or another spelling of its path), and the
// first run's log holds its own lines only, each whole.
TEST(SearchCommand, TwoRunsNeverWriteOneLog)
{
    writeEmptyTable();
    fs::create_directory("sub");
    const pid_t first = start({tool(), "search", "30", "--time", "4", "-j", "1", "--log", "run.jsonl"}, "out", "err");
    ASSERT_TRUE(waitForText("run.jsonl", "\"event\":\"best\"", 30));
    fs::create_symlink("run.jsonl", "link.jsonl");
    for (const char* log : {"run.jsonl", "link.jsonl", "sub/../run.jsonl"}) {
        const Outcome r = search({"31", "--steps", "5", "-j", "1", "--log", log});
        EXPECT_EQ(r.status, 1) << log;
        EXPECT_EQ(r.err, std::string("clustertool search: ") + log +
                             ": another run writes this log; give this one another --log\n");
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(finish(first), 0) << testsupport::readText("err");
    EXPECT_FALSE(fs::exists("da031.000"));   // the refused runs searched nothing
    const std::vector<std::string> lines = testsupport::readLines("run.jsonl");
    ASSERT_GE(lines.size(), 2u);
    // The first run's header, then its sizes' lines.
    EXPECT_EQ(lines[0].rfind("{\"event\":\"run\",", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("\"command\":[\"clustertool\",\"search\",\"30\",\"--time\",\"4\","), std::string::npos)
        << lines[0];
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const std::string& line = lines[k];
        EXPECT_EQ(line.rfind("{\"event\":", 0), 0u) << line;
        EXPECT_EQ(line.back(), '}') << line;
        if (k > 0) {
            EXPECT_NE(line.find("\"n\":30,"), std::string::npos) << line;
        }
    }
    EXPECT_NE(lines.back().find("\"event\":\"size\""), std::string::npos);
    // Once the first run ended, the log is free again.
    const Outcome again = search({"31", "--steps", "5", "-j", "1", "--log", "run.jsonl"});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(testsupport::readText("run.jsonl").find("\"n\":30,"), std::string::npos);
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
    Positions cubo = {{0, 0, 0}};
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
    testsupport::writeText("five.xyz", "5\nc\nAr 0 0 0\nAr 1 0 0\nAr 0 1 0\nAr 0 0 1\nAr 1 1 1\n");
    testsupport::writeText("two.xyz", "1\na\nAr 0 0 0\n1\nb\nAr 1 0 0\n");
    fs::create_directory("folder");
    fs::create_directory("locked");
    writeEmptyTable("locked/TabPot.dat");
    fs::create_directory("locked/clusterlab.lock");   // the lock file cannot be opened
    testsupport::writeText("garbage.dat", "not a table\n");
    testsupport::writeClusterFile("start.txt", fccCut(13));
    testsupport::writeClusterFile("da014.000", fccCut(14));
    testsupport::writeText("ref.txt", "13 -44.326801\n");
    fs::create_symlink("TabPot.dat", "table-link");
    fs::create_symlink("start.txt", "start-link");
    fs::create_symlink("da012.000", "record-link");   // a record the run would read, not there yet
    fs::create_hard_link("da014.000", "record-copy");
    const std::string startText = testsupport::readText("start.txt"), record14 = testsupport::readText("da014.000");
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"1"}, "outside 2..1612"},
        {{"1613"}, "outside 2..1612"},
        {{"10-2000"}, "outside 2..1612"},
        {{"9-5"}, "sizes 9-5 are reversed: give the smaller first, 5-9"},
        {{"13-12"}, "sizes 13-12 are reversed: give the smaller first, 12-13"},
        {{"13-0x10"}, "not a size"},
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
        {{"13", "--from", "five.xyz"}, "five.xyz holds 5 particles, not 13"},
        {{"13", "--from", "two.xyz"}, "two.xyz: holds 2 frames; take one with clustertool convert --frame"},
        {{"13", "--table-pass", "--no-table-pass"}, "exclude each other"},
        {{"13-15", "--table-pass", "--from", "five.txt"}, "--table-pass works on the table's records alone"},
        {{"13", "--log", "folder"}, "folder"},
        {{"13", "--log", "TabPot.dat"}, "TabPot.dat: is the best-energy table"},
        {{"13", "--log", "DA013.000"}, "DA013.000: is the name of a record or minima file"},
        {{"13", "--log", "folder/da013.min.xyz"}, "is the name of a record or minima file"},
        // A log never empties one of the run's own files, whatever it is called.
        {{"13", "--log", "tabpot.dat"}, "tabpot.dat: is the best-energy table, not a log"},
        {{"13", "--log", "./folder/../TabPot.dat"}, "is the best-energy table, not a log"},
        {{"13", "--log", "table-link"}, "table-link: is the best-energy table, not a log"},
        {{"13", "--from", "start.txt", "--log", "start.txt"}, "start.txt: is the start file (--from), not a log"},
        {{"13", "--from", "start.txt", "--log", "START.TXT"}, "START.TXT: is the start file (--from), not a log"},
        {{"13", "--from", "start-link", "--log", "start.txt"}, "start.txt: is the start file (--from), not a log"},
        {{"13", "--reference", "ref.txt", "--log", "ref.txt"},
         "ref.txt: is the list of reference energies (--reference), not a log"},
        {{"13", "--log", "clusterlab.lock"}, "clusterlab.lock: is the folder lock's file, not a log"},
        {{"13", "--log", "record-link"}, "record-link: is the name of a record or minima file, not of a log"},
        {{"13", "--log", "record-copy"}, "record-copy: is the name of a record or minima file, not of a log"},
        {{"13", "--log", "new.log", "--table", "missing.dat"}, "missing.dat: cannot be read"},
        {{"13", "--keep", "0"}, "--keep needs a number"},
        {{"13", "--keep", "x"}, "--keep needs a number"},
        {{"13", "--time", "5", "--campaign"}, "--campaign spreads the --time of a range N-M"},
        {{"13-15", "--campaign"}, "--campaign spreads the --time of a range N-M"},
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
    EXPECT_EQ(testsupport::readText("start.txt"), startText);
    EXPECT_EQ(testsupport::readText("da014.000"), record14);
    EXPECT_EQ(testsupport::readText("ref.txt"), "13 -44.326801\n");
}

// --from takes a cluster in every format info reads (our cluster file, XYZ in the units it
// names or in sigma, a coordinate list in sigma), and the walk tries it first: on an empty
// table the first best comes from that start (no record of 13 or its neighbours exists
// to start from otherwise).
TEST(SearchCommand, StartsFromAClusterInEveryFormatInfoReads)
{
    const std::vector<double> x = icosahedron13(0.96);   // near the minimum, in our unit
    const double sigma = std::pow(2.0, 1.0 / 6.0);       // our unit in sigma
    const Positions ico = Positions::fromValues(x);
    std::string xyz = "13\nunits=sigma\n", angstrom = "13\nunits=angstrom:3.4\n", list;
    char line[128];
    for (std::size_t k = 0; k < x.size(); k += 3) {
        std::snprintf(line, sizeof line, "Ar %.17g %.17g %.17g\n", x[k] / sigma, x[k + 1] / sigma, x[k + 2] / sigma);
        xyz += line;
        list += line + 3;
        std::snprintf(line, sizeof line, "Ar %.17g %.17g %.17g\n", x[k] / sigma * 3.4, x[k + 1] / sigma * 3.4,
                      x[k + 2] / sigma * 3.4);
        angstrom += line;
    }
    testsupport::writeClusterFile("ico.txt", ico);
    testsupport::writeText("ico.xyz", xyz);
    testsupport::writeText("ang.extxyz", angstrom);
    testsupport::writeText("ico.list", list);
    for (const char* from : {"ico.txt", "ico.xyz", "ang.extxyz", "ico.list"}) {
        SCOPED_TRACE(from);
        writeEmptyTable();
        fs::remove("da013.000");
        const Outcome r = search({"13", "--from", from, "--steps", "1", "-j", "1", "--seed", "5", "--log", "s.log"});
        ASSERT_EQ(r.status, 0) << r.err;
        const std::vector<std::string> log = testsupport::readLines("s.log");
        // The run's header first, then the first best.
        ASSERT_GE(log.size(), 2u);
        EXPECT_NE(log[1].find("\"event\":\"best\""), std::string::npos) << log[1];
        EXPECT_NE(log[1].find("\"energy\":-44.3268014"), std::string::npos) << log[1];
        EXPECT_NE(log[1].find("\"found\":\"start:record\""), std::string::npos) << log[1];
        expectRecordMatchesTable(13);
    }
}

// --unbiased never starts from the table's records nor from a lattice cut: with the
// truncated octahedron as the record of 38 (its entry far below, so nothing is written)
// the full search has LJ38 at its first quench, the unbiased one does not. A seeded
// one-walker run repeats exactly, and the small sizes reach their known minima.
TEST(SearchCommand, UnbiasedStartsFromRandomClustersOnlyRepeatsAndReachesTheSmallMinima)
{
    Positions fcc;
    const double a = 1.0 / std::sqrt(2.0);
    for (int i = -4; i <= 4; ++i)
        for (int j = -4; j <= 4; ++j)
            for (int k = -4; k <= 4; ++k)
                if (((i + j + k) & 1) == 0) fcc.push_back(Point3{(i - 1) * a, j * a, k * a});
    std::sort(fcc.begin(), fcc.end(), [](const Point3& p, const Point3& q) {
        return p.x * p.x + p.y * p.y + p.z * p.z < q.x * q.x + q.y * q.y + q.z * q.z;
    });
    fcc.resize(38);   // the shells of 6, 8 and 24 around an octahedral hole
    testsupport::writeClusterFile("da037.000", Positions(fcc.begin(), fcc.begin() + 37));
    testsupport::writeClusterFile("da038.000", fcc);
    testsupport::writeBestEnergyTable("TabPot.dat", {{37, -1.0}, {38, -1e9}});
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
        // Numbers are decimal: hex, which the C library also reads, is no number here.
        {{"13", "--step", "0x0.4p0"}, "--step needs a displacement above 0 and at most 1.2"},
        {{"13", "--temperature", "0x1"}, "--temperature needs a positive kT"},
        {{"13", "--target", "-0x2C"}, "--target needs an energy"},
        {{"13", "-j", "0x2"}, "-j needs a number of walkers"},
        {{"13", "--seed", " 7"}, "--seed needs a whole number"},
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
