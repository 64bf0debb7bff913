// A text file written line by line (see LineFile.h).
#include "platform/LineFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/Internal.h"
#include "platform/Platform.h"

namespace platform {

namespace {

bool failed(const std::string& path, int error, std::string* why)
{
    if (why) *why = path + ": " + std::strerror(error);
    return false;
}

}  // namespace

LineFile::~LineFile()
{
    close();
}

bool LineFile::open(const std::string& path, std::string* why, bool* heldElsewhere)
{
    close();
    if (heldElsewhere) *heldElsewhere = false;
    if (path.empty()) {
        if (why) *why = "no file name";
        return false;
    }
    // Opening a FIFO for writing waits for a reader, and a device is no file to keep; a
    // folder fails to open below.
    if (fileKind(path) == FileKind::other) {
        if (why) *why = path + ": is not a regular file (a device, a pipe or a socket)";
        return false;
    }
    // Opened without emptying it: the file is emptied only once its lock is ours, so a
    // log another run is writing keeps every line.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return failed(path, errno, why);
    const int err = lockWholeFile(fd, false);
    if (err != 0) {
        ::close(fd);
        if (err == EAGAIN || err == EACCES) {
            if (heldElsewhere) *heldElsewhere = true;
            if (why) *why = path + ": is written by another run (its lock is held)";
            return false;
        }
        return failed(path, err, why);
    }
    if (::ftruncate(fd, 0) != 0) {
        const int e = errno;
        ::close(fd);
        return failed(path, e, why);
    }
    file_ = ::fdopen(fd, "w");
    if (!file_) {
        const int e = errno;
        ::close(fd);
        return failed(path, e, why);
    }
    path_ = path;
    return true;
}

bool LineFile::writeLine(const std::string& line, std::string* why)
{
    if (!file_) {
        if (why) *why = "the file is not open";
        return false;
    }
    errno = 0;
    if (std::fputs(line.c_str(), file_) < 0 || std::fputc('\n', file_) == EOF || std::fflush(file_) != 0)
        return failed(path_, errno ? errno : EIO, why);
    return true;
}

bool LineFile::close(std::string* why)
{
    if (!file_) return true;
    errno = 0;
    const bool ok = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!ok) return failed(path_, errno ? errno : EIO, why);
    return true;
}

}  // namespace platform
