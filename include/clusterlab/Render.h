#pragma once
// Pictures of a cluster as `clustertool render` draws them: the viewer's first frame,
// drawn off-screen into a PNG picture (also as bytes in memory, for a notebook), or a
// vector figure (depth-ordered shaded discs and bonds) as SVG or PDF. Every option is the
// command's and off by default, so the default picture is the window's first frame.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "clusterlab/Formats.h"

namespace clusterlab {

enum class Background { White, Black, Transparent };

enum class PictureFormat { Png, Svg, Pdf };
// "png", "svg" or "pdf" in any letter case; nothing for any other name.
std::optional<PictureFormat> pictureFormatNamed(const std::string& name);
// The format a picture's name asks for by its extension (any letter case). A name without
// one (".", "picture", ".hidden", "-") is a PNG picture; nothing for any other extension.
std::optional<PictureFormat> pictureFormatOf(const std::string& path);

// The particles' colours (PictureOptions::colour): "shell", the window's shell colours;
// "class", by local-structure class (IC yellow, IR magenta, FU green, FR red, CB blue, no
// class grey); or one colour for all, a name of the short list (black, grey, gray, white,
// red, green, blue, yellow, orange, purple, cyan, magenta) or #rrggbb. colourNamed gives
// such a colour's red, green and blue (each 0..1); nothing for any other text.
std::optional<std::array<double, 3>> colourNamed(const std::string& name);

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
    std::optional<PictureFormat> format;   // whatever the output's name says (unset: by it)
    bool orthographic = false;       // parallel rays: front and back particles one size
    std::string colour = "shell";    // shell, class (by local structure), or one colour for
                                     // all: a name (see colourNamed) or #rrggbb
    bool outline = false;            // a thin dark line around every solid sphere
    long frame = -1;                 // of a file of several frames: 1 = first, -1 = last
};

// Writes the picture to path: PNG, SVG or PDF by options.format, else by its extension.
// clusterlab::Error with the command's line for a bad option or a failed write. One
// picture is drawn at a time.
void renderPicture(const Cluster& c, const std::string& path, const PictureOptions& options = PictureOptions());
// The PNG picture's bytes.
std::vector<unsigned char> renderPng(const Cluster& c, const PictureOptions& options = PictureOptions());

// The picture of the file at input, opened as the viewer opens it (its name in any letter
// case; a frame of an XYZ file of several), written to output ("-": standard output, in
// one piece once it is whole) by options.format, else by output's extension, exactly as
// `clustertool render` writes it. clusterlab::RequestError for a frame the file does not
// hold, clusterlab::Error for anything else that fails.
void renderFile(const std::string& input, const std::string& output, const PictureOptions& options = PictureOptions());

}  // namespace clusterlab
