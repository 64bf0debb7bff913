#include "viewer/Commands.h"
// Placeholder, replaced as this file is written.
void table1(ViewState&, int, int, int) {}
void table2(ViewState&, int, int, int) {}
