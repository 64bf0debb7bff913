// clustertool's shell habits: "-" as standard input and standard output, --time in the
// units people write, a new empty best-energy table, the hint after a missing table,
// and who holds a folder lock a command waits for.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cluster/BestEnergyTable.h"
#include "formats/Formats.h"
#include "tests/support/FormatsTestSupport.h"
#include "tool/Durations.h"
#include "tool/FileOptions.h"
#include "tool/ToolOptions.h"

using cluster::EscribirTabla;
using cluster::kBestEnergyCount;

namespace {

namespace fs = std::filesystem;
using namespace formatstest;

// Gives the program a file as its standard input. Cases that should read nothing from it pass
// /dev/null, where a read ends at once instead of waiting for a terminal.
ToolRun withInput(const std::vector<std::string>& args, const std::string& stdinFile)
{
    return runProgram(binary("clustertool"), args, stdinFile);
}

// Names of everything in the working folder. They are sorted because directory_iterator promises
// no order, so a test can compare the whole list and notice a stray file.
std::vector<std::string> listing()
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(".")) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The reference bytes come from EscribirTabla itself with kBestEnergyCount zeros, not from a text
// copied here. The scratch file is removed so that it does not turn up in a later listing().
std::string emptyTableAsEveryProgramWritesIt()
{
    std::vector<double> zeros(kBestEnergyCount, 0.0);
    EscribirTabla("expected.dat", zeros.data(), kBestEnergyCount);
    const std::string text = readText("expected.dat");
    fs::remove("expected.dat");
    return text;
}

TEST(Durations, AreReadAsPeopleWriteThem)
{
    // The seconds are compared exactly, so values that are not round are written as the product
    // the parser has to form: 1e-5 * 86400, not 0.864.
    const struct {
        const char* text;
        double seconds;
    } good[] = {
        {"90", 90}, {"90s", 90}, {"10m", 600}, {"8h", 28800}, {"1d", 86400},
        {"1.5h", 5400}, {".5m", 30}, {"2.", 2}, {"0.25s", 0.25},
        // An exponent as any number may have: 1e-5 days as 0.001 hours is taken.
        {"1e-5d", 1e-5 * 86400}, {"0.001h", 0.001 * 3600}, {"1e3", 1000}, {"2.5E1m", 1500}, {"1e+2s", 100},
    };
    for (const auto& c : good) {
        // A value no duration can have, so a parser that returns true without storing a result is
        // noticed.
        double s = -1;
        EXPECT_TRUE(tool::parseDuration(c.text, &s)) << c.text;
        EXPECT_EQ(s, c.seconds) << c.text;
    }
    // Several of these would pass a bare strtod: "inf", "nan", "0x10" and the leading blank of "
    // 5". "1e400" overflows a double and "1e-400" underflows to zero, which is refused just as a
    // plain "0" is. Units are lower case and follow the number directly.
    for (const char* bad : {"", "-5", "+5", "10x", "inf", "nan", "infh", "0", "0s", "0.0h", " 5", "5 ",
                            "0x10", "h", ".", ".h", "5mm", "1.2.3", "5S", "5 m", "1e", "1e-", "e5", "1.5e",
                            "1e5.5", "1e-400", "1e400", "0x1p4", "-1e3"}) {
        double s = -1;
        EXPECT_FALSE(tool::parseDuration(bad, &s)) << "'" << bad << "'";
        // A refused text leaves the caller's variable as it was, so a default stored there
        // beforehand survives.
        EXPECT_EQ(s, -1) << bad;
    }
}

