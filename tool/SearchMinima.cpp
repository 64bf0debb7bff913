// The minima file of a size (see SearchMinima.h).
#include "tool/SearchMinima.h"

#include <cstdio>

#include "formats/Formats.h"
#include "platform/Platform.h"

std::string minimaFileName(const RecordPlace& place, int n)
{
    // Three digits are a minimum width: size 38 gives da038.min.xyz, size 1000 gives
    // da1000.min.xyz.
    char name[32];
    std::snprintf(name, sizeof name, "da%03d.min.xyz", n);
    return place.folder == "." ? std::string(name) : place.folder + "/" + name;
}

std::string minimaText(const std::vector<KeptMinimum>& minima)
{
    formats::Units sigma;
    sigma.unit = formats::LengthUnit::Sigma;
    std::string text;
    std::vector<Point3> positions;
    for (const KeptMinimum& m : minima) {
        // One buffer serves all frames, so it has to be emptied here or a frame would carry the
        // particles of those before it.
        positions.clear();
        // Whole triples only; written as i + 2 < size, the test also holds for an empty x, where
        // size - 2 would wrap around.
        for (std::size_t i = 0; i + 2 < m.x.size(); i += 3) positions.push_back({m.x[i], m.x[i + 1], m.x[i + 2]});
        text += formats::xyzText(positions, sigma, m.energy);
    }
    return text;
}

bool writeMinimaFile(const RecordPlace& place, int n, const std::vector<KeptMinimum>& minima, std::string* why)
{
    return platform::writeFileAtomically(minimaFileName(place, n), minimaText(minima), why);
}
