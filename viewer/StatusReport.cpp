#include "viewer/Commands.h"
// Placeholder, replaced as this file is written.
std::string statusReport(ViewState&) { return {}; }
void printStatus(ViewState&) {}
