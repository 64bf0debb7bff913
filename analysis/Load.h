#pragma once
// Loading a cluster: reading its file into a new Cluster, then the load-time analysis
// (bounding radius, neighbour lists, shells), so every cluster a program holds is
// analysed from its first frame on.

#include <iosfwd>
#include <memory>
#include <string>

#include "cluster/Cluster.h"

namespace analysis {

// Reads and analyses the cluster file `name`. Ends the process with the cluster file's
// diagnostics when the file cannot be opened or read; returns nothing only when the
// memory for the cluster itself cannot be had.
std::unique_ptr<cluster::Cluster> loadCluster(const std::string& name);

// The same from cluster-file text in a stream; name is kept as the file name.
std::unique_ptr<cluster::Cluster> loadCluster(std::istream& in, const std::string& name);

// Loading for a program that goes on: a file that cannot be loaded gives nothing and one
// line in why naming the file and the reason (Cluster::tryRead); the analysis runs on
// success.
std::unique_ptr<cluster::Cluster> tryLoadCluster(const std::string& name, std::string& why);
std::unique_ptr<cluster::Cluster> tryLoadCluster(std::istream& in, const std::string& displayName,
                                                 std::string& why);

// The load-time analysis of a cluster just read (analysis/LoadAnalysis.cpp).
void analyseOnLoad(cluster::Cluster& c);

}  // namespace analysis
