/*
 * Starts other programs, waits for them and finds their executables. runProgramIn opens the
 * redirection files, has spawnProgram start the child, and lets waitForChild turn its end into a
 * status. spawnProgram goes through posix_spawn or, on Linux while the childrenEndWithParent flag
 * is set, through a vfork that ties the child to the starting thread. That flag is shared by the
 * whole process and read at each start, so it affects only children started after it is set. The
 * lookups give a path that passed isExecutableFile, or an empty string.
 */
#include "platform/Platform.h"
#include "platform/Internal.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <pthread.h>
#include <cstdlib>
#include <iostream>

extern char** environ;

namespace platform {

// An exit with status 3 gives 3; a death by signal 11 gives 128 + 11 = 139. *killedBy is written
// only for a killed child, so a caller clears it first, as runProgramIn does.
int waitForChild(pid_t pid, int* killedBy)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        // A handler installed without SA_RESTART, as catchInterrupts does, makes waitpid return
        // early while the child still runs; giving up here would leave the child unreaped.
        if (errno != EINTR) return -1;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) {
        if (killedBy != nullptr) *killedBy = WTERMSIG(status);
        return 128 + WTERMSIG(status);
    }
    return -1;
}

bool& childrenEndWithParent()
{
    static bool on = false;
    return on;
}

namespace {

#ifdef __linux__
// The child asks the system for SIGTERM when the thread that started it ends, which
// posix_spawn has no attribute for. It is made as posix_spawn makes its children: by
// vfork, so nothing of this program is copied, with every signal held back until the
// exec (no handler of ours runs in the child). Between vfork and exec the child makes
// only system calls; everything it needs is prepared before. An exec that fails leaves
// its errno in `error`, which the child shares with this thread until it ends.
pid_t startEndingWithParent(const std::string& path, char* const* argv, int stdinFd, int stdoutFd,
                            const std::vector<int>& closeInChild, int stderrFd, const std::string& folder)
{
    // Taken before the vfork, so the child can compare it with its own getppid().
    const pid_t parent = ::getpid();
    const char* const dir = folder.empty() ? nullptr : folder.c_str();
    const int* const closing = closeInChild.data();
    const std::size_t closingCount = closeInChild.size();
    sigset_t all, before;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &before);
    // Volatile because the child changes it in shared memory, which the compiler cannot see from
    // the parent's path; it might otherwise take the value for 0 still.
    volatile int error = 0;
    const pid_t pid = ::vfork();
    if (pid == 0) {
        int failed = 0;
        // The death signal covers only a parent that ends after prctl. One that ended earlier has
        // left the child with a new parent, which the getppid comparison detects.
        if (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || ::getppid() != parent) failed = ESRCH;
        if (failed == 0 && stdinFd >= 0 && ::dup2(stdinFd, STDIN_FILENO) < 0) failed = errno;
        if (failed == 0 && stdoutFd >= 0 && ::dup2(stdoutFd, STDOUT_FILENO) < 0) failed = errno;
        if (failed == 0 && stderrFd >= 0 && ::dup2(stderrFd, STDERR_FILENO) < 0) failed = errno;
        // Closed after the dup2 calls, so a descriptor that also serves as a redirection has been
        // duplicated by then.
        for (std::size_t k = 0; k < closingCount; ++k) ::close(closing[k]);
        if (failed == 0 && dir != nullptr && ::chdir(dir) != 0) failed = errno;
        // The signal mask survives an exec, so it is restored first; the new program would
        // otherwise start with its signals blocked. execve returns only when it fails.
        if (failed == 0) {
            ::sigprocmask(SIG_SETMASK, &before, nullptr);
            ::execve(path.c_str(), argv, environ);
            failed = errno;
        }
        // _exit rather than exit: the child shares this program's memory, and exit would run its
        // atexit handlers and flush its stdio buffers.
        error = failed;
        ::_exit(127);
    }
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (pid < 0) return -1;
    // vfork holds this thread until the child has exec'd or ended, so error is final here. A child
    // that failed is reaped before -1 is returned, leaving no zombie.
    if (error != 0) {
        waitForChild(pid);
        return -1;
    }
    return pid;
}
#endif

}  // namespace

