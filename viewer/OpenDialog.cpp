#include "analysis/Load.h"
#include "view/HookCalls.h"
#include "viewer/Commands.h"

std::unique_ptr<Cluster> openClusterDialog(ViewState& v)
{
    const std::optional<std::string> path = callChooseFile(nullptr);
    if (!path) return nullptr;   // cancelled: nothing changes
    // A file that cannot be read ends the process in the load.
    std::unique_ptr<Cluster> cluster = loadCluster(*path);
    v.openedCount = cluster->particleCount;
    v.displayMode = 1;
    v.dsp_wire_flag = cluster->initialWireMode;
    v.energyMapMode = 0;
    v.showGradient = 0;
    v.centreCount = 0;
    return cluster;
}
