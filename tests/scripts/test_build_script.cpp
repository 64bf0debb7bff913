// scripts/build.sh against a stand-in cmake on PATH: what the configure step says and
// what it keeps to itself.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string readText(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A cmake that reports a configure as cmake does (its "-- " lines on standard output)
// or fails as cmake does, after FAKE_CMAKE_MODE, and builds by saying "built".
constexpr const char* kFakeCmake = R"(#!/bin/sh
if [ "$1" = "--build" ]; then echo built; exit 0; fi
echo "-- The CXX compiler identification is GNU 12.2.0"
case "$FAKE_CMAKE_MODE" in
  missing) echo "-- Google Benchmark not found: the benchmarks are not built" ;;
  fails) echo "CMake Error at CMakeLists.txt:1 (project): no compiler" >&2; exit 1 ;;
esac
echo "-- Configuring done"
echo "-- Build files have been written to: build"
)";

struct ScriptRun {
    int status = -1;
    std::string out, err;
};

// scripts/build.sh copied into a tree of its own (it builds in the tree it sits in).
ScriptRun runBuildScript(const std::string& mode)
{
    fs::create_directories("tree/scripts");
    fs::copy_file(std::string(CLUSTERLAB_SOURCE_DIR) + "/scripts/build.sh", "tree/scripts/build.sh",
                  fs::copy_options::overwrite_existing);
    fs::create_directories("fakebin");
    std::ofstream("fakebin/cmake") << kFakeCmake;
    fs::permissions("fakebin/cmake", fs::perms::owner_all);
    const std::string command = "PATH=\"$PWD/fakebin:$PATH\" FAKE_CMAKE_MODE=" + mode +
                                " bash tree/scripts/build.sh >out.txt 2>err.txt";
    ScriptRun r;
    const int raw = std::system(command.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = readText("out.txt");
    r.err = readText("err.txt");
    return r;
}

// The configure report stays hidden but for one line to standard error when the
// benchmarks cannot be built; the build runs either way, and a failing configure stops
// the script with cmake's own error.
TEST(BuildScript, SaysOnlyThatTheBenchmarksAreNotBuilt)
{
    const struct {
        const char* mode;
        int status;
        const char* out;
        const char* err;
    } cases[] = {
        {"missing", 0, "built\n",
         "build.sh: Google Benchmark not found: the benchmarks are not built (Debian package libbenchmark-dev)\n"},
        {"found", 0, "built\n", ""},
        {"fails", 1, "", "CMake Error at CMakeLists.txt:1 (project): no compiler\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        const ScriptRun r = runBuildScript(c.mode);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
    }
}

}  // namespace
