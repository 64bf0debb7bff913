// The viewer's command line: the toolkit's own options go to glutInit, the one other
// argument is the cluster file opened at start-up.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "viewer/GlutWiring.h"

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

}  // namespace
