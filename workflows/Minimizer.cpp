// Starting kelvix and copying the work file.

#include "workflows/Minimizer.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <vector>

#include "analysis/Load.h"
#include "platform/Platform.h"

using analysis::tryLoadCluster;
using cluster::Cluster;

namespace workflows {

namespace {
// Read afresh at each run, so a value assigned through the reference below takes effect from the
// next runMinimizer call.
std::string programOverride;
}

std::string& minimizerProgramOverride() { return programOverride; }

MinimizerRun runMinimizer(const std::string& stdoutFile)
{
    std::string program = programOverride;
    if (program.empty()) program = platform::findCompanionProgram("kelvix");

    std::cout.flush();
    std::fflush(stdout);
    int signal = 0;
    // kelvix ends with the viewer, as clustertool relax's runs end with it: a viewer killed
    // outright while it waits would otherwise leave kelvix rewriting the work file of a
    // folder whose lock is gone. Only for this run: the viewer's other children (the
    // file dialog) are started as before.
    bool& endWithViewer = platform::childrenEndWithParent();
    const bool before = endWithViewer;
    endWithViewer = true;
    const int status = program.empty()
                           ? -1
                           : platform::runProgram(program, {}, "AFILKV48.txt", stdoutFile, &signal);
    endWithViewer = before;
    if (status == -1) {
        // kelvix reads the work file's name from its input file: when that is gone (removed
        // while the viewer ran) the line says so rather than blame the program.
        std::error_code ec;
        std::string what = program.empty() ? "not found beside clusterlab or on PATH" : program;
        if (!program.empty() && !std::filesystem::is_regular_file("AFILKV48.txt", ec))
            what += ": AFILKV48.txt cannot be read";
        std::printf("*** kelvix could not be started (%s); nothing is relaxed\n", what.c_str());
        std::fflush(stdout);
        return MinimizerRun::notStarted;
    }
    if (status == 0) return MinimizerRun::finished;
    // Whatever a failed run left in the work file is not a relaxed cluster.
    if (signal != 0) std::printf("kelvix failed: killed by signal %d\n", signal);
    else std::printf("kelvix failed: exit status %d\n", status);
    std::fflush(stdout);
    return MinimizerRun::failed;
}

std::unique_ptr<Cluster> readBackWorkFile(const std::string& name, int expected)
{
    std::string why;
    std::unique_ptr<Cluster> c = tryLoadCluster(name, why);
    if (c && c->particleCount != expected) {
        why = name + " holds " + std::to_string(c->particleCount) + " particles, not " +
              std::to_string(expected);
        c.reset();
    } else if (c && c->particleLinesRead != expected) {
        why = name + " is cut short: " + std::to_string(c->particleLinesRead) + " of " +
              std::to_string(expected) + " particle lines";
        c.reset();
    }
    if (!c) {
        std::printf("*** no relaxed cluster read back: %s\n", why.c_str());
        std::fflush(stdout);
    }
    return c;
}

bool copyWorkFile(const std::string& from, const std::string& to,
                  const std::string& confirmationFile)
{
    const bool copied = platform::copyFile(from, to);
    // Written after a failed copy too, with 0 as the count. A confirmation file that cannot be
    // opened is skipped and does not change the result, which reflects the copy alone.
    if (!confirmationFile.empty()) {
        if (std::FILE* f = std::fopen(confirmationFile.c_str(), "w")) {
            std::fprintf(f, "        %d file(s) copied.\n", copied ? 1 : 0);
            std::fclose(f);
        }
    }
    return copied;
}

}  // namespace workflows
