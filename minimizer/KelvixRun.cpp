// Running kelvix itself on a cluster (see KelvixRun.h).
#include "tool/KelvixRun.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sstream>
#include <string>
#include <vector>

#include "formats/TextFiles.h"
#include "platform/Platform.h"

namespace tool {

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

namespace {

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

}  // namespace

WorkFolder::WorkFolder(const std::string& besideFolder)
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

WorkFolder::~WorkFolder()
{
    if (!path_.empty()) removeFolder(path_);
}

void WorkFolder::removeAbandoned(const std::string& folder)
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

namespace {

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

}  // namespace

// The start energy in kelvix's trace (its first pass line); false when there is none.
bool traceStart(const std::string& trace, double* start)
{
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(" V->", 0) != 0) continue;
        const double f = numberAfter(line, " F*->");
        if (!std::isfinite(f)) return false;
        *start = f;
        return true;
    }
    return false;
}

// Start and final energy, passes and evaluations from kelvix's trace.
bool readTrace(const std::string& trace, KelvixRun* job)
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
bool runKelvixOn(const std::string& kelvix, const std::string& folder, const std::string& clusterText, int n,
                 KelvixRun* job, std::string* relaxed, std::vector<std::string>* passFiles, WorkFolder& work)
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
    const int status = platform::runProgramIn(work.path(), kelvix, {}, work.file("stdin"), work.file("trace"),
                                              work.file("errors"));
    std::string trace, errors;
    readWhole(work.file("trace"), &trace);
    readWhole(work.file("errors"), &errors);
    if (status == -1) {
        job->error = job->path + ": kelvix could not be started (" + kelvix + ")";
        return false;
    }
    // A refused relaxation (an end above its start) traced its start all the same: the
    // summary shows it beside the refusal.
    job->startKnown = traceStart(trace, &job->startEnergy);
    if (status != 0 || !readTrace(trace, job)) {
        // kelvix's own one-line report, naming the file the user gave.
        std::string said = errors.substr(0, errors.find('\n'));
        const std::string copy = std::string(">") + kWorkName + "<";
        for (std::size_t at; (at = said.find(copy)) != std::string::npos;) said.replace(at, copy.size(), ">" + job->path + "<");
        job->error = job->path + ": " + (said.empty() ? "kelvix relaxed nothing (exit status " + std::to_string(status) + ")" : said);
        return false;
    }
    if (n < kKelvixPassFiles) return readWhole(work.file(kWorkName), relaxed);
    // kelvix writes no file for a pass that ended above the start (a later pass brought
    // the cluster back down); its last pass always has one.
    for (int pass = 1; pass <= job->passes; ++pass) {
        char name[32];
        std::snprintf(name, sizeof name, "da%04d.%03d", n, pass + 11);
        if (platform::fileKind(work.file(name)) != platform::FileKind::missing || pass == job->passes)
            passFiles->push_back(name);
    }
    return readWhole(work.file(passFiles->back()), relaxed);
}

}  // namespace tool
