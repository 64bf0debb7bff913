// Running the kelvix program on a cluster (see KelvixRun.h).
#include "minimizer/KelvixRun.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "minimizer/KelvixLayout.h"
#include "minimizer/ReplaceFile.h"
#include "platform/Platform.h"

namespace minimizer {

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

bool readWhole(const std::string& path, std::string* text) { return readFileWhole(path, *text); }

}  // namespace

// Start and final energy, passes and evaluations from kelvix's trace.
bool readKelvixTrace(const std::string& trace, KelvixRun* job)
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
                 KelvixRun* job, std::string* relaxed, std::vector<std::string>* passFiles,
                 platform::WorkFolder& work)
{
    if (!work.ok()) {
        job->error = job->path + ": no work folder can be made in " + folder;
        return false;
    }
    if (!platform::writeFileNotAtomically(work.file(kKelvixWorkName), clusterText) ||
        !platform::writeFileNotAtomically(work.file("stdin"), std::string(kKelvixWorkName) + "\n")) {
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
    if (status != 0 || !readKelvixTrace(trace, job)) {
        // kelvix's own one-line report, naming the file the user gave.
        std::string said = errors.substr(0, errors.find('\n'));
        const std::string copy = std::string(">") + kKelvixWorkName + "<";
        for (std::size_t at; (at = said.find(copy)) != std::string::npos;) said.replace(at, copy.size(), ">" + job->path + "<");
        job->error = job->path + ": " + (said.empty() ? "kelvix relaxed nothing (exit status " + std::to_string(status) + ")" : said);
        return false;
    }
    if (n < kKelvixPassFilesFrom) return readWhole(work.file(kKelvixWorkName), relaxed);
    // kelvix writes no file for a pass that ended above the start (a later pass brought
    // the cluster back down); its last pass always has one.
    for (int pass = 1; pass <= job->passes; ++pass) {
        const std::string name = passOutputFileName(kKelvixWorkName, n, pass);
        if (platform::fileKind(work.file(name)) != platform::FileKind::missing || pass == job->passes)
            passFiles->push_back(name);
    }
    return readWhole(work.file(passFiles->back()), relaxed);
}

}  // namespace minimizer
