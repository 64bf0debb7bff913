// A text file written line by line (see LineFile.h).
#include "platform/LineFile.h"

#include <cerrno>
#include <cstring>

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

bool LineFile::open(const std::string& path, std::string* why)
{
    close();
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
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) return failed(path, errno, why);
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
