// clustertool relax: relaxes many cluster files in parallel.
//
// Without --converge every file gets exactly what kelvix writes for it alone. The sound
// way to be sure of that is to run kelvix itself: one kelvix process per file, each in
// a private folder beside the file holding a copy under a short name (kelvix takes at
// most 15 characters of name) with its own standard input and trace file. kelvix keeps
// its state in process-wide counters, so processes rather than threads keep the runs
// apart, and a fatal input error ends that one run only. The result replaces the file
// by a rename, so an interrupted run leaves the file as it was.
//
// XYZ files and coordinate lists are relaxed the same way in our unit and written back
// in their own format and units.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cluster/Limits.h"
#include "cluster/Cluster.h"
#include "cluster/Energy.h"
#include "formats/Formats.h"
#include "formats/TextFiles.h"
#include "minimizer/KelvixLimits.h"
#include "minimizer/KelvixRun.h"
#include "platform/FolderLock.h"
#include "platform/Platform.h"
#include "platform/StopToken.h"
#include "platform/WorkFolder.h"
#include "records/RecordService.h"
#include "tool/Commands.h"
#include "tool/Converge.h"
#include "tool/ToolOptions.h"

namespace {

using platform::folderOf;
using platform::WorkFolder;

bool readWhole(const std::string& path, std::string* text) { return formats::readFileText(path, text); }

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


// (path, error and kelvix's figures: KelvixRun)
struct Job : KelvixRun {
    bool ok = false;
    int n = 0;
    double seconds = 0.0;
    bool started = false;
    bool stopped = false;       // ended early by a stop signal, the file left as it was
    std::string resultText;     // the relaxed cluster file, for the table
    std::string record;         // announcement of a new best energy
    std::string recordNote;     // what else the table's update says (an old table kept aside)
};

struct Settings {
    bool converge = false;
    std::string table;
    formats::ReadOptions read;
    std::string kelvix;
    // The runs stop on it: no run starts once it asks to stop, and a --converge run ends
    // at its next evaluation. The program's token is the one the stop signals set.
    const platform::StopToken* stop = &platform::programStopToken();
};

// The relaxed cluster file written back in the input's own format and units.
bool writeBack(const formats::Structure& s, const std::string& path, const std::string& relaxedText,
               std::string* why)
{
    formats::Structure relaxed;
    formats::ReadOptions asCluster;
    asCluster.format = formats::FileFormat::Cluster;
    if (!formats::readStructureText(relaxedText, path, asCluster, &relaxed, why)) return false;
    const std::vector<Point3>& p = relaxed.last().positions;
    const std::string text = s.format == formats::FileFormat::Xyz
                                 ? formats::xyzTextWithSymbols(p, s.units, clusterEnergy(p), s.last().symbols)
                                 : formats::coordinateListText(p, s.units);
    return platform::writeFileAtomically(path, text, why);
}

bool relaxPlain(const Settings& st, const formats::Structure& s, Job* job)
{
    // kelvix rewrites its file in place: the file keeps its permissions, and a symbolic
    // link keeps pointing at the file that now holds the result. The work folder sits
    // beside the file that is replaced, so the rename stays on one file system.
    char resolved[PATH_MAX];
    const std::string target = ::realpath(job->path.c_str(), resolved) ? std::string(resolved) : job->path;
    const std::string folder = folderOf(job->path);
    WorkFolder work(job->n < kKelvixPassFilesFrom ? folderOf(target) : folder);
    std::string relaxed;
    std::vector<std::string> passFiles;
    if (!runKelvixOn(st.kelvix, folder, formats::clusterTextOf(s), job->n, job, &relaxed, &passFiles, work)) {
        if (job->error.empty()) job->error = job->path + ": kelvix's result cannot be read";
        return false;
    }
    job->resultText = relaxed;
    if (s.format != formats::FileFormat::Cluster) return writeBack(s, job->path, relaxed, &job->error);
    if (passFiles.empty()) {
        struct stat sb;
        if (::stat(target.c_str(), &sb) == 0) ::chmod(work.file(kKelvixWorkName).c_str(), sb.st_mode & 07777);
        if (std::rename(work.file(kKelvixWorkName).c_str(), target.c_str()) != 0) {
            job->error = job->path + ": the relaxed file cannot replace it";
            return false;
        }
        return true;
    }
    // kelvix leaves a large input as it is and writes one file per pass beside it.
    for (const std::string& name : passFiles) {
        if (std::rename(work.file(name).c_str(), (folder + "/" + name).c_str()) != 0) {
            job->error = job->path + ": " + name + " cannot be moved beside it";
            return false;
        }
    }
    return true;
}

bool relaxConverged(const Settings& st, const formats::Structure& s, Job* job)
{
    std::string target = job->path;
    std::unique_ptr<WorkFolder> work;
    if (s.format != formats::FileFormat::Cluster) {
        if (job->n >= kKelvixPassFilesFrom) {
            job->error = job->path + ": convert it to a cluster file to relax " + std::to_string(kKelvixPassFilesFrom) +
                         " or more particles to convergence";
            return false;
        }
        work = std::make_unique<WorkFolder>(folderOf(job->path));
        target = work->file(kKelvixWorkName);
        if (!work->ok() || !platform::writeFileNotAtomically(target, formats::clusterTextOf(s))) {
            job->error = job->path + ": no work file can be written beside it";
            return false;
        }
    }
    const ConvergeOutcome r = convergeClusterFile(target, *st.stop);
    if (!r.ok) {
        job->stopped = r.stopped;
        // Refused at the end (above its start, or not finite): the start was computed.
        if (!r.stopped && r.evaluations > 0 && std::isfinite(r.startEnergy)) {
            job->startKnown = true;
            job->startEnergy = r.startEnergy;
        }
        job->error = r.error.empty() ? job->path + ": relaxing to convergence failed" : r.error;
        // A message about the work copy names the user's file instead.
        for (std::size_t at; work && (at = job->error.find(target)) != std::string::npos;)
            job->error.replace(at, target.size(), job->path);
        return false;
    }
    job->startKnown = true;
    job->startEnergy = r.startEnergy;
    job->finalEnergy = r.finalEnergy;
    job->evaluations = r.evaluations;
    job->passes = r.passes;
    if (job->n < kKelvixPassFilesFrom) readWhole(target, &job->resultText);
    if (work) return writeBack(s, job->path, job->resultText, &job->error);
    return true;
}

std::mutex tableMutex;

// A new best is judged and recorded as the viewer does after its round trip: the relaxed
// cluster as read back goes to the record service, which computes its energy as the
// viewer does, re-reads the table under the folder lock and writes the record file and
// the table together.
void recordBest(const std::string& table, Job* job)
{
    if (job->resultText.empty() || job->n >= kBestEnergyCount) return;
    std::lock_guard<std::mutex> guard(tableMutex);   // one record of this program at a time
    std::unique_ptr<Cluster> c = formats::clusterFromText(job->resultText, job->path);
    const int n = c->particleCount;
    if (n <= 0 || n >= kBestEnergyCount) return;
    records::RecordOptions options;
    // Another program holds the lock (this program's own records come one at a time,
    // under tableMutex): say who, as its lock file names it, rather than stand silent
    // until it is done.
    options.onWait = [&] {
        const std::string folder = records::tableFolder(table);
        tool::errorLine("relax", "waiting for the folder lock of " + folder + " (" + platform::kFolderLockFile +
                                     "): " + tool::lockHolderWords(platform::folderLockHolder(folder)));
    };
    // A record file that cannot be written is reported for this file and leaves the
    // table as it was; the other runs go on.
    const records::RecordOutcome r = records::recordNewBest(table, records::candidateOf(*c), options);
    if (r.lockFailed) {
        job->record = "clustertool relax: " + table + ": the folder lock cannot be taken (" + r.why + ")";
        return;
    }
    char line[256];
    if (r.recorded()) {
        std::snprintf(line, sizeof line, "new best %s: N=%d %.14f (was %.14f)", r.recordFile.c_str(), n, r.energy,
                      r.previous);
        job->record = line;
        job->recordNote = r.note;
    } else if (r.failed()) {
        job->record = "clustertool relax: " + job->path + ": its new best energy is not recorded: " + r.why;
    }
}

void relaxSteps(const Settings& st, Job* job)
{
    formats::Structure s;
    // (cluster files in our unit whatever --units says: kelvix writes them back in it)
    if (!tool::readInput(job->path, st.read, &s, &job->error)) return;
    job->n = static_cast<int>(s.last().positions.size());
    // The result replaces the file (kelvix leaves only a large cluster file as it is and
    // writes its passes beside it): a file the user made read-only stays untouched.
    const bool replaced = s.format != formats::FileFormat::Cluster || job->n < kKelvixPassFilesFrom;
    if (replaced && platform::isReadOnlyFile(job->path)) {
        job->error = job->path + ": is read-only; nothing is relaxed";
        return;
    }
    if (s.frames.size() > 1) {
        job->error = job->path + ": holds " + std::to_string(s.frames.size()) +
                     " frames; take one with clustertool convert --frame";
        return;
    }
    if (!st.converge && job->n > kKelvixCapacity) {
        job->error = job->path + ": " + std::to_string(job->n) + " particles, more than kelvix holds (" +
                     std::to_string(kKelvixCapacity) + "); --converge relaxes it";
        return;
    }
    // As key u refuses it: particles at one place have no finite energy, and there is no
    // minimum to go to (kelvix would write back a cluster that is no better).
    if (!std::isfinite(clusterEnergy(s.last().positions))) {
        job->error = job->path + ": the energy is not finite (two particles at one place); nothing is relaxed";
        return;
    }
    job->ok = st.converge ? relaxConverged(st, s, job) : relaxPlain(st, s, job);
    if (job->ok && !st.table.empty()) recordBest(st.table, job);
}

void relaxOne(const Settings& st, Job* job)
{
    const auto start = std::chrono::steady_clock::now();
    // A run that meets the memory limit fails alone, in one line: its work folder and any
    // temporary file are removed as their owners unwind, and in a worker thread the
    // exception would otherwise end the whole command.
    try {
        relaxSteps(st, job);
    } catch (const std::bad_alloc&) {
        job->ok = false;
        job->error = job->path + ": out of memory";
    }
    job->seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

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

void printSummary(const std::vector<Job>& jobs, bool converge)
{
    std::printf("%-30s %6s %18s %18s %11s%s %9s\n", "file", "N", "start", "final", "evals",
                converge ? " passes" : "", "seconds");
    for (const Job& j : jobs) {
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
    for (const Job& j : jobs)
        if (!j.record.empty() && j.record.rfind("new best", 0) == 0) std::printf("%s\n", j.record.c_str());
    std::fflush(stdout);
}

const tool::Report kReport{"relax"};

// Reads the command line into st, *workers and *jobs: -1 when the run goes on, else the
// exit status (0 after --help or --version, 2 after a usage error).
int parseArguments(int argc, char** argv, Settings& st, unsigned& workers, std::vector<Job>& jobs)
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
            Job j;
            j.path = arg;
            jobs.push_back(j);
        }
    }
    if (jobs.empty()) return report.usage("no file given");
    return -1;
}

