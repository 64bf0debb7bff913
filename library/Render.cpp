// Pictures of a cluster (include/clusterlab/Render.h) through clustertool render's
// picture (tool/RenderPicture.h): the cluster is written to a work folder as a cluster
// file and drawn from there as the command draws a file.
#include "clusterlab/Render.h"

#include <cmath>
#include <filesystem>
#include <mutex>

#include "clusterlab/Error.h"
#include "formats/TextFiles.h"
#include "library/Internal.h"
#include "platform/Platform.h"
#include "platform/WorkFolder.h"
#include "tool/RenderPicture.h"

namespace clusterlab {

namespace {

constexpr int kLargestSide = 8192;

std::string extensionOf(const std::string& path)
{
    const std::string base = std::filesystem::path(path).filename().string();
    const std::size_t dot = base.rfind('.');
    if (dot == std::string::npos || dot == 0) return "png";
    std::string ext = base.substr(dot + 1);
    for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return ext;
}

// The command's checks of its options, with its lines.
tool::RenderOptions commandOptions(const PictureOptions& p, const std::string& output)
{
    const auto check = [](bool good, const std::string& what) {
        if (!good) throw Error(what);
    };
    check(p.width >= 1 && p.width <= kLargestSide && p.height >= 1 && p.height <= kLargestSide,
          "bad --size '" + std::to_string(p.width) + "x" + std::to_string(p.height) + "': give WIDTHxHEIGHT, each 1 to " +
              std::to_string(kLargestSide));
    check(p.mode >= 0 && p.mode <= 3, "bad --mode '" + std::to_string(p.mode) + "': give 0, 1, 2 or 3");
    check(p.radius == 0.0 || (p.radius > 0.0 && p.radius <= 100.0),
          "bad --radius '" + std::to_string(p.radius) + "': give a radius above 0 and at most 100");
    check(p.antialias >= 1 && p.antialias <= 8, "bad --antialias '" + std::to_string(p.antialias) + "': give 1 to 8");
    check(p.labelScale >= -1 && p.labelScale <= 16,
          "bad --label-scale '" + std::to_string(p.labelScale) + "': give 1 to 16, or auto");
    const std::string ext = extensionOf(output);
    check(ext == "png" || ext == "svg" || ext == "pdf", output + ": a picture is written as .png, .svg or .pdf");
    check(static_cast<long>(p.width) * p.antialias <= kLargestSide && static_cast<long>(p.height) * p.antialias <= kLargestSide,
          "--antialias " + std::to_string(p.antialias) + " on " + std::to_string(p.width) + "x" +
              std::to_string(p.height) + " draws more than " + std::to_string(kLargestSide) + " pixels a side");
    tool::RenderOptions o;
    o.output = output;
    o.width = p.width;
    o.height = p.height;
    o.mode = p.mode;
    o.labels = p.labels;
    o.fit = p.fit;
    o.shaded = p.shaded;
    if (p.rotate) {
        check(p.rotate->size() == 3 && std::isfinite((*p.rotate)[0]) && std::isfinite((*p.rotate)[1]) &&
                  std::isfinite((*p.rotate)[2]),
              "bad --rotate: give three angles in degrees, AX,AY,AZ");
        o.rotate = true;
        o.rotX = static_cast<float>((*p.rotate)[0]);
        o.rotY = static_cast<float>((*p.rotate)[1]);
        o.rotZ = static_cast<float>((*p.rotate)[2]);
    }
    o.radius = p.radius;
    o.background = p.background == Background::Black         ? tool::Background::Black
                   : p.background == Background::Transparent ? tool::Background::Transparent
                                                             : tool::Background::White;
    o.antialias = p.antialias;
    o.labelScale = p.labelScale;
    o.orthographic = p.orthographic;
    if (p.colour == "class") {
        o.colouring = tool::RenderOptions::Colouring::Class;
    } else if (p.colour != "shell" && !p.colour.empty()) {
        check(tool::parseColour(p.colour, o.one),
              "bad colour '" + p.colour +
                  "': give black, grey, white, red, green, blue, yellow, orange, purple, cyan, magenta or #rrggbb");
        o.colouring = tool::RenderOptions::Colouring::One;
    }
    o.outline = p.outline;
    return o;
}

std::string temporaryFolder()
{
    std::error_code ec;
    const std::filesystem::path t = std::filesystem::temp_directory_path(ec);
    return ec ? std::string(".") : t.string();
}

// The drawing state is the process's: one picture at a time.
std::mutex drawing;

void draw(const Cluster& c, const platform::WorkFolder& work, tool::RenderOptions o)
{
    const std::string name = c.name.empty() ? std::string("cluster") : c.name;
    detail::requireParticles(c);
    o.input = work.file("cluster.txt");
    if (!platform::writeFileNotAtomically(o.input, c.clusterFileText())) throw Error(name + ": no work file can be written");
    std::string why;
    std::lock_guard<std::mutex> guard(drawing);
    if (tool::renderPicture(o, &why) != 0) {
        for (std::size_t at; (at = why.find(o.input)) != std::string::npos;) why.replace(at, o.input.size(), name);
        throw Error(why);
    }
}

}  // namespace

void renderPicture(const Cluster& c, const std::string& path, const PictureOptions& options)
{
    const tool::RenderOptions o = commandOptions(options, path);
    platform::WorkFolder work(temporaryFolder());
    if (!work.ok()) throw Error("no work folder can be made in " + temporaryFolder());
    draw(c, work, o);
}

std::vector<unsigned char> renderPng(const Cluster& c, const PictureOptions& options)
{
    platform::WorkFolder work(temporaryFolder());
    if (!work.ok()) throw Error("no work folder can be made in " + temporaryFolder());
    const tool::RenderOptions o = commandOptions(options, work.file("picture.png"));
    draw(c, work, o);
    std::string bytes;
    if (!formats::readFileText(o.output, &bytes)) throw Error("the picture cannot be read back");
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

}  // namespace clusterlab
