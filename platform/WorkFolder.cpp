// A private work folder beside a file (see WorkFolder.h).
#include "platform/WorkFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <vector>

#include "platform/Platform.h"

namespace platform {

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    // A slash at position 0 is a case of its own, since cutting there would give an empty name:
    // "/b.xyz" gives "/", while "a/b.xyz" gives "a".
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

namespace {

constexpr const char* kWorkFolderPrefix = ".clustertool-relax-";

// Removes a folder and the files in it (a work folder holds no folders).
void removeFolder(const std::string& path)
{
    if (DIR* d = ::opendir(path.c_str())) {
        while (dirent* e = ::readdir(d)) {
            if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
            ::unlink((path + "/" + e->d_name).c_str());
        }
        ::closedir(d);
    }
    ::rmdir(path.c_str());
}

}  // namespace

WorkFolder::WorkFolder(const std::string& besideFolder)
{
    std::string pattern = besideFolder + "/" + kWorkFolderPrefix + "XXXXXX";
    // mkdtemp overwrites the X's in place, so it needs a writable, zero-ended copy of the pattern.
    // When it fails, path_ stays empty and ok() is false.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data())) return;
    path_ = buf.data();
    // Without its lock the folder would look abandoned to another run, so it is given up at once.
    if (!lock_.tryAcquire(path_)) {
        removeFolder(path_);
        path_.clear();
    }
}

WorkFolder::~WorkFolder()
{
    if (!path_.empty()) removeFolder(path_);
}

void WorkFolder::removeAbandoned(const std::string& folder)
{
    constexpr long long kSettleSeconds = 5;
    const long long before = secondsNow() - kSettleSeconds;
    DIR* d = ::opendir(folder.c_str());
    if (!d) return;
    std::vector<std::string> abandoned;
    while (dirent* e = ::readdir(d)) {
        if (std::strncmp(e->d_name, kWorkFolderPrefix, std::strlen(kWorkFolderPrefix)) != 0) continue;
        const std::string path = folder + "/" + e->d_name;
        struct stat sb;
        // With the clock at 100, before is 95: a folder changed at 94 is a candidate, one changed
        // at 95 is not. lstat keeps symbolic links out.
        if (::lstat(path.c_str(), &sb) != 0 || !S_ISDIR(sb.st_mode) || sb.st_mtime >= before) continue;
        abandoned.push_back(path);
    }
    ::closedir(d);
    // Removal waits until the listing is closed, so no entry vanishes under readdir. A lock that
    // cannot be taken marks a folder in use, which stays.
    for (const std::string& path : abandoned) {
        FolderLock lock;
        if (lock.tryAcquire(path)) removeFolder(path);
    }
}

}  // namespace platform
