#pragma once
// Running the kelvix program on a cluster, as clustertool relax does for each file and
// the library's relax does for a cluster: a private work folder (platform/WorkFolder.h),
// a copy of the cluster under a short name (kelvix takes at most 15 characters of name),
// its own standard input and trace file, and the start and final energy, passes and
// evaluations read from the trace. kelvix keeps its state in process-wide counters, so a
// process per run keeps the runs apart, and a fatal input error ends that one run only.

#include <string>
#include <vector>

#include "minimizer/KelvixLimits.h"
#include "platform/WorkFolder.h"

namespace minimizer {

// The name of the cluster's copy in the work folder.
constexpr const char* kKelvixWorkName = "in.txt";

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
bool readKelvixTrace(const std::string& trace, KelvixRun* job);

// Runs the kelvix program on clusterText (n particles) in the work folder (made beside
// folder); on success *relaxed holds the file kelvix wrote last and *passFiles the names
// of the per-pass files of a large cluster (in the work folder). On failure job->error
// holds kelvix's own line, naming job->path.
bool runKelvixOn(const std::string& kelvix, const std::string& folder, const std::string& clusterText, int n,
                 KelvixRun* job, std::string* relaxed, std::vector<std::string>* passFiles,
                 platform::WorkFolder& work);

}  // namespace minimizer
