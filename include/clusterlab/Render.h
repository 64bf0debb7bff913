#pragma once
// Pictures of a cluster as `clustertool render` draws them: the viewer's first frame,
// drawn off-screen into a PNG picture (also as bytes in memory, for a notebook), or a
// vector figure (depth-ordered shaded discs and bonds) as SVG or PDF. Every option is the
// command's and off by default, so the default picture is the window's first frame.

#include <optional>
#include <string>
#include <vector>

#include "clusterlab/Formats.h"

namespace clusterlab {

enum class Background { White, Black, Transparent };

struct PictureOptions {
    int width = 600, height = 600;   // the window drawn for, 1..8192 a side
    int mode = 1;                    // 0 wire, 1 solid, 2 small spheres, 3 no particles
    bool labels = false;             // the particle numbers
    bool fit = false;                // fill about 80 % of the picture
    bool shaded = false;             // spheres lit by one light at the eye
    std::optional<std::vector<double>> rotate;   // degrees about x, y and z, first
    double radius = 0.0;             // every particle a sphere of this radius (0: as drawn)
    Background background = Background::White;
    int antialias = 1;               // PNG: N x N pixels averaged into one (1..8)
    int labelScale = 0;              // 1..16; 0: as the antialiasing asks; -1: auto
    bool orthographic = false;       // parallel rays instead of the window's perspective
    std::string colour = "shell";    // shell, class, or one colour: a name (red, grey,
                                     // ...) or #rrggbb
    bool outline = false;            // a thin dark line around every solid sphere
};

// Writes the picture to path: PNG, SVG or PDF by its extension. clusterlab::Error with
// the command's line for a bad option or a failed write. One picture is drawn at a time.
void renderPicture(const Cluster& c, const std::string& path, const PictureOptions& options = PictureOptions());
// The PNG picture's bytes.
std::vector<unsigned char> renderPng(const Cluster& c, const PictureOptions& options = PictureOptions());

}  // namespace clusterlab
