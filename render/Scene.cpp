#include "render/Scene.h"
// Placeholder, replaced as this file is written.
void displayScene(ViewState&) {}
