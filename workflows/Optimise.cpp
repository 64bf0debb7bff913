#include "workflows/Workflows.h"
// Placeholder, replaced as this file is written.
void optimiseCurrentCluster(ViewState&) {}
