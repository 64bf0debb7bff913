#pragma once
// Vector figures of a frame (SVG or PDF, drawn with cairo): the discs and bonds of a
// vector scene painted from the back to the front, so nearer particles cover farther
// ones as in the frame, with the crisp outlines and resolution-free shapes that journals
// ask for.

#include <string>

#include "render/VectorScene.h"

namespace render {

enum class VectorFormat { Svg, Pdf };

struct VectorStyle {
    bool shaded = false;          // discs lit from the eye: the base colour in the middle,
                                  // a third of it at the rim, as the viewer's shaded spheres
    // Background: white, black or none (transparent).
    enum class Background { White, Black, Transparent } background = Background::White;
    double labelSize = 0.0;       // particle numbers' text height in pixels; 0: 10 per 600
    double outlineWidth = 0.0;    // > 0: every solid disc edged with a dark line this wide
                                  // (in place of the thin rim of its own darker colour)
};

// Writes the scene to path (replaced only once the figure is whole). False with *why.
bool writeVectorFigure(const std::string& path, VectorFormat format, const VectorScene& scene,
                       const VectorStyle& style, std::string* why);

// The bytes writeVectorFigure would write, kept in memory, for a figure that goes to
// standard output. False with *why.
bool vectorFigureBytes(VectorFormat format, const VectorScene& scene, const VectorStyle& style, std::string* bytes,
                       std::string* why);

}  // namespace render
