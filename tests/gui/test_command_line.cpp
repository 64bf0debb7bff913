// The viewer's command line: the toolkit's own options go to glutInit, the one other
// argument is the cluster file opened at start-up.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "viewer/Commands.h"
#include "viewer/GlutWiring.h"

using viewer::CommandLine;
using viewer::keysHelpText;
using viewer::splitCommandLine;
using viewer::usageLine;

namespace {

CommandLine split(std::vector<const char*> args) {
    args.insert(args.begin(), "clusterlab");
    return splitCommandLine(static_cast<int>(args.size()), args.data());
}

using Strings = std::vector<std::string>;

TEST(CommandLine, SplitsToolkitOptionsFromTheClusterFile) {
    struct Case {
        std::vector<const char*> args;
        Strings toolkit;       // after argv[0]
        std::string file;
    };
    const Case cases[] = {
        {{}, {}, ""},
        {{"ico55.txt"}, {}, "ico55.txt"},
        // The value of a toolkit option is not the file, whichever side the file is on.
        {{"-display", ":3", "to38.txt"}, {"-display", ":3"}, "to38.txt"},
        {{"to38.txt", "-geometry", "600x600+10+10"}, {"-geometry", "600x600+10+10"}, "to38.txt"},
        {{"-display", "lattice.txt"}, {"-display", "lattice.txt"}, ""},
        {{"-sync", "-iconic", "a.txt", "-gldebug"}, {"-sync", "-iconic", "-gldebug"}, "a.txt"},
        // After "--" a name that starts with a dash is a file.
        {{"--", "-odd.txt"}, {}, "-odd.txt"},
        {{"-"}, {}, "-"},
    };
    for (const Case& c : cases) {
        const CommandLine cl = split(c.args);
        SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
        EXPECT_EQ(cl.error, "");
        EXPECT_FALSE(cl.showUsage);
        ASSERT_FALSE(cl.toolkitArgs.empty());
        EXPECT_EQ(cl.toolkitArgs[0], "clusterlab");
        EXPECT_EQ(Strings(cl.toolkitArgs.begin() + 1, cl.toolkitArgs.end()), c.toolkit);
        EXPECT_EQ(cl.clusterFile, c.file);
    }
}

TEST(CommandLine, FitIsAnOptionOfOurOwnOffUnlessGiven) {
    struct Case {
        std::vector<const char*> args;
        bool fit;
        std::string file;
    };
    const Case cases[] = {
        {{"a.txt"}, false, "a.txt"},
        {{"--fit", "a.txt"}, true, "a.txt"},
        {{"a.txt", "-display", ":2", "--fit"}, true, "a.txt"},
        {{"--", "--fit"}, false, "--fit"},   // after "--" it names a file
    };
    for (const Case& c : cases) {
        const CommandLine cl = split(c.args);
        EXPECT_EQ(cl.error, "");
        EXPECT_EQ(cl.fit, c.fit) << c.args.back();
        EXPECT_EQ(cl.clusterFile, c.file);
        // The toolkit never sees it.
        for (const std::string& a : cl.toolkitArgs) EXPECT_NE(a, "--fit");
    }
    EXPECT_NE(std::string(usageLine()).find("[--fit]"), std::string::npos);
}

TEST(CommandLine, MisuseIsExplainedInOneLine) {
    struct Case {
        std::vector<const char*> args;
        std::string error;
    };
    const Case cases[] = {
        {{"-x"}, "clusterlab: unknown option -x"},
        {{"a.txt", "b.txt"}, "clusterlab: only one cluster file can be opened at start-up"},
        {{"a.txt", "-display"}, "clusterlab: option -display needs a value"},
    };
    for (const Case& c : cases) EXPECT_EQ(split(c.args).error, c.error);
    EXPECT_TRUE(split({"--help"}).showUsage);
    EXPECT_TRUE(split({"-h"}).showUsage);
}

// clusterlab --help: the usage line, then the keys edit mode by edit mode (in the
// README's order), on standard output with status 0, with no display to open a window
// on and nothing written to the folder.
TEST(CommandLine, HelpListsTheKeysByEditModeWithNoWindow) {
    for (const char* flag : {"--help", "-h"}) {
        SCOPED_TRACE(flag);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::unsetenv("DISPLAY");
            if (!std::freopen("out.txt", "w", stdout) || !std::freopen("err.txt", "w", stderr)) ::_exit(127);
            const std::string program = std::string(CLUSTERLAB_BIN_DIR) + "/clusterlab";
            ::execl(program.c_str(), program.c_str(), flag, static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        const auto text = [](const char* name) {
            std::stringstream s;
            s << std::ifstream(name).rdbuf();
            std::filesystem::remove(name);
            return s.str();
        };
        const std::string out = text("out.txt"), err = text("err.txt");
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(err, "");
        EXPECT_EQ(out, std::string(usageLine()) + "\n" + keysHelpText());
        std::size_t at = 0;
        for (const char* section : {"Every edit mode:", "Edit mode 0", "Edit mode 1", "Edit mode 2", "Edit mode 3",
                                    "Pointer and menu:"}) {
            const std::size_t found = out.find(std::string("\n") + section, at);
            EXPECT_NE(found, std::string::npos) << section;
            if (found != std::string::npos) at = found;
        }
        EXPECT_NE(out.find("\n  [ ]          previous / next frame"), std::string::npos);
        EXPECT_FALSE(std::filesystem::exists("AFILKV48.txt"));
    }
}

}  // namespace