TEST(Durations, SearchTakesThemForItsTime)
{
    // search reads TabPot.dat of the working folder unless told otherwise and fails without it, so
    // an empty table has to exist before the run that should succeed.
    std::vector<double> zeros(kBestEnergyCount, 0.0);
    EscribirTabla("TabPot.dat", zeros.data(), kBestEnergyCount);
    const ToolRun bad = clustertool({"search", "13", "--time", "10x", "-j", "1"});
    // Status 2 marks a usage error, as against status 1 for work that failed.
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.err, "clustertool search: --time needs a duration: 90 or 90s seconds, 10m, 8h, 1d, 1.5h "
                       "(clustertool search --help)\n");
    // One thread and a fixed seed keep the run as repeatable as a limit in wall-clock time allows.
    const ToolRun ok = clustertool({"search", "13", "--time", "0.5s", "-j", "1", "--seed", "1"});
    EXPECT_EQ(ok.status, 0) << ok.err;
    // The summary's header, then the size's line.
    double best = 0.0;
    // Reading starts after the first newline, which skips the header. %*d passes over the size
    // without storing it, so a line that is read properly counts as one conversion, not two.
    ASSERT_EQ(std::sscanf(ok.out.c_str() + ok.out.find('\n') + 1, "%*d %lf", &best), 1) << ok.out;
    // The known minimum energy of 13 Lennard-Jones particles, which half a second of searching is
    // expected to reach.
    EXPECT_NEAR(best, -44.326801, 1e-6) << ok.out;
}

// "-" reads standard input and writes standard output with the same bytes the files
// would hold; the format of standard input comes from its content.
TEST(StandardStreams, DashIsStandardInputAndStandardOutput)
{
    // The expected outputs are first made through named files; the cases below then have to give
    // the same bytes through the streams.
    writeText("ico13.txt", formats::clusterFileText(icosahedron13(1.05)));
    ASSERT_EQ(clustertool({"convert", "ico13.txt", "ico13.xyz"}).status, 0);
    ASSERT_EQ(clustertool({"convert", "ico13.txt", "ico13.list", "--to", "list"}).status, 0);
    // Made from the XYZ file and not copied from ico13.txt, because the stream case also starts
    // from XYZ: whatever that format does to the numbers is then in both texts.
    ASSERT_EQ(clustertool({"convert", "ico13.xyz", "back.txt"}).status, 0);
    // The info line begins with the file's name. Cutting it at "  N=" and putting "-" in front
    // gives the line expected for standard input; naming "-" twice is expected to give that line
    // twice.
    const std::string info = clustertool({"info", "ico13.txt"}).out;
    const struct {
        std::vector<std::string> args;
        const char* input;
        std::string out;   // standard output expected
    } cases[] = {
        {{"convert", "ico13.txt", "-"}, "/dev/null", readText("ico13.xyz")},   // XYZ by default
        {{"convert", "ico13.txt", "-", "--to", "list"}, "/dev/null", readText("ico13.list")},
        {{"convert", "-", "-", "--to", "cluster"}, "ico13.xyz", readText("back.txt")},
        {{"convert", "-", "-", "--from", "list"}, "ico13.list", readText("ico13.xyz")},
        {{"info", "-"}, "ico13.txt", "-" + info.substr(info.find("  N="))},
        {{"info", "-", "-"}, "ico13.txt", "-" + info.substr(info.find("  N=")) + "-" + info.substr(info.find("  N="))},
    };
    for (const auto& c : cases) {
        const ToolRun r = withInput(c.args, c.input);
        EXPECT_EQ(r.status, 0) << c.args[1] << " " << r.err;
        EXPECT_EQ(r.out, c.out) << c.args[1] << " " << c.input;
        EXPECT_EQ(r.err, "");
    }
    // Only the input is a stream here, so the output format follows from the .txt name, with no
    // --to.
    ASSERT_EQ(withInput({"convert", "-", "from-stdin.txt"}, "ico13.xyz").status, 0);
    EXPECT_EQ(readText("from-stdin.txt"), readText("back.txt"));
    // None of the runs so far may have taken "-" for a file name; this has to be checked before
    // the next step creates such a file on purpose.
    EXPECT_FALSE(fs::exists("-"));
    // ./- is a file named "-".
    ASSERT_EQ(clustertool({"convert", "ico13.txt", "./-"}).status, 0);
    // A file named "-" has no extension to choose a format by; its text is expected to equal that
    // of a .txt output.
    ASSERT_EQ(clustertool({"convert", "ico13.txt", "same.txt"}).status, 0);
    EXPECT_EQ(readText("-"), readText("same.txt"));
}

