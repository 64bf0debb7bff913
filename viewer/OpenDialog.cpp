#include "analysis/Load.h"
#include "view/HookCalls.h"
#include "viewer/Commands.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "formats/Formats.h"
#include "platform/Platform.h"

using cluster::Cluster;

namespace viewer {

using analysis::analyseOnLoad;
using analysis::loadCluster;

using view::applyOpeningSettings;
using view::callChooseFile;
using view::ViewState;
using view::XyzFrames;

namespace {

// An XYZ file or a coordinate list, read once: the cluster of its last frame (of its
// first, the lowest, for minima listed lowest first), and every frame in frames.
std::unique_ptr<Cluster> readForeignFile(const std::string& name, std::string& why, XyzFrames& frames,
                                         bool& lowestFirst)
{
    frames.file = platform::findFileCaseInsensitive(name);
    if (!formats::readXyzOrListFrames(frames.file, &frames.positions, &why, &lowestFirst)) return nullptr;
    frames.shown = lowestFirst ? 0 : static_cast<int>(frames.positions.size()) - 1;
    return formats::clusterOfFrame(frames.positions[static_cast<std::size_t>(frames.shown)], frames.file);
}

// The line that tells a file of several frames from one of a single cluster; the frames
// that are kept can be played with key P and stepped through with [ and ].
void reportFrames(const XyzFrames& frames, bool kept, bool lowestFirst)
{
    const std::size_t count = frames.positions.size();
    if (lowestFirst) {
        std::printf("%s: %zu frames, the lowest first; frame 1 is %s\n", frames.file.c_str(), count,
                    kept ? "shown ([ and ] step through them, P in edit mode 0 plays them)" : "opened");
        return;
    }
    std::printf("%s: %zu frames; frame %zu is %s\n", frames.file.c_str(), count, count,
                kept ? "shown (P in edit mode 0 plays them)" : "opened");
}

// The first cluster is read with the reader's fatal behaviour, except for a file that
// announces no particle: that one gets key o's line (and status 1) rather than the
// storage diagnostic of the analysis that would follow.
std::unique_ptr<Cluster> loadFirstCluster(const std::string& path)
{
    std::unique_ptr<Cluster> c(new (std::nothrow) Cluster(path, Cluster::ReadOnly{}));
    if (!c) return loadCluster(path);   // the load's own diagnostic for no storage
    if (c->particleCount == 0) {
        std::fflush(stdout);
        std::fprintf(stderr, "Error al leer el archivo >%s<: anuncia 0 particulas\n", path.c_str());
        std::fflush(stderr);
        std::exit(1);
    }
    analyseOnLoad(*c);
    return c;
}

// A cluster file may hold fewer particle lines than its header announces; the rest of
// the particles are at the origin, as the format has it, and one line says so.
void reportShortFile(const std::string& path, const Cluster& c)
{
    if (c.particleLinesRead >= c.particleCount) return;
    std::fflush(stderr);
    std::printf("%s is cut short: %d of %d particle lines; the other particles are at the origin\n",
                path.c_str(), c.particleLinesRead, c.particleCount);
    std::fflush(stdout);
}

}  // namespace

std::unique_ptr<Cluster> openClusterDialog(ViewState& v, BadFile onBad, XyzFrames* frames)
{
    const std::optional<std::string> path = callChooseFile(nullptr);
    if (!path) return nullptr;   // cancelled: nothing changes
    std::unique_ptr<Cluster> cluster;
    XyzFrames read;
    bool lowestFirst = false;
    const bool foreign = formats::opensAsXyzOrList(*path);
    if (onBad == BadFile::endProgram && !foreign) {
        // A cluster file that cannot be read ends the process in the load.
        cluster = loadFirstCluster(*path);
    } else {
        std::string why;
        cluster = foreign ? readForeignFile(*path, why, read, lowestFirst) : formats::loadClusterFile(*path, &why);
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
    if (read.positions.size() > 1) reportFrames(read, frames != nullptr, lowestFirst);
    if (frames != nullptr) *frames = read.positions.size() > 1 ? std::move(read) : XyzFrames{};
    reportShortFile(*path, *cluster);
    applyOpeningSettings(v, *cluster);
    return cluster;
}

}  // namespace viewer
