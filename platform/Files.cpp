#include "platform/Platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace platform {

namespace {

// Folder part of a path ("" when the name has no folder) and the name part.
void splitPath(const std::string& path, std::string& folder, std::string& base)
{
    const std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos) {
        folder.clear();
        base = path;
    } else {
        folder = path.substr(0, slash + 1);   // keeps the slash ("/" for the root)
        base = path.substr(slash + 1);
    }
}

bool exists(const std::string& name)
{
    struct stat st;
    return ::stat(name.c_str(), &st) == 0;
}

// The mode a newly created file would get: 0666 less the process's umask.
mode_t defaultFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

bool copyFile(const std::string& from, const std::string& to)
{
    std::FILE* in = std::fopen(from.c_str(), "rb");
    if (in == nullptr) return false;
    AtomicFile out;
    if (!out.open(to)) {
        std::fclose(in);
        return false;
    }
    char buffer[65536];
    bool ok = true;
    for (;;) {
        const std::size_t got = std::fread(buffer, 1, sizeof buffer, in);
        if (got > 0 && std::fwrite(buffer, 1, got, out.file()) != got) {
            ok = false;
            break;
        }
        if (got < sizeof buffer) {
            ok = !std::ferror(in);
            break;
        }
    }
    std::fclose(in);
    if (!ok) {
        out.abandon();
        return false;
    }
    return out.commit();
}

std::string findFileCaseInsensitive(const std::string& name)
{
    if (name.empty() || exists(name)) return name;
    std::string folder, base;
    splitPath(name, folder, base);
    if (base.empty()) return name;

    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) return name;
    // Several entries may differ from the name only in case; the smallest in byte
    // order is taken so the choice does not depend on the order of the directory.
    std::string best;
    while (const dirent* entry = ::readdir(dir)) {
        if (::strcasecmp(entry->d_name, base.c_str()) != 0) continue;
        if (best.empty() || best.compare(entry->d_name) > 0) best = entry->d_name;
    }
    ::closedir(dir);
    return best.empty() ? name : folder + best;
}

AtomicFile::~AtomicFile() { abandon(); }

bool AtomicFile::open(const std::string& target)
{
    abandon();
    std::string folder, base;
    splitPath(target, folder, base);
    if (base.empty()) return false;

    std::string pattern = folder + "." + base + ".tmpXXXXXX";
    const int fd = ::mkstemp(&pattern[0]);
    if (fd < 0) return false;

    // mkstemp makes the file private (0600); the replaced file keeps the mode of the
    // file it replaces, a new one gets the usual mode of a created file.
    struct stat st;
    const mode_t mode = ::stat(target.c_str(), &st) == 0 ? (st.st_mode & 07777) : defaultFileMode();
    ::fchmod(fd, mode);

    file_ = ::fdopen(fd, "w");
    if (file_ == nullptr) {
        ::close(fd);
        ::unlink(pattern.c_str());
        return false;
    }
    target_ = target;
    temp_ = pattern;
    return true;
}

bool AtomicFile::commit()
{
    if (file_ == nullptr) return false;
    bool ok = std::fflush(file_) == 0 && !std::ferror(file_);
    ok = ok && ::fsync(::fileno(file_)) == 0;
    ok = (std::fclose(file_) == 0) && ok;
    file_ = nullptr;
    ok = ok && ::rename(temp_.c_str(), target_.c_str()) == 0;
    if (!ok) ::unlink(temp_.c_str());
    temp_.clear();
    target_.clear();
    return ok;
}

void AtomicFile::abandon()
{
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
    target_.clear();
}

}  // namespace platform