// A bad standard input is one line naming it; nothing goes to standard output and no
// file is written.
TEST(StandardStreams, BadInputWritesNothing)
{
    // These three files are also the complete folder listing expected after the loop, so an
    // out.txt left by a failed convert would show.
    writeText("garbage", "not a cluster\n");
    writeText("empty", "");
    writeText("ico13.txt", formats::clusterFileText(icosahedron13(1.05)));
    const struct {
        std::vector<std::string> args;
        const char* input;
        const char* err;
    } cases[] = {
        {{"info", "-"}, "garbage", "clustertool info: standard input: line 1: "},
        {{"convert", "-", "out.txt"}, "garbage", "clustertool convert: standard input: line 1: "},
        {{"convert", "-", "out.txt"}, "empty", "clustertool convert: standard input: empty file\n"},
        {{"convert", "-", "-", "--frame", "2"}, "ico13.txt", "clustertool convert: standard input: has 1 frame(s), no frame 2\n"},
        {{"convert", "garbage", "-"}, "/dev/null", "clustertool convert: garbage: line 1: "},
    };
    for (const auto& c : cases) {
        const ToolRun r = withInput(c.args, c.input);
        EXPECT_EQ(r.status, 1) << c.err;
        // rfind with position 0 can match at the very start only, so this is a prefix test.
        // Together with the line count it allows no other message before or after.
        EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
        EXPECT_EQ(r.errLines(), 1) << r.err;
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(listing(), (std::vector<std::string>{"empty", "garbage", "ico13.txt"}));

    // A standard output that takes nothing is one line and status 1.
    const ToolRun full = runProgram("/bin/sh", {"-c", binary("clustertool") + " convert ico13.txt - > /dev/full"});
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err, "clustertool convert: standard output: cannot be written (No space left on device)\n");
}

// Every command's standard output is checked at its end: one that takes nothing
// (/dev/full) or was closed (>&-) fails the command in one line, whatever it printed,
// and a closed one lends its number to no file the command writes.
TEST(StandardStreams, EveryCommandFailsOnAStandardOutputThatTakesNothing)
{
    // search and records both need a table. Without it they would fail for that reason and not
    // because of their output.
    ASSERT_EQ(clustertool({"table", "--new"}).status, 0);
    // The search below then finds no new best, so it announces nothing on standard error.
    ASSERT_EQ(clustertool({"search", "13", "--steps", "20", "-j", "1", "--seed", "1"}).status, 0);
    const struct {
        std::vector<std::string> args;
        // Empty when the program is called with a bare option; the expected line then starts
        // "clustertool: " with no command and no extra blank.
        const char* command;   // as the line names it
    } cases[] = {
        {{"info", "in.txt"}, "info"},
        {{"convert", "in.txt", "-"}, "convert"},
        {{"relax", "in.txt", "-j", "1"}, "relax"},
        {{"search", "13", "--steps", "20", "-j", "1", "--seed", "1"}, "search"},
        {{"records"}, "records"},
        {{"records", "--csv"}, "records"},
        {{"records", "--json"}, "records"},
        {{"render", "--help"}, "render"},
        {{"table", "--help"}, "table"},
        {{"--help"}, ""},
        {{"--version"}, ""},
    };
    const struct {
        // /dev/full is an open descriptor that refuses data, while >&- leaves descriptor 1 closed,
        // so the two fail with different system errors.
        const char* redirection;
        const char* reason;
    } outputs[] = {{"> /dev/full", "No space left on device"}, {">&-", "Bad file descriptor"}};
    for (const auto& out : outputs) {
        for (const auto& c : cases) {
            // Written anew for each case because relax puts its result into in.txt, and every
            // command should start from the same cluster.
            writeText("in.txt", formats::clusterFileText(icosahedron13(1.05)));
            std::string line = binary("clustertool");
            for (const std::string& a : c.args) line += " " + a;
            const ToolRun r = runProgram("/bin/sh", {"-c", line + " " + out.redirection});
            // Status 1 is expected even from --help and --version, which have nothing else that
            // could fail.
            EXPECT_EQ(r.status, 1) << line << " " << out.redirection << ": " << r.err;
            EXPECT_EQ(r.err, std::string("clustertool") + (*c.command ? " " : "") + c.command +
                                 ": standard output: cannot be written (" + out.reason + ")\n")
                << line << " " << out.redirection;
            // The relaxed file holds a cluster, not the report meant for standard output.
            if (c.args[0] == "relax") {
                // With descriptor 1 closed, the next file opened would get number 1, and text
                // printed to standard output would land in it. That info can still read in.txt
                // shows that this did not happen to the relaxed cluster.
                EXPECT_EQ(clustertool({"info", "in.txt"}).status, 0) << out.redirection;
            }
        }
    }
}

