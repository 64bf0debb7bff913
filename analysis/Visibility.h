#pragma once
// Which particles a frame shows (analysis/Visibility.cpp): the shell range and the
// half-space filter of clipX/Y/Z.

#include "common/Positions.h"

namespace cluster { class Cluster; }

namespace analysis {

int inShellRange(const cluster::Cluster& c, int i);
int passesClip(const cluster::Cluster& c, const Point3& p);

}  // namespace analysis
