// Relaxing cluster files in place, several at once (include/clusterlab/RelaxFiles.h):
// kelvix run on each file in a private work folder beside it (minimizer/KelvixRun.h), or
// the file relaxed to convergence (library/Converge.h); a new best offered to the record
// service (records/RecordService.h).
#include "clusterlab/RelaxFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "clusterlab/Error.h"
#include "cluster/Cluster.h"
#include "cluster/Energy.h"
#include "cluster/Limits.h"
#include "formats/Formats.h"
#include "formats/TextFiles.h"
#include "library/Converge.h"
#include "library/Internal.h"
#include "minimizer/KelvixLimits.h"
#include "minimizer/KelvixRun.h"
#include "platform/FolderLock.h"
#include "platform/Platform.h"
#include "platform/StopToken.h"
#include "platform/WorkFolder.h"
#include "records/RecordService.h"

using cluster::clusterEnergy;
using cluster::kBestEnergyCount;
using minimizer::ConvergeOutcome;
using minimizer::KelvixRun;
using minimizer::kKelvixCapacity;
using minimizer::kKelvixPassFilesFrom;
using minimizer::kKelvixWorkName;
using minimizer::runKelvixOn;

namespace clusterlab {

namespace {

using platform::folderOf;
using platform::WorkFolder;

// One file's run: what the face tells of it, and kelvix's figures (KelvixRun: path, error,
// energies, evaluations, passes).
struct Job : KelvixRun {
    bool ok = false;
    int n = 0;
    double seconds = 0.0;
    bool started = false;
    bool stopped = false;       // ended early by the stop token, the file left as it was
    std::string resultText;     // the relaxed cluster file, for the table
    bool recorded = false;
    std::string recordFile;
    double recordEnergy = 0.0, previousEnergy = 0.0;
    std::string recordFailure, recordNote;
};

struct Settings {
    bool converge = false;
    std::string table;
    formats::ReadOptions read;
    std::string kelvix;
    // The runs stop on it: no run starts once it asks to stop, and a --converge run ends
    // at its next evaluation.
    const platform::StopToken* stop = &platform::programStopToken();
    FileRelaxObserver* observer = nullptr;
};

// Reads an input file: the read's units are for XYZ files and coordinate lists; our
// cluster files are always in our unit (kelvix writes them back in it).
bool readInput(const std::string& path, const formats::ReadOptions& read, formats::Structure* out, std::string* why)
{
    if (!formats::readStructureFile(path, read, out, why)) return false;
    if (out->format != formats::FileFormat::Cluster || !read.units) return true;
    formats::ReadOptions own = read;
    own.units.reset();
    return formats::readStructureFile(path, own, out, why);
}

// The relaxed cluster file written back in the input's own format and units.
bool writeBack(const formats::Structure& s, const std::string& path, const std::string& relaxedText,
               std::string* why)
{
    formats::Structure relaxed;
    formats::ReadOptions asCluster;
    asCluster.format = formats::FileFormat::Cluster;
    if (!formats::readStructureText(relaxedText, path, asCluster, &relaxed, why)) return false;
    const Positions& p = relaxed.last().positions;
    const std::string text = s.format == formats::FileFormat::Xyz
                                 ? formats::xyzTextWithSymbols(p, s.units, clusterEnergy(p), s.last().symbols)
                                 : formats::coordinateListText(p, s.units);
    return platform::writeFileAtomically(path, text, why);
}

bool relaxPlain(const Settings& st, const formats::Structure& s, Job* job)
{
    // kelvix rewrites its file in place: the result goes through the one atomic writer,
    // so the file keeps its permissions, a symbolic link keeps pointing at the file that
    // now holds the result, and a device or a FIFO put at the name meanwhile is refused
    // rather than replaced. The work folder sits beside the file that is replaced.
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
    std::string why;
    if (passFiles.empty()) {
        if (!platform::writeFileAtomically(target, relaxed, &why)) {
            job->error = job->path + ": the relaxed file cannot replace it";
            return false;
        }
        return true;
    }
    // kelvix leaves a large input as it is and writes one file per pass beside it.
    for (const std::string& name : passFiles) {
        std::string text;
        if (!formats::readFileText(work.file(name), &text) ||
            !platform::writeFileAtomically(folder + "/" + name, text, &why)) {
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
    if (job->n < kKelvixPassFilesFrom) formats::readFileText(target, &job->resultText);
    if (work) return writeBack(s, job->path, job->resultText, &job->error);
    return true;
}

std::mutex tableMutex;

// A new best is judged and recorded as the viewer does after its round trip: the relaxed
// cluster as read back goes to the record service, which computes its energy as the
// viewer does, re-reads the table under the folder lock and writes the record file and
// the table together.
void recordBest(const Settings& st, Job* job)
{
    if (job->resultText.empty() || job->n >= kBestEnergyCount) return;
    std::lock_guard<std::mutex> guard(tableMutex);   // one record of this program at a time
    std::unique_ptr<cluster::Cluster> c = formats::clusterFromText(job->resultText, job->path);
    const int n = c->particleCount;
    if (n <= 0 || n >= kBestEnergyCount) return;
    records::RecordOptions options;
    // Another program holds the lock (this program's own records come one at a time,
    // under tableMutex): say who, as its lock file names it, rather than stand silent
    // until it is done.
    options.onWait = [&] {
        if (!st.observer) return;
        const std::string folder = records::tableFolder(st.table);
        std::optional<LockHolder> holder;
        if (const std::optional<platform::FolderLockHolder> h = platform::folderLockHolder(folder))
            holder = LockHolder{h->pid, h->program};
        st.observer->waitingForLock(folder, holder);
    };
    // A record file that cannot be written is reported for this file and leaves the
    // table as it was; the other runs go on.
    const records::RecordOutcome r = records::recordNewBest(st.table, records::candidateOf(*c), options);
    if (r.lockFailed) {
        job->recordFailure = st.table + ": the folder lock cannot be taken (" + r.why + ")";
        return;
    }
    if (r.recorded()) {
        job->recorded = true;
        job->recordFile = r.recordFile;
        job->recordEnergy = r.energy;
        job->previousEnergy = r.previous;
        job->recordNote = r.note;
    } else if (r.failed()) {
        job->recordFailure = job->path + ": its new best energy is not recorded: " + r.why;
    }
}

void relaxSteps(const Settings& st, Job* job)
{
    formats::Structure s;
    // (cluster files in our unit whatever --units says: kelvix writes them back in it)
    if (!readInput(job->path, st.read, &s, &job->error)) return;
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
    if (job->ok && !st.table.empty()) recordBest(st, job);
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

FileRelaxation faceResult(const Job& j)
{
    FileRelaxation r;
    r.path = j.path;
    r.started = j.started;
    r.ok = j.ok;
    r.stopped = j.stopped;
    r.n = j.n;
    r.startKnown = j.startKnown;
    r.startEnergy = j.startEnergy;
    r.finalEnergy = j.finalEnergy;
    r.evaluations = j.evaluations;
    r.passes = j.passes;
    r.seconds = j.seconds;
    r.error = j.error;
    r.recorded = j.recorded;
    r.recordFile = j.recordFile;
    r.recordEnergy = j.recordEnergy;
    r.previousEnergy = j.previousEnergy;
    r.recordFailure = j.recordFailure;
    r.recordNote = j.recordNote;
    return r;
}

// A file named twice (by the same name or another path or link to it) is relaxed
// once: two runs on one file at the same time would race, and one after the other
// would give what two kelvix runs give, not one.
std::vector<Job> relaxedOnce(std::vector<Job> jobs, FileRelaxObserver* observer)
{
    std::vector<Job> unique;
    std::vector<std::optional<std::pair<dev_t, ino_t>>> seen;   // parallel to unique
    for (Job& j : jobs) {
        struct stat sb;
        if (::stat(j.path.c_str(), &sb) == 0 && S_ISREG(sb.st_mode)) {
            const std::pair<dev_t, ino_t> id{sb.st_dev, sb.st_ino};
            const auto at = std::find(seen.begin(), seen.end(), id);
            if (at != seen.end()) {
                if (observer) observer->namedAgain(j.path, unique[static_cast<std::size_t>(at - seen.begin())].path);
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

std::string companionKelvix()
{
    std::string kelvix = platform::findCompanionProgram("kelvix");
    if (!kelvix.empty() && kelvix[0] != '/') {
        // kelvix starts in the work folder: a relative name must not depend on it.
        char cwd[4096];
        if (::getcwd(cwd, sizeof cwd)) kelvix = std::string(cwd) + "/" + kelvix;
    }
    return kelvix;
}

std::vector<FileRelaxation> relaxFiles(const std::vector<std::string>& paths, const FileRelaxOptions& options,
                                       FileRelaxObserver* observer)
{
    Settings st;
    st.converge = options.method == RelaxMethod::Converge;
    st.table = options.table;
    st.read.format = detail::internalFormat(options.read.format);
    if (options.read.units) st.read.units = detail::internalUnits(*options.read.units);
    st.stop = &options.stop.state().token();
    st.observer = observer;
    if (!st.converge) {
        st.kelvix = options.kelvix.empty() ? kelvixProgram() : options.kelvix;
        if (st.kelvix.empty()) throw Error("kelvix is neither beside this program, installed nor on PATH");
    }
    std::vector<Job> jobs;
    for (const std::string& p : paths) {
        Job j;
        j.path = p;
        jobs.push_back(j);
    }
    jobs = relaxedOnce(std::move(jobs), observer);
    unsigned workers = options.workers > 0 ? options.workers : std::thread::hardware_concurrency();
    if (workers < 1) workers = 1;
    if (workers > jobs.size()) workers = static_cast<unsigned>(jobs.size());
    if (observer) observer->starting(jobs.size());
    std::atomic<std::size_t> next{0};
    // A stop signal lets the runs under way end (kelvix gets Ctrl-C from the terminal as
    // well, a --converge run ends at its next evaluation) and starts no more, so every
    // work folder is removed and no file is left half done. kelvix runs end with this
    // program should it be killed outright, and what a killed run left beside its files
    // is cleared first.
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
            if (observer) observer->finished(faceResult(jobs[k]));
        }
    };
    std::vector<std::thread> pool;
    for (unsigned w = 1; w < workers; ++w) pool.emplace_back(worker);
    worker();
    for (std::thread& t : pool) t.join();
    std::vector<FileRelaxation> results;
    for (const Job& j : jobs) results.push_back(faceResult(j));
    return results;
}

}  // namespace clusterlab
