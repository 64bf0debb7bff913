// The stop token, the children that end with their parent, and the plain and atomic
// whole-file writers.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "platform/Platform.h"
#include "platform/StopToken.h"

namespace {

using ::testing::ExitedWithCode;
using ::testing::KilledBySignal;

std::string readText(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The first stop signal only sets the token; a second one ends the process at once, and
// endByStopSignal ends it by the first.
TEST(StopToken, FirstSignalAsksToStopSecondEndsAtOnce)
{
    EXPECT_EXIT(
        {
            platform::catchStopSignals();
            if (platform::stopRequested() || platform::stopSignal() != 0) std::exit(5);
            platform::endByStopSignal();   // no signal yet: returns
            std::raise(SIGTERM);
            if (!platform::stopRequested() || platform::stopSignal() != SIGTERM) std::exit(6);
            std::raise(SIGINT);
            std::exit(7);
        },
        KilledBySignal(SIGINT), "");
    EXPECT_EXIT(
        {
            platform::catchStopSignals();
            std::raise(SIGHUP);
            platform::endByStopSignal();
            std::exit(7);
        },
        KilledBySignal(SIGHUP), "");
}

bool running(pid_t pid)
{
    // A child of a dead parent that nobody reaps stays a zombie: it no longer runs.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z';
}

// A program that starts "sleep" and is killed outright: with childrenEndWithParent the
// sleep ends with it, without it the sleep runs on.
TEST(Children, EndWithTheirParentWhenAskedTo)
{
    for (const bool endWithParent : {true, false}) {
        SCOPED_TRACE(endWithParent);
        std::remove("child.pid");
        const pid_t parent = ::fork();
        ASSERT_GE(parent, 0);
        if (parent == 0) {
            platform::childrenEndWithParent() = endWithParent;
            platform::runProgram("/bin/sh", {"-c", "echo $$ > child.pid.part && mv child.pid.part child.pid && exec sleep 30"},
                                 "", "");
            ::_exit(0);
        }
        pid_t child = 0;
        for (int k = 0; k < 200 && child == 0; ++k) {
            std::ifstream in("child.pid");
            if (!(in >> child)) child = 0;
            if (child == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_GT(child, 0);
        ASSERT_TRUE(running(child));
        ::kill(parent, SIGKILL);
        ::waitpid(parent, nullptr, 0);
        bool ended = false;
        for (int k = 0; k < 100 && !ended; ++k) {
            ended = !running(child);
            if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_EQ(ended, endWithParent);
        if (!ended) ::kill(child, SIGKILL);
    }
}

// Started the way that lets children end with their parent, a program still reports its
// exit status, and one that cannot be started gives -1 as before.
TEST(Children, StartedToEndWithTheParentReportAsBefore)
{
    EXPECT_EXIT(
        {
            platform::childrenEndWithParent() = true;
            std::ofstream("in.txt") << "hello\n";
            const int status = platform::runProgram("/bin/sh", {"-c", "read a; echo got $a; exit 3"}, "in.txt", "out.txt");
            const int missing = platform::runProgram("./no-such-program", {}, "", "");
            std::exit(status == 3 && missing == -1 && readText("out.txt") == "got hello\n" ? 0 : 1);
        },
        ExitedWithCode(0), "");
}

TEST(WholeFileWriters, AtomicKeepsTheTargetUntilCommitPlainWritesInPlace)
{
    std::ofstream("keep.txt") << "old\n";
    platform::AtomicFile out;
    ASSERT_TRUE(out.open("keep.txt"));
    std::fputs("new\n", out.file());
    ASSERT_TRUE(out.finishWriting());
    EXPECT_EQ(readText("keep.txt"), "old\n");
    ASSERT_TRUE(out.commit());
    EXPECT_EQ(readText("keep.txt"), "new\n");

    ASSERT_TRUE(out.open("keep.txt"));
    std::fputs("dropped\n", out.file());
    ASSERT_TRUE(out.finishWriting());
    out.abandon();
    EXPECT_EQ(readText("keep.txt"), "new\n");

    std::string why;
    EXPECT_TRUE(platform::writeFileNotAtomically("plain.txt", "text\n", &why)) << why;
    EXPECT_EQ(readText("plain.txt"), "text\n");
    EXPECT_FALSE(platform::writeFileNotAtomically("no/such/folder/x", "x", &why));
    EXPECT_EQ(why, "no/such/folder/x: cannot be written (No such file or directory)");
    for (const auto& e : std::filesystem::directory_iterator("."))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

}  // namespace
