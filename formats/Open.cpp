// Opening a file for the viewer's drawing: the one path by which the viewer (and every
// program that draws its frames) turns a file name into a loaded cluster.

#include "formats/Formats.h"

#include <filesystem>

#include "analysis/Load.h"
#include "cluster/Cluster.h"
#include "formats/ClusterFile.h"
#include "formats/TextFiles.h"
#include "platform/Platform.h"

using analysis::tryLoadCluster;
using cluster::Cluster;

namespace formats {

// The one parser's findings in the words of a check: a particle whose line the file ends
// within is a particle without its three numbers, not a file cut short.
bool checkClusterFile(const std::string& path, std::string* why)
{
    using Kind = ClusterFileFault::Kind;
    const auto refuse = [why](const std::string& what) {
        *why = what;
        return false;
    };
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return refuse("no such file");
    if (!std::filesystem::is_regular_file(path, ec)) return refuse("not a regular file");
    std::string text;
    if (!readFileText(path, &text)) return refuse("cannot be opened");
    ClusterFileContent c;
    ClusterFileFault fault;
    const bool parsed = parseClusterFile(text, &c, &fault);
    if (fault.inHeader()) return refuse("not a cluster file: the header needs three numbers (3N, a range, a flag)");
    // The count is judged before the particles are.
    const long long count3 = parsed ? c.count3 : fault.count3;
    if (count3 < 3 || count3 % 3 != 0 || fault.kind == Kind::TooManyParticles)
        return refuse("not a cluster file: the first number must be 3 times a particle count from 1 to " +
                      std::to_string(kMaxParticles));
    if (parsed) return true;
    if (fault.kind == Kind::EndsEarly && !fault.partLine)
        return refuse("the file ends after " + std::to_string(fault.particle) + " of " +
                      std::to_string(fault.count3 / 3) + " particles");
    const long long particle = fault.kind == Kind::EndsEarly ? fault.particle + 1 : fault.particle;
    return refuse("particle " + std::to_string(particle) + " needs three finite numbers");
}

// Only a regular file is looked into: a FIFO would block the reader, and whatever is not
// a regular file goes on to the cluster-file reader, which refuses it by name.
bool opensAsXyzOrList(const std::string& name)
{
    const std::string found = platform::findFileCaseInsensitive(name);
    std::error_code ec;
    return std::filesystem::is_regular_file(found, ec) && isXyzOrList(found);
}

std::unique_ptr<Cluster> loadClusterFile(const std::string& name, std::string* why)
{
    if (opensAsXyzOrList(name)) return readXyzOrListCluster(platform::findFileCaseInsensitive(name), why);
    return tryLoadCluster(name, *why);
}

}  // namespace formats
