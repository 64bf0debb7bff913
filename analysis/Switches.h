#pragma once
// Switch states of the particles and their list files (analysis/Switches.cpp).

#include <string>

namespace cluster { class Cluster; }

namespace analysis {

void setOn(cluster::Cluster& c, int i, int v);
void setAllOn(cluster::Cluster& c);
void readOffList(cluster::Cluster& c, const std::string& name);
// readOffList for a viewer that goes on: a list that is not a regular file or cannot
// be read gives false and leaves the switch state as it was.
bool tryReadOffList(cluster::Cluster& c, const std::string& name);
int writeSwitchLists(cluster::Cluster& c, int count);

}  // namespace analysis
