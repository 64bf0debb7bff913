#include "viewer/Commands.h"
// Placeholder, replaced as this file is written.
void onKey(int, int, int) {}
void onSpecialKey(int) {}
void onMenu(int) {}
