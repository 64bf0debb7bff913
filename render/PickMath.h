#pragma once
// Picking with no graphics library: the viewport and matrices a pick is made with, where
// they come from, and the hit test on the pointer ray (the ray through the matrix
// arithmetic of render/Matrix4.h).

#include <functional>

#include "cluster/Cluster.h"
#include "common/Positions.h"
#include "render/Matrix4.h"

namespace render {

// The viewport and the matrices a pick is made with.
struct PickMatrices {
    int viewport[4] = {0, 0, 600, 600};
    double modelView[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    double projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

// Where the pick commands read the matrices from (default: identity model-view, the
// 45-degree perspective of a 600 x 600 window). The toolkit wiring points it at glGet*;
// tests replace it.
std::function<PickMatrices()>& pickMatricesSource();

// Index of the first particle (in index order, within the shell range) whose recorded
// eye position lies within 2 eye units of the pointer ray at (x, y); -1 for none.
int hitTest(const cluster::Cluster& c, int x, int y, const PickMatrices& m);

}  // namespace render