TEST(TableNew, WritesTheEmptyTableEveryProgramWrites)
{
    const ToolRun r = clustertool({"table", "--new"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Success is silent on both streams; joining them checks both at once.
    EXPECT_EQ(r.out + r.err, "");
    const std::string expected = emptyTableAsEveryProgramWritesIt();
    EXPECT_EQ(readText("TabPot.dat"), expected);
    // One line for each size the table covers, so the comparison above cannot pass on two empty or
    // shortened texts.
    EXPECT_EQ(std::count(expected.begin(), expected.end(), '\n'), kBestEnergyCount);
    // clusterlab.lock stays behind after the command; it is the folder's lock file and is no sign
    // of a failure.
    EXPECT_EQ(listing(), (std::vector<std::string>{"TabPot.dat", "clusterlab.lock"}));   // no temporary left

    fs::create_directory("runs");
    EXPECT_EQ(clustertool({"table", "--new", "runs/T.dat"}).status, 0);
    EXPECT_EQ(readText("runs/T.dat"), expected);
    // A search records into it at once.
    const ToolRun s = clustertool({"search", "13", "--steps", "20", "-j", "1", "--seed", "1", "--table", "runs/T.dat"});
    EXPECT_EQ(s.status, 0) << s.err;
    // The cluster file is written beside the table, in runs, and not in the folder the command was
    // started from.
    EXPECT_TRUE(fs::exists("runs/da013.000"));
}

// Whatever is at the table's name stays as it is: one line, status 1; a usage error is
// status 2; nothing is written either way.
TEST(TableNew, RefusesWhatIsThereAndBadUsage)
{
    // One recognisable entry, compared again at the end to show that none of the refusals touched
    // the table.
    writeText("TabPot.dat", "  13  -44.0\n");
    fs::create_directory("folder");
    // The link's target does not exist, so a check that follows links would call the name free.
    // The name counts as taken all the same, and nowhere.dat must not be created through it.
    fs::create_symlink("nowhere.dat", "dangling.dat");
    // A name that differs from an existing one only in case is refused as well, and the message
    // gives the spelling on disk. The lock is taken in the table's own folder, which is why a
    // missing folder is reported as a lock that cannot be made.
    const struct {
        std::vector<std::string> args;
        int status;
        const char* err;
    } cases[] = {
        {{"table", "--new"}, 1, "clustertool table: TabPot.dat: exists already; it is left as it is\n"},
        {{"table", "--new", "tabpot.dat"}, 1,
         "clustertool table: tabpot.dat: exists already (as TabPot.dat); it is left as it is\n"},
        {{"table", "--new", "folder"}, 1, "clustertool table: folder: exists already; it is left as it is\n"},
        {{"table", "--new", "dangling.dat"}, 1, "clustertool table: dangling.dat: exists already; it is left as it is\n"},
        {{"table", "--new", "no/such/T.dat"}, 1,
         "clustertool table: cannot lock the folder of no/such/T.dat: no/such/clusterlab.lock: No such file or directory\n"},
        {{"table"}, 2, "clustertool table: what to do with the table? (--new writes an empty one) (clustertool table --help)\n"},
        {{"table", "--new", "a.dat", "b.dat"}, 2, "clustertool table: one table, not 'b.dat' as well (clustertool table --help)\n"},
        {{"table", "--old"}, 2, "clustertool table: unknown option '--old' (clustertool table --help)\n"},
    };
    for (const auto& c : cases) {
        const ToolRun r = clustertool(c.args);
        EXPECT_EQ(r.status, c.status) << c.err;
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(readText("TabPot.dat"), "  13  -44.0\n");
    // The lock file is the only new name: the refused attempts took the lock before they looked.
    // Neither a.dat nor nowhere.dat has appeared.
    EXPECT_EQ(listing(), (std::vector<std::string>{"TabPot.dat", "clusterlab.lock", "dangling.dat", "folder"}));
}

// search and relax --table name the command that makes a missing table; a table whose
// folder is missing gets no such hint.
TEST(TableNew, AMissingTableSaysHowToMakeOne)
{
    writeText("ico13.txt", formats::clusterFileText(icosahedron13(1.05)));
    // The hint can be typed as it stands: for the default TabPot.dat it is plain --new, for
    // another table the name is added. A missing table gives status 1 in search but 2 in relax.
    const struct {
        std::vector<std::string> args;
        int status;
        const char* err;
    } cases[] = {
        {{"search", "13", "--steps", "5"}, 1,
         "clustertool search: TabPot.dat: cannot be read (No such file or directory) "
         "(clustertool table --new writes an empty one)\n"},
        {{"search", "13", "--steps", "5", "--table", "other.dat"}, 1,
         "clustertool search: other.dat: cannot be read (No such file or directory) "
         "(clustertool table --new other.dat writes an empty one)\n"},
        {{"relax", "ico13.txt", "--table", "TabPot.dat"}, 2,
         "clustertool relax: TabPot.dat: the best-energy table cannot be read "
         "(clustertool table --new writes an empty one)\n"},
        {{"relax", "ico13.txt", "--table", "no/TabPot.dat"}, 2,
         "clustertool relax: no/TabPot.dat: the best-energy table cannot be read\n"},
    };
    // relax writes back to its input file, so a refusal because of the table has to come before
    // that file is touched.
    const std::string before = readText("ico13.txt");
    for (const auto& c : cases) {
        const ToolRun r = clustertool(c.args);
        EXPECT_EQ(r.status, c.status) << c.err;
        EXPECT_EQ(r.err, c.err);
    }
    EXPECT_EQ(readText("ico13.txt"), before);
    // Following the hint is enough: the same relax command that failed above now succeeds and
    // records its cluster next to the table.
    ASSERT_EQ(clustertool({"table", "--new"}).status, 0);
    const ToolRun relax = clustertool({"relax", "ico13.txt", "--table", "TabPot.dat"});
    EXPECT_EQ(relax.status, 0) << relax.err;
    EXPECT_TRUE(fs::exists("da013.000"));
}

TEST(LockHolder, WordsNameTheHolder)
{
    // Builds a holder as a lock would report it; an empty program name stands for one that is not
    // known.
    const auto holder = [](long long pid, const char* program) {
        clusterlab::LockHolder h;
        h.pid = pid;
        h.program = program;
        return std::optional<clusterlab::LockHolder>(h);
    };
    // The process's own pid means that another record of this same run holds the lock, so no pid
    // is given. For other processes the pid is shown, with "a program" where the name is empty.
    const struct {
        std::optional<clusterlab::LockHolder> holder;
        const char* words;
    } cases[] = {
        {std::nullopt, "held by another program"},
        {holder(::getpid(), "clustertool"), "held by this run's other record"},
        {holder(1, "clusterlab"), "held by clusterlab (pid 1)"},
        {holder(1, ""), "held by a program (pid 1)"},
    };
    for (const auto& c : cases) EXPECT_EQ(tool::lockHolderWords(c.holder), c.words);
}

}  // namespace
