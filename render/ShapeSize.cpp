/*
 * Picks a particle's drawn size through ordered early returns.
 */
#include "render/Scene.h"

namespace render {

double particleShapeSize(int mode, bool on, bool large, double radius)
{
    // Precedes the radius test, so a given radius cannot bring back a hidden particle.
    if (mode == 2 && !on) return 0.0;
    if (radius > 0.0) return on ? radius : 0.4 * radius;
    if (mode == 0) return on ? 3.6 : 1.5;
    if (mode == 1 && large) return on ? 1.5 : 0.2;
    if (mode == 1) return on ? 2.0 : 0.8;
    return 1.5;
}

}  // namespace render
