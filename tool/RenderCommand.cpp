// clustertool render FILE -o OUT.png [--size WxH] [--mode N] [--labels]
//
// The viewer's first frame of a cluster file as a PNG picture, drawn with no window and no
// display server: the file is opened as the viewer opens it at start-up, the graphics
// state and the projection of its window are set up in an off-screen context, and the
// viewer's own drawing code draws the frame, with the toolkit's shapes and label
// characters from the off-screen toolkit (render/OffscreenToolkit.h). --size draws the
// frame of a window of that size (default 600x600); --mode draws it in another particle
// display mode (0 wire, 1 solid as at start-up, 2 small spheres, 3 no particles);
// --labels adds the particle numbers, as key B does in the window.
//
// Figures for a paper (each option off by default, so the default picture stays the
// window's first frame): --fit fills the picture as the menu's "Fit to window" does,
// --shaded lights the spheres as "Shaded spheres" does, --rotate turns the scene first,
// --radius gives the particles a size in the cluster's own unit, --background picks
// white, black or transparent, --antialias N draws N x N times as many pixels and
// averages them, --label-scale enlarges the label characters; -o OUT.svg or OUT.pdf
// writes a vector figure (render/VectorFigure.h) instead of pixels. --projection
// orthographic draws through parallel rays, --colour colours the particles by class or
// in one colour, --outline edges the spheres with a dark line, --frame picks a frame of
// an XYZ file of several. The last line on standard output names the picture written.

#include <cstdio>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "formats/Formats.h"
#include "platform/Platform.h"
#include "tool/Commands.h"
#include "tool/RenderPicture.h"
#include "tool/ToolOptions.h"

#if defined(CLUSTERTOOL_OFFSCREEN)
#include "render/Fit.h"
#include <GL/gl.h>

#include "render/OffscreenContext.h"
#include "render/OffscreenToolkit.h"
#include "render/PngFile.h"
#include "render/Scene.h"
#include "render/SceneDraw.h"
#include "render/VectorFigure.h"
#include "view/ViewState.h"
#endif

namespace {

constexpr int kLargestSide = 8192;

const char* const kUsage =
    "usage: clustertool render FILE -o OUT.png [--size WxH] [--mode 0|1|2|3] [--labels]\n"
    "                          [--fit] [--shaded] [--rotate AX,AY,AZ] [--radius R]\n"
    "                          [--background white|black|transparent] [--antialias N]\n"
    "                          [--label-scale K] [--to png|svg|pdf]\n"
    "                          [--projection perspective|orthographic]\n"
    "                          [--colour shell|class|one COLOUR] [--outline] [--frame K]\n"
    "  Draws the viewer's first frame of a cluster file into a PNG picture, with no\n"
    "  window and no display server.\n"
    "  -o OUT.png     the picture to write (replaced atomically); OUT.svg or OUT.pdf\n"
    "                 writes a vector figure: shaded discs and bonds, back to front;\n"
    "                 -o - writes the picture to standard output (a pipe or a file,\n"
    "                 not a terminal), PNG unless --to says otherwise (./- is a file\n"
    "                 named -); an output that is the input file is refused\n"
    "  --to F         the picture's format (png, svg, pdf), whatever OUT's name says\n"
    "  --size WxH     the window size to draw for (default 600x600)\n"
    "  --mode N       particle display mode: 0 wire, 1 solid (the start-up mode),\n"
    "                 2 small spheres, 3 no particles\n"
    "  --labels       the particle numbers beside the switched-on particles\n"
    "  A figure (each off by default, so the picture is the window's first frame):\n"
    "  --fit          scale and move the cluster to fill about 80 % of the picture\n"
    "  --shaded       spheres lit by one light at the eye (the menu's shaded spheres)\n"
    "  --rotate AX,AY,AZ  turn the scene first, in degrees: by AZ about z, then by AY\n"
    "                 about y, then by AX about x, each about the picture's fixed axes\n"
    "                 (x to the right, y up, z out of the picture towards you), each\n"
    "                 counter-clockwise seen from the axis's positive end: AZ > 0 turns\n"
    "                 the cluster counter-clockwise on the page, AY > 0 brings its front\n"
    "                 to the right, AX > 0 brings its front down\n"
    "  --radius R     every particle a sphere of radius R in the cluster's unit (it\n"
    "                 grows with the zoom, so a fitted cluster shows its packing)\n"
    "  --background B white (default), black or transparent\n"
    "  --antialias N  PNG: draw N x N pixels for each one and average them (1..8)\n"
    "  --label-scale K  label characters K times their size (1..16; default: 1, or N\n"
    "                 with --antialias N so they keep their size); auto: one step per\n"
    "                 600 pixels of the picture's shorter side\n"
    "  --projection P perspective (default, the window's camera) or orthographic:\n"
    "                 parallel rays, so front and back particles are drawn the same size\n"
    "                 (the scale is the perspective's at the start-up view's distance)\n"
    "  --colour C     shell (default: the window's shell colours), class (by local\n"
    "                 structure: IC yellow, IR magenta, FU green, FR red, CB blue, no\n"
    "                 class grey), or one COLOUR for every particle: a name (black, grey,\n"
    "                 white, red, green, blue, yellow, orange, purple, cyan, magenta) or\n"
    "                 #rrggbb\n"
    "  --outline      a thin dark line around every solid sphere (PNG and vector)\n"
    "  --frame K      the frame of an XYZ file of several to draw (1 = first, -1 =\n"
    "                 last; default: the last)\n"
    "  The picture's name is printed on standard error once it is written.\n";

using tool::Background;
using tool::PictureKind;
using tool::RenderOptions;

// The kind an extension or a --to value names: png, svg or pdf, in any letter case.
PictureKind pictureKindNamed(std::string name)
{
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name == "png") return PictureKind::Png;
    if (name == "svg") return PictureKind::Svg;
    if (name == "pdf") return PictureKind::Pdf;
    return PictureKind::Unknown;
}

