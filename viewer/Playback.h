#pragma once
// Sequence and trajectory playback: the console prompts that start them. onIdle and
// loadClusterFile are declared in viewer/Commands.h.

#include "view/ViewState.h"

namespace viewer {

// Asks for the first and the last particle count of a sequence of "DA%3.3d.000" files.
void promptSequence(view::ViewState& v);
// Asks for the particle count of a simulation run and its last frame (negative: backward).
void promptTrajectory(view::ViewState& v);

}  // namespace viewer
