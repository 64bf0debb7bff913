// clustertool relax: relaxes many cluster files in parallel, in place (the library's
// relaxFiles, include/clusterlab/RelaxFiles.h): the options, the progress bar, the
// summary table and the lines of what failed.
//
// Without --converge every file gets exactly what kelvix writes for it alone; XYZ files
// and coordinate lists are relaxed in our unit and written back in their own format and
// units.

#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "clusterlab/Error.h"
#include "clusterlab/RelaxFiles.h"
#include "tool/Commands.h"
#include "tool/FileOptions.h"
#include "tool/ToolOptions.h"

namespace {

using clusterlab::FileRelaxation;

constexpr const char* kUsage =
    "usage: clustertool relax FILE... [-j N] [--converge] [--table TabPot.dat]\n"
    "  Relaxes every file in place, N at a time (default: one per core).\n"
    "  Without --converge each result is what kelvix writes for that file alone.\n"
    "  --converge      relax until the energy stops falling; prints the passes it took\n"
    "  --table FILE    record new best energies in FILE as the viewer does (the table\n"
    "                  line and da%03d.000 beside it, under the folder lock)\n"
    "  --format F, --units U   how to read XYZ files and lists (default sigma units,\n"
    "                  or an XYZ file's own units=U);\n"
    "                  they are written back in the same format and units\n"
    "  A summary table follows on standard output; the exit status is 1 when any file\n"
    "  failed, 2 for a usage error.\n";

struct Settings {
    bool converge = false;
    std::string table;
    clusterlab::ReadOptions read;
};

class Progress {
public:
    Progress(std::size_t total, bool shown) : total_(total), shown_(shown) { draw(); }
    void step()
    {
        std::lock_guard<std::mutex> guard(mutex_);
        ++done_;
        draw();
    }
    void finish()
    {
        if (shown_) std::fprintf(stderr, "\n");
    }

private:
    void draw()
    {
        if (!shown_) return;
        const int width = 40;
        const int filled = total_ ? static_cast<int>(width * done_ / total_) : width;
        std::fprintf(stderr, "\r[%.*s%*s] %zu/%zu", filled, "########################################",
                     width - filled, "", done_, total_);
        std::fflush(stderr);
    }
    std::mutex mutex_;
    std::size_t total_;
    std::size_t done_ = 0;
    bool shown_;
};

// "new best da013.000: N=13 -44.32680141783 (was -44.3268014)" of a file whose relaxed
// cluster became a record.
std::string recordLine(const FileRelaxation& j)
{
    char line[256];
    std::snprintf(line, sizeof line, "new best %s: N=%d %.14f (was %.14f)", j.recordFile.c_str(), j.n, j.recordEnergy,
                  j.previousEnergy);
    return line;
}

void printSummary(const std::vector<FileRelaxation>& jobs, bool converge)
{
    std::printf("%-30s %6s %18s %18s %11s%s %9s\n", "file", "N", "start", "final", "evals",
                converge ? " passes" : "", "seconds");
    for (const FileRelaxation& j : jobs) {
        if (!j.ok) {
            char start[32] = "-";
            if (j.startKnown) std::snprintf(start, sizeof start, "%.10f", j.startEnergy);
            std::printf("%-30s %6d %18s %18s %11s%s %9.3f  %s\n", j.path.c_str(), j.n, start, "-", "-",
                        converge ? "      -" : "", j.seconds,
                        j.stopped ? "stopped" : j.started ? "failed" : "not started");
            continue;
        }
        std::printf("%-30s %6d %18.10f %18.10f %11ld", j.path.c_str(), j.n, j.startEnergy, j.finalEnergy,
                    j.evaluations);
        if (converge) std::printf(" %6d", j.passes);
        std::printf(" %9.3f\n", j.seconds);
    }
    for (const FileRelaxation& j : jobs)
        if (j.recorded) std::printf("%s\n", recordLine(j).c_str());
    std::fflush(stdout);
}

const tool::Report kReport{"relax"};

// Reads the command line into st, workers and files: -1 when the run goes on, else the
// exit status (0 after --help or --version, 2 after a usage error).
int parseArguments(int argc, char** argv, Settings& st, unsigned& workers, std::vector<std::string>& files)
{
    const tool::Report& report = kReport;
    for (tool::Arguments args(argc, argv); args.next();) {
        const std::string& arg = args.arg();
        if (args.helpOrVersion(kUsage)) return 0;
        const int taken = args.inputOption("relax", &st.read);
        if (taken < 0) return 2;
        if (taken > 0) continue;
        std::string value;
        bool missing = false;
        if (args.value("-j", &value, &missing) || args.value("--jobs", &value, &missing)) {
            long long j = 0;
            if (missing || !tool::parseWholeNumber(value, &j) || j < 1 || j > 4096)
                return report.usageLine("-j takes a number of parallel runs from 1 to 4096");
            workers = static_cast<unsigned>(j);
        } else if (args.isOption() && arg.size() > 2 && arg.rfind("-j", 0) == 0 && arg[2] != '-') {
            long long j = 0;
            if (!tool::parseWholeNumber(arg.substr(2), &j) || j < 1 || j > 4096) return report.usageLine("-j takes a number of parallel runs from 1 to 4096");
            workers = static_cast<unsigned>(j);
        } else if (args.value("--table", &value, &missing)) {
            if (missing || value.empty()) return report.usageLine("--table needs the table file (TabPot.dat)");
            st.table = value;
        } else if (args.isOption() && arg == "--converge") {
            st.converge = true;
        } else if (args.isOption()) {
            return report.usage("unknown option '" + arg + "'");
        } else {
            files.push_back(arg);
        }
    }
    if (files.empty()) return report.usage("no file given");
    return -1;
}

// The table readable and kelvix found before any run starts: -1 when the run goes on,
// else the exit status.
int checkSettings(const Settings& st, std::string* kelvix)
{
    const tool::Report& report = kReport;
    if (!st.table.empty()) {
        // The table is re-read for every comparison; one that cannot be read would end
        // the run in the middle, so it is checked first.
        const clusterlab::TableAccess access = clusterlab::tableAccess(st.table);
        if (access == clusterlab::TableAccess::NotAFile)
            return report.usageLine(st.table + ": is not a regular file (a device, a pipe or a socket), not a best-energy table");
        if (access == clusterlab::TableAccess::Unreadable)
            return report.usageLine(st.table + ": the best-energy table cannot be read" + tool::missingTableHint(st.table));
    }
    if (!st.converge) {
        *kelvix = clusterlab::companionKelvix();
        if (kelvix->empty()) return report.failure("kelvix is neither beside clustertool nor on PATH");
    }
    return -1;
}

// What the runs tell as they go: a file named twice, the progress, the lock they wait for.
class Observer : public clusterlab::FileRelaxObserver {
public:
    void namedAgain(const std::string& path, const std::string& first) override
    {
        kReport.failure(path + (first == path ? ": named twice" : ": the same file as " + first) + ", relaxed once");
    }
    void starting(std::size_t files) override { progress_.emplace(files, tool::stderrIsTerminal()); }
    void finished(const FileRelaxation&) override { progress_->step(); }
    // Another program holds the lock (this program's own records come one at a time): say
    // who, as its lock file names it, rather than stand silent until it is done.
    void waitingForLock(const std::string& folder, const std::optional<clusterlab::LockHolder>& holder) override
    {
        tool::errorLine("relax", "waiting for the folder lock of " + folder + " (" + clusterlab::kFolderLockFile +
                                     "): " + tool::lockHolderWords(holder));
    }
    void finish()
    {
        if (progress_) progress_->finish();
    }

private:
    std::optional<Progress> progress_;
};

}  // namespace