PictureKind pictureKindOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = base.rfind('.');
    if (dot == std::string::npos || dot == 0 || base == "..") return PictureKind::Png;
    return pictureKindNamed(base.substr(dot + 1));
}

// One line on standard error; returns the exit status given.
int fail(int status, const std::string& message)
{
    std::fprintf(stderr, "clustertool render: %s\n", message.c_str());
    return status;
}

constexpr int kUsageError = 2, kWorkFailed = 1;

// A whole decimal number from 1 to limit, nothing before or after it.
std::optional<int> parseCount(const std::string& text, long limit)
{
    if (text.empty() || text.size() > 9) return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (value < 1 || value > limit) return std::nullopt;
    return static_cast<int>(value);
}

bool parseSize(const std::string& text, RenderOptions& o)
{
    const size_t x = text.find('x');
    if (x == std::string::npos) return false;
    const auto w = parseCount(text.substr(0, x), kLargestSide);
    const auto h = parseCount(text.substr(x + 1), kLargestSide);
    if (!w || !h) return false;
    o.width = *w;
    o.height = *h;
    return true;
}

// Three angles in degrees, "AX,AY,AZ", each finite.
bool parseAngles(const std::string& text, RenderOptions& o)
{
    double a[3];
    std::size_t from = 0;
    for (int k = 0; k < 3; ++k) {
        const std::size_t comma = k < 2 ? text.find(',', from) : text.size();
        if (comma == std::string::npos) return false;
        if (!tool::parseNumber(text.substr(from, comma - from), &a[k]) || std::fabs(a[k]) > 1e6) return false;
        from = comma + 1;
    }
    o.rotX = static_cast<float>(a[0]), o.rotY = static_cast<float>(a[1]), o.rotZ = static_cast<float>(a[2]);
    o.rotate = true;
    return true;
}

// The colour of --colour one: a name of the short list or #rrggbb.
bool parseColourName(const std::string& text, float out[3])
{
    static const struct {
        const char* name;
        float rgb[3];
    } kNames[] = {
        {"black", {0.0f, 0.0f, 0.0f}},   {"grey", {0.6f, 0.6f, 0.6f}},     {"gray", {0.6f, 0.6f, 0.6f}},
        {"white", {1.0f, 1.0f, 1.0f}},   {"red", {0.85f, 0.15f, 0.15f}},   {"green", {0.2f, 0.7f, 0.3f}},
        {"blue", {0.2f, 0.4f, 0.85f}},   {"yellow", {0.95f, 0.8f, 0.2f}},  {"orange", {1.0f, 0.55f, 0.1f}},
        {"purple", {0.5f, 0.25f, 0.7f}}, {"cyan", {0.2f, 0.75f, 0.85f}},   {"magenta", {0.85f, 0.3f, 0.75f}},
    };
    for (const auto& n : kNames)
        if (text == n.name) {
            std::copy(n.rgb, n.rgb + 3, out);
            return true;
        }
    if (text.size() != 7 || text[0] != '#') return false;
    for (std::size_t k = 1; k < 7; ++k)
        if (!std::isxdigit(static_cast<unsigned char>(text[k]))) return false;
    for (int c = 0; c < 3; ++c)
        out[c] = static_cast<float>(std::strtol(text.substr(1 + 2 * c, 2).c_str(), nullptr, 16)) / 255.0f;
    return true;
}

