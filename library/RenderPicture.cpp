// The picture of a cluster file as clustertool render draws it (see RenderPicture.h): the
// file is opened as the viewer opens it at start-up, the graphics state and the projection
// of its window are set up in an off-screen context, and the viewer's own drawing code
// draws the frame, with the toolkit's shapes and label characters from the off-screen
// toolkit (render/OffscreenToolkit.h); a vector figure is the same frame as depth-ordered
// discs and bonds (render/VectorFigure.h).
#include "library/RenderPicture.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#if defined(CLUSTERLAB_OFFSCREEN)
#include <GL/gl.h>

#include "formats/Formats.h"
#include "platform/Platform.h"
#include "render/Fit.h"
#include "render/OffscreenContext.h"
#include "render/OffscreenToolkit.h"
#include "render/PngFile.h"
#include "render/Scene.h"
#include "render/SceneDraw.h"
#include "render/VectorFigure.h"
#include "view/ViewState.h"

using render::applyStartUpGraphicsState;
using render::applyWindowProjection;
using render::drawScene;
using render::fitToWindow;
using render::OffscreenContext;
using render::offscreenLabelScale;
using render::offscreenToolkit;
using render::pngBytesBottomUp;
using render::useDrawingToolkit;
using render::vectorFigureBytes;
using render::VectorFormat;
using render::VectorScene;
using render::vectorSceneOf;
using render::VectorStyle;
using render::writePngBottomUp;
using render::writeRgbaPngBottomUp;
using render::writeVectorFigure;

using view::applyOpeningSettings;
using view::ParticleColours;
using view::ViewState;

#endif

namespace clusterlab::detail {

namespace {

constexpr int kUsageError = 2, kWorkFailed = 1;

}  // namespace

#if defined(CLUSTERLAB_OFFSCREEN)

namespace {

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

int drawPicture(const std::string& input, const std::string& output, const PictureOptions& o, std::string* message)
{
    // A failure is one line for the caller to show.
    const auto fail = [message](int status, const std::string& what) {
        *message = what;
        return status;
    };
    std::string why;
    const std::string path = platform::findFileCaseInsensitive(input);
    // XYZ files and coordinate lists are checked by their own strict reader (its line
    // names the file); the viewer then opens them through the same reader.
    formats::Structure structure;
    long frames = 1;
    if (formats::opensAsXyzOrList(path)) {
        if (!formats::readStructureFile(path, {}, &structure, &why)) return fail(kWorkFailed, why);
        frames = static_cast<long>(structure.frames.size());
    } else if (!formats::checkClusterFile(path, &why)) {
        return fail(kWorkFailed, input + ": " + why);
    }
    const long frame = frameIndex(o.frame, frames);
    if (frame < 0)
        return fail(kUsageError, input + ": has " + std::to_string(frames) + " frame(s), no frame " +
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
        v->rotX = static_cast<float>((*o.rotate)[0]);
        v->rotY = static_cast<float>((*o.rotate)[1]);
        v->rotZ = static_cast<float>((*o.rotate)[2]);
    }
    if (o.shaded) v->shadedSpheres = 1;
    v->particleRadius = static_cast<float>(o.radius);
    v->orthographic = o.orthographic ? 1 : 0;
    if (o.colour == "class") {
        v->colours.scheme = ParticleColours::Scheme::Class;
    } else if (const auto one = o.colour == "shell" ? std::nullopt : colourNamed(o.colour)) {
        v->colours.scheme = ParticleColours::Scheme::One;
        for (std::size_t c = 0; c < 3; ++c) v->colours.one[c] = static_cast<float>((*one)[c]);
    }
    if (o.fit) fitToWindow(*v, o.width, o.height);
    // Outlines one pixel wide per 600 pixels of the picture's shorter side.
    const double outline = o.outline ? std::max(1.0, std::min(o.width, o.height) / 600.0) : 0.0;
    // Labels as large, against the picture, as the window's are against its 600 pixels.
    const int labelScale = o.labelScale >= 0 ? o.labelScale
                                             : std::max(1, static_cast<int>(std::lround(std::min(o.width, o.height) / 600.0)));

    // (An extension of none of the three formats is refused by every caller.)
    const PictureFormat kind = o.format ? *o.format : pictureFormatOf(output).value_or(PictureFormat::Pdf);
    const bool toStandardOutput = output == "-";
    // A picture for standard output is made whole in memory first, then written at once.
    const auto writeOut = [&](const std::string& bytes) {
        if (platform::writeStandardOutput(bytes, &why)) return 0;
        return fail(kWorkFailed, "standard output: cannot be written (" + why + ")");
    };
    if (kind != PictureFormat::Png) {
        VectorStyle style;
        style.shaded = o.shaded;
        style.background = o.background == Background::Black         ? VectorStyle::Background::Black
                           : o.background == Background::Transparent ? VectorStyle::Background::Transparent
                                                                     : VectorStyle::Background::White;
        style.labelSize = 10.0 * (labelScale > 0 ? labelScale : 1);
        style.outlineWidth = outline;
        const VectorScene scene = vectorSceneOf(*v, o.width, o.height);
        const VectorFormat format = kind == PictureFormat::Svg ? VectorFormat::Svg : VectorFormat::Pdf;
        if (toStandardOutput) {
            std::string bytes;
            if (!vectorFigureBytes(format, scene, style, &bytes, &why)) return fail(kWorkFailed, why);
            return writeOut(bytes);
        }
        if (!writeVectorFigure(output, format, scene, style, &why)) return fail(kWorkFailed, why);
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
    const bool written = alpha ? writeRgbaPngBottomUp(output, o.width, o.height, pixels, &why)
                               : writePngBottomUp(output, o.width, o.height, pixels, &why);
    if (!written) return fail(kWorkFailed, why);
    return 0;
}

#else

int drawPicture(const std::string&, const std::string&, const PictureOptions&, std::string* message)
{
    *message = "this build has no off-screen graphics library (Mesa's libOSMesa)";
    return kWorkFailed;
}

#endif

}  // namespace clusterlab::detail