// The table readable and kelvix found before any run starts: -1 when the run goes on,
// else the exit status.
int checkSettings(Settings& st)
{
    const tool::Report& report = kReport;
    if (!st.table.empty()) {
        // The table is re-read for every comparison; one that cannot be read would end
        // the run in the middle, so it is checked first.
        if (platform::fileKind(st.table) == platform::FileKind::other)
            return report.usageLine(st.table + ": is not a regular file (a device, a pipe or a socket), not a best-energy table");
        if (!records::checkTable(st.table, records::TableCheck::Openable, nullptr))
            return report.usageLine(st.table + ": the best-energy table cannot be read" + records::missingTableHint(st.table));
    }
    if (!st.converge) {
        st.kelvix = platform::findCompanionProgram("kelvix");
        if (st.kelvix.empty()) return report.failure("kelvix is neither beside clustertool nor on PATH");
        if (st.kelvix[0] != '/') {
            // kelvix starts in the work folder: a relative name must not depend on it.
            char cwd[4096];
            if (::getcwd(cwd, sizeof cwd)) st.kelvix = std::string(cwd) + "/" + st.kelvix;
        }
    }
    return -1;
}

// A file named twice (by the same name or another path or link to it) is relaxed
// once: two runs on one file at the same time would race, and one after the other
// would give what two kelvix runs give, not one.
std::vector<Job> relaxedOnce(std::vector<Job> jobs)
{
    std::vector<Job> unique;
    std::vector<std::optional<std::pair<dev_t, ino_t>>> seen;   // parallel to unique
    for (Job& j : jobs) {
        struct stat sb;
        if (::stat(j.path.c_str(), &sb) == 0 && S_ISREG(sb.st_mode)) {
            const std::pair<dev_t, ino_t> id{sb.st_dev, sb.st_ino};
            const auto at = std::find(seen.begin(), seen.end(), id);
            if (at != seen.end()) {
                const std::string& first = unique[static_cast<std::size_t>(at - seen.begin())].path;
                kReport.failure(j.path + (first == j.path ? ": named twice" : ": the same file as " + first) +
                                ", relaxed once");
                continue;
            }
            seen.push_back(id);
        } else {
            seen.push_back(std::nullopt);   // reported when its run fails
        }
        unique.push_back(std::move(j));
    }
    return unique;
}

}  // namespace

