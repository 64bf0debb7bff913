#include "viewer/Commands.h"

#include <cstdio>

#include "viewer/HookCalls.h"

std::unique_ptr<Cluster> tryLoadClusterFile(const std::string& name, std::string& why)
{
    return Cluster::tryRead(name, why);
}

std::unique_ptr<Cluster> openClusterDialog(ViewState& v, BadFile onBad)
{
    const std::optional<std::string> path = callChooseFile(nullptr);
    if (!path) return nullptr;   // cancelled: nothing changes
    std::unique_ptr<Cluster> cluster;
    if (onBad == BadFile::endProgram) {
        // A file that cannot be read ends the process in the constructor.
        cluster = std::make_unique<Cluster>(*path);
    } else {
        std::string why;
        cluster = tryLoadClusterFile(*path, why);
        if (!cluster) {
            std::printf("%s\n", why.c_str());
            std::fflush(stdout);
            return nullptr;
        }
    }
    v.openedCount = cluster->particleCount;
    v.displayMode = 1;
    v.dsp_wire_flag = cluster->initialWireMode;
    v.energyMapMode = 0;
    v.showGradient = 0;
    v.centreCount = 0;
    return cluster;
}
