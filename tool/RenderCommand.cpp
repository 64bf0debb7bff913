// clustertool render FILE -o OUT.png [--size WxH] [--mode N] [--labels]
//
// The viewer's first frame of a cluster file as a PNG picture, drawn with no window and no
// display server by the library's renderFile (include/clusterlab/Render.h): the file
// opened as the viewer opens it at start-up and drawn by the viewer's own drawing code in
// an off-screen context; here are the options, the usage and the lines. --size draws
// the frame of a window of that size (default 600x600); --mode draws it in another
// particle display mode (0 wire, 1 solid as at start-up, 2 small spheres, 3 no
// particles); --labels adds the particle numbers, as key B does in the window.
//
// Figures for a paper (each option off by default, so the default picture stays the
// window's first frame): --fit fills the picture as the menu's "Fit to window" does,
// --shaded lights the spheres as "Shaded spheres" does, --rotate turns the scene first,
// --radius gives the particles a size in the cluster's own unit, --background picks
// white, black or transparent, --antialias N draws N x N times as many pixels and
// averages them, --label-scale enlarges the label characters; -o OUT.svg or OUT.pdf
// writes a vector figure instead of pixels. --projection
// orthographic draws through parallel rays, --colour colours the particles by class or
// in one colour, --outline edges the spheres with a dark line, --frame picks a frame of
// an XYZ file of several. The last line on standard output names the picture written.

#include <cstdio>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "clusterlab/Error.h"
#include "clusterlab/Render.h"
#include "tool/Commands.h"
#include "tool/FileOptions.h"
#include "tool/ToolOptions.h"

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

using clusterlab::Background;

// What the command line asks for: the file, the picture and how to draw it.
struct RenderOptions : clusterlab::PictureOptions {
    std::string input, output;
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
    o.rotate = std::vector<double>{a[0], a[1], a[2]};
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
                const std::optional<clusterlab::PictureFormat> format = clusterlab::pictureFormatNamed(v);
                if (!format) return report.usageLine("bad --to '" + v + "': give png, svg or pdf");
                o.format = format;
            } else if (name == "--antialias") {
                const auto n = parseCount(v, 8);
                if (!n) return report.usageLine("bad --antialias '" + v + "': give 1 to 8");
                o.antialias = *n;
            } else if (name == "--projection") {
                if (v == "perspective") o.orthographic = false;
                else if (v == "orthographic") o.orthographic = true;
                else return report.usageLine("bad --projection '" + v + "': give perspective or orthographic");
            } else if (name == "--colour") {
                if (v == "shell" || v == "class") {
                    o.colour = v;
                } else if (v == "one") {
                    const char* colour = args.takeNext();
                    if (colour == nullptr) return report.usageLine("--colour one needs a COLOUR: a name or #rrggbb");
                    if (!clusterlab::colourNamed(colour))
                        return report.usageLine(std::string("bad colour '") + colour +
                                                "': give black, grey, white, red, green, blue, yellow, orange, "
                                                "purple, cyan, magenta or #rrggbb");
                    o.colour = colour;
                } else {
                    return report.usageLine("bad --colour '" + v + "': give shell, class or one COLOUR");
                }
            } else if (name == "--frame") {
                char* end = nullptr;
                errno = 0;
                o.frame = std::strtol(v.c_str(), &end, 10);
                if (v.empty() || *end != '\0' || o.frame == 0 || errno != 0)
                    return report.usageLine("bad --frame '" + v + "': give a frame number (1 = first, -1 = last)");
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
    if (!o.format && !clusterlab::pictureFormatOf(o.output))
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
        try {
            clusterlab::renderFile(o.input, o.output, o);
        } catch (const clusterlab::RequestError& e) {
            return fail(kUsageError, e.what());
        } catch (const clusterlab::Error& e) {
            return fail(kWorkFailed, e.what());
        }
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
