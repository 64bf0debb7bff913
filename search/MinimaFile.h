#pragma once
// The lowest distinct minima of a size as the search leaves them: one extended-XYZ
// trajectory "da%03d.min.xyz" beside the table, one frame per minimum, lowest first,
// in sigma units with each frame's energy in its comment line, every frame centred on
// the origin and turned onto the lowest one (so a playback neither slides nor spins). The viewer and every
// XYZ reader open it; a frame is a cluster the viewer can relax or record.

#include <string>
#include <vector>

#include "search/MinimaKeeper.h"
#include "search/Record.h"

namespace search {

// Path of the minima file of size n in the place's folder.
std::string minimaFileName(const RecordPlace& place, int n);

// The trajectory's text: the frames of minima in their order, each centred and turned
// onto the lowest minimum (particle i onto particle i; the energies as kept).
std::string minimaText(const std::vector<KeptMinimum>& minima);

// Replaces the minima file of n atomically; false with *why holding one line.
bool writeMinimaFile(const RecordPlace& place, int n, const std::vector<KeptMinimum>& minima, std::string* why);

}  // namespace search
