// Pictures of a cluster (include/clusterlab/Render.h) through clustertool render's
// picture (library/RenderPicture.h): a file is drawn as the command draws it; a cluster is
// written to a work folder as a cluster file and drawn from there.
#include "clusterlab/Render.h"

#include <array>
#include <cctype>
#include <cstdlib>
#include <cmath>
#include <filesystem>
#include <mutex>

#include "clusterlab/Error.h"
#include "formats/TextFiles.h"
#include "library/Internal.h"
#include "library/RenderPicture.h"
#include "platform/Platform.h"
#include "platform/WorkFolder.h"

namespace clusterlab {

// Turns a cluster held in memory, or a cluster file, into a PNG, SVG or PDF picture. The options
// are checked before anything is drawn, so a bad one throws without starting the drawing code. A
// cluster in memory takes a detour through a text file in a private work folder; a file is read
// where it lies. Both routes meet in draw, which lets one picture through at a time and turns the
// drawing code's status into an exception. The format and colour parsers are also used by the
// drawing code, so both sides read an option alike.
std::optional<PictureFormat> pictureFormatNamed(const std::string& name)
{
    std::string lower = name;
    // tolower is undefined for negative values other than EOF, which a plain char above 127 may
    // be, hence the cast.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "png") return PictureFormat::Png;
    if (lower == "svg") return PictureFormat::Svg;
    if (lower == "pdf") return PictureFormat::Pdf;
    return std::nullopt;
}

// A name without an extension means PNG: "plot", ".hidden" and "-" all do. The folder part is cut
// off first, so the dot in "run.1/plot" is not taken for one. An unknown or empty extension, as in
// "plot.txt" or "plot.", gives nothing.
std::optional<PictureFormat> pictureFormatOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = base.rfind('.');
    if (dot == std::string::npos || dot == 0 || base == "..") return PictureFormat::Png;
    return pictureFormatNamed(base.substr(dot + 1));
}

// Names match exactly, in lower case only, while the digits of #rrggbb may be in either case.
// Anything else gives nothing.
std::optional<std::array<double, 3>> colourNamed(const std::string& text)
{
    // The colours are the command's single-precision ones, which the picture draws with.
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
        if (text == n.name) return std::array<double, 3>{n.rgb[0], n.rgb[1], n.rgb[2]};
    // All six digits are checked first because strtol would accept a sign or a space and stop
    // quietly at a bad character.
    if (text.size() != 7 || text[0] != '#') return std::nullopt;
    for (std::size_t k = 1; k < 7; ++k)
        if (!std::isxdigit(static_cast<unsigned char>(text[k]))) return std::nullopt;
    std::array<double, 3> rgb{};
    // For "#ff8000", c = 1 takes the two characters from index 3, "80", which is 128, and 128 /
    // 255 is about 0.502.
    for (std::size_t c = 0; c < 3; ++c)
        rgb[c] = static_cast<float>(std::strtol(text.substr(1 + 2 * c, 2).c_str(), nullptr, 16)) / 255.0f;
    return rgb;
}

