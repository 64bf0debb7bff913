#pragma once
// Desktop and POSIX facilities of the viewer, behind small functions so that another
// platform replaces only this folder. Nothing here depends on the rest of the program.

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// ---- file-open dialog ----------------------------------------------------------------
// With a display and zenity present: `zenity --file-selection` (started directly, no
// shell; filter such as "LJ*.*" becomes its file filter). Otherwise asks on the console
// for a path; an empty line or the end of input cancels. Returns the full path or nothing.
std::optional<std::string> openFileDialog(const char* filter);

// ---- console ---------------------------------------------------------------------------
// Waits for one key without echo when standard input is a terminal; returns at once
// when standard input is not a terminal or is at its end.
void waitForKey();

// Reads one whitespace-delimited integer from standard input. Returns nothing at the end
// of input; a token that is not an integer is consumed (the rest of its line is dropped)
// and reported as nothing with notNumber set.
std::optional<int> readInt(bool* notNumber = nullptr);

void sleepMilliseconds(int milliseconds);

// ---- programs ---------------------------------------------------------------------------
// Runs program directly (no shell) with standard input from stdinFile and, when
// stdoutFile is not empty, standard output to stdoutFile; waits for it. Returns its exit
// status, or -1 when it could not be started (or the redirection files not opened). A
// program killed by a signal gives 128 + the signal number, as shells report it; when
// killedBy is given it receives that signal number (0 for a program that exited), so a
// caller can tell "exit status 139" from "killed by signal 11".
int runProgram(const std::string& program, const std::vector<std::string>& args,
               const std::string& stdinFile, const std::string& stdoutFile,
               int* killedBy = nullptr);

// As runProgram, with the program started in folder (its working directory) and, when
// stderrFile is not empty, its standard error going there; the redirection files are
// named as seen from the caller's working directory.
int runProgramIn(const std::string& folder, const std::string& program,
                 const std::vector<std::string>& args, const std::string& stdinFile,
                 const std::string& stdoutFile, const std::string& stderrFile = std::string(),
                 int* killedBy = nullptr);

// The program `name` in the folder of the running executable, else the one found on
// PATH; empty when neither exists.
std::string findCompanionProgram(const std::string& name);

// The program `name` beside the binary that holds this code (a shared library or the
// program itself), or in the bin/ folder beside that binary's folder (an installed
// library in lib/); empty when neither is there.
std::string findProgramBesideLibrary(const std::string& name);

// ---- process limits and environment ------------------------------------------------------
// How many bytes of address space the process may still map under its limit (ulimit -v):
// the limit less what is mapped now. Nothing when there is no such limit (or what is
// mapped cannot be told).
std::optional<unsigned long long> addressSpaceRoom();

// The address space the stack of a new thread takes (the stack limit, ulimit -s).
unsigned long long threadStackBytes();

// Sets an environment variable of this process (and the programs it starts) to value,
// unless it is set already: the user's own setting wins.
void setEnvironmentDefault(const std::string& name, const std::string& value);

// ---- files -------------------------------------------------------------------------------
// What a path names, symbolic links followed. Only a regular file is read: a folder
// cannot be, a FIFO would block, and a device such as /dev/zero never ends.
enum class FileKind { regular, missing, folder, other, unknown };

// The kind of file at path; for unknown (the path cannot be looked at, a link going
// round in a circle) *error, when given, holds the system's reason.
FileKind fileKind(const std::string& path, std::string* error = nullptr);

// Plain copy, replacing the destination. False on failure.
bool copyFile(const std::string& from, const std::string& to);

// `name` itself when it exists; otherwise the entry of its folder whose name equals it
// ignoring letter case; otherwise `name` unchanged (so the caller's open fails as usual).
std::string findFileCaseInsensitive(const std::string& name);

// The file a path finally names: symbolic links are followed (relative links from the
// folder of the link) until a name that is not a link, which need not exist yet. The
// path itself when it is no link or the links go round in a circle.
std::string resolveLinks(const std::string& path);

// Whether two names may be one file, so that writing one empties the other: the same
// file (device and inode) when both exist; or, whether they exist or not, the same path
// once links are followed and the folder is resolved, ignoring letter case (the
// viewer's lookup finds TabPot.dat as tabpot.dat, and a case-insensitive file system
// makes them one).
bool namesOneFile(const std::string& a, const std::string& b);

// True when the file exists and cannot be replaced by this program: it is not writable
// for us, or no one has write permission on it (which also holds back the superuser, so
// a table the user made read-only stays untouched).
bool isReadOnlyFile(const std::string& path);

// What tells one version of a file from the next without reading it: the file it is
// (a file replaced by renaming a new one over it is another file), its size and its
// modification time to the nanosecond. `exists` is false when the path names nothing.
struct FileStamp {
    bool exists = false;
    unsigned long long device = 0, inode = 0;
    long long size = 0, modifiedSeconds = 0, modifiedNanoseconds = 0;
    bool operator==(const FileStamp& o) const
    {
        return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
               modifiedSeconds == o.modifiedSeconds && modifiedNanoseconds == o.modifiedNanoseconds;
    }
    bool operator!=(const FileStamp& o) const { return !(*this == o); }
};

