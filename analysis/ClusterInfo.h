#pragma once
// What clustertool info and the library's analyse say of a cluster: what the viewer's
// status report shows for it (N, energy, largest gradient norm, structure type and label)
// and the class counts and shells of the load-time analysis.

#include <string>
#include <vector>

namespace cluster { class Cluster; }

namespace analysis {

struct ClusterInfo {
    int n = 0;
    double energy = 0.0;
    double gradientNorm = 0.0;
    int type = 0;
    std::string label;
    int classes[7] = {0, 0, 0, 0, 0, 0, 0};
    int shellMax = 0;
    std::vector<int> perShell;   // 0..shellMax
    int unshelled = 0;
};

// The figures of c, loaded and analysed as the viewer loads a file.
ClusterInfo describeCluster(cluster::Cluster& c);

}  // namespace analysis
