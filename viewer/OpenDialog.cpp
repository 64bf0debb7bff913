#include "viewer/Commands.h"
// Placeholder, replaced as this file is written.
std::unique_ptr<Cluster> openClusterDialog(ViewState&) { return nullptr; }
