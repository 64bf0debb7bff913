#pragma once
// The viewer's one camera. Every frame is seen through a 45-degree perspective (vertical
// field of view) from the near plane at 1 to the far plane at 425 eye units, over the
// whole window. The display pass places the scene in front of it in this order: a
// particle's position is scaled by sceneScale, turned by rotZ about z, then by rotY about
// y, then by rotX about x, and moved by (transX, transY, transZ); as GL matrices that is
// glTranslatef, then glRotatef about x, y and z, applied to the scaled position.
//
// The constants and the pure arithmetic need no graphics library, so picking, the fit
// and the pointer drag use the very numbers the frames are drawn with. The two GL calls
// at the end (render/CameraGl.cpp, the drawing library) load the same camera into GL.

#include "common/Positions.h"
#include "view/ViewState.h"

namespace render {

// Vertical field of view in degrees, and the near and far planes.
constexpr double kCameraFovY = 45.0;
constexpr double kCameraNear = 1.0;
constexpr double kCameraFar = 425.0;
// tan of half the field of view: the height of the view at one unit of depth is twice this.
constexpr double kCameraTanHalfFov = 0.41421356237309503;

// The camera's perspective for a window of this aspect (width / height) as a
// column-major matrix, as gluPerspective builds it.
void cameraProjectionMatrix(double aspect, double out[16]);

// The parallel projection a figure may ask for (ViewState::orthographic, set by
// clustertool render --projection orthographic): at every depth it shows what the
// perspective shows kOrthographicDepth in front of the eye (the start-up view's
// distance), between the same near and far planes, so a cluster of the start-up view
// keeps its size in the picture and its front and back particles are drawn alike.
constexpr double kOrthographicDepth = 300.0;
constexpr double kOrthographicHalfHeight = kOrthographicDepth * kCameraTanHalfFov;
void orthographicProjectionMatrix(double aspect, double out[16]);

// The projection of a view state for a window of this aspect: the orthographic one when
// v.orthographic is 1, the camera's perspective otherwise.
void viewProjectionMatrix(const view::ViewState& v, double aspect, double out[16]);

// The scene's turns of one view state, worked out once and applied to many points in
// double precision: rotZ about z first, then rotY about y, then rotX about x.
class SceneTurn {
public:
    explicit SceneTurn(const view::ViewState& v);
    Point3 operator()(const Point3& p) const;

private:
    double cx_, sx_, cy_, sy_, cz_, sz_;
};

// ---- needs a current graphics context -------------------------------------------------------

// Multiplies the current matrix by the camera's perspective for this aspect.
void applyCameraProjection(double aspect);

// Multiplies the current matrix by viewProjectionMatrix's projection.
void applyViewProjection(const view::ViewState& v, double aspect);

// Multiplies the current model-view by the scene transform of the view state: the
// translation, then the turns about x, y and z (the scale is applied by the drawing of
// each position).
void applySceneTransform(const view::ViewState& v);

}  // namespace render