namespace {

constexpr int kLargestSide = 8192;

// Gives the extension itself in lower case, with "png" standing in for a missing one, so the
// caller can compare it with the names it accepts.
std::string extensionOf(const std::string& path)
{
    const std::string base = std::filesystem::path(path).filename().string();
    const std::size_t dot = base.rfind('.');
    if (dot == std::string::npos || dot == 0) return "png";
    std::string ext = base.substr(dot + 1);
    for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return ext;
}

// The message is built before the call even when the test holds, so its parts must be valid in
// both cases.
void check(bool good, const std::string& what)
{
    if (!good) throw Error(what);
}

// The command's checks of its options, with its lines. The output's name by the
// command's rule (fileRule) or by its extension alone (a cluster's picture), unless the
// format is given.
void checkOptions(const PictureOptions& p, const std::string& output, bool fileRule)
{
    check(p.width >= 1 && p.width <= kLargestSide && p.height >= 1 && p.height <= kLargestSide,
          "bad --size '" + std::to_string(p.width) + "x" + std::to_string(p.height) + "': give WIDTHxHEIGHT, each 1 to " +
              std::to_string(kLargestSide));
    check(p.mode >= 0 && p.mode <= 3, "bad --mode '" + std::to_string(p.mode) + "': give 0, 1, 2 or 3");
    // Exactly 0 is let through as a value of its own. A NaN fails every comparison here and is
    // refused.
    check(p.radius == 0.0 || (p.radius > 0.0 && p.radius <= 100.0),
          "bad --radius '" + std::to_string(p.radius) + "': give a radius above 0 and at most 100");
    check(p.antialias >= 1 && p.antialias <= 8, "bad --antialias '" + std::to_string(p.antialias) + "': give 1 to 8");
    check(p.labelScale >= -1 && p.labelScale <= 16,
          "bad --label-scale '" + std::to_string(p.labelScale) + "': give 1 to 16, or auto");
    const std::string ext = extensionOf(output);
    check(p.format || (fileRule ? pictureFormatOf(output).has_value() : ext == "png" || ext == "svg" || ext == "pdf"),
          output + ": a picture is written as .png, .svg or .pdf");
    // Antialiasing draws a larger frame and averages it down, so the limit applies to the enlarged
    // side: 4096 at 2 gives 8192 and passes, 4097 at 2 gives 8194 and is refused.
    check(static_cast<long>(p.width) * p.antialias <= kLargestSide && static_cast<long>(p.height) * p.antialias <= kLargestSide,
          "--antialias " + std::to_string(p.antialias) + " on " + std::to_string(p.width) + "x" +
              std::to_string(p.height) + " draws more than " + std::to_string(kLargestSide) + " pixels a side");
    // The size is tested first, so the three elements are read only when they exist.
    if (p.rotate)
        check(p.rotate->size() == 3 && std::isfinite((*p.rotate)[0]) && std::isfinite((*p.rotate)[1]) &&
                  std::isfinite((*p.rotate)[2]),
              "bad --rotate: give three angles in degrees, AX,AY,AZ");
    // "shell" and "class" are colouring schemes rather than colours, so colourNamed does not know
    // them.
    check(p.colour.empty() || p.colour == "shell" || p.colour == "class" || colourNamed(p.colour).has_value(),
          "bad colour '" + p.colour +
              "': give black, grey, white, red, green, blue, yellow, orange, purple, cyan, magenta or #rrggbb");
    // Only 0 can be refused here; whether the file has the frame is known once drawPicture has
    // read it.
    check(p.frame != 0, "bad --frame '0': give a frame number (1 = first, -1 = last)");
}

// The error_code overload does not throw when no temporary folder is found; the current folder
// serves instead.
std::string temporaryFolder()
{
    std::error_code ec;
    const std::filesystem::path t = std::filesystem::temp_directory_path(ec);
    return ec ? std::string(".") : t.string();
}

// The drawing state is the process's: one picture at a time.
std::mutex drawing;

// Draws the file input into output; a message that names shown (when given) says name instead.
void draw(const std::string& input, const std::string& output, const PictureOptions& o, const std::string& shown = "",
          const std::string& name = "")
{
    std::string why;
    std::lock_guard<std::mutex> guard(drawing);
    const int status = detail::drawPicture(input, output, o, &why);
    if (status == 0) return;
    // Each search starts again from the beginning, so name must not contain shown, or the loop
    // would not end.
    for (std::size_t at; !shown.empty() && (at = why.find(shown)) != std::string::npos;) why.replace(at, shown.size(), name);
    // Status 2 is drawPicture's answer to a request the file cannot meet, such as a frame it does
    // not have; other failures become a plain Error.
    if (status == 2) throw RequestError(why);
    throw Error(why);
}

// The caller owns the work folder and must keep it until the picture has been used, since
// renderPng has its output there too.
void drawCluster(const Cluster& c, const platform::WorkFolder& work, const std::string& output, const PictureOptions& o)
{
    const std::string name = c.name.empty() ? std::string("cluster") : c.name;
    detail::requireParticles(c);
    const std::string input = work.file("cluster.txt");
    if (!platform::writeFileNotAtomically(input, c.clusterFileText())) throw Error(name + ": no work file can be written");
    // The work file's path means nothing to the user, so messages carry the cluster's name in its
    // place.
    draw(input, output, o, input, name);
}

}  // namespace

void renderPicture(const Cluster& c, const std::string& path, const PictureOptions& options)
{
    checkOptions(options, path, false);
    platform::WorkFolder work(temporaryFolder());
    if (!work.ok()) throw Error("no work folder can be made in " + temporaryFolder());
    drawCluster(c, work, path, options);
}

std::vector<unsigned char> renderPng(const Cluster& c, const PictureOptions& options)
{
    platform::WorkFolder work(temporaryFolder());
    if (!work.ok()) throw Error("no work folder can be made in " + temporaryFolder());
    const std::string output = work.file("picture.png");
    PictureOptions png = options;
    // A given format outranks the extension in drawPicture, so a caller's SVG or PDF setting would
    // otherwise put that format's bytes into picture.png.
    png.format = PictureFormat::Png;
    checkOptions(png, output, false);
    drawCluster(c, work, output, png);
    std::string bytes;
    // The bytes are read while work is still in scope, because the picture lies in its folder.
    if (!formats::readFileText(output, &bytes)) throw Error("the picture cannot be read back");
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

// An output of "-" sends the picture to standard output, as PNG unless a format is given.
void renderFile(const std::string& input, const std::string& output, const PictureOptions& options)
{
    checkOptions(options, output, true);
    draw(input, output, options);
}

}  // namespace clusterlab
