#include "render/Hooks.h"
// Placeholder, replaced as this file is written.
ViewerHooks& hooks() { static ViewerHooks h; return h; }
