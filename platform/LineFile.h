#pragma once
// A text file written line by line as a program goes (a log that another program may
// follow while it grows): each line reaches the file before writeLine returns, so a
// crash loses at most the line being written. Nothing of ours keeps such a file as a
// result, so it is written in place, not atomically. Its writer holds an exclusive
// advisory lock on it while it is open, so two programs never write one file into each
// other's lines; readers (tail -f) need no lock.

#include <cstdio>
#include <string>

namespace platform {

class LineFile {
public:
    LineFile() = default;
    ~LineFile();
    LineFile(const LineFile&) = delete;
    LineFile& operator=(const LineFile&) = delete;

    // Creates the file, or empties one that exists, once it holds the file's lock (kept
    // until close). False with *why ("<path>: <reason>") when the path names a folder, a
    // FIFO or a device, or the file cannot be written; a file another open LineFile holds
    // (of this program or another) is left as it is, with *heldElsewhere set when given.
    bool open(const std::string& path, std::string* why, bool* heldElsewhere = nullptr);
    bool isOpen() const { return file_ != nullptr; }

    // Writes line and a newline and flushes them. False with *why on a failed write
    // (a full disk); the file stays open for the caller to close.
    bool writeLine(const std::string& line, std::string* why);

    // False with *why when the last data could not be written.
    bool close(std::string* why = nullptr);

private:
    std::string path_;
    std::FILE* file_ = nullptr;
};

}  // namespace platform
