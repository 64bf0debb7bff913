// The clustertool commands info, convert and relax run as programs, and what they share
// with the viewer: the status report's numbers, the viewer opening the same files, the
// menu entry that exports XYZ, and kelvix's results byte for byte.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <sstream>

#include "analysis/Load.h"
#include "analysis/Switches.h"
#include "cluster/BestEnergyTable.h"
#include "cluster/Cluster.h"
#include "cluster/Energy.h"
#include "formats/Formats.h"
#include "view/Hooks.h"
#include "viewer/Commands.h"
#include "tests/support/FormatsTestSupport.h"

using cluster::Cluster;
using cluster::clusterEnergy;
using cluster::kBestEnergyCount;
using viewer::kMenuExportXyz;
using viewer::onMenu;
using viewer::openClusterDialog;
using viewer::statusReport;

using analysis::loadCluster;
using analysis::setOn;

using view::hooks;
using view::ViewState;

namespace {

using view::view;

namespace fs = std::filesystem;
using namespace formatstest;

// Lists the names directly inside a folder, subfolders included but not entered. Tests compare the
// result with an exact expected list, so a stray output or temporary file shows up without being
// named.
std::vector<std::string> folderEntries(const std::string& folder = ".")
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    // directory_iterator gives entries in no specified order; sorting makes the comparison with a
    // fixed list repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

// Runs each command with nothing but --help or --version, so both options have to succeed without
// the input files a command otherwise asks for.
TEST(ClusterTool, HelpAndVersionOfEveryCommand)
{
    for (const char* cmd : {"info", "convert", "relax", "render", "search", "records", "log"}) {
        ToolRun help = clustertool({cmd, "--help"});
        EXPECT_EQ(help.status, 0) << cmd;
        // rfind with start position 0 can match only at the very beginning, so this is a
        // starts-with test: the usage line must come first, and whatever follows it is left open.
        EXPECT_EQ(help.out.rfind(std::string("usage: clustertool ") + cmd, 0), 0u) << help.out;
        EXPECT_EQ(help.err, "");
        ToolRun version = clustertool({cmd, "--version"});
        EXPECT_EQ(version.status, 0);
        EXPECT_EQ(version.out, "clustertool 1.0\n");
    }
}

// Status 2 is for a command line that cannot be carried out as written. Each case has to leave
// standard output empty and give its one message on standard error.
TEST(ClusterTool, UsageErrorsAreOneLineWithStatusTwo)
{
    // A well-formed cluster file with a single frame, so the refusals below come from the
    // arguments and not from a missing or damaged a.txt. Having one frame is also what puts
    // --frame 2 and --frame=-2 out of range.
    writeText("a.txt", formats::clusterFileText(icosahedron13(1.0)));
    // The groups are a missing operand or option value, an unknown option or value, numbers out of
    // range, and numbers in a form not taken, such as 0x2 or a trailing letter. Frames count from
    // 1, so 0 is refused as well.
    const std::vector<std::vector<std::string>> cases = {
        {"info"},
        {"info", "--bogus", "a.txt"},
        {"info", "--units", "furlong", "a.txt"},
        {"info", "--format", "pdb", "a.txt"},
        {"info", "a.txt", "--units"},
        {"info", "a.txt", "--frame", "0"},
        {"info", "a.txt", "--frame", "2"},
        {"info", "a.txt", "--frame=-2"},
        {"info", "a.txt", "--frame", "1", "--frames"},
        {"convert", "a.txt"},
        {"convert", "a.txt", "b.xyz", "c.xyz"},
        {"convert", "a.txt", "b.xyz", "--frame", "0"},
        {"convert", "a.txt", "b.xyz", "--out-units", "angstrom:-2"},
        {"convert", "a.txt", "b.xyz", "--out-units", "angstrom:0x3"},
        {"convert", "a.txt", "b.xyz", "--frame", "0x1"},
        {"convert", "a.txt", "b.pdb"},   // an extension convert writes no format by
        {"convert", "a.txt", "b.cif"},
        {"convert", "a.txt", "b.list"},
        {"relax", "a.txt", "-j", "0x2"},
        {"relax"},
        {"relax", "a.txt", "-j", "0"},
        {"relax", "a.txt", "-jx"},
        {"relax", "a.txt", "--table"},
        {"relax", "a.txt", "--table", "missing/TabPot.dat"},
    };
    for (const auto& args : cases) {
        const ToolRun r = clustertool(args);
        std::string joined;
        for (const auto& a : args) joined += a + " ";
        EXPECT_EQ(r.status, 2) << joined << r.err;
        EXPECT_EQ(r.errLines(), 1) << joined << r.err;
        // args[0] is the command, so the message has to name the command that was run, as in
        // "clustertool convert: ".
        EXPECT_EQ(r.err.rfind("clustertool " + args[0] + ": ", 0), 0u) << r.err;
        EXPECT_EQ(r.out, "") << joined;
    }
    // The convert cases name outputs such as b.xyz and b.pdb; finding a.txt alone shows that none
    // was created, not even an empty one. The check relies on the test starting in an empty
    // folder.
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"a.txt"});
}

