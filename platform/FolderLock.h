#pragma once
// The folder lock: one exclusive advisory lock on the file "clusterlab.lock" in a
// folder, taken by every program of ours around the optimisation round trip and around
// every read-compare-write of TabPot.dat, so viewers, kelvix runs and searches can share
// one folder without losing a record.

#include <functional>
#include <optional>
#include <string>

namespace platform {

// Name of the lock file inside the locked folder.
constexpr const char* kFolderLockFile = "clusterlab.lock";

// Who holds a folder's lock, as the holder wrote it into the lock file when it took it:
// "PID PROGRAM" and a line end (the program's name without its folder).
struct FolderLockHolder {
    long long pid = 0;
    std::string program;
    bool isThisProcess() const;   // a thread of this very program holds it
};

// The holder of folder's lock while the lock is held and its holder still runs; nothing
// when it is free or the lock file names no running program (a program that writes no
// name, or one whose line is not written yet).
// (It opens and closes the lock file: where the system lacks open-file-description locks,
// that close would drop a lock this process holds on it, so ask only while waiting.)
std::optional<FolderLockHolder> folderLockHolder(const std::string& folder);

class FolderLock {
public:
    FolderLock() = default;
    ~FolderLock();                                  // releases a held lock
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Takes the lock of folder ("" or "." = the current folder), blocking until it is
    // free, and writes this program's pid and name into the lock file (see
    // folderLockHolder), so a program that has to wait can say who it waits for. When another holder has it, onWait (if given) is called once before waiting.
    // False when the lock file cannot be opened or locked; *why then says why.
    bool acquire(const std::string& folder, const std::function<void()>& onWait = {},
                 std::string* why = nullptr);
    // As acquire, but returns false at once (why = "held by another program") when the
    // lock is taken.
    bool tryAcquire(const std::string& folder, std::string* why = nullptr);
    void release();
    bool held() const { return fd_ >= 0; }
    // When the held lock was taken, in seconds since the epoch: a file of ours last
    // changed before then was left by a writer that no longer runs.
    long long acquiredAt() const { return acquiredAt_; }

private:
    bool take(const std::string& folder, bool wait, const std::function<void()>& onWait,
              std::string* why);
    int fd_ = -1;
    long long acquiredAt_ = 0;
};

}  // namespace platform
