#include "viewer/Commands.h"
// Placeholder, replaced as this file is written.
void onIdle() {}
std::unique_ptr<Cluster> loadClusterFile(const std::string&) { return nullptr; }
