#include <cstdio>

#include "formats/Formats.h"
#include "platform/Platform.h"
#include "viewer/Commands.h"
#include "viewer/HookCalls.h"

std::unique_ptr<Cluster> openClusterDialog(ViewState& v)
{
    const std::optional<std::string> path = callChooseFile(nullptr);
    if (!path) return nullptr;   // cancelled: nothing changes
    std::unique_ptr<Cluster> cluster;
    const std::string found = platform::findFileCaseInsensitive(*path);
    if (formats::isXyzOrList(found)) {
        // XYZ files and coordinate lists come in through the same reader as cluster
        // files; a bad one is reported in one line and opens nothing.
        std::string why;
        cluster = formats::readXyzOrListCluster(found, &why);
        if (!cluster) {
            std::fflush(stdout);
            std::fprintf(stderr, "%s\n", why.c_str());
            std::fflush(stderr);
            return nullptr;
        }
    } else {
        // A cluster file that cannot be read ends the process in the constructor.
        cluster = std::make_unique<Cluster>(*path);
    }
    v.openedCount = cluster->particleCount;
    v.displayMode = 1;
    v.dsp_wire_flag = cluster->initialWireMode;
    v.energyMapMode = 0;
    v.showGradient = 0;
    v.centreCount = 0;
    return cluster;
}
