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

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "formats/Formats.h"
#include "platform/Platform.h"
#include "tool/Commands.h"

#if defined(CLUSTERTOOL_OFFSCREEN)
#include "render/OffscreenContext.h"
#include "render/OffscreenToolkit.h"
#include "render/PngFile.h"
#include "render/Scene.h"
#include "render/SceneDraw.h"
#include "view/ViewState.h"
#endif

namespace {

constexpr int kLargestSide = 8192;

const char* const kUsage =
    "usage: clustertool render FILE -o OUT.png [--size WxH] [--mode 0|1|2|3] [--labels]\n"
    "  Draws the viewer's first frame of a cluster file into a PNG picture, with no\n"
    "  window and no display server.\n"
    "  -o OUT.png     the picture to write (replaced atomically)\n"
    "  --size WxH     the window size to draw for (default 600x600)\n"
    "  --mode N       particle display mode: 0 wire, 1 solid (the start-up mode),\n"
    "                 2 small spheres, 3 no particles\n"
    "  --labels       the particle numbers beside the switched-on particles\n";

struct RenderOptions {
    std::string input, output;
    int width = 600, height = 600;
    int mode = 1;
    bool labels = false;
};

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

// -1: parsed; 0: help printed; otherwise the usage error's status (reported).
int parseArguments(int argc, char** argv, RenderOptions& o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool takesValue = a == "-o" || a == "--output" || a == "--size" || a == "--mode";
        if (takesValue && i + 1 >= argc) return fail(kUsageError, "option " + a + " needs a value");
        const std::string v = takesValue ? argv[++i] : "";
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--version") {
            std::printf("clustertool %s\n", kClusterToolVersion);
            return 0;
        } else if (a == "-o" || a == "--output") {
            o.output = v;
        } else if (a == "--size") {
            if (!parseSize(v, o))
                return fail(kUsageError,
                            "bad --size '" + v + "': give WIDTHxHEIGHT, each 1 to " + std::to_string(kLargestSide));
        } else if (a == "--mode") {
            if (v.size() != 1 || v[0] < '0' || v[0] > '3')
                return fail(kUsageError, "bad --mode '" + v + "': give 0, 1, 2 or 3");
            o.mode = v[0] - '0';
        } else if (a == "--labels") {
            o.labels = true;
        } else if (a.size() > 1 && a[0] == '-') {
            return fail(kUsageError, "unknown option " + a + " (clustertool render --help)");
        } else if (o.input.empty()) {
            o.input = a;
        } else {
            return fail(kUsageError, "one cluster file only, got '" + o.input + "' and '" + a + "'");
        }
    }
    if (o.input.empty()) return fail(kUsageError, "no cluster file given (clustertool render --help)");
    if (o.output.empty()) return fail(kUsageError, "no picture named: give -o OUT.png");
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

int render(const RenderOptions& o)
{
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

    OffscreenContext context;
    if (!context.open(o.width, o.height, &why)) return fail(kWorkFailed, why);
    useDrawingToolkit(offscreenToolkit());
    applyStartUpGraphicsState();
    applyWindowProjection(o.width, o.height);
    drawScene(*v);
    if (!writePngBottomUp(o.output, o.width, o.height, context.readRgb(), &why)) return fail(kWorkFailed, why);
    return 0;
}

#else

int render(const RenderOptions&)
{
    return fail(kWorkFailed, "this build has no off-screen graphics library (Mesa's libOSMesa)");
}

#endif

}  // namespace

int renderCommand(int argc, char** argv)
{
    RenderOptions o;
    const int parsed = parseArguments(argc, argv, o);
    if (parsed >= 0) return parsed;
    // Memory that cannot be had (under a limit of the address space, say) is one line too.
    try {
        return render(o);
    } catch (const std::bad_alloc&) {
        return fail(kWorkFailed, o.input + ": not enough memory to draw it");
    }
}
