// Switch states of the particles (1 on, 0 off, -1 excluded), the running count of
// switched-on particles, and the two particle-number list files: the excluded list
// ("LJ...") that readOffList reads back, and the switched-on list ("LA...").

#include "analysis/Switches.h"

#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <string>

#include "analysis/OffListParser.h"
#include "cluster/Cluster.h"
#include "platform/Platform.h"

using cluster::Cluster;

namespace analysis {

namespace {

[[noreturn]] void endWithError(const std::string& line)
{
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    std::exit(1);
}

bool readWholeFile(const std::string& name, std::string& text)
{
    std::FILE* f = std::fopen(name.c_str(), "rb");
    if (f == nullptr) return false;
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, got);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

// "LJ147.055" for N = 147, M = 55; five-digit fields from N = 1000 on.
std::string listFileName(const char* prefix, int n, int m)
{
    char name[64];
    std::snprintf(name, sizeof name, n >= 1000 ? "%s%5.5d.%5.5d" : "%s%3.3d.%3.3d", prefix, n, m);
    return name;
}

// One particle number per line, ascending, for every particle whose switch value is
// `value`, then one empty line. The file is written beside the target and renamed over
// it, so a failed write never leaves half a list. False when it cannot be written.
bool writeNumberList(const Cluster& c, const std::string& name, int value)
{
    platform::AtomicFile out;
    if (!out.open(name)) return false;
    std::FILE* f = out.file();
    for (int i = 0; i < c.particleCount; ++i)
        if (c.onFlag[i] == value) std::fprintf(f, "%d\n", i + 1);
    std::fputc('\n', f);
    return out.commit();
}

}  // namespace

void setOn(Cluster& c, int i, int v)
{
    int& flag = c.onFlag[i];
    if (v == 0 && flag == 1) {
        flag = 0;
        --c.onCount;
    } else if (v == 1 && flag != 1) {
        flag = 1;
        ++c.onCount;
    }
}

void setAllOn(Cluster& c)
{
    c.onFlag.SetBounds(c.particleCount, 0);
    for (int i = 0; i < c.particleCount; ++i) c.onFlag[i] = 1;
    c.onCount = c.particleCount;
}

void readOffList(Cluster& c, const std::string& name)
{
    if (!tryReadOffList(c, name)) endWithError("Error al abrir el archivo " + name);
}

bool tryReadOffList(Cluster& c, const std::string& name)
{
    // The file is opened and read whole before the switch state is touched, so a file
    // that cannot be read (missing, or a folder) changes nothing. Only a regular file is
    // opened: a FIFO would block the viewer.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(name, ec)) return false;
    std::string text;
    if (!readWholeFile(name, text)) return false;

    setAllOn(c);
    for (long long k : parseOffList(text)) {
        if (k < 1 || k > c.particleCount) continue;   // numbers outside 1..N are ignored
        const int i = static_cast<int>(k - 1);
        if (c.onFlag[i] != -1) {
            // An on particle leaves the count; the list names excluded particles only,
            // and right after setAllOn every particle is on.
            if (c.onFlag[i] == 1) --c.onCount;
            c.onFlag[i] = -1;
        }
    }
    return true;
}

int writeSwitchLists(Cluster& c, int count)
{
    std::printf("\n");
    std::fflush(stdout);
    if (count == c.particleCount) return c.particleCount;

    const std::string offName = listFileName("LJ", c.particleCount, count);
    std::printf("File (off) -> %s\n", offName.c_str());
    std::fflush(stdout);
    if (!writeNumberList(c, offName, -1)) endWithError("Error open =>" + offName);

    const std::string onName = listFileName("LA", c.particleCount, count);
    std::printf("File (on) -> %s\n", onName.c_str());
    std::fflush(stdout);
    if (!writeNumberList(c, onName, 1)) endWithError("Error open => " + onName);
    return c.particleCount;
}

}  // namespace analysis