// -1: parsed; 0: help printed; otherwise the usage error's status (reported).
int parseArguments(int argc, char** argv, RenderOptions& o)
{
    const tool::Report report{"render"};
    for (tool::Arguments args(argc, argv); args.next();) {
        const std::string& a = args.arg();
        if (args.helpOrVersion(kUsage)) return 0;
        if (!args.isOption()) {
            if (!o.input.empty()) return report.usageLine("one cluster file only, got '" + o.input + "' and '" + a + "'");
            o.input = a;
            continue;
        }
        std::string v;
        bool missing = false;
        const std::string name = a.substr(0, a.find('='));
        if (args.value("-o", &v, &missing) || args.value("--output", &v, &missing) ||
            args.value("--size", &v, &missing) || args.value("--mode", &v, &missing) ||
            args.value("--rotate", &v, &missing) || args.value("--radius", &v, &missing) ||
            args.value("--background", &v, &missing) || args.value("--antialias", &v, &missing) ||
            args.value("--label-scale", &v, &missing) || args.value("--to", &v, &missing) ||
            args.value("--projection", &v, &missing) || args.value("--colour", &v, &missing) ||
            args.value("--frame", &v, &missing)) {
            if (missing) return report.usageLine("option " + name + " needs a value");
            if (name == "-o" || name == "--output") {
                o.output = v;
            } else if (name == "--size") {
                if (!parseSize(v, o))
                    return report.usageLine("bad --size '" + v + "': give WIDTHxHEIGHT, each 1 to " +
                                            std::to_string(kLargestSide));
            } else if (name == "--mode") {
                if (v.size() != 1 || v[0] < '0' || v[0] > '3') return report.usageLine("bad --mode '" + v + "': give 0, 1, 2 or 3");
                o.mode = v[0] - '0';
            } else if (name == "--rotate") {
                if (!parseAngles(v, o)) return report.usageLine("bad --rotate '" + v + "': give three angles in degrees, AX,AY,AZ");
            } else if (name == "--radius") {
                double r = 0.0;
                if (!tool::parseNumber(v, &r) || !(r > 0.0) || r > 100.0)
                    return report.usageLine("bad --radius '" + v + "': give a radius above 0 and at most 100");
                o.radius = r;
            } else if (name == "--background") {
                if (v == "white") o.background = Background::White;
                else if (v == "black") o.background = Background::Black;
                else if (v == "transparent") o.background = Background::Transparent;
                else return report.usageLine("bad --background '" + v + "': give white, black or transparent");
            } else if (name == "--to") {
                const PictureKind kind = pictureKindNamed(v);
                if (kind == PictureKind::Unknown)
                    return report.usageLine("bad --to '" + v + "': give png, svg or pdf");
                o.to = kind;
            } else if (name == "--antialias") {
                const auto n = parseCount(v, 8);
                if (!n) return report.usageLine("bad --antialias '" + v + "': give 1 to 8");
                o.antialias = *n;
            } else if (name == "--projection") {
                if (v == "perspective") o.orthographic = false;
                else if (v == "orthographic") o.orthographic = true;
                else return report.usageLine("bad --projection '" + v + "': give perspective or orthographic");
            } else if (name == "--colour") {
                if (v == "shell") {
                    o.colouring = RenderOptions::Colouring::Shell;
                } else if (v == "class") {
                    o.colouring = RenderOptions::Colouring::Class;
                } else if (v == "one") {
                    const char* colour = args.takeNext();
                    if (colour == nullptr) return report.usageLine("--colour one needs a COLOUR: a name or #rrggbb");
                    if (!parseColourName(colour, o.one))
                        return report.usageLine(std::string("bad colour '") + colour +
                                                "': give black, grey, white, red, green, blue, yellow, orange, "
                                                "purple, cyan, magenta or #rrggbb");
                    o.colouring = RenderOptions::Colouring::One;
                } else {
                    return report.usageLine("bad --colour '" + v + "': give shell, class or one COLOUR");
                }
            } else if (name == "--frame") {
                char* end = nullptr;
                errno = 0;
                o.frame = std::strtol(v.c_str(), &end, 10);
                if (v.empty() || *end != '\0' || o.frame == 0 || errno != 0)
                    return report.usageLine("bad --frame '" + v + "': give a frame number (1 = first, -1 = last)");
                o.frameGiven = true;
            } else if (v == "auto") {
                o.labelScale = -1;
            } else {
                const auto n = parseCount(v, 16);
                if (!n) return report.usageLine("bad --label-scale '" + v + "': give 1 to 16, or auto");
                o.labelScale = *n;
            }
        } else if (a == "--labels") {
            o.labels = true;
        } else if (a == "--fit") {
            o.fit = true;
        } else if (a == "--shaded") {
            o.shaded = true;
        } else if (a == "--outline") {
            o.outline = true;
        } else {
            return report.usageLine("unknown option " + a + " (clustertool render --help)");
        }
    }
    if (o.input.empty()) return report.usageLine("no cluster file given (clustertool render --help)");
    if (o.output.empty()) return report.usageLine("no picture named: give -o OUT.png");
    if (!o.to && pictureKindOf(o.output) == PictureKind::Unknown)
        return report.usageLine(o.output + ": a picture is written as .png, .svg or .pdf");
    // "-" is standard output, as for convert: the picture goes into a pipe or a file the
    // shell opened, in one piece once it is whole (so a failed drawing writes nothing
    // there). A terminal is refused: the bytes of a picture would only garble it.
    if (tool::isStandardStream(o.output) && tool::stdoutIsTerminal())
        return report.usageLine("-o -: standard output is a terminal; send the picture into a pipe or a file");
    if (static_cast<long>(o.width) * o.antialias > kLargestSide || static_cast<long>(o.height) * o.antialias > kLargestSide)
        return report.usageLine("--antialias " + std::to_string(o.antialias) + " on " + std::to_string(o.width) + "x" +
                                std::to_string(o.height) + " draws more than " + std::to_string(kLargestSide) +
                                " pixels a side");
    return -1;
}

