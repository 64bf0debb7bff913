#pragma once
// Positions and points for every layer: the one type the public face declares
// (include/clusterlab/Positions.h, which depends on nothing but the standard library),
// under the names the internals use. Point3 is a particle's point, a gradient or a
// centre; Positions holds 3N doubles with a point view (see the face's header).

#include "clusterlab/Positions.h"

using Point3 = clusterlab::Point;
using clusterlab::Positions;
