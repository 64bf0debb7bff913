#pragma once
// The layering shared by the shell builders: starting from a core whose particles have
// capa 0 and visited 1 (all others capa 99 and visited 0), each pass gives the
// unvisited neighbours of the particles of shell u the shell u + 1, until a pass
// reaches nobody. Returns the final shell (0 when nothing is reached from the core).

#include "common/Array.h"

namespace cluster { class Cluster; }

namespace analysis {

int growShellsFromCore(cluster::Cluster& c, common::Array<int>& visited);

// A scratch array over [0..N], all 0.
common::Array<int> freshVisited(int particleCount);

}  // namespace analysis
