#include "analysis/Load.h"
#include "view/HookCalls.h"
#include "viewer/Commands.h"

#include <cstdio>

#include "formats/Formats.h"

std::unique_ptr<Cluster> openClusterDialog(ViewState& v, BadFile onBad)
{
    const std::optional<std::string> path = callChooseFile(nullptr);
    if (!path) return nullptr;   // cancelled: nothing changes
    std::unique_ptr<Cluster> cluster;
    if (onBad == BadFile::endProgram && !formats::opensAsXyzOrList(*path)) {
        // A cluster file that cannot be read ends the process in the load.
        cluster = loadCluster(*path);
    } else {
        std::string why;
        cluster = formats::loadClusterFile(*path, &why);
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
    applyOpeningSettings(v, *cluster);
    return cluster;
}