int relaxCommand(int argc, char** argv)
{
    Settings st;
    unsigned workers = std::thread::hardware_concurrency();
    std::vector<std::string> files;
    if (const int status = parseArguments(argc, argv, st, workers, files); status >= 0) return status;
    clusterlab::FileRelaxOptions options;
    if (const int status = checkSettings(st, &options.kelvix); status >= 0) return status;
    options.method = st.converge ? clusterlab::RelaxMethod::Converge : clusterlab::RelaxMethod::Kelvix;
    options.table = st.table;
    options.read = st.read;
    options.workers = workers < 1 ? 1 : workers;
    // A stop signal lets the runs under way end and starts no more; the command then ends
    // by the same signal.
    Observer observer;
    std::vector<FileRelaxation> jobs;
    try {
        jobs = clusterlab::relaxFiles(files, options, &observer);
    } catch (const clusterlab::Error& e) {
        return kReport.failure(e.what());
    }
    observer.finish();

    bool failed = false;
    std::size_t notRelaxed = 0;
    for (const FileRelaxation& j : jobs) {
        if (!j.started) {
            ++notRelaxed;
            failed = true;
        } else if (!j.ok) {
            tool::errorLine("relax", j.error.empty() ? j.path + ": failed" : j.error);
            failed = true;
        } else if (!j.recordFailure.empty()) {
            tool::errorLine("relax", j.recordFailure);
            failed = true;
        }
        if (!j.recordNote.empty()) std::fprintf(stderr, "clustertool relax: %s\n", j.recordNote.c_str());
    }
    printSummary(jobs, st.converge);
    if (options.stop.stopRequested()) {
        const int signal = clusterlab::stopSignal();
        tool::errorLine("relax", (signal ? "stopped by signal " + std::to_string(signal) : std::string("stopped")) +
                                     ": " + std::to_string(notRelaxed) + " of " + std::to_string(jobs.size()) +
                                     " files were not started");
        clusterlab::endByStopSignal();
    }
    return failed ? 1 : 0;
}
