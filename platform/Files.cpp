/*
 * Copies, compares, classifies and writes files, and carries whole texts over standard input and
 * output. Named files are replaced through AtomicFile: open() makes a temporary beside the target,
 * the caller writes to file(), and commit() syncs it and renames it over the target, while
 * abandon() or the destructor removes it. copyFile and writeFileAtomically both take that path, so
 * a failure before the rename leaves the old file as it was. Symbolic links are followed before
 * the temporary is placed, so a link stays a link and the file it leads to is replaced. Failures
 * come back as return values with an optional reason text, not as exceptions.
 */
#include "platform/Platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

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
        // folder + base always gives the path back: "a/b/c.txt" splits into "a/b/" and "c.txt",
        // and a path ending in a slash leaves base empty, which callers test for.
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
    // umask() can only be read by setting it, so it is set to 0 and put back at once. With a mask
    // of 022 the result is 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

// Copies the bytes only; the mode comes from AtomicFile::open. The source is opened first, so a
// missing source never touches the target.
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
        // A short read means end of file or an error, and only ferror tells them apart. A file of
        // exactly 65536 bytes fills the first read, and the second returns 0 and ends the loop.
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

// Only the last part of the path is matched without regard to case; the folder must be spelled as
// it is on disk. With no match the name comes back unchanged, so the caller's own open reports the
// failure.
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

// Follows the links in the last part of the path. A path that is no link, or does not exist yet,
// is returned as it stands; an unreadable link or too long a chain gives back the original path.
std::string resolveLinks(const std::string& path)
{
    std::string current = path;
    // 40 steps, the limit the system itself allows a chain of links.
    for (int step = 0; step < 40; ++step) {
        struct stat st;
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
        // One byte more than the link's reported length: if readlink fills the buffer, the target
        // may have been cut off and is not used. Some file systems report a length of 0, hence the
        // 4096.
        std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
        const ssize_t got = ::readlink(current.c_str(), &target[0], target.size());
        if (got <= 0 || static_cast<std::size_t>(got) >= target.size()) return path;
        target.resize(static_cast<std::size_t>(got));
        // A relative target counts from the folder holding the link, not from the working
        // directory: "d/link" pointing to "x" becomes "d/x".
        if (target[0] != '/') {
            std::string folder, base;
            splitPath(current, folder, base);
            target = folder + target;
        }
        current = target;
    }
    return path;
}

// Reads the descriptor directly until end of input, past any buffer of stdin or std::cin. Input of
// exactly limit bytes is accepted, and *text is set only on success.
bool readStandardInput(std::size_t limit, std::string* text, std::string* why)
{
    std::string out;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            if (why) *why = std::strerror(errno);
            return false;
        }
        if (got == 0) break;
        if (out.size() + static_cast<std::size_t>(got) > limit) {
            if (why) *why = "larger than " + std::to_string(limit) + " bytes";
            return false;
        }
        out.append(buffer, static_cast<std::size_t>(got));
    }
    *text = std::move(out);
    return true;
}

// Text already waiting in stdout's buffer is flushed first, since write() goes around that buffer
// and would otherwise overtake it. The loop continues after partial writes.
bool writeStandardOutput(const std::string& text, std::string* why)
{
    if (std::fflush(stdout) != 0) {
        if (why) *why = std::strerror(errno != 0 ? errno : EIO);
        return false;
    }
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t put = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            if (why) *why = std::strerror(put < 0 ? errno : EIO);
            return false;
        }
        done += static_cast<std::size_t>(put);
    }
    return true;
}

// Fills closed standard descriptors so that a file opened later cannot get number 0, 1 or 2 and
// receive the program's messages. Standard output gets a read-only descriptor, so writing to it
// fails and is reported instead of vanishing.
void guardStandardStreams()
{
    // Opened in order, each open takes the lowest free number: the closed one.
    const struct {
        int number;
        int flags;
    } streams[] = {{STDIN_FILENO, O_RDONLY}, {STDOUT_FILENO, O_RDONLY}, {STDERR_FILENO, O_WRONLY}};
    for (const auto& s : streams) {
        if (::fcntl(s.number, F_GETFD) != -1 || errno != EBADF) continue;
        const int fd = ::open("/dev/null", s.flags);
        if (fd >= 0 && fd != s.number) {
            ::dup2(fd, s.number);
            ::close(fd);
        }
    }
}

// Ends the use of stdout and tells whether all its text got out. error is 0 for success, an errno
// value for a known reason and -1 for a loss whose reason is unknown.
bool closeStandardOutput(std::string* why)
{
    const bool lostBefore = std::ferror(stdout) != 0;
    errno = 0;
    int error = std::fflush(stdout) != 0 ? (errno != 0 ? errno : EIO) : 0;
    if (error == 0 && lostBefore) {
        // An earlier flush lost text and its reason is gone with it; a write of nothing
        // asks the descriptor again (a device such as /dev/full, a descriptor that takes
        // no writes, say so; a full disk does not).
        errno = 0;
        error = ::write(STDOUT_FILENO, "", 0) < 0 && errno != 0 ? errno : -1;
    }
    errno = 0;
    if (std::fclose(stdout) != 0 && error == 0) error = errno != 0 ? errno : EIO;
    if (error == 0) return true;
    if (why) *why = error > 0 ? std::strerror(error) : "a write to it failed";
    return false;
}

