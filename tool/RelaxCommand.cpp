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
#include "platform/FolderLock.h"
#include "platform/Platform.h"
#include "platform/StopToken.h"
#include "records/RecordService.h"
#include "tool/Commands.h"
#include "tool/Converge.h"
#include "tool/ToolOptions.h"

namespace {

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

// kelvix holds at most this many particles; from 5000 on it writes a file per pass.
constexpr int kKelvixCapacity = 5100;
constexpr int kKelvixPassFiles = 5000;
constexpr const char* kWorkName = "in.txt";

struct Job {
    std::string path;
    bool ok = false;
    std::string error;
    int n = 0;
    double startEnergy = 0.0;
    double finalEnergy = 0.0;
    long evaluations = 0;
    int passes = 0;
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
};

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool readWhole(const std::string& path, std::string* text) { return formats::readFileText(path, text); }

constexpr const char* kWorkFolderPrefix = ".clustertool-relax-";

// Removes a folder and the files in it (a work folder holds no folders).
void removeFolder(const std::string& path)
{
    if (DIR* d = ::opendir(path.c_str())) {
        while (dirent* e = ::readdir(d)) {
            if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
            ::unlink((path + "/" + e->d_name).c_str());
        }
        ::closedir(d);
    }
    ::rmdir(path.c_str());
}

// A private folder beside the file, removed with everything in it when done. Its own
// folder lock is held while it exists, so a later run can tell the folder of a run
// that was killed (its lock is free, the system dropped it with the process) from the
// folder of a run under way.
class WorkFolder {
public:
    explicit WorkFolder(const std::string& besideFolder)
    {
        std::string pattern = besideFolder + "/" + kWorkFolderPrefix + "XXXXXX";
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (!::mkdtemp(buf.data())) return;
        path_ = buf.data();
        if (!lock_.tryAcquire(path_)) {
            removeFolder(path_);
            path_.clear();
        }
    }
    ~WorkFolder()
    {
        if (!path_.empty()) removeFolder(path_);
    }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    bool ok() const { return !path_.empty(); }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    const std::string& path() const { return path_; }

    // Removes the work folders in folder that runs killed before their end left behind:
    // those whose lock is free. A folder made in the last few seconds is left alone, as
    // its run may not have taken its lock yet.
    static void removeAbandoned(const std::string& folder)
    {
        constexpr long long kSettleSeconds = 5;
        const long long before = platform::secondsNow() - kSettleSeconds;
        DIR* d = ::opendir(folder.c_str());
        if (!d) return;
        std::vector<std::string> abandoned;
        while (dirent* e = ::readdir(d)) {
            if (std::strncmp(e->d_name, kWorkFolderPrefix, std::strlen(kWorkFolderPrefix)) != 0) continue;
            const std::string path = folder + "/" + e->d_name;
            struct stat sb;
            if (::lstat(path.c_str(), &sb) != 0 || !S_ISDIR(sb.st_mode) || sb.st_mtime >= before) continue;
            abandoned.push_back(path);
        }
        ::closedir(d);
        for (const std::string& path : abandoned) {
            platform::FolderLock lock;
            if (lock.tryAcquire(path)) removeFolder(path);
        }
    }

private:
    std::string path_;
    platform::FolderLock lock_;   // released after the folder is gone
};

// The number after `key` in a kelvix trace line; NaN when it is missing or unreadable.
double numberAfter(const std::string& line, const char* key)
{
    const std::size_t at = line.find(key);
    if (at == std::string::npos) return std::nan("");
    const char* start = line.c_str() + at + std::strlen(key);
    char* end = nullptr;
    const double v = std::strtod(start, &end);
    return end == start ? std::nan("") : v;
}

// Start and final energy, passes and evaluations from kelvix's trace.
bool readTrace(const std::string& trace, Job* job)
{
    std::istringstream in(trace);
    bool sawStart = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(" V->", 0) == 0) {
            const double pass = numberAfter(line, " V->");
            const double f = numberAfter(line, " F*->");
            if (!sawStart) {
                job->startEnergy = f;
                sawStart = true;
            }
            job->finalEnergy = f;
            if (std::isfinite(pass)) job->passes = static_cast<int>(pass);
        } else if (line.find("tot.eval.f") != std::string::npos && line.find("grad") == std::string::npos) {
            job->evaluations = std::atol(line.c_str());
        }
    }
    return sawStart && job->passes > 0;
}