// Bad input: one line, status 1, and nothing written; an existing output stays whole.
TEST(ClusterTool, ConvertRefusesMalformedInputAndWritesNothing)
{
    // The length is given because the bytes contain zeros: built from the pointer alone, the
    // string would end after the first 8 bytes. The 16 are those 8, three zeros, a carriage return
    // and the four letters.
    const std::string binary("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"count.xyz", "5\nc\nAr 0 0 0\nAr 1 0 0\n"},
        {"columns.xyz", "2\nc\nAr 0 0 0\nAr 1 0\n"},
        {"nan.xyz", "2\nc\nAr 0 0 0\nAr 1 nan 0\n"},
        {"huge.xyz", "4000000000000\nc\nAr 0 0 0\n"},
        {"binary.xyz", binary},
        {"binary", binary},
        {"list", "0.1 0.2 0.3\n1.1 0.2\n"},
        {"listnan", "0.1 0.2 0.3\n1.1 -nan 0.3\n"},
    };
    // Each bad input is converted once to a name that does not exist and once over a file that
    // does, since creating an output and replacing one can fail in different ways.
    for (const auto& c : cases) {
        writeText(c.name, c.text);
        for (const char* out : {"new.txt", "old.xyz"}) {
            // Written afresh before each run, so the check for "kept" below judges this run alone
            // and not damage done by an earlier one.
            writeText("old.xyz", "kept\n");
            const ToolRun r = clustertool({"convert", c.name, out});
            EXPECT_EQ(r.status, 1) << c.name;
            EXPECT_EQ(r.errLines(), 1) << r.err;
            EXPECT_EQ(r.err.rfind(std::string("clustertool convert: ") + c.name + ": ", 0), 0u) << r.err;
            EXPECT_FALSE(fs::exists("new.txt")) << c.name;
            EXPECT_EQ(readText("old.xyz"), "kept\n");
        }
        // Inputs go as soon as they are done with, so that old.xyz is the only name the final
        // listing may hold.
        fs::remove(c.name);
    }
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"old.xyz"});   // no temporary left
}

// A device never ends: info, convert and relax refuse it (also through a link) in one
// line before reading, and convert writes nothing.
TEST(ClusterTool, DevicesAreRefusedBeforeTheyAreRead)
{
    fs::create_symlink("/dev/zero", "zero.txt");
    for (const char* path : {"/dev/zero", "zero.txt"}) {
        // The message has to carry the path as it was typed: for the link that is zero.txt, not
        // the device it points to.
        const std::string line = std::string(": ") + path + ": is not a regular file (a device, a pipe or a socket); nothing is read\n";
        const struct {
            std::vector<std::string> args;
            std::string err;
        } cases[] = {
            {{"info", path}, "clustertool info" + line},
            {{"convert", path, "out.xyz"}, "clustertool convert" + line},
            {{"relax", path}, "clustertool relax" + line},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.args[0] + " " + path);
            // A command that began reading here would never reach an end of file, so a broken
            // refusal shows as a test that hangs or runs out of memory rather than as a failed
            // comparison.
            const ToolRun r = clustertool(c.args);
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err, c.err);
        }
    }
    EXPECT_FALSE(fs::exists("out.xyz"));
}