FileStamp fileStamp(const std::string& path)
{
    FileStamp stamp;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return stamp;
    stamp.exists = true;
    stamp.device = static_cast<unsigned long long>(st.st_dev);
    stamp.inode = static_cast<unsigned long long>(st.st_ino);
    stamp.size = static_cast<long long>(st.st_size);
    stamp.modifiedSeconds = static_cast<long long>(st.st_mtim.tv_sec);
    stamp.modifiedNanoseconds = static_cast<long long>(st.st_mtim.tv_nsec);
    return stamp;
}

namespace {

// A path's final file as one absolute name in lower case: links followed, the folder
// resolved where it exists ("." and ".." and links inside it gone).
std::string foldedResolvedPath(const std::string& path)
{
    // Only the folder goes through realpath, because the file itself need not exist yet. If the
    // folder does not exist either, the name is made absolute from the working directory.
    std::string folder, base;
    splitPath(resolveLinks(path), folder, base);
    std::string where;
    char resolved[PATH_MAX];
    if (::realpath(folder.empty() ? "." : folder.c_str(), resolved)) {
        where = resolved;
    } else {
        if (folder.empty() || folder[0] != '/') {
            char cwd[PATH_MAX];
            if (::getcwd(cwd, sizeof cwd)) where = std::string(cwd) + "/";
        }
        where += folder;
    }
    if (where.empty() || where.back() != '/') where += '/';
    std::string name = where + base;
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

}  // namespace

// Device and inode catch hard links and differing spellings of existing files. The folded names
// cover files not yet created, and also make "Data.txt" and "data.txt" in one folder count as the
// same file.
bool namesOneFile(const std::string& a, const std::string& b)
{
    if (a.empty() || b.empty()) return false;
    struct stat sa, sb;
    if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino)
        return true;
    return foldedResolvedPath(a) == foldedResolvedPath(b);
}

bool isReadOnlyFile(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return false;
    // The mode bits are tested as well as access(), because a process with root rights passes
    // access() even on a file without write bits. A missing file is not read-only.
    return (st.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0;
}

AtomicFile::~AtomicFile() { abandon(); }

// An empty result means no objection, which includes a path that does not exist. Renaming over a
// device or pipe would replace it with a plain file, so those are refused.
std::string outputRefusal(const std::string& path, int* error)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return std::string();
    if (error) *error = S_ISDIR(st.st_mode) ? EISDIR : ENOTSUP;
    return S_ISDIR(st.st_mode) ? "is a folder, not a file" : "is not a regular file (a device, a pipe or a socket)";
}

bool AtomicFile::open(const std::string& name)
{
    // Reusing the object drops an unfinished earlier file and its temporary.
    abandon();
    error_ = 0;
    refusal_.clear();
    const std::string target = resolveLinks(name);
    std::string folder, base;
    splitPath(target, folder, base);
    if (base.empty()) {
        error_ = EISDIR;
        refusal_ = "is a folder, not a file";
        return false;
    }
    refusal_ = outputRefusal(target, &error_);
    if (!refusal_.empty()) return false;

    // The temporary lies in the target's own folder because rename() cannot cross file systems.
    // removeStaleTemporaries recognises this name pattern, so the two must change together.
    std::string pattern = folder + "." + base + ".tmpXXXXXX";
    const int fd = ::mkstemp(&pattern[0]);
    if (fd < 0) {
        error_ = errno;
        return false;
    }

    // mkstemp makes the file private (0600); the replaced file keeps the mode of the
    // file it replaces, a new one gets the usual mode of a created file.
    struct stat st;
    const mode_t mode = ::stat(target.c_str(), &st) == 0 ? (st.st_mode & 07777) : defaultFileMode();
    ::fchmod(fd, mode);

    file_ = ::fdopen(fd, "w");
    if (file_ == nullptr) {
        error_ = errno;
        ::close(fd);
        ::unlink(pattern.c_str());
        return false;
    }
    target_ = target;
    temp_ = pattern;
    return true;
}

// Returns true when the step failed, the reverse of its argument. It must be called right after
// the step, while errno still belongs to it.
bool AtomicFile::fail(bool stepOk)
{
    // The first failure's errno is kept: the later steps only clean up.
    if (!stepOk && error_ == 0) error_ = errno != 0 ? errno : EIO;
    return !stepOk;
}

// Once the file is closed, a second call returns true as long as the temporary is still there, so
// a caller may finish first and commit later.
bool AtomicFile::finishWriting()
{
    if (file_ == nullptr) return !temp_.empty();
    bool ok = !fail(std::fflush(file_) == 0 && !std::ferror(file_));
    // The data must reach the disk before the rename; otherwise a crash could leave the target's
    // name on an incomplete file.
    ok = ok && !fail(::fsync(::fileno(file_)) == 0);
    // fclose stands before "&& ok" so that the stream is closed even after a failed flush or sync.
    ok = !fail(std::fclose(file_) == 0) && ok;
    file_ = nullptr;
    if (!ok) abandon();
    return ok;
}

