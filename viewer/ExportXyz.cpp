// Menu entry "Export XYZ": the switched-on part of the current cluster as an XYZ file
// in sigma units, which OVITO, VMD and ASE read as it is.

#include <cstdio>

#include "cluster/Energy.h"
#include "formats/Formats.h"
#include "platform/Platform.h"
#include "viewer/Commands.h"

using cluster::Cluster;
using cluster::clusterEnergy;

namespace viewer {

using view::ViewState;

std::string exportXyz(ViewState& v)
{
    Cluster* c = v.currentCluster.get();
    if (!c) {
        std::printf("Export XYZ: no cluster\n");
        std::fflush(stdout);
        return {};
    }
    Positions on;
    for (int i = 0; i < c->particleCount; ++i)
        if (c->onFlag[i] == 1) on.push_back(c->positions[static_cast<std::size_t>(i)]);
    if (on.empty()) {
        std::printf("Export XYZ: no particle is switched on\n");
        std::fflush(stdout);
        return {};
    }
    char name[32];
    std::snprintf(name, sizeof name, "da%03d.xyz", static_cast<int>(on.size()));
    formats::Units sigma;
    sigma.unit = formats::LengthUnit::Sigma;
    std::string why;
    if (!platform::writeFileAtomically(name, formats::xyzText(on, sigma, clusterEnergy(on)), &why)) {
        std::printf("Export XYZ: %s\n", why.c_str());
        std::fflush(stdout);
        return {};
    }
    std::printf("%s\n", name);
    std::fflush(stdout);
    return name;
}

}  // namespace viewer
