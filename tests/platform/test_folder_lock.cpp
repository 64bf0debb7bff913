// The folder lock between threads of one program, between programs, and after a holder
// was killed.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <chrono>
#include <string>
#include <thread>

#include "platform/FolderLock.h"
#include "platform/LineFile.h"

namespace {

// A child process that takes the lock of folder, reports through the pipe and then waits
// to be killed.
pid_t holdInChild(const std::string& folder)
{
    int ready[2];
    if (::pipe(ready) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ready[0]);
        platform::FolderLock lock;
        const char ok = lock.acquire(folder) ? 'y' : 'n';
        if (::write(ready[1], &ok, 1) != 1) ::_exit(2);
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char ok = 0;
    const bool taken = ::read(ready[0], &ok, 1) == 1 && ok == 'y';
    ::close(ready[0]);
    return taken ? pid : -1;
}

}  // namespace

TEST(FolderLock, ThreadsOfOneProgramExcludeEachOther)
{
    platform::FolderLock first;
    ASSERT_TRUE(first.acquire(""));
    EXPECT_TRUE(first.held());

    std::string why;
    bool tried = true;
    std::thread([&] {
        platform::FolderLock second;
        tried = second.tryAcquire(".", &why);
    }).join();
    EXPECT_FALSE(tried);
    EXPECT_EQ(why, "./clusterlab.lock: held by another program");

    // A blocking acquire waits, says so once, and goes on when the holder lets go.
    std::atomic<int> waits{0};
    std::atomic<bool> got{false};
    std::thread waiter([&] {
        platform::FolderLock second;
        got = second.acquire(".", [&] { ++waits; });
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(got);
    first.release();
    EXPECT_FALSE(first.held());
    waiter.join();
    EXPECT_TRUE(got);
    EXPECT_EQ(waits, 1);
}

// A log's writer holds its file: a second writer, in this program or another, is
// refused and empties nothing; once the first closes it the file is free again.
TEST(LineFile, OneWriterAtATimeAndARefusedOneEmptiesNothing)
{
    platform::LineFile first;
    std::string why;
    ASSERT_TRUE(first.open("run.log", &why)) << why;
    ASSERT_TRUE(first.writeLine("one", &why)) << why;

    bool held = false;
    platform::LineFile second;
    EXPECT_FALSE(second.open("run.log", &why, &held));
    EXPECT_TRUE(held);
    EXPECT_EQ(why, "run.log: is written by another run (its lock is held)");
    EXPECT_FALSE(second.isOpen());
    const pid_t child = ::fork();
    if (child == 0) {
        platform::LineFile other;
        bool otherHeld = false;
        ::_exit(!other.open("run.log", nullptr, &otherHeld) && otherHeld ? 0 : 1);
    }
    int status = -1;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "another program is refused as well";
    ASSERT_TRUE(first.writeLine("two", &why)) << why;
    std::FILE* f = std::fopen("run.log", "r");
    ASSERT_NE(f, nullptr);
    char text[32] = {0};
    EXPECT_EQ(std::fread(text, 1, sizeof text - 1, f), 8u);
    std::fclose(f);
    EXPECT_STREQ(text, "one\ntwo\n");

    EXPECT_TRUE(first.close());
    EXPECT_TRUE(second.open("run.log", &why, &held)) << why;
    EXPECT_FALSE(held);
}

TEST(FolderLock, ProgramsExcludeEachOtherAndAKilledHolderFreesIt)
{
    mkdir("work", 0755);
    const pid_t holder = holdInChild("work");
    ASSERT_GT(holder, 0);

    platform::FolderLock lock;
    std::string why;
    EXPECT_FALSE(lock.tryAcquire("work/", &why));
    EXPECT_EQ(why, "work/clusterlab.lock: held by another program");
    // Another folder has a lock of its own.
    EXPECT_TRUE(lock.tryAcquire("."));
    lock.release();

    std::thread killer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ::kill(holder, SIGKILL);
    });
    bool waited = false;
    EXPECT_TRUE(lock.acquire("work", [&] { waited = true; }));
    EXPECT_TRUE(waited);
    killer.join();
    int status = 0;
    ::waitpid(holder, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status));
}

TEST(FolderLock, FolderThatCannotHoldTheLockFileIsReported)
{
    platform::FolderLock lock;
    std::string why;
    EXPECT_FALSE(lock.acquire("no/such/folder", {}, &why));
    EXPECT_EQ(why, "no/such/folder/clusterlab.lock: No such file or directory");
    EXPECT_FALSE(lock.held());
}

// The lock file names its holder ("PID PROGRAM") while the lock is held, for a thread of
// this program and for another process; a free lock, a dead holder or a line that names
// no running program give no holder.
TEST(FolderLock, TheLockFileNamesItsHolderWhileTheLockIsHeld)
{
    EXPECT_FALSE(platform::folderLockHolder("."));   // no lock file yet
    {
        platform::FolderLock lock;
        ASSERT_TRUE(lock.acquire("."));
        const auto holder = platform::folderLockHolder(".");
        ASSERT_TRUE(holder);
        EXPECT_EQ(holder->pid, static_cast<long long>(::getpid()));
        EXPECT_EQ(holder->program, program_invocation_short_name);
        EXPECT_TRUE(holder->isThisProcess());

        // A line that names no running program, or no line, names no holder.
        for (const char* text : {"999999999 gone\n", "garbage\n", "", "123"}) {
            FILE* f = std::fopen("clusterlab.lock", "w");
            ASSERT_NE(f, nullptr);
            std::fputs(text, f);
            std::fclose(f);
            EXPECT_FALSE(platform::folderLockHolder(".")) << text;
        }
    }
    EXPECT_FALSE(platform::folderLockHolder("."));   // released: the old line counts no more

    mkdir("work", 0755);
    const pid_t child = holdInChild("work");
    ASSERT_GT(child, 0);
    const auto holder = platform::folderLockHolder("work");
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->pid, static_cast<long long>(child));
    EXPECT_FALSE(holder->isThisProcess());
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_FALSE(platform::folderLockHolder("work"));
}
