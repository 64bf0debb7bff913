#include "analysis/Load.h"
#include "view/HookCalls.h"
#include "viewer/Commands.h"

#include <cstdio>
#include <filesystem>

#include "formats/Formats.h"
#include "platform/Platform.h"

namespace {

// XYZ files and coordinate lists come in through the formats reader, which hands the
// cluster to the same cluster-file reader in the viewer's layout.
// Only a regular file is looked into: a FIFO would block the viewer, and whatever is
// not a regular file goes on to the cluster-file reader, which refuses it by name.
bool isForeignFormat(const std::string& name)
{
    const std::string found = platform::findFileCaseInsensitive(name);
    std::error_code ec;
    return std::filesystem::is_regular_file(found, ec) && formats::isXyzOrList(found);
}

}  // namespace

std::unique_ptr<Cluster> tryLoadClusterFile(const std::string& name, std::string& why)
{
    if (isForeignFormat(name))
        return formats::readXyzOrListCluster(platform::findFileCaseInsensitive(name), &why);
    return tryLoadCluster(name, why);
}

std::unique_ptr<Cluster> openClusterDialog(ViewState& v, BadFile onBad)
{
    const std::optional<std::string> path = callChooseFile(nullptr);
    if (!path) return nullptr;   // cancelled: nothing changes
    std::unique_ptr<Cluster> cluster;
    if (onBad == BadFile::endProgram && !isForeignFormat(*path)) {
        // A cluster file that cannot be read ends the process in the load.
        cluster = loadCluster(*path);
    } else {
        std::string why;
        cluster = tryLoadClusterFile(*path, why);
        if (!cluster) {
            // At start-up a bad XYZ file or list opens nothing (one line on standard
            // error); while the viewer runs the line goes to the console and the
            // current cluster stays.
            std::fflush(stdout);
            std::FILE* to = onBad == BadFile::endProgram ? stderr : stdout;
            std::fprintf(to, "%s\n", why.c_str());
            std::fflush(to);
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
