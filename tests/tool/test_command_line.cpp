// What every clustertool command does with its command line and the files it is given:
// "--" ends the options, a FIFO or device is refused in one line instead of waited on,
// and relax leaves a read-only file as it is.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "formats/Formats.h"
#include "tests/support/FormatsTestSupport.h"
#include "tests/support/TestFiles.h"

namespace {

namespace fs = std::filesystem;
using namespace formatstest;

// clustertool under a time limit, so a command that waits on a FIFO fails the test
// (status 124) instead of holding the suite.
ToolRun limitedClustertool(const std::vector<std::string>& args)
{
    std::vector<std::string> all{"30", binary("clustertool")};
    all.insert(all.end(), args.begin(), args.end());
    return runProgram("/usr/bin/timeout", all);
}

void writeEmptyTable(const std::string& name = "TabPot.dat") { testsupport::writeBestEnergyTable(name); }

TEST(ToolCommandLine, DoubleDashEndsTheOptionsOfEveryCommand)
{
    writeText("-a.txt", formats::clusterFileText(icosahedron13(1.05)));
    writeEmptyTable();
    const struct {
        std::vector<std::string> args;
        int status;
        const char* inOut;   // a text standard output holds
    } cases[] = {
        {{"info", "--", "-a.txt"}, 0, "-a.txt"},
        {{"info", "--json", "--", "-a.txt", "--json"}, 1, "\"file\": \"--json\""},   // a file named --json
        {{"convert", "--to", "xyz", "--", "-a.txt", "-b.xyz"}, 0, ""},
        {{"relax", "-j", "1", "--", "-a.txt"}, 0, "-a.txt"},
        {{"search", "--steps", "20", "-j", "1", "--seed", "1", "--", "13"}, 0, "   13      -44.326801"},
    };
    for (const auto& c : cases) {
        const ToolRun r = limitedClustertool(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[0] << ": " << r.err;
        EXPECT_NE(r.out.find(c.inOut), std::string::npos) << r.out;
    }
    EXPECT_TRUE(fs::exists("-b.xyz"));
    // After "--", --help is a file name like any other.
    const ToolRun help = limitedClustertool({"info", "--", "--help"});
    EXPECT_EQ(help.status, 1);
    EXPECT_EQ(help.err, "clustertool info: --help: no such file\n");
    EXPECT_EQ(help.out, "");
}

TEST(ToolCommandLine, AFifoIsRefusedInOneLineAndNothingIsWritten)
{
    writeText("a.txt", formats::clusterFileText(icosahedron13(1.05)));
    writeEmptyTable();
    ASSERT_EQ(::mkfifo("fifo", 0600), 0);
    const struct {
        std::vector<std::string> args;
        int status;
        const char* line;
    } cases[] = {
        {{"relax", "fifo"}, 1, "clustertool relax: fifo: is not a regular file (a device, a pipe or a socket); nothing is read\n"},
        {{"relax", "a.txt", "--table", "fifo"}, 2,
         "clustertool relax: fifo: is not a regular file (a device, a pipe or a socket), not a best-energy table\n"},
        {{"search", "13", "--table", "fifo", "--steps", "5"}, 1,
         "clustertool search: fifo: is not a regular file (a device, a pipe or a socket)\n"},
        {{"search", "13", "--from", "fifo", "--steps", "5"}, 1,
         "clustertool search: fifo: is not a regular file (a device, a pipe or a socket)\n"},
        {{"search", "13", "--log", "fifo", "--steps", "5"}, 1,
         "clustertool search: fifo: is not a regular file (a device, a pipe or a socket)\n"},
    };
    const std::string before = readText("a.txt");
    for (const auto& c : cases) {
        const ToolRun r = limitedClustertool(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[1] << " " << r.err;
        EXPECT_EQ(r.err, c.line);
        if (c.args[0] == "search") {
            EXPECT_EQ(r.out, "");
        }
    }
    EXPECT_EQ(readText("a.txt"), before);
    // Refused before the folder lock is taken, and no record is written.
    EXPECT_FALSE(fs::exists("clusterlab.lock"));
    EXPECT_FALSE(fs::exists("da013.000"));
}

TEST(ToolCommandLine, RelaxLeavesAReadOnlyFileAsItIs)
{
    writeText("ro.txt", formats::clusterFileText(icosahedron13(1.05)));
    writeText("ro.xyz", formats::xyzText(icosahedron13(1.1), formats::Units{}, 0.0));
    writeText("rw.txt", formats::clusterFileText(icosahedron13(1.05)));
    for (const char* name : {"ro.txt", "ro.xyz"}) fs::permissions(name, fs::perms::owner_read | fs::perms::group_read);
    const std::string txt = readText("ro.txt"), xyz = readText("ro.xyz");
    for (const char* mode : {"", "--converge"}) {
        std::vector<std::string> args{"relax", "ro.txt", "ro.xyz", "rw.txt", "-j", "1"};
        if (*mode) args.push_back(mode);
        const ToolRun r = limitedClustertool(args);
        EXPECT_EQ(r.status, 1) << mode;
        EXPECT_EQ(r.err,
                  "clustertool relax: ro.txt: is read-only; nothing is relaxed\n"
                  "clustertool relax: ro.xyz: is read-only; nothing is relaxed\n")
            << mode;
        EXPECT_EQ(readText("ro.txt"), txt);
        EXPECT_EQ(readText("ro.xyz"), xyz);
        EXPECT_NE(r.out.find("rw.txt"), std::string::npos);
    }
    EXPECT_EQ(fs::status("ro.txt").permissions(), fs::perms::owner_read | fs::perms::group_read);
}

}  // namespace
