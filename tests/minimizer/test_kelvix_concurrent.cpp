// Several kelvix programs relaxing one work file at the same time, as two viewers of one
// folder could start them: every run must write its output whole.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TestClusters.h"

// Four child processes at a time relax the same file of 150 particles, and the test then checks
// that what is left on disk is one complete result. The children take the file's name from
// standard input, which is redirected from a small text file. Each round waits for its four
// children before reading, and the next round starts from the output of the last.
extern char** environ;

namespace {

pid_t startKelvix(const std::string& inputFile)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, inputFile.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>(KELVIX_PROGRAM), nullptr};
    pid_t pid = -1;
    // posix_spawn returns its error number, so pid is set back to -1 and the caller can test for a
    // positive value.
    if (posix_spawn(&pid, KELVIX_PROGRAM, &actions, nullptr, argv, environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// A death by signal maps above 128, for example signal 11 to 139, so it can't pass for exit status
// 0.
int exitStatus(pid_t pid)
{
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

TEST(KelvixConcurrent, RunsOnOneWorkFileAtOnceAllSucceed)
{
    const int particles = 150;
    const std::vector<double> x = randomCluster(particles, 6.0, 7);
    {
        std::ofstream work("da000.txt");
        work << 3 * particles << "\n0.0\n1\n";
        char line[96];
        for (int i = 0; i < particles; ++i) {
            std::snprintf(line, sizeof line, "%.17g %.17g %.17g\n", x[3 * i], x[3 * i + 1], x[3 * i + 2]);
            work << line;
        }
        // The temporary stream closes at the semicolon and work at the brace, so both files are
        // flushed before a child starts.
        std::ofstream("AFILKV48.txt") << "da000.txt\n";
    }
    for (int round = 0; round < 3; ++round) {
        std::vector<pid_t> runs;
        // All four are started before the first wait; waiting inside this loop would run them one
        // after another.
        for (int k = 0; k < 4; ++k) runs.push_back(startKelvix("AFILKV48.txt"));
        for (pid_t pid : runs) {
            ASSERT_GT(pid, 0);
            EXPECT_EQ(exitStatus(pid), 0) << "round " << round;
        }
        // The file is one run's whole output: the header, every particle, the summary.
        std::ifstream in("da000.txt");
        std::stringstream text;
        text << in.rdbuf();
        std::istringstream lines(text.str());
        long count = 0;
        lines >> count;
        EXPECT_EQ(count, 3 * particles);
        EXPECT_NE(text.str().find(" PARTS   150 OPT*="), std::string::npos) << text.str().substr(0, 200);
    }
    for (const auto& entry : std::filesystem::directory_iterator("."))
        EXPECT_EQ(entry.path().filename().string().rfind(".da000.txt", 0), std::string::npos) << entry.path();
}