// convert writes no output that is its input (by its own name, through a link or a
// second name of the file) and nothing over a FIFO or a device (its
// node made here, as the superuser may): one line each, and everything stays as it was.
TEST(ClusterTool, ConvertWritesNeitherOverItsInputNorOverWhatIsNoFile)
{
    writeText("a.xyz", formats::xyzText(icosahedron13(1.1), formats::Units{}, 0.0));
    // The bytes are kept so that the end of the test can show the input unchanged after the
    // refused runs.
    const std::string input = readText("a.xyz");
    // The symbolic link and the hard link give one file three different names. Comparing path
    // strings would miss both; the program has to compare the files themselves.
    fs::create_symlink("a.xyz", "alias.txt");
    fs::create_hard_link("a.xyz", "second.txt");
    // Opening a FIFO for writing normally blocks until a reader appears, so convert has to look at
    // the kind of file before opening it; otherwise this test would wait for ever.
    ASSERT_EQ(::mkfifo("fifo.xyz", 0644), 0);
    // Making a device node needs privileges. The && chain leaves device false for an ordinary
    // user, and also where mknod is refused to the superuser, and the device case is then skipped
    // instead of failing.
    const bool device = ::geteuid() == 0 && ::mknod("device.txt", S_IFCHR | 0666, makedev(1, 7)) == 0;
    const std::string same = " itself; give the output another name\n";
    const std::string notRegular = ": is not a regular file (a device, a pipe or a socket)\n";
    // Naming the input as output is a usage error with status 2, while an output of the wrong kind
    // gives status 1. The message quotes both names as typed, except where they are the same word.
    const struct {
        std::vector<std::string> args;
        int status;
        std::string err;
    } cases[] = {
        {{"convert", "a.xyz", "a.xyz"}, 2, "clustertool convert: a.xyz: is the input" + same},
        {{"convert", "a.xyz", "alias.txt"}, 2, "clustertool convert: alias.txt: is the input a.xyz" + same},
        {{"convert", "alias.txt", "second.txt"}, 2, "clustertool convert: second.txt: is the input alias.txt" + same},
        {{"convert", "a.xyz", "fifo.xyz"}, 1, "clustertool convert: fifo.xyz" + notRegular},
        {{"convert", "a.xyz", "device.txt"}, 1, "clustertool convert: device.txt" + notRegular},
    };
    for (const auto& c : cases) {
        if (c.args[2] == "device.txt" && !device) continue;
        const ToolRun r = clustertool(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[1] << " " << c.args[2];
        EXPECT_EQ(r.err, c.err);
    }
    EXPECT_EQ(readText("a.xyz"), input);
    // symlink_status looks at the link itself; status would follow it and report a regular file
    // even if the link were still in place, so it could not tell the two apart.
    EXPECT_EQ(fs::symlink_status("alias.txt").type(), fs::file_type::symlink);
    // A count of 2 shows that neither name was replaced. Writing a temporary file and renaming it
    // over second.txt would leave a.xyz with a count of 1 although its contents were still right.
    EXPECT_EQ(fs::hard_link_count("a.xyz"), 2u);
    EXPECT_EQ(fs::status("fifo.xyz").type(), fs::file_type::fifo);
    if (device) {
        EXPECT_EQ(fs::status("device.txt").type(), fs::file_type::character);
    }
    // Another file is written as ever.
    EXPECT_EQ(clustertool({"convert", "alias.txt", "b.txt"}).status, 0);
}

// The output's format comes from an extension convert knows (XYZ's, or one our cluster
// files carry), else from --to; any other extension is refused above, with --to it is
// written in the format --to names.
TEST(ClusterTool, ConvertWritesTheFormatItsExtensionOrToNames)
{
    writeText("a.txt", formats::clusterFileText(icosahedron13(1.0)));
    // One reference output for each format. The cases below must match one of them byte for byte,
    // so a wrong choice of format cannot pass.
    ASSERT_EQ(clustertool({"convert", "a.txt", "ref.xyz"}).status, 0);
    ASSERT_EQ(clustertool({"convert", "a.txt", "ref.txt"}).status, 0);
    // The first two cases have extensions that convert refuses by themselves and so need --to. The
    // rest go without it, among them upper-case extensions, numbered names, and LJ13, which has no
    // extension at all.
    const struct {
        const char* out;
        const char* to;   // nullptr: none given
        const char* like;
    } cases[] = {
        {"b.pdb", "xyz", "ref.xyz"}, {"b.cif", "cluster", "ref.txt"}, {"b.EXTXYZ", nullptr, "ref.xyz"},
        {"da013.000", nullptr, "ref.txt"}, {"da013.d02", nullptr, "ref.txt"}, {"da1612.012", nullptr, "ref.txt"},
        {"da000.txA", nullptr, "ref.txt"}, {"LJ13", nullptr, "ref.txt"}, {"b.TXT", nullptr, "ref.txt"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"convert", "a.txt", c.out};
        if (c.to) args.insert(args.end(), {"--to", c.to});
        const ToolRun r = clustertool(args);
        EXPECT_EQ(r.status, 0) << c.out << ": " << r.err;
        EXPECT_EQ(readText(c.out), readText(c.like)) << c.out;
    }
    const ToolRun pdb = clustertool({"convert", "a.txt", "c.pdb"});
    EXPECT_EQ(pdb.err, "clustertool convert: c.pdb: convert writes no format by this extension; give --to (cluster, xyz, "
                       "extxyz or list)\n");
    // The refusal must come before the output is opened, so no empty c.pdb may be left behind.
    EXPECT_FALSE(fs::exists("c.pdb"));
}

TEST(ClusterTool, ConvertRoundTripsAndScalesUnits)
{
    const Positions p = randomCluster(30, 11);
    writeText("start.txt", formats::clusterFileText(p));
    // The starting energy is taken from the file as read back, not from p, so both energies pass
    // through the same reader and differ only by what the conversions did.
    const double e0 = formats::clusterFromText(readText("start.txt"), "s")->PotLj();
    // The chain goes from our unit to sigma, to angstrom, to a list, and back to our unit. The
    // Lennard-Jones energy is steep in the distances, so one missing or doubled unit factor
    // anywhere would change it far beyond 1e-12.
    ASSERT_EQ(clustertool({"convert", "start.txt", "mid.xyz"}).status, 0);
    ASSERT_EQ(clustertool({"convert", "mid.xyz", "ang.xyz", "--out-units", "angstrom"}).status, 0);
    ASSERT_EQ(clustertool({"convert", "ang.xyz", "mid.lst", "--in-units", "angstrom", "--to", "list"}).status, 0);
    ASSERT_EQ(clustertool({"convert", "mid.lst", "back.txt"}).status, 0);
    const double e1 = formats::clusterFromText(readText("back.txt"), "b")->PotLj();
    EXPECT_LT(std::fabs(e1 - e0) / std::fabs(e0), 1e-12);

    formats::Structure sig, ang;
    std::string why;
    formats::ReadOptions raw;
    raw.units = formats::Units{formats::LengthUnit::Rmin};   // the numbers as written
    ASSERT_TRUE(formats::readStructureFile("mid.xyz", raw, &sig, &why)) << why;
    ASSERT_TRUE(formats::readStructureFile("ang.xyz", raw, &ang, &why)) << why;
    // A coordinate of 1 in our unit is written as 2^(1/6) = 1.122462 in mid.xyz and as 1.122462 *
    // 3.405 = 3.821983 in ang.xyz. The second tolerance is wider because the numbers are larger
    // and have been scaled twice.
    EXPECT_NEAR(sig.last().positions[3].y, p[3].y * kSigmaPerRmin, 1e-13);
    EXPECT_NEAR(ang.last().positions[3].y, p[3].y * kSigmaPerRmin * 3.405, 1e-12);
    EXPECT_NE(sig.last().comment.find("energy="), std::string::npos);

    // A trajectory: every frame into XYZ, one chosen frame into our file.
    writeText("traj.xyz", readText("mid.xyz") + "1\nsecond\nAr 0 0 0\n");
    // traj.xyz holds the 30-particle frame followed by a frame of one atom. XYZ output keeps both;
    // a cluster file holds one configuration, so without --frame the last is taken.
    ASSERT_EQ(clustertool({"convert", "traj.xyz", "all.xyz"}).status, 0);
    ASSERT_EQ(clustertool({"convert", "mid.xyz", "mid.txt"}).status, 0);
    ASSERT_EQ(clustertool({"convert", "traj.xyz", "first.txt", "--frame", "1"}).status, 0);
    ASSERT_EQ(clustertool({"convert", "traj.xyz", "last.txt"}).status, 0);
    formats::Structure all;
    ASSERT_TRUE(formats::readStructureFile("all.xyz", {}, &all, &why)) << why;
    EXPECT_EQ(all.frames.size(), 2u);
    // Picking frame 1 must give the same bytes as converting that frame from a file of its own, so
    // the trajectory around it leaves no trace.
    EXPECT_EQ(readText("first.txt"), readText("mid.txt"));
    // The header is three lines of five characters and a newline, 18 characters in all. It opens
    // with three times the particle count, so the one-atom last frame gives 3.
    EXPECT_EQ(readText("last.txt").substr(0, 18), "    3\n    0\n    0\n");
    EXPECT_EQ(clustertool({"convert", "traj.xyz", "x.txt", "--frame", "3"}).status, 1);
}

// An XYZ file of several elements keeps each atom's symbol through convert and relax,
// wherever its Properties= line puts the symbol; --element names them all alike.
TEST(ClusterTool, EveryAtomKeepsItsElement)
{
    // The four inputs have the same geometry and differ in where the symbol stands: first, after
    // an id, after the position and a further column, or nowhere. With none given, the atoms are
    // expected to come out as Ar.
    const std::string mixture = "3\nmix\nAr 0 0 0\nKr 1.15 0 0\nXe 0 1.1 0\n";
    const std::string idFirst = "3\nProperties=id:I:1:species:S:1:pos:R:3 Time=0\n"
                                "7 Ar 0 0 0\n8 Kr 1.15 0 0\n9 Xe 0 1.1 0\n";
    const std::string symbolLast = "3\nProperties=pos:R:3:c_pe:R:1:species:S:1\n"
                                   "0 0 0 -1 Ar\n1.15 0 0 -1 Kr\n0 1.1 0 -1 Xe\n";
    const std::string noSymbol = "3\nProperties=pos:R:3:id:I:1\n0 0 0 7\n1.15 0 0 8\n0 1.1 0 9\n";
    const std::vector<std::string> own{"Ar", "Kr", "Xe"};
    const struct {
        // A reference to one of the strings above, which outlive the table. result is the file to
        // read back: relax is given no output name and leaves its result in mix.xyz itself.
        const std::string& input;
        std::vector<std::string> args;
        const char* result;
        std::vector<std::string> symbols;
    } cases[] = {
        {mixture, {"convert", "mix.xyz", "out.xyz"}, "out.xyz", own},
        {mixture, {"convert", "mix.xyz", "out.xyz", "--element", "Ne"}, "out.xyz", {"Ne", "Ne", "Ne"}},
        {mixture, {"relax", "mix.xyz"}, "mix.xyz", own},
        {idFirst, {"convert", "mix.xyz", "out.xyz"}, "out.xyz", own},
        {symbolLast, {"relax", "mix.xyz"}, "mix.xyz", own},
        {noSymbol, {"convert", "mix.xyz", "out.xyz"}, "out.xyz", {"Ar", "Ar", "Ar"}},
    };
    for (const auto& c : cases) {
        // Written again for each case, because relax replaces its input and a later case would
        // otherwise start from the relaxed file.
        writeText("mix.xyz", c.input);
        const ToolRun r = clustertool(c.args);
        ASSERT_EQ(r.status, 0) << r.err;
        formats::Structure s;
        std::string why;
        ASSERT_TRUE(formats::readStructureFile(c.result, {}, &s, &why)) << why;
        EXPECT_EQ(s.last().symbols, c.symbols) << c.input << c.args.back();
    }
}

// --units tells how the XYZ files and lists are written; a cluster file named beside them
// stays in our unit.
TEST(ClusterTool, InfoUnitsAreForXyzFilesAndLists)
{
    writeText("to38.txt", formats::clusterFileText(truncatedOctahedron38(1.0)));
    // The same 38 particles multiplied by 1.122462 * 3.405 = 3.821983, which is our unit expressed
    // in angstrom. Read with the right unit for each, the two files describe one cluster.
    writeText("ar38.list", listText(scaled(truncatedOctahedron38(1.0), kSigmaPerRmin * 3.405)));
    const ToolRun r = clustertool({"info", "to38.txt", "ar38.list", "--units", "angstrom"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream lines(r.out);
    std::string cluster, list;
    std::getline(lines, cluster);
    std::getline(lines, list);
    // The lines are compared from the particle count on, because the file names before it differ.
    // If --units were applied to the cluster file too, its energy would no longer match.
    EXPECT_EQ(cluster.substr(cluster.find("  N=")), list.substr(list.find("  N="))) << r.out;
}

// --frame K describes one frame of a trajectory and --frames every frame, each line
// naming its frame; a frame's line is the line of that frame written alone.
TEST(ClusterTool, InfoDescribesOneFrameOrEveryFrame)
{
    writeText("ico13.txt", formats::clusterFileText(icosahedron13(1.0)));
    writeText("to38.txt", formats::clusterFileText(truncatedOctahedron38(1.0)));
    ASSERT_EQ(clustertool({"convert", "ico13.txt", "ico13.xyz"}).status, 0);
    ASSERT_EQ(clustertool({"convert", "to38.txt", "to38.xyz"}).status, 0);
    // XYZ frames simply follow one another, so joining two files makes a trajectory: 13 particles
    // in frame 1 and 38 in frame 2, which makes a mixed-up frame easy to see.
    writeText("run.xyz", readText("ico13.xyz") + readText("to38.xyz"));
    const ToolRun alone = clustertool({"info", "ico13.xyz", "to38.xyz"});
    ASSERT_EQ(alone.status, 0) << alone.err;
    std::istringstream aloneLines(alone.out);
    std::string ico, to;
    std::getline(aloneLines, ico);
    std::getline(aloneLines, to);
    // Cuts the file name off a line, leaving what must be equal whether the frame stands alone or
    // inside a trajectory.
    const auto rest = [](const std::string& line) { return line.substr(line.find("  N=")); };

    // With no option the last frame is described and no frame= field is printed. A negative number
    // counts from the end, so -1 of 2 frames is reported as frame=2/2.
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> lines;   // the lines after the name, frame and all
    } cases[] = {
        {{"run.xyz"}, {rest(to)}},
        {{"run.xyz", "--frame", "1"}, {"  frame=1/2" + rest(ico)}},
        {{"run.xyz", "--frame=-1"}, {"  frame=2/2" + rest(to)}},
        {{"--frames", "run.xyz"}, {"  frame=1/2" + rest(ico), "  frame=2/2" + rest(to)}},
        {{"--frames", "ico13.txt"}, {"  frame=1/1" + rest(ico)}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"info"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ToolRun r = clustertool(args);
        SCOPED_TRACE(args.back());
        ASSERT_EQ(r.status, 0) << r.err;
        std::string expected;
        // The last argument is not always the file, since it can be a frame number; the one case
        // on the single-frame file is told apart by its name.
        const std::string name = c.args.back() == "ico13.txt" ? "ico13.txt" : "run.xyz";
        for (const std::string& line : c.lines) expected += name + line + "\n";
        EXPECT_EQ(r.out, expected);
    }
    const ToolRun json = clustertool({"info", "--json", "--frames", "run.xyz"});
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_NE(json.out.find("\"frames\": 2, \"frame\": 1, \"n\": 13,"), std::string::npos) << json.out;
    EXPECT_NE(json.out.find("\"frames\": 2, \"frame\": 2, \"n\": 38,"), std::string::npos) << json.out;

    // A frame the file does not hold is one line and status 2; the other files go on.
    const ToolRun beyond = clustertool({"info", "--frame", "2", "run.xyz", "ico13.txt"});
    // run.xyz has a second frame and is still described on standard output, while ico13.txt gets
    // the error; one failing file sets the exit status without stopping the others.
    EXPECT_EQ(beyond.status, 2);
    EXPECT_EQ(beyond.out, "run.xyz  frame=2/2" + rest(to) + "\n");
    EXPECT_EQ(beyond.err, "clustertool info: ico13.txt: has 1 frame(s), no frame 2\n");
}

// The numbers of one status report line, as text: pot, |g| and T.
struct ReportNumbers {
    // Kept as printed, so a comparison can demand the same digits and not just nearly the same
    // value.
    std::string pot, g, type;
};

// The token after key in text.
std::string after(const std::string& text, const std::string& key)
{
    const std::size_t at = text.find(key);
    // The question mark marks a missing key. It equals no expected field, and where a number is
    // wanted std::stod throws on it, so a changed report layout fails the test instead of passing
    // by chance.
    if (at == std::string::npos) return "?";
    std::istringstream in(text.substr(at + key.size()));
    std::string token;
    in >> token;
    return token;
}

ReportNumbers viewerReport(std::unique_ptr<Cluster> c)
{
    // The report is made from the global view, so it is reset first and again at the end; the
    // second reset also releases the cluster, which this function has taken over.
    view = ViewState();
    view.bestEnergy.assign(kBestEnergyCount, 0.0);
    view.currentCluster = std::move(c);
    const std::string report = statusReport(view);
    // The report may hold several lines; rfind picks the last "V=", so the keys are looked up only
    // in the text from there on.
    const std::string last = report.substr(report.rfind("V="));
    view = ViewState();
    return {after(last, "pot ="), after(last, "|g|="), after(last, "T=")};
}

std::string field(const std::string& line, const std::string& key)
{
    // Fields are set apart by two spaces, and searching with them keeps a short key such as "E="
    // from matching inside a longer one. In "  N=13  E=-44" the key "N=" gives at 0, start 4 and
    // the value 13.
    const std::size_t at = line.find("  " + key);
    if (at == std::string::npos) return "?";
    const std::size_t start = at + 2 + key.size();
    // For the last field no space follows and find returns npos; the length is then larger than
    // what is left, and substr stops at the end of the line.
    return line.substr(start, line.find(' ', start) - start);
}

// info prints for a file what the viewer's status report shows when it opens the file.
TEST(ClusterTool, InfoAgreesWithTheViewersStatusReport)
{
    Positions twoPieces = icosahedron13(1.0);
    // A second icosahedron moved by 20 along x, far beyond neighbour distance: 26 particles in two
    // separate pieces, which must still be labelled IC.
    for (Point3 q : icosahedron13(1.0)) twoPieces.push_back({q.x + 20, q.y, q.z});
    const struct {
        const char* name;
        Positions points;
        const char* label;
    } cases[] = {
        {"ico13.txt", icosahedron13(1.0), "IC"},
        {"to38.txt", truncatedOctahedron38(1.0), "FU"},
        {"random40.txt", randomCluster(40, 5), "-"},
        {"pieces.txt", twoPieces, "IC"},
    };
    for (const auto& c : cases) {
        writeText(c.name, formats::clusterFileText(c.points));
        const std::string xyz = std::string(c.name) + ".xyz";
        ASSERT_EQ(clustertool({"convert", c.name, xyz}).status, 0);
        // One run on both files: the first output line belongs to the cluster file and the second
        // to its XYZ copy, in the order of the arguments.
        const ToolRun r = clustertool({"info", c.name, xyz});
        ASSERT_EQ(r.status, 0) << r.err;
        std::istringstream lines(r.out);
        std::string ours, theirs;
        std::getline(lines, ours);
        std::getline(lines, theirs);

        const ReportNumbers fromFile = viewerReport(loadCluster(c.name));
        const double pot = std::stod(fromFile.pot);
        EXPECT_EQ(field(ours, "E="), fromFile.pot) << ours;
        // The gradient is compared as a number, so the two programs may print it in different
        // forms, yet the values must be exactly equal. The energy above must match character for
        // character.
        EXPECT_EQ(std::stod(field(ours, "|g|=")), std::stod(fromFile.g)) << ours;
        EXPECT_EQ(field(ours, "T="), fromFile.type) << ours;
        EXPECT_EQ(field(ours, "N="), std::to_string(c.points.size()));
        EXPECT_NE(ours.find(std::string(" ") + c.label + "  classes="), std::string::npos) << ours;

        // The viewer opening the XYZ file shows what info says about it.
        hooks().chooseFile = [&](const char*) { return std::optional<std::string>(xyz); };
        ViewState scratch;
        std::unique_ptr<Cluster> opened = openClusterDialog(scratch);
        ASSERT_TRUE(opened) << xyz;
        const ReportNumbers fromXyz = viewerReport(std::move(opened));
        EXPECT_EQ(field(theirs, "E="), fromXyz.pot) << theirs;
        // Going through sigma and back rounds the coordinates, so the energy of the XYZ copy may
        // differ slightly from the cluster file's. Against info on the same XYZ file it has to
        // agree exactly.
        EXPECT_NEAR(std::stod(fromXyz.pot), pot, 1e-9);
        EXPECT_EQ(std::stod(field(theirs, "|g|=")), std::stod(fromXyz.g)) << theirs;
        EXPECT_EQ(field(theirs, "T="), fromXyz.type);
        // From the type on, the lines must be identical: rounding the coordinates may touch the
        // energy, but must not move a particle into another class or shell.
        EXPECT_EQ(ours.substr(ours.find("  T=")), theirs.substr(theirs.find("  T=")));

        // An argon file in angstrom says so in its comment line: info and the viewer read
        // it in angstrom without being told.
        const std::string ang = std::string(c.name) + ".ang.xyz";
        ASSERT_EQ(clustertool({"convert", c.name, ang, "--out-units", "angstrom"}).status, 0);
        const ToolRun a = clustertool({"info", ang});
        ASSERT_EQ(a.status, 0) << a.err;
        // No unit is passed here. Taken for sigma, the angstrom numbers would put the particles
        // 3.405 times too far apart, and the energy would miss this tolerance by far.
        EXPECT_NEAR(std::stod(field(a.out, "E=")), pot, 1e-6) << a.out;
        // ours came from getline without its newline, while a.out is the raw output, so one is
        // added.
        EXPECT_EQ(a.out.substr(a.out.find("  T=")), ours.substr(ours.find("  T=")) + "\n");
        hooks().chooseFile = [&](const char*) { return std::optional<std::string>(ang); };
        std::unique_ptr<Cluster> openedAng = openClusterDialog(scratch);
        ASSERT_TRUE(openedAng) << ang;
        EXPECT_EQ(viewerReport(std::move(openedAng)).pot, field(a.out, "E="));
    }
    // A missing file does not break the array: it gets an entry of its own with the error, the
    // good file is still described, and the status is 1.
    const ToolRun json = clustertool({"info", "--json", "ico13.txt", "missing.xyz"});
    EXPECT_EQ(json.status, 1);
    // The classes add up to the 13 particles, 12 + 1, and the shells are the centre followed by
    // its 12 neighbours, so shell_max is 1.
    EXPECT_NE(json.out.find("\"label\": \"IC\", \"classes\": [12, 1, 0, 0, 0, 0, 0], \"shell_max\": 1, \"shells\": [1, 12]"),
              std::string::npos) << json.out;
    EXPECT_NE(json.out.find("{\"file\": \"missing.xyz\", \"error\": \"missing.xyz: no such file\"}"), std::string::npos);
    EXPECT_EQ(json.err, "clustertool info: missing.xyz: no such file\n");
}

// Particles at one place have no finite energy: the line says so in its E field, and
// JSON writes null, never "-nan" (which no JSON reader takes).
TEST(ClusterTool, InfoSaysWhenTheEnergyIsNotFinite)
{
    // At distance zero both Lennard-Jones terms are infinite and their difference is not a number.
    // The file itself is well formed, so info is expected to end with status 0.
    writeText("same.txt", formats::clusterFileText({{0, 0, 0}, {0, 0, 0}}));
    const ToolRun line = clustertool({"info", "same.txt"});
    EXPECT_EQ(line.status, 0) << line.err;
    EXPECT_EQ(field(line.out, "E="), "not-finite") << line.out;
    // The whole output is searched, so "nan" may not turn up in the gradient or another field
    // either.
    EXPECT_EQ(line.out.find("nan"), std::string::npos) << line.out;
    const ToolRun json = clustertool({"info", "--json", "same.txt"});
    EXPECT_EQ(json.status, 0) << json.err;
    EXPECT_NE(json.out.find("\"n\": 2, \"energy\": null, "), std::string::npos) << json.out;
    EXPECT_EQ(json.out.find("nan"), std::string::npos) << json.out;
}

// info --json stays valid JSON (UTF-8, escaped) whatever the file is called; a byte that
// is not UTF-8 becomes the replacement character.
TEST(ClusterTool, InfoJsonNamesEveryFileInValidJson)
{
    // Each name is given as its raw bytes, beside the JSON string expected for it. Invalid bytes
    // are replaced one by one: the two of the sequence cut short give two replacement characters,
    // the three of the surrogate give three.
    const struct {
        std::string name;
        std::string inJson;
    } cases[] = {
        {"plain.txt", "\"plain.txt\""},
        {"we\"ird\\name", "\"we\\\"ird\\\\name\""},
        {"tab\tname", "\"tab\\u0009name\""},
        {"\xc3\xbcn\xc3\xaf", "\"\xc3\xbcn\xc3\xaf\""},                  // UTF-8 kept as it is
        {"\xf0\x9f\x98\x80", "\"\xf0\x9f\x98\x80\""},
        {"lat\xe9n", "\"lat\\ufffdn\""},                                  // a Latin-1 byte
        {"cut\xe2\x82", "\"cut\\ufffd\\ufffd\""},                        // a sequence cut short
        {"over\xc0\xaf", "\"over\\ufffd\\ufffd\""},                      // an overlong slash
        {"sur\xed\xa0\x80", "\"sur\\ufffd\\ufffd\\ufffd\""},            // a surrogate
    };
    for (const auto& c : cases) {
        writeText(c.name, formats::clusterFileText(icosahedron13(1.0)));
        const ToolRun r = clustertool({"info", "--json", c.name});
        EXPECT_EQ(r.status, 0) << r.err;
        // Only the start of the output is compared: the name followed directly by the format
        // field, which also shows that the string was closed where it should be.
        EXPECT_EQ(r.out.rfind("[\n  {\"file\": " + c.inJson + ", \"format\": \"cluster\"", 0), 0u) << r.out;
        fs::remove(c.name);
    }
}

TEST(ClusterTool, ViewerRefusesABadXyzFileInOneLine)
{
    // The count promises 4 atoms and one line follows the comment, which are the two numbers the
    // message has to give.
    writeText("bad.xyz", "4\nc\nAr 0 0 0\n");
    hooks().chooseFile = [](const char*) { return std::optional<std::string>("bad.xyz"); };
    ViewState v;
    // The viewer reports the refusal on standard output, so that is captured around the call; the
    // dialog itself returns no cluster.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(openClusterDialog(v));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "bad.xyz: line 1: the count 4 announces more atoms than the file holds (1 lines follow the comment)\n");
}

TEST(ClusterTool, MenuEntryExportsTheSwitchedOnParticlesInSigma)
{
    writeText("ico.txt", formats::clusterFileText(icosahedron13(1.0)));
    view = ViewState();
    view.currentCluster = loadCluster("ico.txt");
    // Three of the 13 particles are switched off, which leaves 10; the exported file takes its
    // name, da010.xyz, from that number and not from the 13.
    for (int i : {2, 5, 7}) setOn(*view.currentCluster, i, 0);
    testing::internal::CaptureStdout();
    onMenu(kMenuExportXyz);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "da010.xyz\n");
    formats::Structure s;
    std::string why;
    ASSERT_TRUE(formats::readStructureFile("da010.xyz", {}, &s, &why)) << why;
    ASSERT_EQ(s.last().positions.size(), 10u);
    // Particle 2 is left out, so the exported particle 2 is the cluster's particle 3. The reader
    // has turned sigma back into our unit, which lets the two be compared directly.
    EXPECT_NEAR(s.last().positions[2].x, view.currentCluster->positions[3].x, 1e-15);
    const double e = view.currentCluster->PotLj();
    char energy[64];
    // The comment line must carry the energy the cluster gives with those particles off, to ten
    // decimals, together with the unit its coordinates are in.
    std::snprintf(energy, sizeof energy, "energy=%.10f units=sigma", e);
    EXPECT_NE(s.last().comment.find(energy), std::string::npos) << s.last().comment;
    // view is shared by the tests of this program, so it is emptied again rather than left holding
    // this cluster.
    view = ViewState();
}

// ASE reads the XYZ files we write and computes the same energy with its own
// Lennard-Jones code in sigma units; we read the extended XYZ it writes back (with
// forces and per-atom energies after the positions). Skipped where ASE is not installed.
TEST(ClusterTool, AseReadsOurXyzAndWeReadAses)
{
    const std::string python = "/usr/bin/python3";
    writeText("probe.py", "import ase.io, ase.calculators.lj\n");
    // The access check comes first, so the probe is started only where the interpreter exists; the
    // probe then fails if either ASE module cannot be imported.
    if (::access(python.c_str(), X_OK) != 0 || runProgram(python, {"probe.py"}).status != 0)
        GTEST_SKIP() << "no ASE for " << python;
    const Positions p = randomCluster(25, 9);
    writeText("ours.txt", formats::clusterFileText(p));
    ASSERT_EQ(clustertool({"convert", "ours.txt", "ours.xyz"}).status, 0);
    // The script prints the atom count, the first symbol, the energy read from our comment line
    // and the one ASE computes. The cutoff of 1000 sigma is far beyond the cluster's size, so no
    // pair is dropped. The frame is written twice to give a trajectory to read back.
    writeText("through_ase.py",
              "import ase.io\n"
              "from ase.calculators.lj import LennardJones\n"
              "a = ase.io.read('ours.xyz')\n"
              "a.calc = LennardJones(sigma=1.0, epsilon=1.0, rc=1000.0, smooth=False)\n"
              "print('%d %s %.12f %.12f' % (len(a), a.get_chemical_symbols()[0], a.info['energy'],\n"
              "                              a.get_potential_energy()))\n"
              "ase.io.write('ase.extxyz', [a, a], format='extxyz')\n");
    const ToolRun ase = runProgram(python, {"through_ase.py"});
    ASSERT_EQ(ase.status, 0) << ase.err;
    std::istringstream in(ase.out);
    int n = 0;
    std::string symbol;
    double written = 0, computed = 0;
    in >> n >> symbol >> written >> computed;
    // Computed in our unit, yet comparable with ASE's value in sigma: the energy depends only on
    // ratios of lengths, so the choice of unit drops out.
    const double e = clusterEnergy(p);
    EXPECT_EQ(n, 25);
    EXPECT_EQ(symbol, "Ar");
    // The written energy has ten decimals, hence an absolute tolerance; the computed one comes
    // from separate code and is compared relative to its size.
    EXPECT_NEAR(written, e, 1e-9);
    EXPECT_NEAR(computed, e, 1e-9 * std::fabs(e));

    formats::Structure back;
    std::string why;
    ASSERT_TRUE(formats::readStructureFile("ase.extxyz", {}, &back, &why)) << why;
    EXPECT_EQ(back.frames.size(), 2u);
    EXPECT_NEAR(clusterEnergy(back.last().positions), e, 1e-6 * std::fabs(e));   // ASE writes 8 decimals
}

}  // namespace
