#include "render/Scene.h"
// Placeholder, replaced as this file is written.
FlatPoint flatProject(float, float, float, float) { return {}; }
const float* shellColour(int) { static const float c[3] = {0, 0, 0}; return c; }
