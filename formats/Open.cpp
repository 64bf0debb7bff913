// Opening a file for the viewer's drawing: the one path by which the viewer (and every
// program that draws its frames) turns a file name into a loaded cluster.

#include "formats/Formats.h"

#include <filesystem>

#include "analysis/Load.h"
#include "cluster/Cluster.h"
#include "platform/Platform.h"

namespace formats {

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
