// The minima file of a size (see MinimaFile.h).
#include "search/MinimaFile.h"

#include <algorithm>
#include <cstdio>

#include "analysis/Alignment.h"
#include "formats/Formats.h"
#include "platform/Platform.h"

using analysis::centreOnOrigin;
using analysis::turnOnto;

namespace search {

std::string minimaFileName(const RecordPlace& place, int n)
{
    char name[32];
    std::snprintf(name, sizeof name, "da%03d.min.xyz", n);
    return place.folder == "." ? std::string(name) : place.folder + "/" + name;
}

std::string minimaText(const std::vector<KeptMinimum>& minima)
{
    formats::Units sigma;
    sigma.unit = formats::LengthUnit::Sigma;
    std::vector<Positions> frames;
    for (const KeptMinimum& m : minima) {
        Positions positions = m.x;
        centreOnOrigin(positions);
        frames.push_back(std::move(positions));
    }
    // Every frame turned onto the lowest one, particle by particle, so that a playback
    // neither slides nor spins; turns and moves keep each frame's energy.
    const auto lowest = std::min_element(minima.begin(), minima.end(), [](const KeptMinimum& a, const KeptMinimum& b) {
        return a.energy < b.energy;
    });
    if (lowest != minima.end()) {
        const Positions reference = frames[static_cast<std::size_t>(lowest - minima.begin())];
        for (Positions& f : frames) turnOnto(f, reference);
    }
    std::string text;
    for (std::size_t k = 0; k < minima.size(); ++k) text += formats::xyzText(frames[k], sigma, minima[k].energy);
    return text;
}

bool writeMinimaFile(const RecordPlace& place, int n, const std::vector<KeptMinimum>& minima, std::string* why)
{
    return platform::writeFileAtomically(minimaFileName(place, n), minimaText(minima), why);
}

}  // namespace search
