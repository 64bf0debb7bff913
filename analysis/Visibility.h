#pragma once
// Which particles a frame shows (analysis/Visibility.cpp): the shell range and the
// half-space filter of clipX/Y/Z.

#include "common/Positions.h"

class Cluster;

namespace analysis {

int inShellRange(const Cluster& c, int i);
int passesClip(const Cluster& c, const Point3& p);

}  // namespace analysis
