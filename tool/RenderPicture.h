#pragma once
// The picture of clustertool render as a function: the viewer's first frame of a cluster
// file (or the frame asked for), drawn off-screen into a PNG picture or written as an SVG
// or PDF figure, to a file or to standard output ("-").

#include <optional>
#include <string>

namespace tool {

enum class Background { White, Black, Transparent };

// The kinds of picture, by the output's extension (in any letter case). A name without
// one (".", "picture", ".hidden") is a PNG picture, as every picture was before the
// vector figures came; any other extension is refused rather than written as PNG.
enum class PictureKind { Png, Svg, Pdf, Unknown };

struct RenderOptions {
    std::string input, output;
    std::optional<PictureKind> to;   // --to: the picture's kind, whatever the output's name says
    int width = 600, height = 600;
    int mode = 1;
    bool labels = false;
    bool fit = false, shaded = false, rotate = false;
    float rotX = 0, rotY = 0, rotZ = 0;
    double radius = 0.0;
    Background background = Background::White;
    int antialias = 1;
    int labelScale = 0;   // 0: as the antialiasing asks; -1: auto, by the picture's size
    bool orthographic = false;
    enum class Colouring { Shell, Class, One } colouring = Colouring::Shell;
    float one[3] = {0, 0, 0};   // the colour of Colouring::One
    bool outline = false;
    bool frameGiven = false;
    long frame = -1;      // 1 the first, -1 the last
};

// Draws the picture of o.input into o.output (its kind by --to, else by the extension:
// .png, .svg, .pdf). 0 when written; otherwise the exit status of the command (1, or 2
// for a frame the file does not have), with *why holding one line. Draws with process-wide drawing state: one picture at a time.
int renderPicture(const RenderOptions& o, std::string* why);

// The colour of --colour one: a name of the short list (black, grey, gray, white, red,
// green, blue, yellow, orange, purple, cyan, magenta) or #rrggbb; false for anything else.
bool parseColour(const std::string& text, float out[3]);

}  // namespace tool