// The stamp of the file a path names (links followed).
FileStamp fileStamp(const std::string& path);

// The whole of standard input, read to its end, of at most `limit` bytes (a larger
// input is refused once the limit is passed, so a source without end cannot fill the
// memory). False with *why holding the reason.
bool readStandardInput(std::size_t limit, std::string* text, std::string* why);

// Writes text to standard output in one piece (after what the program printed there
// before) and flushes it. False with *why holding the system's reason.
bool writeStandardOutput(const std::string& text, std::string* why);

// Gives each of standard input, output and error that the program was started without
// (closed, `>&-`) a stand-in on its number, so the first file the program opens does not
// take that number (a report printed to a closed standard output would land in that
// file): input reads nothing, output takes no write (so closeStandardOutput reports it),
// error takes and drops every line. A program's first step.
void guardStandardStreams();

// A program's last step: flushes standard output, checks whether anything written to it
// was lost (a full disk, a device such as /dev/full, a closed standard output) and closes
// it. False with *why holding the system's reason. Nothing may print to standard output
// after it.
bool closeStandardOutput(std::string* why);


// Why path (links followed) cannot be a file our writers replace: "is a folder, not a
// file", or, for a device, a FIFO or a socket, "is not a regular file (a device, a pipe
// or a socket)": a rename would put a regular file in the place of the device (as root,
// of /dev/full itself), and none of those is ours to replace. Empty when path names a
// regular file or nothing yet. *error (when given) receives EISDIR for a folder,
// ENOTSUP for the others.
std::string outputRefusal(const std::string& path, int* error = nullptr);

// Writes a file by writing a temporary file in the same folder and renaming it over the
// target on commit, so a failed or interrupted write keeps the previous file whole. A
// target that is a symbolic link is written through to the file it names (temporary and
// rename in that file's folder), so a file shared by several folders stays shared. A
// target that is no regular file (outputRefusal) is refused by open and, should one take
// its place meanwhile, by commit.
class AtomicFile {
public:
    AtomicFile() = default;
    ~AtomicFile();                       // abandons an uncommitted temporary file
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    bool open(const std::string& target);   // false when the temporary cannot be created
    std::FILE* file() const { return file_; }
    // Flushes the temporary to the disk and closes it, leaving the target as it was: a
    // caller that replaces two files together writes both first, then renames them.
    // False on any failure (the temporary is then removed).
    bool finishWriting();
    bool commit();                           // finish writing if need be, rename; false on any failure
    void abandon();                          // close and remove the temporary
    // errno of the last failed open or commit (0 when none failed).
    int lastError() const { return error_; }
    // What outputRefusal said of the target when open or commit refused it for what it
    // is (a folder, a device, a FIFO, a socket); empty otherwise.
    const std::string& refusal() const { return refusal_; }

private:
    bool fail(bool stepOk);
    int error_ = 0;
    std::string refusal_;
    std::string target_;
    std::string temp_;
    std::FILE* file_ = nullptr;
};

// The one whole-file writer (text or the bytes of a picture): text goes to path through
// AtomicFile, so a failure keeps the previous file whole. False with *why ("<path>: <what
// went wrong>") when the name holds no file we may replace (empty, a folder, a device, a
// FIFO, a socket: see outputRefusal) or the write fails; *error (when given) then holds
// the system's error number (EISDIR for a name that holds no file, ENOTSUP for a device,
// FIFO or socket).
bool writeFileAtomically(const std::string& path, const std::string& text, std::string* why,
                         int* error = nullptr);

// A plain write in place, for scratch files in a private folder of ours (a run's input
// for kelvix) where nobody keeps the file and the cost of a flush to the disk buys
// nothing. A failure may leave a part of the file. False with *why as above.
bool writeFileNotAtomically(const std::string& path, const std::string& text, std::string* why = nullptr);

// Removes the temporary files AtomicFile left behind in folder for the targets whose
// name `ours` accepts (".<name>.tmpXXXXXX"), when they were last changed before
// `before` (seconds since the epoch): a writer that was killed leaves its temporary,
// and none of ours writes those targets without the lock the caller holds. Returns how
// many were removed.
int removeStaleTemporaries(const std::string& folder, const std::function<bool(const std::string& name)>& ours,
                           long long before);

// Seconds since the epoch, for comparing with a file's time of change.
long long secondsNow();

// The name of this machine ("" when it cannot be had), for the logs of long runs.
std::string hostName();

// ---- the children of this program ------------------------------------------------------
// When set, every program started from here on gets the signal SIGTERM once the thread
// that started it ends (a killed parent included), so no child runs on with no one to
// wait for it. Off by default; clustertool sets it for the programs it starts.
bool& childrenEndWithParent();

}  // namespace platform