#if defined(CLUSTERTOOL_OFFSCREEN)

// The view the viewer has when its first frame is drawn: the start-up settings, the
// cluster opened as the viewer opens a file named on its command line. Nothing, with
// *why naming the file and the reason, when the file cannot be loaded after all (the
// memory for it cannot be had, for one).
std::unique_ptr<ViewState> firstView(const std::string& path, std::string* why)
{
    auto v = std::make_unique<ViewState>();
    v->currentCluster = formats::loadClusterFile(path, why);
    if (!v->currentCluster) return nullptr;
    applyOpeningSettings(*v, *v->currentCluster);
    v->currentCount = v->currentCluster->particleCount;
    return v;
}

// Each n x n block of a w x h picture (channels bytes a pixel) averaged into one pixel,
// rounded to the nearest value. With an alpha channel the colours are weighed by their
// alpha, so the transparent background's colour does not bleed into the edges.
std::vector<unsigned char> averageBlocks(const std::vector<unsigned char>& in, int w, int h, int channels, int n)
{
    const int ow = w / n, oh = h / n;
    std::vector<unsigned char> out(static_cast<std::size_t>(ow) * oh * channels);
    const int area = n * n;
    const auto at = [&](int x, int y, int c) { return in[(static_cast<std::size_t>(y) * w + x) * channels + c]; };
    for (int y = 0; y < oh; ++y)
        for (int x = 0; x < ow; ++x) {
            unsigned char* px = &out[(static_cast<std::size_t>(y) * ow + x) * channels];
            long alpha = 0;
            if (channels == 4)
                for (int dy = 0; dy < n; ++dy)
                    for (int dx = 0; dx < n; ++dx) alpha += at(x * n + dx, y * n + dy, 3);
            for (int c = 0; c < 3; ++c) {
                long sum = 0;
                for (int dy = 0; dy < n; ++dy)
                    for (int dx = 0; dx < n; ++dx) {
                        const int v = at(x * n + dx, y * n + dy, c);
                        sum += channels == 4 ? v * at(x * n + dx, y * n + dy, 3) : v;
                    }
                const long weight = channels == 4 ? alpha : area;
                px[c] = static_cast<unsigned char>(weight > 0 ? (sum + weight / 2) / weight : 0);
            }
            if (channels == 4) px[3] = static_cast<unsigned char>((alpha + area / 2) / area);
        }
    return out;
}

