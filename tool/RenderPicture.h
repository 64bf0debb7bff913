#pragma once
// The picture of clustertool render as a function: the viewer's first frame of a cluster
// file, drawn off-screen into a PNG picture or written as an SVG or PDF figure.

#include <string>

namespace tool {

enum class Background { White, Black, Transparent };

struct RenderOptions {
    std::string input, output;
    int width = 600, height = 600;
    int mode = 1;
    bool labels = false;
    bool fit = false, shaded = false, rotate = false;
    float rotX = 0, rotY = 0, rotZ = 0;
    double radius = 0.0;
    Background background = Background::White;
    int antialias = 1;
    int labelScale = 0;   // 0: as the antialiasing asks; -1: auto, by the picture's size
};

// Draws the picture of o.input into o.output (its kind by the extension: .png, .svg,
// .pdf). 0 when written; otherwise the exit status of the command (1), with *why holding
// one line. Draws with process-wide drawing state: one picture at a time.
int renderPicture(const RenderOptions& o, std::string* why);

}  // namespace tool
