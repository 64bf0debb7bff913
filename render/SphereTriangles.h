#pragma once
// The triangles of the toolkit's solid sphere, read back once from the graphics library,
// and, per drawn sphere, the choice of those that can put a fragment on the screen.
// Needs a graphics context.
//
// A sphere of 30 x 30 steps has 1800 triangles; a few pixels across on the screen, most
// of them face away or cover no pixel centre, yet the rasterizer sets each one up. The
// triangles that remain are drawn with the very vertices, in the very order, that the
// toolkit hands to the graphics library, so each one rasterizes exactly as before, and
// the ones left out would have yielded no fragment: the picture stays the same.

#include <cstddef>
#include <vector>

namespace render {

struct EyeMatrix;
struct ScreenView;

class SphereTriangles {
public:
    // Reads the triangles of the toolkit's solid sphere (radius, slices, stacks) back.
    // ok() is false when they could not be read exactly or do not reproduce the toolkit's
    // drawing.
    SphereTriangles(double radius, int slices, int stacks);
    bool ok() const { return ok_; }
    int triangleCount() const { return static_cast<int>(triangles_.size() / 3); }

    // Draws, under the current model-view (whose matrix eye holds), the triangles that can
    // yield a fragment on this screen. False (nothing drawn) when the sphere reaches out
    // of the depth range or behind the eye, when the triangles were not read back, or when
    // the screen's state does not let a pixel centre decide: then the whole sphere has to
    // be drawn. withNormals: each corner also carries the toolkit's normal, for a lit
    // picture (false when those were not read back).
    bool draw(const EyeMatrix& eye, const ScreenView& screen, bool withNormals = false);

    // Reads the toolkit's normals of the vertices back, once; true when they were read
    // exactly, so lit copies of the triangles give the toolkit's lit colours.
    bool readNormals();

private:
    bool reproduces(const std::vector<float>& vertices, const std::vector<unsigned short>& triangles);
    bool reproducesLit();

    double radius_;
    int slices_, stacks_;
    bool ok_ = false;
    std::vector<float> vertices_;               // the distinct vertices, x y z each
    std::vector<unsigned short> triangles_;     // three vertex numbers per triangle, drawing order
    int normalsRead_ = 0;                       // 0 not yet tried, 1 read exactly, -1 failed
    std::vector<float> normals_;                // per distinct vertex, x y z
    std::vector<float> keptNormals_;            // the normals of the corners drawn
    // Per-frame scratch: the translation-free part of the clip coordinates per vertex
    // (x y z w) and the matrix it was worked out for; per vertex its window x and y and
    // the numbers of the first and last pixel centre within the margin; the triangles looked at
    // closer and the corners of those drawn.
    double linear_[12] = {0};
    std::size_t padded_ = 0;
    std::vector<double> clip_[4];
    std::vector<double> window_[2];
    std::vector<int> centreLow_[2], centreHigh_[2];
    std::vector<unsigned short> candidates_;
    std::vector<float> kept_;
};

}  // namespace render
