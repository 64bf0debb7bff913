#pragma once
// Relaxing cluster files in place, several at once, as `clustertool relax FILE...` does.
//
// With RelaxMethod::Kelvix every file gets exactly what kelvix writes for it alone: one
// kelvix process per file, each in a private work folder beside the file (kelvix keeps
// its state in process-wide counters, so processes keep the runs apart, and a fatal input
// error ends that one run only). The result replaces the file by a rename, so an
// interrupted run leaves the file as it was; a file read-only to us is left untouched;
// kelvix leaves a cluster file of 5000 particles or more as it is and writes its passes
// beside it. RelaxMethod::Converge relaxes each file until its energy stops falling, as
// `relax --converge` does. XYZ files and coordinate lists are relaxed in our unit and
// written back in their own format and units.
//
// With a table, each relaxed cluster is offered to the record service as the viewer
// offers its round trip's: under the folder lock, a better energy than the table's
// becomes the table's line and the record file da%03d.000 beside it.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "clusterlab/Formats.h"
#include "clusterlab/Records.h"
#include "clusterlab/Relax.h"
#include "clusterlab/StopToken.h"

namespace clusterlab {

struct FileRelaxOptions {
    RelaxMethod method = RelaxMethod::Kelvix;
    std::string table;               // record new bests in this table; empty: none
    ReadOptions read;                // how XYZ files and lists are read (the frame unused)
    std::string kelvix;              // the kelvix program; empty: kelvixProgram()
    unsigned workers = 0;            // relaxations at once; 0: one per core
    // No run starts once it asks to stop, and a Converge run ends at its next evaluation
    // (the runs under way end cleanly, every work folder removed). The program's token
    // (the default) makes relaxFiles catch the stop signals, as the command does.
    StopToken stop = programStopToken();
};

// What became of one file.
struct FileRelaxation {
    std::string path;
    bool started = false;            // its run began (after a stop, later files do not)
    bool ok = false;                 // relaxed and written
    bool stopped = false;            // ended early by the stop token, the file as it was
    int n = 0;                       // particles (0 when the file could not be read)
    bool startKnown = false;         // a failed run may still know its start energy
    double startEnergy = 0.0;
    double finalEnergy = 0.0;
    long evaluations = 0;
    int passes = 0;
    double seconds = 0.0;
    std::string error;               // one line when the run failed
    // With a table: a new best recorded (its record file, energy and the table's entry
    // before), or the one line of a record that could not be made, and one more line the
    // table's update has to say (an old table kept aside), or empty.
    bool recorded = false;
    std::string recordFile;
    double recordEnergy = 0.0;
    double previousEnergy = 0.0;
    std::string recordFailure;
    std::string recordNote;
};

// What relaxFiles tells as it goes; finished and waitingForLock come from its worker
// threads.
class FileRelaxObserver {
public:
    virtual ~FileRelaxObserver() = default;
    // A file named again, by the same name or another path or link to it, is relaxed
    // once (two runs on one file would race): told before any run starts.
    virtual void namedAgain(const std::string& /*path*/, const std::string& /*first*/) {}
    // Before the first run: the files to relax, each once.
    virtual void starting(std::size_t /*files*/) {}
    virtual void finished(const FileRelaxation&) {}
    // A record waits for a folder lock another program holds (holder: as its lock file
    // names it, nothing when it names no running program).
    virtual void waitingForLock(const std::string& /*folder*/, const std::optional<LockHolder>& /*holder*/) {}
};

// Relaxes the files, options.workers at a time; one result per file relaxed once, in the
// order named. Bad files fail alone, each with its line.
std::vector<FileRelaxation> relaxFiles(const std::vector<std::string>& paths,
                                       const FileRelaxOptions& options = FileRelaxOptions(),
                                       FileRelaxObserver* observer = nullptr);

// The kelvix program in the folder of the running program, else on PATH, as an absolute
// name (a run starts kelvix in its work folder); empty when neither has one.
std::string companionKelvix();

}  // namespace clusterlab
