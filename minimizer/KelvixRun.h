#pragma once
// Running kelvix itself on a cluster, as clustertool relax does for each file: a private
// work folder beside the file (its own folder lock held while it exists), a copy of the
// cluster under a short name (kelvix takes at most 15 characters of name), its own
// standard input and trace file, and the start and final energy, passes and evaluations
// read from the trace. kelvix keeps its state in process-wide counters, so a process per
// run keeps the runs apart, and a fatal input error ends that one run only.

#include <string>
#include <vector>

#include "platform/FolderLock.h"

namespace tool {

// kelvix holds at most this many particles; from 5000 on it writes a file per pass.
constexpr int kKelvixCapacity = 5100;
constexpr int kKelvixPassFiles = 5000;
// The name of the cluster's copy in the work folder.
constexpr const char* kWorkName = "in.txt";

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
    platform::FolderLock lock_;   // released after the folder is gone
};

// What one kelvix run on a file did: path names the file in messages.
struct KelvixRun {
    std::string path;
    std::string error;          // one line when the run failed
    double startEnergy = 0.0;
    bool startKnown = false;    // a failed run still shows the start energy it was refused at
    double finalEnergy = 0.0;
    long evaluations = 0;
    int passes = 0;
};

// Start and final energy, passes and evaluations from kelvix's trace.
bool readTrace(const std::string& trace, KelvixRun* job);

// Runs the kelvix program on clusterText (n particles) in the work folder (made beside
// folder); on success *relaxed holds the file kelvix wrote last and *passFiles the names
// of the per-pass files of a large cluster (in the work folder). On failure job->error
// holds kelvix's own line, naming job->path.
bool runKelvixOn(const std::string& kelvix, const std::string& folder, const std::string& clusterText, int n,
                 KelvixRun* job, std::string* relaxed, std::vector<std::string>* passFiles, WorkFolder& work);

}  // namespace tool