bool AtomicFile::commit()
{
    if (temp_.empty()) return false;
    bool ok = finishWriting();
    // What took the target's place while the temporary was written is not replaced either.
    if (ok) {
        int error = 0;
        refusal_ = outputRefusal(target_, &error);
        if (!refusal_.empty() && error_ == 0) error_ = error;
        ok = refusal_.empty();
    }
    ok = ok && !fail(::rename(temp_.c_str(), target_.c_str()) == 0);
    // If finishWriting failed, abandon() has already emptied temp_ and there is nothing left to
    // unlink.
    if (!ok && !temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
    target_.clear();
    return ok;
}

// May be called at any time and repeatedly. After a successful commit temp_ is empty, so the
// destructor leaves the finished file alone. error_ and refusal_ are kept, so the cause can still
// be read afterwards.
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

bool writeFileAtomically(const std::string& path, const std::string& text, std::string* why, int* error)
{
    const auto fail = [&](const std::string& what, int number) {
        if (why) *why = path + ": " + what;
        if (error) *error = number != 0 ? number : EIO;
        return false;
    };
    if (path.empty()) return fail("no file name given", EISDIR);
    if (path.back() == '/') return fail("is a folder, not a file", EISDIR);
    const auto reason = [](int number) { return number ? std::string(" (") + std::strerror(number) + ")" : std::string(); };
    AtomicFile out;
    if (!out.open(path)) {
        if (!out.refusal().empty()) return fail(out.refusal(), out.lastError());
        return fail("cannot be written: no temporary file in its folder" + reason(out.lastError()), out.lastError());
    }
    if (std::fwrite(text.data(), 1, text.size(), out.file()) != text.size()) {
        // Saved before abandon(), whose fclose and unlink may change errno.
        const int number = errno;
        out.abandon();
        return fail("write failed" + reason(number), number);
    }
    if (!out.commit()) {
        if (!out.refusal().empty()) return fail(out.refusal(), out.lastError());
        return fail("write failed" + reason(out.lastError()), out.lastError());
    }
    return true;
}

// Opening with "wb" empties an existing file at once, so a failed write leaves it truncated or
// partial. It needs no temporary in the folder.
bool writeFileNotAtomically(const std::string& path, const std::string& text, std::string* why)
{
    errno = 0;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        if (why) *why = path + ": cannot be written (" + std::strerror(errno != 0 ? errno : EIO) + ")";
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    const int error = errno;
    const bool closed = std::fclose(f) == 0;
    if (written && closed) return true;
    if (why) *why = path + ": write failed (" + std::strerror(error != 0 ? error : EIO) + ")";
    return false;
}

// Removes leftover temporaries whose original name ours() accepts and whose last change is
// strictly earlier than before; returns how many were deleted. A folder that cannot be opened
// gives 0.
int removeStaleTemporaries(const std::string& folder, const std::function<bool(const std::string& name)>& ours,
                           long long before)
{
    const std::string dir = folder.empty() ? std::string(".") : folder;
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) return 0;
    // AtomicFile's temporaries are ".<name>.tmp" and six characters of mkstemp.
    static const std::string kTmp = ".tmp";
    int removed = 0;
    while (const dirent* e = ::readdir(d)) {
        const std::string entry = e->d_name;
        // The shortest match has a one-character name: 1 + 4 + 6 + 1 = 12 characters.
        if (entry.size() < 1 + kTmp.size() + 6 + 1 || entry[0] != '.') continue;
        // For ".run.log.tmpAb12Cd", 18 characters long, at is 18 - 6 - 4 = 8, and ours() is given
        // the 7 characters "run.log".
        const std::size_t at = entry.size() - 6 - kTmp.size();
        if (entry.compare(at, kTmp.size(), kTmp) != 0) continue;
        if (!ours(entry.substr(1, at - 1))) continue;
        const std::string path = dir + "/" + entry;
        struct stat st;
        // lstat does not follow links, so a symbolic link with a matching name is left in place.
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (static_cast<long long>(st.st_mtime) >= before) continue;
        if (::unlink(path.c_str()) == 0) ++removed;
    }
    ::closedir(d);
    return removed;
}

long long secondsNow() { return static_cast<long long>(std::time(nullptr)); }

std::string hostName()
{
    char name[256] = {};
    // A name that fills the buffer may come without its end: cut it there.
    if (::gethostname(name, sizeof name - 1) != 0) return std::string();
    return name;
}

// Links are followed, so a link leading nowhere counts as missing. *error is written only for
// unknown, for example when a folder on the way may not be searched.
FileKind fileKind(const std::string& path, std::string* error)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return FileKind::missing;
        if (error) *error = std::strerror(errno);
        return FileKind::unknown;
    }
    if (S_ISREG(st.st_mode)) return FileKind::regular;
    if (S_ISDIR(st.st_mode)) return FileKind::folder;
    return FileKind::other;
}

}  // namespace platform
