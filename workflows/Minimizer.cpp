// Starting kelvix and copying the work file.

#include "workflows/Minimizer.h"

#include <cstdio>
#include <iostream>
#include <vector>

#include "platform/Platform.h"

namespace {
std::string programOverride;
}

std::string& minimizerProgramOverride() { return programOverride; }

bool runMinimizer(const std::string& stdoutFile)
{
    std::string program = programOverride;
    if (program.empty()) program = platform::findCompanionProgram("kelvix");

    std::cout.flush();
    std::fflush(stdout);
    const int status = program.empty()
                           ? -1
                           : platform::runProgram(program, {}, "AFILKV48.txt", stdoutFile);
    // The minimizer's exit status is not examined: whatever it left in the work file is
    // what the workflow reads back. Only a minimizer that never ran is reported.
    if (status == -1) {
        std::printf("*** kelvix could not be started (%s); da000.txt is read back as written\n",
                    program.empty() ? "not found beside clusterlab or on PATH" : program.c_str());
        std::fflush(stdout);
        return false;
    }
    return true;
}

bool copyWorkFile(const std::string& from, const std::string& to,
                  const std::string& confirmationFile)
{
    const bool copied = platform::copyFile(from, to);
    if (!confirmationFile.empty()) {
        if (std::FILE* f = std::fopen(confirmationFile.c_str(), "w")) {
            std::fprintf(f, "        %d file(s) copied.\n", copied ? 1 : 0);
            std::fclose(f);
        }
    }
    return copied;
}
