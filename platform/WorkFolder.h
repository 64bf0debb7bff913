#pragma once
// A private work folder beside a file, for work that must not meet the user's files
// (kelvix's runs for clustertool relax and the library's relax, the library's pictures).

#include <string>

#include "platform/FolderLock.h"

namespace platform {

// The folder part of a path ("." for a bare name).
std::string folderOf(const std::string& path);

// A private folder beside the file, removed with everything in it when done. Its own
// folder lock is held while it exists, so a later run can tell the folder of a run
// that was killed (its lock is free, the system dropped it with the process) from the
// folder of a run under way.
class WorkFolder {
public:
    explicit WorkFolder(const std::string& besideFolder);
    ~WorkFolder();
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    bool ok() const { return !path_.empty(); }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    const std::string& path() const { return path_; }

    // Removes the work folders in folder that runs killed before their end left behind:
    // those whose lock is free. A folder made in the last few seconds is left alone, as
    // its run may not have taken its lock yet.
    static void removeAbandoned(const std::string& folder);

private:
    std::string path_;
    FolderLock lock_;   // released after the folder is gone
};

}  // namespace platform
