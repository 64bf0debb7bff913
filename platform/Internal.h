#pragma once
// Helpers shared by the files of this folder (not part of the platform interface).

#include <sys/types.h>

#include <string>
#include <vector>

namespace platform {

// Starts `program` (a path, or a name looked up on PATH when it holds no slash) with
// argv[0] = program followed by `args`. The child's standard input and output are
// stdinFd and stdoutFd, its standard error stderrFd (-1: this process's own); the
// descriptors in closeInChild are closed in the child, which starts in folder (empty:
// this process's). Returns the child's id, or -1 when it could not be started.
pid_t spawnProgram(const std::string& program, const std::vector<std::string>& args, int stdinFd,
                   int stdoutFd, const std::vector<int>& closeInChild = {}, int stderrFd = -1,
                   const std::string& folder = std::string());

// Waits for the child and turns its end into an exit status (128 + signal number for a
// child that was killed, as shells report it, with the signal in *killedBy); -1 when it
// cannot be waited for.
int waitForChild(pid_t pid, int* killedBy = nullptr);

bool isExecutableFile(const std::string& path);

// Takes the exclusive advisory lock on the whole of the open file fd (an open file
// description lock where the system has them, see FolderLock.cpp), waiting for it when
// wait is set. Returns 0, or the system's error: EAGAIN or EACCES when another holder
// has it and wait is not set. Closing fd releases it.
int lockWholeFile(int fd, bool wait);

// The first executable regular file `name` in the folders of PATH; empty when none.
std::string findOnPath(const std::string& name);

// True after readInt took a number and left the rest of its input line (at least the
// line end) in standard input; a line-oriented question drops that rest first.
bool& consoleLineRestPending();

}  // namespace platform
