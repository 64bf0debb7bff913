// Reading a file whole; replacing a file through a unique temporary beside it.

#include "minimizer/ReplaceFile.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#if defined(_WIN32)
#include <windows.h>
#include <io.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace minimizer {

namespace {

// Keeps the trailing separator, so a file name can be appended directly: "out/da.txt" gives
// "out/", and a bare "da.txt" gives an empty string.
std::string folderOf(const std::string& name)
{
    const std::string::size_type slash = name.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

std::string baseOf(const std::string& name)
{
    const std::string::size_type slash = name.find_last_of("/\\");
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

}  // namespace

bool readFileWhole(const std::string& name, std::string& text)
{
    // Binary mode keeps line endings as they are on disk, so the text matches the file byte for
    // byte.
    std::ifstream file(name, std::ios::binary);
    if (!file) return false;
    text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

#if defined(_WIN32)

bool replaceFileWhole(const std::string& name, const std::string& text)
{
    char temporary[MAX_PATH];
    const std::string folder = folderOf(name);
    // With 0 as its number argument this call also creates the empty file, which is why a failed
    // open below still has to delete it.
    if (GetTempFileNameA(folder.empty() ? "." : folder.c_str(), "kvx", 0, temporary) == 0) return false;
    HANDLE h = CreateFileA(temporary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        DeleteFileA(temporary);
        return false;
    }
    DWORD written = 0;
    // The count is cast to 32 bits; comparing written with the full size makes a longer text fail
    // instead of being cut short.
    bool ok = WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) != 0 &&
              written == text.size();
    ok = FlushFileBuffers(h) != 0 && ok;
    // The call stands before "&& ok" so the handle is closed even after a failed write; it was
    // opened without sharing, so the move needs it closed.
    ok = CloseHandle(h) != 0 && ok;
    ok = ok && MoveFileExA(temporary, name.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    if (!ok) DeleteFileA(temporary);
    return ok;
}

#else

bool replaceFileWhole(const std::string& name, const std::string& text)
{
    // Staying in the target's folder keeps the rename within one file system; mkstemp overwrites
    // the six X's in place.
    std::string temporary = folderOf(name) + "." + baseOf(name) + ".kelvix-XXXXXX";
    const int fd = ::mkstemp(&temporary[0]);
    if (fd < 0) return false;

    // mkstemp makes the file private; the output takes the mode of the file it replaces,
    // or the mode a newly created file would get.
    struct stat st;
    mode_t mode;
    if (::stat(name.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        // The mask can only be read by setting it, so it is put back at once; a mask of 022 gives
        // mode 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    bool ok = ::fchmod(fd, mode) == 0;

    const char* p = text.data();
    std::size_t left = text.size();
    while (ok && left > 0) {
        // write may take fewer bytes than asked, so the loop goes on from where it stopped.
        const ssize_t put = ::write(fd, p, left);
        if (put < 0) {
            ok = false;
            break;
        }
        p += put;
        left -= static_cast<std::size_t>(put);
    }
    // Synced before the rename, so the name is not switched to data that has yet to reach the
    // disk.
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && std::rename(temporary.c_str(), name.c_str()) == 0;
    if (!ok) ::unlink(temporary.c_str());
    return ok;
}

#endif

}  // namespace minimizer
