// The writers: our cluster file in the viewer's layout, XYZ frames and coordinate lists,
// and the atomic write that puts any of them on disk.

#include "formats/Formats.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "analysis/Load.h"
#include "cluster/Cluster.h"
#include "platform/Platform.h"

using analysis::loadCluster;
using cluster::Cluster;
using cluster::layoutClusterFile;

namespace formats {

namespace {

void appendf(std::string& out, const char* format, ...)
{
    char buf[512];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    if (n < 0) return;
    if (static_cast<std::size_t>(n) < sizeof buf) {
        out.append(buf, static_cast<std::size_t>(n));
        return;
    }
    // Far-out coordinates print wider than the buffer: format again at full length.
    std::string big(static_cast<std::size_t>(n) + 1, '\0');
    va_start(args, format);
    std::vsnprintf(&big[0], big.size(), format, args);
    va_end(args);
    big.resize(static_cast<std::size_t>(n));
    out += big;
}

// Coordinates in the given units; 16 decimals carry every digit a double holds for the
// sizes of clusters, so a file read back gives the same energy to 1e-12.
void appendScaled(std::string& out, const char* prefix, const Point3& p, double unitsPerRmin)
{
    // Adding 0.0 turns a negative zero into a plain one, so "-0.0000" is never written.
    appendf(out, "%s%22.16f %22.16f %22.16f\n", prefix, p.x * unitsPerRmin + 0.0,
            p.y * unitsPerRmin + 0.0, p.z * unitsPerRmin + 0.0);
}

}  // namespace

std::string clusterFileText(const Positions& positions, int rangeParameterInt,
                            int headerFlag, const std::vector<std::string>& trailer)
{
    return layoutClusterFile(positions, rangeParameterInt, headerFlag, trailer);
}

std::string clusterTextOf(const Structure& s)
{
    if (s.format == FileFormat::Cluster && !s.clusterText.empty()) return s.clusterText;
    return clusterFileText(s.last().positions, s.rangeParameterInt, s.headerFlag, s.trailer);
}

namespace {

// symbolOf(i) gives the symbol of atom i.
template <typename SymbolOf>
std::string xyzFrame(const Positions& positions, const Units& units, double energy, SymbolOf symbolOf)
{
    std::string out;
    out.reserve(positions.size() * 75 + 128);
    appendf(out, "%d\n", static_cast<int>(positions.size()));
    appendf(out, "Properties=species:S:1:pos:R:3 energy=%.10f units=%s\n", energy, unitsName(units).c_str());
    const double k = 1.0 / rminPerUnit(units);
    for (std::size_t i = 0; i < positions.size(); ++i) appendScaled(out, (symbolOf(i) + " ").c_str(), positions[i], k);
    return out;
}

}  // namespace

std::string xyzText(const Positions& positions, const Units& units, double energy,
                    const std::string& element)
{
    return xyzFrame(positions, units, energy, [&](std::size_t) -> const std::string& { return element; });
}

std::string xyzTextWithSymbols(const Positions& positions, const Units& units, double energy,
                               const std::vector<std::string>& symbols)
{
    if (symbols.size() != positions.size()) return xyzText(positions, units, energy);
    return xyzFrame(positions, units, energy, [&](std::size_t i) -> const std::string& { return symbols[i]; });
}

std::string coordinateListText(const Positions& positions, const Units& units)
{
    std::string out;
    out.reserve(positions.size() * 72);
    const double k = 1.0 / rminPerUnit(units);
    for (const Point3& p : positions) appendScaled(out, "", p, k);
    return out;
}


std::unique_ptr<Cluster> clusterFromText(const std::string& text, const std::string& name)
{
    std::istringstream in(text);
    return loadCluster(in, name);
}

}  // namespace formats

namespace formats {

std::unique_ptr<Cluster> readXyzOrListCluster(const std::string& path, std::string* why)
{
    Structure s;
    if (!readStructureFile(path, ReadOptions{}, &s, why)) return nullptr;
    return clusterFromText(clusterTextOf(s), path);
}

bool readXyzOrListFrames(const std::string& path, std::vector<Positions>* frames,
                         std::string* why, bool* minimaLowestFirst)
{
    Structure s;
    if (!readStructureFile(path, ReadOptions{}, &s, why)) return false;
    if (minimaLowestFirst != nullptr) *minimaLowestFirst = holdsMinimaLowestFirst(s);
    frames->clear();
    frames->reserve(s.frames.size());
    for (Frame& f : s.frames) frames->push_back(std::move(f.positions));
    return true;
}

std::unique_ptr<Cluster> clusterOfFrame(const Positions& positions, const std::string& name)
{
    return clusterFromText(clusterFileText(positions), name);
}

}  // namespace formats