// The view of frame k (0-based, not the last) of an XYZ file: that frame's cluster, made
// as the viewer makes the cluster of a frame it steps to, with the opening settings.
std::unique_ptr<ViewState> frameView(const std::string& path, const formats::Structure& s, std::size_t k,
                                     std::string* why)
{
    auto v = std::make_unique<ViewState>();
    v->currentCluster = formats::clusterOfFrame(s.frames[k].positions, path);
    if (!v->currentCluster) {
        *why = path + ": frame " + std::to_string(k + 1) + " cannot be loaded";
        return nullptr;
    }
    applyOpeningSettings(*v, *v->currentCluster);
    v->currentCount = v->currentCluster->particleCount;
    return v;
}

// The frame --frame K names, 0-based, in a file of count frames; -1 when there is none.
long frameIndex(long frame, long count)
{
    const long k = frame > 0 ? frame - 1 : count + frame;
    return k >= 0 && k < count ? k : -1;
}

}  // namespace

int tool::renderPicture(const RenderOptions& o, std::string* message)
{
    // A failure is one line for the caller to show.
    const auto fail = [message](int status, const std::string& what) {
        *message = what;
        return status;
    };
    std::string why;
    const std::string path = platform::findFileCaseInsensitive(o.input);
    // XYZ files and coordinate lists are checked by their own strict reader (its line
    // names the file); the viewer then opens them through the same reader.
    formats::Structure structure;
    long frames = 1;
    if (formats::opensAsXyzOrList(path)) {
        if (!formats::readStructureFile(path, {}, &structure, &why)) return fail(kWorkFailed, why);
        frames = static_cast<long>(structure.frames.size());
    } else if (!formats::checkClusterFile(path, &why)) {
        return fail(kWorkFailed, o.input + ": " + why);
    }
    const long frame = o.frameGiven ? frameIndex(o.frame, frames) : frames - 1;
    if (frame < 0)
        return fail(kUsageError, o.input + ": has " + std::to_string(frames) + " frame(s), no frame " +
                                     std::to_string(o.frame));
    // The last frame (or the only one) is the cluster the viewer opens from the file.
    std::unique_ptr<ViewState> v = frame == frames - 1 ? firstView(path, &why)
                                                       : frameView(path, structure, static_cast<std::size_t>(frame), &why);
    if (!v) return fail(kWorkFailed, why);
    v->displayMode = o.mode;
    if (o.labels) v->currentCluster->showLabels = 1;
    // The figure's settings, in the order the viewer would take them: the turn, then the
    // fit in that turn (as the menu's entry fits the scene as it is turned).
    if (o.rotate) {
        v->rotX = o.rotX;
        v->rotY = o.rotY;
        v->rotZ = o.rotZ;
    }
    if (o.shaded) v->shadedSpheres = 1;
    v->particleRadius = static_cast<float>(o.radius);
    v->orthographic = o.orthographic ? 1 : 0;
    if (o.colouring == RenderOptions::Colouring::Class) v->colours.scheme = ParticleColours::Scheme::Class;
    if (o.colouring == RenderOptions::Colouring::One) {
        v->colours.scheme = ParticleColours::Scheme::One;
        std::copy(o.one, o.one + 3, v->colours.one);
    }
    if (o.fit) fitToWindow(*v, o.width, o.height);
    // Outlines one pixel wide per 600 pixels of the picture's shorter side.
    const double outline = o.outline ? std::max(1.0, std::min(o.width, o.height) / 600.0) : 0.0;
    // Labels as large, against the picture, as the window's are against its 600 pixels.
    const int labelScale = o.labelScale >= 0 ? o.labelScale
                                             : std::max(1, static_cast<int>(std::lround(std::min(o.width, o.height) / 600.0)));

    const PictureKind kind = o.to.value_or(pictureKindOf(o.output));
    const bool toStandardOutput = tool::isStandardStream(o.output);
    // A picture for standard output is made whole in memory first, then written at once.
    const auto writeOut = [&](const std::string& bytes) {
        if (platform::writeStandardOutput(bytes, &why)) return 0;
        return fail(kWorkFailed, "standard output: cannot be written (" + why + ")");
    };
    if (kind != PictureKind::Png) {
        VectorStyle style;
        style.shaded = o.shaded;
        style.background = o.background == Background::Black         ? VectorStyle::Background::Black
                           : o.background == Background::Transparent ? VectorStyle::Background::Transparent
                                                                     : VectorStyle::Background::White;
        style.labelSize = 10.0 * (labelScale > 0 ? labelScale : 1);
        style.outlineWidth = outline;
        const VectorScene scene = vectorSceneOf(*v, o.width, o.height);
        const VectorFormat format = kind == PictureKind::Svg ? VectorFormat::Svg : VectorFormat::Pdf;
        if (toStandardOutput) {
            std::string bytes;
            if (!vectorFigureBytes(format, scene, style, &bytes, &why)) return fail(kWorkFailed, why);
            return writeOut(bytes);
        }
        if (!writeVectorFigure(o.output, format, scene, style, &why)) return fail(kWorkFailed, why);
        return 0;
    }

    // Antialiasing draws the frame of a window N times as wide and high, through the same
    // camera, and averages each N x N block of pixels into one.
    const int n = o.antialias;
    const int w = o.width * n, h = o.height * n;
    OffscreenContext context;
    if (!context.open(w, h, &why)) return fail(kWorkFailed, why);
    useDrawingToolkit(offscreenToolkit());
    offscreenLabelScale() = labelScale > 0 ? labelScale * n : n;
    applyStartUpGraphicsState();
    if (o.background == Background::Black) glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    if (o.background == Background::Transparent) glClearColor(1.0f, 1.0f, 1.0f, 0.0f);
    applyWindowProjection(w, h, *v);
    v->outlineWidth = static_cast<float>(outline * n);
    drawScene(*v);
    const bool alpha = o.background == Background::Transparent;
    std::vector<unsigned char> pixels = alpha ? context.readRgba() : context.readRgb();
    if (n > 1) pixels = averageBlocks(pixels, w, h, alpha ? 4 : 3, n);
    if (toStandardOutput) {
        std::string bytes;
        if (!pngBytesBottomUp(o.width, o.height, alpha, pixels, &bytes, &why)) return fail(kWorkFailed, why);
        return writeOut(bytes);
    }
    const bool written = alpha ? writeRgbaPngBottomUp(o.output, o.width, o.height, pixels, &why)
                               : writePngBottomUp(o.output, o.width, o.height, pixels, &why);
    if (!written) return fail(kWorkFailed, why);
    return 0;
}

