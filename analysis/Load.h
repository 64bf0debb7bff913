#pragma once
// Loading a cluster: reading its file into a new record, then the load-time analysis
// (bounding radius, neighbour lists, shells), so every cluster a program holds is
// analysed from its first frame on.

#include <memory>
#include <string>

#include "cluster/Cluster.h"

// Reads and analyses the cluster file `name`. Ends the process with the cluster file's
// diagnostics when the file cannot be opened or read; returns nothing only when the
// memory for the record itself cannot be had.
std::unique_ptr<Cluster> loadCluster(const std::string& name);
