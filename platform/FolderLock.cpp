#include "platform/FolderLock.h"
#include "platform/Internal.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace platform {

namespace {

// The lock is an fcntl record lock on an open file description (F_OFD_SETLK), chosen
// for the three ways a folder is shared:
// - threads: OFD locks belong to the open file, not to the process, so two threads of
//   one program (search walkers, parallel relaxations) exclude each other as two
//   programs do, and closing another descriptor of the same file does not drop it;
// - programs: the system drops the lock when its holder ends, even by a crash or kill,
//   so a dead holder never blocks the folder;
// - NFS: fcntl locks are carried to the server by the network lock manager, while
//   flock locks were once local to each client (and are now only emulated with fcntl).
// Where the system lacks OFD locks the classic per-process fcntl lock is used.
int lockCommand(bool wait)
{
#ifdef F_OFD_SETLKW
    return wait ? F_OFD_SETLKW : F_OFD_SETLK;
#else
    return wait ? F_SETLKW : F_SETLK;
#endif
}

}  // namespace

int lockWholeFile(int fd, bool wait)
{
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;   // the whole file
    for (;;) {
        if (::fcntl(fd, lockCommand(wait), &fl) == 0) return 0;
        if (errno != EINTR) return errno;
    }
}

namespace {

std::string lockFilePath(const std::string& folder)
{
    std::string path = folder.empty() ? std::string(".") : folder;
    if (path.back() != '/') path += '/';
    return path + kFolderLockFile;
}

// This program's name as the system knows it, without its folder; blanks and control
// characters become '_', so the holder line stays one "PID PROGRAM" line.
std::string programName()
{
    std::string name;
#if defined(__GLIBC__)
    name = program_invocation_short_name;
#endif
    if (name.size() > 64) name.resize(64);
    for (char& c : name)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) c = '_';
    return name;
}

// The holder line of the lock file: written by the new holder right after it took the
// lock. A failure to write it costs only the name in a waiting program's message.
void writeHolder(int fd)
{
    const std::string line = std::to_string(static_cast<long long>(::getpid())) + " " + programName() + "\n";
    if (::ftruncate(fd, 0) != 0) return;
    const ssize_t put = ::pwrite(fd, line.data(), line.size(), 0);
    (void)put;
}

// Whether a lock conflicting with ours is on the file now (held by any open file
// description but fd's own).
bool lockIsTaken(int fd)
{
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
#ifdef F_OFD_GETLK
    const int command = F_OFD_GETLK;
#else
    const int command = F_GETLK;
#endif
    return ::fcntl(fd, command, &fl) == 0 && fl.l_type != F_UNLCK;
}

bool isRunning(long long pid)
{
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

}  // namespace

bool FolderLockHolder::isThisProcess() const { return pid == static_cast<long long>(::getpid()); }

std::optional<FolderLockHolder> folderLockHolder(const std::string& folder)
{
    const int fd = ::open(lockFilePath(folder).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    char text[128];
    ssize_t got = -1;
    const bool taken = lockIsTaken(fd);
    if (taken) got = ::pread(fd, text, sizeof text - 1, 0);
    ::close(fd);
    if (!taken || got <= 0) return std::nullopt;
    text[got] = '\0';
    char* end = nullptr;
    const long long pid = std::strtoll(text, &end, 10);
    if (end == text || *end != ' ') return std::nullopt;
    const char* name = end + 1;
    const char* nameEnd = std::strchr(name, '\n');
    if (!nameEnd || !isRunning(pid)) return std::nullopt;
    FolderLockHolder holder;
    holder.pid = pid;
    holder.program.assign(name, nameEnd);
    return holder;
}

FolderLock::~FolderLock() { release(); }

bool FolderLock::acquire(const std::string& folder, const std::function<void()>& onWait,
                         std::string* why)
{
    return take(folder, true, onWait, why);
}

bool FolderLock::tryAcquire(const std::string& folder, std::string* why)
{
    return take(folder, false, {}, why);
}

bool FolderLock::take(const std::string& folder, bool wait, const std::function<void()>& onWait,
                      std::string* why)
{
    release();
    const std::string path = lockFilePath(folder);
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (why) *why = path + ": " + std::strerror(errno);
        return false;
    }
    int err = lockWholeFile(fd, false);
    if ((err == EAGAIN || err == EACCES) && wait) {
        if (onWait) onWait();
        err = lockWholeFile(fd, true);
    }
    if (err != 0) {
        if (why)
            *why = (err == EAGAIN || err == EACCES) ? path + ": held by another program"
                                                    : path + ": " + std::strerror(err);
        ::close(fd);
        return false;
    }
    writeHolder(fd);
    fd_ = fd;
    acquiredAt_ = static_cast<long long>(std::time(nullptr));
    return true;
}

void FolderLock::release()
{
    if (fd_ >= 0) {
        ::close(fd_);   // closing the descriptor drops the lock
        fd_ = -1;
    }
}

}  // namespace platform
