#include "platform/FolderLock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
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

int setLock(int fd, bool wait)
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

}  // namespace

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
    std::string path = folder.empty() ? std::string(".") : folder;
    if (path.back() != '/') path += '/';
    path += kFolderLockFile;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (why) *why = path + ": " + std::strerror(errno);
        return false;
    }
    int err = setLock(fd, false);
    if ((err == EAGAIN || err == EACCES) && wait) {
        if (onWait) onWait();
        err = setLock(fd, true);
    }
    if (err != 0) {
        if (why)
            *why = (err == EAGAIN || err == EACCES) ? path + ": held by another program"
                                                    : path + ": " + std::strerror(err);
        ::close(fd);
        return false;
    }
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