namespace {

#else

}  // namespace

int tool::renderPicture(const RenderOptions&, std::string* message)
{
    *message = "this build has no off-screen graphics library (Mesa's libOSMesa)";
    return kWorkFailed;
}

namespace {

#endif

}  // namespace

int renderCommand(int argc, char** argv)
{
    RenderOptions o;
    const int parsed = parseArguments(argc, argv, o);
    if (parsed >= 0) return parsed;
    const std::string sameFile = tool::outputIsInputRefusal(o.input, o.output, true);
    if (!sameFile.empty()) return tool::Report{"render"}.usageLine(sameFile);
    // Memory that cannot be had (under a limit of the address space, say) is one line too.
    try {
        std::string why;
        const int status = tool::renderPicture(o, &why);
        if (status != 0) return fail(status, why);
        // Where the picture went, on standard error as records says where its plot went, so
        // standard output carries nothing but what a command asks of it (the picture's own
        // bytes with -o -).
        std::fprintf(stderr, "picture written to %s\n", o.output == "-" ? "standard output" : o.output.c_str());
        std::fflush(stderr);
        return 0;
    } catch (const std::bad_alloc&) {
        return fail(kWorkFailed, o.input + ": not enough memory to draw it");
    }
}

bool tool::parseColour(const std::string& text, float out[3]) { return parseColourName(text, out); }