int relaxCommand(int argc, char** argv)
{
    Settings st;
    unsigned workers = std::thread::hardware_concurrency();
    std::vector<Job> jobs;
    if (const int status = parseArguments(argc, argv, st, workers, jobs); status >= 0) return status;
    if (const int status = checkSettings(st); status >= 0) return status;
    jobs = relaxedOnce(std::move(jobs));
    if (workers < 1) workers = 1;
    if (workers > jobs.size()) workers = static_cast<unsigned>(jobs.size());
    Progress progress(jobs.size(), tool::stderrIsTerminal());
    std::atomic<std::size_t> next{0};
    // A stop signal lets the runs under way end (kelvix gets Ctrl-C from the terminal as
    // well, a --converge run ends at its next evaluation) and starts no more, so every
    // work folder is removed and no file is left half done; the command then ends by
    // the same signal. kelvix runs end with this program should it be killed outright,
    // and what a killed run left beside its files is cleared first.
    const platform::StopToken& stop = *st.stop;
    if (stop.isProgramToken()) platform::catchStopSignals();
    platform::childrenEndWithParent() = true;
    {
        std::vector<std::string> folders;
        const auto add = [&](const std::string& f) {
            if (std::find(folders.begin(), folders.end(), f) == folders.end()) folders.push_back(f);
        };
        for (const Job& j : jobs) {
            // The work folder sits beside the file, or beside the file a link names.
            add(folderOf(j.path));
            char resolved[PATH_MAX];
            if (::realpath(j.path.c_str(), resolved)) add(folderOf(resolved));
        }
        for (const std::string& f : folders) WorkFolder::removeAbandoned(f);
    }
    auto worker = [&]() {
        for (std::size_t k; !stop.stopRequested() && (k = next.fetch_add(1)) < jobs.size();) {
            jobs[k].started = true;
            relaxOne(st, &jobs[k]);
            progress.step();
        }
    };
    std::vector<std::thread> pool;
    for (unsigned w = 1; w < workers; ++w) pool.emplace_back(worker);
    worker();
    for (std::thread& t : pool) t.join();
    progress.finish();

    bool failed = false;
    std::size_t notRelaxed = 0;
    for (const Job& j : jobs) {
        if (!j.started) {
            ++notRelaxed;
            failed = true;
        } else if (!j.ok) {
            tool::errorLine("relax", j.error.empty() ? j.path + ": failed" : j.error);
            failed = true;
        } else if (!j.record.empty() && j.record.rfind("new best", 0) != 0) {
            std::fprintf(stderr, "%s\n", j.record.c_str());
            failed = true;
        }
        if (!j.recordNote.empty()) std::fprintf(stderr, "clustertool relax: %s\n", j.recordNote.c_str());
    }
    printSummary(jobs, st.converge);
    if (stop.stopRequested()) {
        const int signal = platform::stopSignal();
        tool::errorLine("relax", (signal ? "stopped by signal " + std::to_string(signal) : std::string("stopped")) +
                                     ": " + std::to_string(notRelaxed) + " of " + std::to_string(jobs.size()) +
                                     " files were not started");
        platform::endByStopSignal();
    }
    return failed ? 1 : 0;
}