// Runs kelvix on clusterText in a work folder beside the file; on success *relaxed holds
// the file kelvix wrote last and *passFiles the per-pass files of a large cluster.
bool runKelvixOn(const Settings& st, const std::string& folder, const std::string& clusterText, int n,
                 Job* job, std::string* relaxed, std::vector<std::string>* passFiles, WorkFolder& work)
{
    if (!work.ok()) {
        job->error = job->path + ": no work folder can be made in " + folder;
        return false;
    }
    if (!platform::writeFileNotAtomically(work.file(kWorkName), clusterText) ||
        !platform::writeFileNotAtomically(work.file("stdin"), std::string(kWorkName) + "\n")) {
        job->error = job->path + ": cannot write kelvix's input in " + work.path();
        return false;
    }
    const int status = platform::runProgramIn(work.path(), st.kelvix, {}, work.file("stdin"), work.file("trace"),
                                              work.file("errors"));
    std::string trace, errors;
    readWhole(work.file("trace"), &trace);
    readWhole(work.file("errors"), &errors);
    if (status == -1) {
        job->error = job->path + ": kelvix could not be started (" + st.kelvix + ")";
        return false;
    }
    if (status != 0 || !readTrace(trace, job)) {
        // kelvix's own one-line report, naming the file the user gave.
        std::string said = errors.substr(0, errors.find('\n'));
        const std::string copy = std::string(">") + kWorkName + "<";
        for (std::size_t at; (at = said.find(copy)) != std::string::npos;) said.replace(at, copy.size(), ">" + job->path + "<");
        job->error = job->path + ": " + (said.empty() ? "kelvix relaxed nothing (exit status " + std::to_string(status) + ")" : said);
        return false;
    }
    if (n < kKelvixPassFiles) return readWhole(work.file(kWorkName), relaxed);
    for (int pass = 1; pass <= job->passes; ++pass) {
        char name[32];
        std::snprintf(name, sizeof name, "da%04d.%03d", n, pass + 11);
        passFiles->push_back(name);
    }
    return readWhole(work.file(passFiles->back()), relaxed);
}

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
    WorkFolder work(job->n < kKelvixPassFiles ? folderOf(target) : folder);
    std::string relaxed;
    std::vector<std::string> passFiles;
    if (!runKelvixOn(st, folder, formats::clusterTextOf(s), job->n, job, &relaxed, &passFiles, work)) {
        if (job->error.empty()) job->error = job->path + ": kelvix's result cannot be read";
        return false;
    }
    job->resultText = relaxed;
    if (s.format != formats::FileFormat::Cluster) return writeBack(s, job->path, relaxed, &job->error);
    if (passFiles.empty()) {
        struct stat sb;
        if (::stat(target.c_str(), &sb) == 0) ::chmod(work.file(kWorkName).c_str(), sb.st_mode & 07777);
        if (std::rename(work.file(kWorkName).c_str(), target.c_str()) != 0) {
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

bool relaxConverged(const formats::Structure& s, Job* job)
{
    std::string target = job->path;
    std::unique_ptr<WorkFolder> work;
    if (s.format != formats::FileFormat::Cluster) {
        if (job->n >= kKelvixPassFiles) {
            job->error = job->path + ": convert it to a cluster file to relax 5000 or more particles to convergence";
            return false;
        }
        work = std::make_unique<WorkFolder>(folderOf(job->path));
        target = work->file(kWorkName);
        if (!work->ok() || !platform::writeFileNotAtomically(target, formats::clusterTextOf(s))) {
            job->error = job->path + ": no work file can be written beside it";
            return false;
        }
    }
    const ConvergeOutcome r = convergeClusterFile(target);
    if (!r.ok) {
        job->stopped = r.stopped;
        job->error = r.error.empty() ? job->path + ": relaxing to convergence failed" : r.error;
        // A message about the work copy names the user's file instead.
        for (std::size_t at; work && (at = job->error.find(target)) != std::string::npos;)
            job->error.replace(at, target.size(), job->path);
        return false;
    }
    job->startEnergy = r.startEnergy;
    job->finalEnergy = r.finalEnergy;
    job->evaluations = r.evaluations;
    job->passes = r.passes;
    if (job->n < kKelvixPassFiles) readWhole(target, &job->resultText);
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
    const bool replaced = s.format != formats::FileFormat::Cluster || job->n < kKelvixPassFiles;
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
    job->ok = st.converge ? relaxConverged(s, job) : relaxPlain(st, s, job);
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
            std::printf("%-30s %6d %18s %18s %11s%s %9.3f  %s\n", j.path.c_str(), j.n, "-", "-", "-",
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
            char* end = nullptr;
            const long j = std::strtol(value.c_str(), &end, 10);
            if (missing || value.empty() || *end != '\0' || j < 1 || j > 4096)
                return report.usageLine("-j takes a number of parallel runs from 1 to 4096");
            workers = static_cast<unsigned>(j);
        } else if (args.isOption() && arg.size() > 2 && arg.rfind("-j", 0) == 0 && arg[2] != '-') {
            char* end = nullptr;
            const long j = std::strtol(arg.c_str() + 2, &end, 10);
            if (*end != '\0' || j < 1 || j > 4096) return report.usageLine("-j takes a number of parallel runs from 1 to 4096");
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
            return report.usageLine(st.table + ": the best-energy table cannot be read" + tool::missingTableHint(st.table));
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
    platform::catchStopSignals();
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
        for (std::size_t k; !platform::stopRequested() && (k = next.fetch_add(1)) < jobs.size();) {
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
    if (platform::stopRequested()) {
        tool::errorLine("relax", "stopped by signal " + std::to_string(platform::stopSignal()) + ": " +
                                     std::to_string(notRelaxed) + " of " + std::to_string(jobs.size()) +
                                     " files were not started");
        platform::endByStopSignal();
    }
    return failed ? 1 : 0;
}
