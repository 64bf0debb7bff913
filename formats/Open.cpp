// Opening a file for the viewer's drawing: the one path by which the viewer (and every
// program that draws its frames) turns a file name into a loaded cluster.

#include "formats/Formats.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "analysis/Load.h"
#include "cluster/Cluster.h"
#include "platform/Platform.h"

namespace formats {

namespace {

// A finite number, the whole of the token.
bool isNumber(const std::string& token, double* value)
{
    if (token.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(token.c_str(), &end);
    if (end != token.c_str() + token.size() || !std::isfinite(v)) return false;
    *value = v;
    return true;
}

}  // namespace

bool checkClusterFile(const std::string& path, std::string* why)
{
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return *why = "no such file", false;
    if (!std::filesystem::is_regular_file(path, ec)) return *why = "not a regular file", false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return *why = "cannot be opened", false;
    std::string tokens[3];
    double header[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k)
        if (!(in >> tokens[k]) || !isNumber(tokens[k], &header[k]))
            return *why = "not a cluster file: the header needs three numbers (3N, a range, a flag)", false;
    const double count3 = header[0];
    if (count3 != std::floor(count3) || count3 < 3 || std::fmod(count3, 3.0) != 0.0 || count3 / 3 > kMaxParticles)
        return *why = "not a cluster file: the first number must be 3 times a particle count from 1 to " +
                      std::to_string(kMaxParticles), false;
    const long n = static_cast<long>(count3 / 3);
    std::string line;
    std::getline(in, line);   // the rest of the header's last line
    for (long i = 0; i < n; ++i) {
        if (!std::getline(in, line))
            return *why = "the file ends after " + std::to_string(i) + " of " + std::to_string(n) + " particles", false;
        std::istringstream fields(line);
        std::string t[3];
        double v;
        if (!(fields >> t[0] >> t[1] >> t[2]) || !isNumber(t[0], &v) || !isNumber(t[1], &v) || !isNumber(t[2], &v))
            return *why = "particle " + std::to_string(i + 1) + " needs three finite numbers", false;
    }
    return true;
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
