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
// writes a vector figure (render/VectorFigure.h) instead of pixels.

#include <cstdio>
#include <algorithm>
#include <cctype>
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

using tool::Background;
using tool::RenderOptions;

constexpr int kLargestSide = 8192;

const char* const kUsage =
    "usage: clustertool render FILE -o OUT.png [--size WxH] [--mode 0|1|2|3] [--labels]\n"
    "                          [--fit] [--shaded] [--rotate AX,AY,AZ] [--radius R]\n"
    "                          [--background white|black|transparent] [--antialias N]\n"
    "                          [--label-scale K]\n"
    "  Draws the viewer's first frame of a cluster file into a PNG picture, with no\n"
    "  window and no display server.\n"
    "  -o OUT.png     the picture to write (replaced atomically); OUT.svg or OUT.pdf\n"
    "                 writes a vector figure: shaded discs and bonds, back to front\n"
    "  --size WxH     the window size to draw for (default 600x600)\n"
    "  --mode N       particle display mode: 0 wire, 1 solid (the start-up mode),\n"
    "                 2 small spheres, 3 no particles\n"
    "  --labels       the particle numbers beside the switched-on particles\n"
    "  A figure (each off by default, so the picture is the window's first frame):\n"
    "  --fit          scale and move the cluster to fill about 80 % of the picture\n"
    "  --shaded       spheres lit by one light at the eye (the menu's shaded spheres)\n"
    "  --rotate AX,AY,AZ  turn the scene by these degrees about x, y and z first\n"
    "  --radius R     every particle a sphere of radius R in the cluster's unit (it\n"
    "                 grows with the zoom, so a fitted cluster shows its packing)\n"
    "  --background B white (default), black or transparent\n"
    "  --antialias N  PNG: draw N x N pixels for each one and average them (1..8)\n"
    "  --label-scale K  label characters K times their size (1..16; default: 1, or N\n"
    "                 with --antialias N so they keep their size); auto: one step per\n"
    "                 600 pixels of the picture's shorter side\n";


// The kinds of picture, by the output's extension (in any letter case). A name without
// one (".", "picture", ".hidden") is a PNG picture, as every picture was before the
// vector figures came; any other extension is refused rather than written as PNG.
enum class PictureKind { Png, Svg, Pdf, Unknown };

PictureKind pictureKindOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = base.rfind('.');
    if (dot == std::string::npos || dot == 0 || base == "..") return PictureKind::Png;
    std::string ext = base.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == "png") return PictureKind::Png;
    if (ext == "svg") return PictureKind::Svg;
    if (ext == "pdf") return PictureKind::Pdf;
    return PictureKind::Unknown;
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
    const char* p = text.c_str();
    for (int k = 0; k < 3; ++k) {
        char* end = nullptr;
        a[k] = std::strtod(p, &end);
        if (end == p || !std::isfinite(a[k]) || std::fabs(a[k]) > 1e6) return false;
        p = end;
        if (k < 2) {
            if (*p != ',') return false;
            ++p;
        }
    }
    if (*p != '\0') return false;
    o.rotX = static_cast<float>(a[0]), o.rotY = static_cast<float>(a[1]), o.rotZ = static_cast<float>(a[2]);
    o.rotate = true;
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
            args.value("--label-scale", &v, &missing)) {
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
                char* end = nullptr;
                const double r = std::strtod(v.c_str(), &end);
                if (v.empty() || *end != '\0' || !(r > 0.0) || r > 100.0)
                    return report.usageLine("bad --radius '" + v + "': give a radius above 0 and at most 100");
                o.radius = r;
            } else if (name == "--background") {
                if (v == "white") o.background = Background::White;
                else if (v == "black") o.background = Background::Black;
                else if (v == "transparent") o.background = Background::Transparent;
                else return report.usageLine("bad --background '" + v + "': give white, black or transparent");
            } else if (name == "--antialias") {
                const auto n = parseCount(v, 8);
                if (!n) return report.usageLine("bad --antialias '" + v + "': give 1 to 8");
                o.antialias = *n;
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
        } else {
            return report.usageLine("unknown option " + a + " (clustertool render --help)");
        }
    }
    if (o.input.empty()) return report.usageLine("no cluster file given (clustertool render --help)");
    if (o.output.empty()) return report.usageLine("no picture named: give -o OUT.png");
    if (pictureKindOf(o.output) == PictureKind::Unknown)
        return report.usageLine(o.output + ": a picture is written as .png, .svg or .pdf");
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
    if (formats::opensAsXyzOrList(path)) {
        formats::Structure s;
        if (!formats::readStructureFile(path, {}, &s, &why)) return fail(kWorkFailed, why);
    } else if (!formats::checkClusterFile(path, &why)) {
        return fail(kWorkFailed, o.input + ": " + why);
    }
    std::unique_ptr<ViewState> v = firstView(path, &why);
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
    if (o.fit) fitToWindow(*v, o.width, o.height);
    // Labels as large, against the picture, as the window's are against its 600 pixels.
    const int labelScale = o.labelScale >= 0 ? o.labelScale
                                             : std::max(1, static_cast<int>(std::lround(std::min(o.width, o.height) / 600.0)));

    const PictureKind kind = pictureKindOf(o.output);
    if (kind != PictureKind::Png) {
        VectorStyle style;
        style.shaded = o.shaded;
        style.background = o.background == Background::Black         ? VectorStyle::Background::Black
                           : o.background == Background::Transparent ? VectorStyle::Background::Transparent
                                                                     : VectorStyle::Background::White;
        style.labelSize = 10.0 * (labelScale > 0 ? labelScale : 1);
        const VectorScene scene = vectorSceneOf(*v, o.width, o.height);
        if (!writeVectorFigure(o.output, kind == PictureKind::Svg ? VectorFormat::Svg : VectorFormat::Pdf, scene, style,
                               &why))
            return fail(kWorkFailed, why);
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
    applyWindowProjection(w, h);
    drawScene(*v);
    const bool alpha = o.background == Background::Transparent;
    std::vector<unsigned char> pixels = alpha ? context.readRgba() : context.readRgb();
    if (n > 1) pixels = averageBlocks(pixels, w, h, alpha ? 4 : 3, n);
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
    // Memory that cannot be had (under a limit of the address space, say) is one line too.
    try {
        std::string why;
        const int status = tool::renderPicture(o, &why);
        return status == 0 ? 0 : fail(status, why);
    } catch (const std::bad_alloc&) {
        return fail(kWorkFailed, o.input + ": not enough memory to draw it");
    }
}