pid_t spawnProgram(const std::string& program, const std::vector<std::string>& args, int stdinFd,
                   int stdoutFd, const std::vector<int>& closeInChild, int stderrFd,
                   const std::string& folder)
{
    std::vector<char*> argv;
    // argv only points into program and args, which must stay unchanged until the start is done.
    // Program "ls" with args {"-l"} gives {"ls", "-l", nullptr}.
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

#ifdef __linux__
    if (childrenEndWithParent()) {
        // execve does not search PATH, so a bare name is resolved here; argv[0] keeps the name as
        // given.
        const std::string path = program.find('/') == std::string::npos ? findOnPath(program) : program;
        if (path.empty()) return -1;
        return startEndingWithParent(path, argv.data(), stdinFd, stdoutFd, closeInChild, stderrFd, folder);
    }
#endif
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdinFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdinFd, STDIN_FILENO);
    if (stdoutFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
    if (stderrFd >= 0) posix_spawn_file_actions_adddup2(&actions, stderrFd, STDERR_FILENO);
    // File actions run in the order they were added: redirect, close, then change folder, as in
    // startEndingWithParent.
    for (int fd : closeInChild) posix_spawn_file_actions_addclose(&actions, fd);
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());

    pid_t pid = 0;
    const bool searchPath = program.find('/') == std::string::npos;
    const int rc = searchPath
        ? ::posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ)
        : ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error number directly, so 0 means started.
    return rc == 0 ? pid : -1;
}

// The regular-file test is needed because X_OK on a folder only means that it may be entered.
bool isExecutableFile(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string findOnPath(const std::string& name)
{
    const char* pathVar = std::getenv("PATH");
    if (pathVar == nullptr) return {};
    const std::string dirs(pathVar);
    std::string::size_type start = 0;
    for (;;) {
        const std::string::size_type colon = dirs.find(':', start);
        std::string dir = dirs.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        // An empty PATH entry means the current folder: "/usr/bin::/bin" tries /usr/bin, then ".",
        // then /bin.
        if (dir.empty()) dir = ".";
        const std::string candidate = dir + "/" + name;
        if (isExecutableFile(candidate)) return candidate;
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    return {};
}

int runProgram(const std::string& program, const std::vector<std::string>& args,
               const std::string& stdinFile, const std::string& stdoutFile, int* killedBy)
{
    return runProgramIn(std::string(), program, args, stdinFile, stdoutFile, std::string(), killedBy);
}

int runProgramIn(const std::string& folder, const std::string& program,
                 const std::vector<std::string>& args, const std::string& stdinFile,
                 const std::string& stdoutFile, const std::string& stderrFile, int* killedBy)
{
    if (killedBy != nullptr) *killedBy = 0;
    // The redirections are opened here, not in the child, so a missing input file is
    // reported as "could not start" before anything runs.
    int inFd = -1;
    int outFd = -1;
    if (!stdinFile.empty()) {
        // O_CLOEXEC closes this descriptor at the exec, while the copy dup2 makes on the standard
        // number lacks the flag and stays open.
        inFd = ::open(stdinFile.c_str(), O_RDONLY | O_CLOEXEC);
        if (inFd < 0) return -1;
    }
    if (!stdoutFile.empty()) {
        // The output file is emptied before the start, so it ends up empty even when the program
        // cannot be started.
        outFd = ::open(stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (outFd < 0) {
            if (inFd >= 0) ::close(inFd);
            return -1;
        }
    }

    int errFd = -1;
    if (!stderrFile.empty()) {
        errFd = ::open(stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (errFd < 0) {
            if (inFd >= 0) ::close(inFd);
            if (outFd >= 0) ::close(outFd);
            return -1;
        }
    }

    // Whatever this program has buffered appears before the child's own output.
    std::cout.flush();
    std::fflush(nullptr);

    const pid_t pid = spawnProgram(program, args, inFd, outFd, {}, errFd, folder);
    // The child has its own duplicates by now, so closing these takes nothing from it.
    if (inFd >= 0) ::close(inFd);
    if (outFd >= 0) ::close(outFd);
    if (errFd >= 0) ::close(errFd);
    if (pid < 0) return -1;
    return waitForChild(pid, killedBy);
}

std::string findCompanionProgram(const std::string& name)
{
    if (name.empty()) return {};
    char self[PATH_MAX];
    // readlink adds no terminating null, so the string is built from the returned length.
    const ssize_t len = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (len > 0) {
        std::string path(self, static_cast<std::size_t>(len));
        const std::string::size_type slash = path.rfind('/');
        if (slash != std::string::npos) {
            const std::string beside = path.substr(0, slash + 1) + name;
            if (isExecutableFile(beside)) return beside;
        }
    }
    return findOnPath(name);
}

std::string findProgramBesideLibrary(const std::string& name)
{
    Dl_info info;
    // dladdr tells which loaded binary contains this function's address, and so where the library
    // lies, whichever program loaded it.
    if (name.empty() || ::dladdr(reinterpret_cast<const void*>(&findProgramBesideLibrary), &info) == 0 ||
        !info.dli_fname)
        return {};
    const std::string path = info.dli_fname;
    const std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    const std::string folder = path.substr(0, slash + 1);
    // For /opt/x/lib/libx.so this tries /opt/x/lib/NAME, then /opt/x/lib/../bin/NAME. PATH is not
    // consulted, unlike in findCompanionProgram.
    for (const std::string& candidate : {folder + name, folder + "../bin/" + name})
        if (isExecutableFile(candidate)) return candidate;
    return {};
}

}  // namespace platform
