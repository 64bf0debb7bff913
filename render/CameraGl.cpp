/*
 * Multiplies the camera's projection or the scene transform into the current GL matrix. No
 * function here selects a matrix mode or loads the identity, so the caller does both.
 */
#include <GL/glu.h>

#include "render/Camera.h"

namespace render {

using view::ViewState;

void applyCameraProjection(double aspect) { gluPerspective(kCameraFovY, aspect, kCameraNear, kCameraFar); }

void applyViewProjection(const ViewState& v, double aspect)
{
    if (v.orthographic != 1) {
        applyCameraProjection(aspect);
        return;
    }
    glOrtho(-aspect * kOrthographicHalfHeight, aspect * kOrthographicHalfHeight, -kOrthographicHalfHeight,
            kOrthographicHalfHeight, kCameraNear, kCameraFar);
}

void applySceneTransform(const ViewState& v)
{
    glTranslatef(v.transX, v.transY, v.transZ);
    // GL applies the last turn issued to a vertex first, which matches SceneTurn's z, y, x.
    glRotatef(v.rotX, 1.0f, 0.0f, 0.0f);
    glRotatef(v.rotY, 0.0f, 1.0f, 0.0f);
    glRotatef(v.rotZ, 0.0f, 0.0f, 1.0f);
}

}  // namespace render
