#include "viewer/Commands.h"
// Placeholder, replaced as this file is written.
void table0(ViewState&, int, int, int) {}
void table3(ViewState&, int, int, int) {}
