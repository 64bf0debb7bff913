// clustertool render as a user calls it, with no display server: the picture it writes,
// and the one-line refusal of bad input, which leaves no picture behind (and an older
// picture of that name as it was).

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "render/PngFile.h"
#include "support/ClusterFiles.h"
#include "support/TestFiles.h"

using render::readPng;

namespace {

using testsupport::readText;
using testsupport::writeText;

struct ToolRun {
    int status = -1;
    std::string out, err;
};

// Runs clustertool render (or another command) with these arguments, no display,
// standard output and error kept; under a limit of the address space when one is given
// (in bytes, as ulimit -v sets it in kilobytes).
ToolRun clustertool(const std::vector<std::string>& args, const char* command = "render",
                    unsigned long long addressSpaceLimit = 0)
{
    ToolRun r;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::unsetenv("DISPLAY");
        if (addressSpaceLimit != 0) {
            const rlimit limit{addressSpaceLimit, addressSpaceLimit};
            if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(126);
        }
        if (!std::freopen("out.txt", "w", stdout) || !std::freopen("err.txt", "w", stderr)) ::_exit(127);
        std::vector<std::string> all = {std::string(CLUSTERLAB_BIN_DIR) + "/clustertool", command};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = readText("out.txt");
    r.err = readText("err.txt");
    std::filesystem::remove("out.txt");
    std::filesystem::remove("err.txt");
    return r;
}

// The 13-particle icosahedron with unit neighbour distance around a centre particle.
void writeIcosahedron(const std::string& name)
{
    const double t = (1.0 + std::sqrt(5.0)) / 2.0, s = 1.0 / std::sqrt(1.0 + t * t);
    Positions p = {{0, 0, 0}};
    for (double a : {-1.0, 1.0})
        for (double b : {-t, t}) {
            p.push_back({0, a * s, b * s});
            p.push_back({a * s, b * s, 0});
            p.push_back({b * s, 0, a * s});
        }
    // Scaled so that the twelve outer particles lie at distance 1 from the centre.
    testsupport::writeClusterFile(name, p);
}

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    bool white(int x, int y) const
    {
        const unsigned char* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        return p[0] == 255 && p[1] == 255 && p[2] == 255;
    }
    int count(int r, int g, int b) const
    {
        int n = 0;
        for (size_t i = 0; i < rgb.size(); i += 3) n += rgb[i] == r && rgb[i + 1] == g && rgb[i + 2] == b;
        return n;
    }
};

Picture read(const std::string& name)
{
    Picture p;
    EXPECT_TRUE(readPng(name, &p.width, &p.height, &p.rgb)) << name;
    return p;
}

TEST(RenderCommand, DrawsTheFirstFrameOfTheFile)
{
    writeIcosahedron("ico13.txt");
    const ToolRun r = clustertool({"ico13.txt", "-o", "ico13.png"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "picture written to ico13.png\n");   // the one line, naming it
    const Picture p = read("ico13.png");
    ASSERT_EQ(p.width, 600);
    ASSERT_EQ(p.height, 600);
    // Shell 1 in green around the red core, grey bonds, on white; nothing far out.
    EXPECT_GT(p.count(0, 255, 0), 200);
    EXPECT_GT(p.count(255, 0, 0), 0);
    EXPECT_TRUE(p.white(0, 0) && p.white(599, 599) && p.white(250, 300) && p.white(300, 350));
    EXPECT_FALSE(p.white(300, 300));
    // No temporary file is left beside the picture.
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(".")) files += e.is_regular_file();
    EXPECT_EQ(files, 2);
}

// An XYZ file (sigma units) of the same cluster draws the same picture as the cluster
// file, through the reader the viewer opens it with.
TEST(RenderCommand, XyzFileDrawsLikeTheClusterFile)
{
    writeIcosahedron("ico13.txt");
    ASSERT_EQ(clustertool({"ico13.txt", "-o", "ico13.png"}).status, 0);
    ASSERT_EQ(clustertool({"ico13.txt", "ico13.xyz"}, "convert").status, 0);
    const ToolRun r = clustertool({"ico13.xyz", "-o", "xyz.png"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read("xyz.png").rgb, read("ico13.png").rgb);
}

// The size is the window's: the cluster stays at its centre, the height sets the scale.
TEST(RenderCommand, SizeAndModeOptions)
{
    writeIcosahedron("ico13.txt");
    ASSERT_EQ(clustertool({"ico13.txt", "-o", "wide.png", "--size", "300x200"}).status, 0);
    const Picture wide = read("wide.png");
    ASSERT_EQ(wide.width, 300);
    ASSERT_EQ(wide.height, 200);
    EXPECT_FALSE(wide.white(150, 100));
    EXPECT_TRUE(wide.white(150, 60) && wide.white(110, 100));

    // Mode 3 draws no particles: only the bonds and the reference frame (whose y axis is
    // green too) are left.
    ASSERT_EQ(clustertool({"--mode", "3", "ico13.txt", "-o", "bonds.png"}).status, 0);
    const Picture bonds = read("bonds.png");
    EXPECT_LT(bonds.count(0, 255, 0), 20);
    EXPECT_GT(bonds.count(51, 51, 51), 0);
}

// Under a limit of the address space (ulimit -v 2097152, which a batch system may set)
// the picture is the one drawn without a limit; where the limit leaves no room for the
// picture asked for, one line says so and no picture is written.
TEST(RenderCommand, AddressSpaceLimit)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves more address space than any such limit";
#endif
    constexpr unsigned long long kMegabyte = 1ull << 20;
    writeIcosahedron("ico13.txt");
    ASSERT_EQ(clustertool({"ico13.txt", "-o", "free.png", "--labels"}).status, 0);
    const ToolRun limited = clustertool({"ico13.txt", "-o", "limited.png", "--labels"}, "render", 2048 * kMegabyte);
    ASSERT_EQ(limited.status, 0) << limited.err;
    EXPECT_EQ(limited.err, "picture written to limited.png\n");
    EXPECT_EQ(read("limited.png").rgb, read("free.png").rgb);

    const ToolRun tooSmall =
        clustertool({"ico13.txt", "-o", "large.png", "--size", "8192x8192"}, "render", 640 * kMegabyte);
    EXPECT_EQ(tooSmall.status, 1);
    EXPECT_EQ(tooSmall.out, "");
    EXPECT_EQ(tooSmall.err.find('\n'), tooSmall.err.size() - 1) << tooSmall.err;
    EXPECT_EQ(tooSmall.err.rfind("clustertool render: a picture of 8192x8192 needs about ", 0), 0u) << tooSmall.err;
    EXPECT_NE(tooSmall.err.find("the limit (ulimit -v) leaves"), std::string::npos) << tooSmall.err;
    EXPECT_FALSE(std::filesystem::exists("large.png"));
}

TEST(RenderCommand, HelpGoesToStandardOutput)
{
    const ToolRun r = clustertool({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("usage: clustertool render FILE -o OUT.png", 0), 0u) << r.out;
    EXPECT_EQ(r.err, "");
    // The turns of --rotate: their order and their sense.
    EXPECT_NE(r.out.find("by AZ about z, then by AY\n                 about y, then by AX about x"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("counter-clockwise seen from the axis's positive end"), std::string::npos) << r.out;
}

// The box of the pixels that are not the background colour (the corner's), and how many
// colours the picture holds.
struct Extent {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1, pixels = 0;
};

Extent extentOf(const Picture& p)
{
    Extent e;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const unsigned char* q = &p.rgb[(static_cast<size_t>(y) * p.width + x) * 3];
            if (q[0] == p.rgb[0] && q[1] == p.rgb[1] && q[2] == p.rgb[2]) continue;
            ++e.pixels;
            e.x0 = std::min(e.x0, x), e.x1 = std::max(e.x1, x), e.y0 = std::min(e.y0, y), e.y1 = std::max(e.y1, y);
        }
    return e;
}

int colours(const Picture& p)
{
    std::set<unsigned> seen;
    for (size_t i = 0; i < p.rgb.size(); i += 3) seen.insert(p.rgb[i] << 16 | p.rgb[i + 1] << 8 | p.rgb[i + 2]);
    return static_cast<int>(seen.size());
}

// The figure options, each off by default: the fit fills about 80 % of the picture, the
// radius follows the zoom, the background is black or transparent, antialiasing and
// shading add the in-between shades, a turn changes the picture; and the labels keep
// their size when the picture is drawn antialiased.
TEST(RenderCommand, FigureOptions)
{
    writeIcosahedron("ico13.txt");
    ASSERT_EQ(clustertool({"ico13.txt", "-o", "plain.png"}).status, 0);
    const Picture plain = read("plain.png");

    ASSERT_EQ(clustertool({"ico13.txt", "-o", "fit.png", "--fit"}).status, 0);
    const Extent fit = extentOf(read("fit.png"));
    EXPECT_GT(fit.x1 - fit.x0, 0.6 * 600);
    EXPECT_LT(fit.x1 - fit.x0, 0.85 * 600);
    EXPECT_GT(fit.y1 - fit.y0, 0.6 * 600);
    ASSERT_EQ(clustertool({"ico13.txt", "-o", "packed.png", "--fit", "--radius", "0.5"}).status, 0);
    EXPECT_GT(extentOf(read("packed.png")).pixels, 2 * fit.pixels);

    ASSERT_EQ(clustertool({"ico13.txt", "-o", "black.png", "--background", "black"}).status, 0);
    const Picture black = read("black.png");
    EXPECT_EQ(black.count(0, 0, 0), plain.count(255, 255, 255));
    ASSERT_EQ(clustertool({"ico13.txt", "-o", "clear.png", "--background=transparent"}).status, 0);
    const std::string clear = readText("clear.png");
    ASSERT_GT(clear.size(), 26u);
    EXPECT_EQ(static_cast<unsigned char>(clear[25]), 6) << "an RGBA picture";

    ASSERT_EQ(clustertool({"ico13.txt", "-o", "smooth.png", "--antialias", "3"}).status, 0);
    const Picture smooth = read("smooth.png");
    EXPECT_EQ(smooth.width, 600);
    EXPECT_GT(colours(smooth), 4 * colours(plain));
    ASSERT_EQ(clustertool({"ico13.txt", "-o", "lit.png", "--shaded"}).status, 0);
    EXPECT_GT(colours(read("lit.png")), 4 * colours(plain));
    ASSERT_EQ(clustertool({"ico13.txt", "-o", "turned.png", "--rotate", "0,45,0"}).status, 0);
    EXPECT_NE(read("turned.png").rgb, plain.rgb);

    // Labels: black pixels of the digits; twice the label scale, about four times the ink
    // (spheres drawn later cover a few digits' pixels, so not exactly).
    ASSERT_EQ(clustertool({"ico13.txt", "-o", "l1.png", "--labels"}).status, 0);
    ASSERT_EQ(clustertool({"ico13.txt", "-o", "l2.png", "--labels", "--label-scale", "2"}).status, 0);
    const int ink1 = read("l1.png").count(0, 0, 0), ink2 = read("l2.png").count(0, 0, 0);
    EXPECT_GT(ink1, 0);
    EXPECT_GT(ink2, 3 * ink1);
    EXPECT_LT(ink2, 6 * ink1);
    // auto: a picture of 1200 pixels a side gets labels of twice the window's size.
    ASSERT_EQ(clustertool({"ico13.txt", "-o", "l3.png", "--labels", "--size", "1200x1200", "--label-scale", "auto"}).status, 0);
    ASSERT_EQ(clustertool({"ico13.txt", "-o", "l4.png", "--labels", "--size", "1200x1200", "--label-scale", "2"}).status, 0);
    EXPECT_EQ(read("l3.png").rgb, read("l4.png").rgb);
}

// -o OUT.svg and OUT.pdf write vector figures of the asked size; "--" ends the options.
TEST(RenderCommand, VectorFigures)
{
    writeIcosahedron("-ico13.txt");
    ASSERT_EQ(clustertool({"-o", "f.svg", "--size", "400x300", "--fit", "--shaded", "--", "-ico13.txt"}).status, 0);
    const std::string svg = readText("f.svg");
    EXPECT_NE(svg.find("width=\"400pt\" height=\"300pt\""), std::string::npos);
    EXPECT_NE(svg.find("radialGradient"), std::string::npos);
    EXPECT_NE(svg.rfind("</svg>"), std::string::npos);
    ASSERT_EQ(clustertool({"-o", "f.PDF", "--", "-ico13.txt"}).status, 0);
    const std::string pdf = readText("f.PDF");
    EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
    EXPECT_NE(pdf.find("/MediaBox [ 0 0 600 600 ]"), std::string::npos);
}

// -o - writes the picture to standard output: the bytes -o FILE writes, PNG unless --to
// says otherwise, and never a file named "-" (./- is one). A standard output that takes
// nothing is one line and status 1; a terminal is refused before anything is drawn.
TEST(RenderCommand, DashIsStandardOutput)
{
    writeIcosahedron("ico13.txt");
    const struct {
        std::vector<std::string> toFile, toStandardOutput;
    } cases[] = {
        {{"ico13.txt", "-o", "plain.png"}, {"ico13.txt", "-o", "-"}},
        {{"ico13.txt", "-o", "clear.png", "--background", "transparent", "--antialias", "2"},
         {"ico13.txt", "-o", "-", "--background", "transparent", "--antialias", "2"}},
        {{"ico13.txt", "-o", "f.svg", "--shaded"}, {"ico13.txt", "-o", "-", "--to", "svg", "--shaded"}},
        {{"ico13.txt", "-o", "f.pdf"}, {"ico13.txt", "-o", "-", "--to=PDF"}},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(clustertool(c.toFile).status, 0);
        const ToolRun r = clustertool(c.toStandardOutput);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "picture written to standard output\n");
        const std::string file = readText(c.toFile[2]);
        // A PDF holds the time it was made; the rest are the same bytes.
        const std::size_t compared = c.toFile[2] == "f.pdf" ? 200 : std::string::npos;
        EXPECT_TRUE(r.out.substr(0, compared) == file.substr(0, compared)) << c.toStandardOutput[3];
        EXPECT_GT(file.size(), 200u);
        EXPECT_FALSE(std::filesystem::exists("-"));
    }
    ASSERT_EQ(clustertool({"ico13.txt", "-o", "./-"}).status, 0);
    EXPECT_TRUE(readText("-") == readText("plain.png"));

    const std::string tool = std::string(CLUSTERLAB_BIN_DIR) + "/clustertool";
    const int full = std::system((tool + " render ico13.txt -o - > /dev/full 2> err.log").c_str());
    EXPECT_EQ(WEXITSTATUS(full), 1);
    EXPECT_EQ(readText("err.log"), "clustertool render: standard output: cannot be written (No space left on device)\n");
    if (::access("/usr/bin/script", X_OK) == 0) {
        const int terminal =
            std::system(("/usr/bin/script -qec '" + tool + " render ico13.txt -o -' /dev/null > terminal.log").c_str());
        EXPECT_EQ(WEXITSTATUS(terminal), 2);
        EXPECT_NE(readText("terminal.log").find("clustertool render: -o -: standard output is a terminal; send the "
                                                "picture into a pipe or a file"),
                  std::string::npos)
            << readText("terminal.log");
    }
}

// The picture is written through a link to the file it names; a FIFO, a socket, a device
// or a folder at the name, and the input itself (by its own name, through a link, in
// another letter case), are refused in one line and stay as they were.
TEST(RenderCommand, OutputIsAFileOfItsOwn)
{
    writeIcosahedron("self.svg");   // a cluster file, named as a figure would be
    const std::string input = readText("self.svg");
    std::filesystem::create_directory("shared");
    std::filesystem::create_directory("folder.png");
    ASSERT_EQ(::symlink("shared/real.png", "pic.png"), 0);
    ASSERT_EQ(::symlink("self.svg", "alias.pdf"), 0);
    ASSERT_EQ(::mkfifo("fifo.png", 0644), 0);
    ASSERT_EQ(::symlink("fifo.png", "to-fifo.svg"), 0);
    const bool device = ::geteuid() == 0 && ::mknod("device.png", S_IFCHR | 0666, makedev(1, 7)) == 0;
    const std::string notRegular = "is not a regular file (a device, a pipe or a socket)\n";
    const struct {
        std::vector<std::string> args;
        int status;
        std::string err;
    } cases[] = {
        {{"self.svg", "-o", "pic.png"}, 0, "picture written to pic.png\n"},
        {{"self.svg", "-o", "fifo.png"}, 1, "clustertool render: cannot create fifo.png: " + notRegular},
        {{"self.svg", "-o", "to-fifo.svg"}, 1, "clustertool render: to-fifo.svg: cannot be written: " + notRegular},
        {{"self.svg", "-o", "device.png"}, 1, "clustertool render: cannot create device.png: " + notRegular},
        {{"self.svg", "-o", "folder.png"}, 1, "clustertool render: cannot create folder.png: is a folder, not a file\n"},
        {{"self.svg", "-o", "self.svg"}, 2,
         "clustertool render: self.svg: is the input itself; give the output another name\n"},
        {{"SELF.SVG", "-o", "self.svg"}, 2,
         "clustertool render: self.svg: is the input SELF.SVG itself; give the output another name\n"},
        {{"self.svg", "-o", "alias.pdf"}, 2,
         "clustertool render: alias.pdf: is the input self.svg itself; give the output another name\n"},
    };
    for (const auto& c : cases) {
        if (c.args[2] == "device.png" && !device) continue;
        const ToolRun r = clustertool(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[2];
        EXPECT_EQ(r.err, c.err);
    }
    Picture through = read("shared/real.png");
    EXPECT_EQ(through.width, 600);
    EXPECT_EQ(readText("self.svg"), input);
    const struct {
        const char* name;
        mode_t kind;
    } kept[] = {{"pic.png", S_IFLNK}, {"alias.pdf", S_IFLNK}, {"to-fifo.svg", S_IFLNK}, {"fifo.png", S_IFIFO},
                {"folder.png", S_IFDIR}, {"self.svg", S_IFREG}};
    for (const auto& k : kept) {
        struct stat st;
        ASSERT_EQ(::lstat(k.name, &st), 0) << k.name;
        EXPECT_EQ(st.st_mode & S_IFMT, k.kind) << k.name;
    }
    if (device) {
        struct stat st;
        ASSERT_EQ(::lstat("device.png", &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode));
    }
    // No temporary is left beside any of them.
    for (const auto& e : std::filesystem::directory_iterator("."))
        EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
}

// The 38-particle truncated octahedron of fcc with unit neighbour distance: the lattice
// sites within sqrt(1.25) cube edges of an octahedral hole.
void writeTruncatedOctahedron(const std::string& name)
{
    Positions p;
    for (int i = -4; i <= 4; ++i)
        for (int j = -4; j <= 4; ++j)
            for (int k = -4; k <= 4; ++k) {
                if ((i + j + k) % 2 != 0) continue;
                const double x = 0.5 * i - 0.5, y = 0.5 * j, z = 0.5 * k;
                if (x * x + y * y + z * z > 1.25 + 1e-9) continue;
                const double edge = std::sqrt(2.0);   // cube edge for a unit neighbour distance
                p.push_back({edge * x, edge * y, edge * z});
            }
    ASSERT_EQ(p.size(), 38u);
    testsupport::writeClusterFile(name, p);
}

// Every number of the path data of an SVG figure (the discs' arcs and the bonds, in
// the picture's own units): the box they span.
Extent svgPathExtent(const std::string& svg)
{
    Extent e;
    for (std::size_t at = svg.find(" d=\""); at != std::string::npos; at = svg.find(" d=\"", at + 1)) {
        const std::size_t end = svg.find('"', at + 4);
        std::istringstream in(svg.substr(at + 4, end - at - 4));
        std::vector<double> numbers;
        for (std::string t; in >> t;)
            if (t.find_first_of("0123456789") != std::string::npos) numbers.push_back(std::stod(t));
        for (std::size_t k = 0; k + 1 < numbers.size(); k += 2) {
            e.x0 = std::min(e.x0, static_cast<int>(std::floor(numbers[k])));
            e.x1 = std::max(e.x1, static_cast<int>(std::ceil(numbers[k])));
            e.y0 = std::min(e.y0, static_cast<int>(std::floor(numbers[k + 1])));
            e.y1 = std::max(e.y1, static_cast<int>(std::ceil(numbers[k + 1])));
            ++e.pixels;
        }
    }
    return e;
}

// --fit fits the spheres as they are drawn: with a radius of their own, large enough to
// touch, the figure keeps a margin of background on all four sides (its border rows and
// columns) and still fills most of it, through either projection, in pixels and in
// vector form. (A fit of the centres alone cut such spheres off on every side.)
TEST(RenderCommand, FittedFigureKeepsBackgroundOnItsBorder)
{
    writeTruncatedOctahedron("to38.txt");
    const struct {
        const char* output;
        std::vector<std::string> more;
    } cases[] = {
        {"fit.png", {}},
        {"turned.png", {"--rotate", "20,30,0", "--shaded"}},
        {"flat.png", {"--projection", "orthographic", "--outline"}},
        {"wide.png", {"--size", "800x500"}},
        {"fit.svg", {}},
        {"flat.svg", {"--projection", "orthographic", "--rotate", "20,30,0", "--outline"}},
        {"wide.svg", {"--size", "500x800"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        std::vector<std::string> args = {"to38.txt", "-o", c.output, "--fit", "--radius", "0.5"};
        args.insert(args.end(), c.more.begin(), c.more.end());
        const ToolRun r = clustertool(args);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string name = c.output;
        Extent e;
        int width = 600, height = 600;
        if (name.substr(name.size() - 4) == ".png") {
            const Picture p = read(name);
            width = p.width, height = p.height;
            e = extentOf(p);
        } else {
            const std::string svg = readText(name);
            const std::string viewBox = "viewBox=\"0 0 ";
            const std::size_t box = svg.find(viewBox);
            ASSERT_NE(box, std::string::npos);
            std::istringstream(svg.substr(box + viewBox.size())) >> width >> height;
            e = svgPathExtent(svg);
        }
        ASSERT_GT(e.pixels, 0);
        // The border band of 5 % is background; the spheres span most of the rest.
        const int marginX = width / 20, marginY = height / 20;
        EXPECT_GE(e.x0, marginX);
        EXPECT_LE(e.x1, width - 1 - marginX);
        EXPECT_GE(e.y0, marginY);
        EXPECT_LE(e.y1, height - 1 - marginY);
        EXPECT_GT(std::max((e.x1 - e.x0) / double(width), (e.y1 - e.y0) / double(height)), 0.7);
    }
}

// Two equal spheres, one near the eye and one far from it, side by side: the perspective
// draws the near one larger, the parallel projection both alike.
TEST(RenderCommand, OrthographicDrawsFrontAndBackSpheresAlike)
{
    testsupport::writeClusterFile("pair.txt", {{-1.5, 0, 1.5}, {1.5, 0, -1.5}});
    const struct {
        std::vector<std::string> projection;
        double lowest, highest;   // the left (near) sphere's pixels over the right one's
    } cases[] = {
        {{}, 1.15, 10.0},
        {{"--projection", "perspective"}, 1.15, 10.0},
        {{"--projection", "orthographic"}, 0.98, 1.02},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.projection.empty() ? "default" : c.projection[1]);
        std::vector<std::string> args = {"pair.txt", "-o", "pair.png", "--fit", "--radius", "0.5",
                                         "--colour", "one", "#3366cc"};
        args.insert(args.end(), c.projection.begin(), c.projection.end());
        ASSERT_EQ(clustertool(args).status, 0);
        const Picture p = read("pair.png");
        int left = 0, right = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                const unsigned char* q = &p.rgb[(static_cast<size_t>(y) * p.width + x) * 3];
                if (q[0] == 0x33 && q[1] == 0x66 && q[2] == 0xcc) ++(x < p.width / 2 ? left : right);
            }
        ASSERT_GT(right, 1000);
        EXPECT_GE(double(left) / right, c.lowest);
        EXPECT_LE(double(left) / right, c.highest);
    }
}

// --colour: the shell colours by default, the classes' colours, or one colour; --outline
// adds the dark edges, in pixels and in vector form.
TEST(RenderCommand, ColoursAndOutlines)
{
    writeIcosahedron("ico13.txt");
    const auto dark = [](const Picture& p) {
        int n = 0;
        for (size_t i = 0; i < p.rgb.size(); i += 3) n += p.rgb[i] < 40 && p.rgb[i + 1] < 40 && p.rgb[i + 2] < 40;
        return n;
    };
    ASSERT_EQ(clustertool({"ico13.txt", "-o", "shell.png"}).status, 0);
    ASSERT_EQ(clustertool({"ico13.txt", "-o", "shell2.png", "--colour", "shell"}).status, 0);
    const Picture shell = read("shell.png");
    EXPECT_EQ(read("shell2.png").rgb, shell.rgb);
    EXPECT_EQ(dark(shell), 0);

    // Class colours: the centre is icosahedral (yellow), the surface of no class (grey).
    ASSERT_EQ(clustertool({"ico13.txt", "-o", "class.png", "--colour", "class"}).status, 0);
    const Picture byClass = read("class.png");
    EXPECT_GT(byClass.count(191, 191, 191), 200);
    EXPECT_GT(byClass.count(242, 204, 51), 0);
    EXPECT_EQ(byClass.count(0, 255, 0), 0);

    // One colour: every particle's pixels in it, as many as the shell colours cover.
    ASSERT_EQ(clustertool({"ico13.txt", "-o", "one.png", "--colour=one", "#3366cc"}).status, 0);
    const Picture one = read("one.png");
    EXPECT_EQ(one.count(0x33, 0x66, 0xcc), shell.count(0, 255, 0) + shell.count(255, 0, 0));
    ASSERT_EQ(clustertool({"ico13.txt", "-o", "named.png", "--colour", "one", "black"}).status, 0);
    EXPECT_EQ(read("named.png").count(0, 0, 0), one.count(0x33, 0x66, 0xcc));

    // Outlines: dark edges around the spheres, the spheres' own colours inside them.
    ASSERT_EQ(clustertool({"ico13.txt", "-o", "edged.png", "--outline"}).status, 0);
    const Picture edged = read("edged.png");
    EXPECT_GT(dark(edged), 150);
    EXPECT_GT(edged.count(0, 255, 0), shell.count(0, 255, 0) / 2);
    ASSERT_EQ(clustertool({"ico13.txt", "-o", "edged.svg", "--outline"}).status, 0);
    ASSERT_EQ(clustertool({"ico13.txt", "-o", "plain.svg"}).status, 0);
    const auto strokes = [](const std::string& svg) {
        int n = 0;
        for (std::size_t at = svg.find("stroke:rgb(10%,10%,10%)"); at != std::string::npos;
             at = svg.find("stroke:rgb(10%,10%,10%)", at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(strokes(readText("edged.svg")), 13);
    EXPECT_EQ(strokes(readText("plain.svg")), 0);
}

// --frame K draws frame K of an XYZ file of several (1 the first, -1 the last, the
// default): the picture of that frame written alone.
TEST(RenderCommand, FrameOfAnXyzFile)
{
    writeIcosahedron("ico13.txt");
    ASSERT_EQ(clustertool({"ico13.txt", "ico13.xyz"}, "convert").status, 0);
    testsupport::writeClusterFile("pair.txt", {{-0.5, 0, 0}, {0.5, 0, 0}});
    ASSERT_EQ(clustertool({"pair.txt", "pair.xyz"}, "convert").status, 0);
    writeText("run.xyz", readText("pair.xyz") + readText("ico13.xyz"));
    ASSERT_EQ(clustertool({"pair.xyz", "-o", "pair.png"}).status, 0);
    ASSERT_EQ(clustertool({"ico13.xyz", "-o", "ico13.png"}).status, 0);
    const struct {
        std::vector<std::string> frame;
        const char* alone;
    } cases[] = {{{}, "ico13.png"}, {{"--frame", "1"}, "pair.png"}, {{"--frame", "2"}, "ico13.png"},
                 {{"--frame=-1"}, "ico13.png"}, {{"--frame", "-2"}, "pair.png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame.empty() ? "default" : c.frame.back());
        std::vector<std::string> args = {"run.xyz", "-o", "frame.png"};
        args.insert(args.end(), c.frame.begin(), c.frame.end());
        const ToolRun r = clustertool(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(read("frame.png").rgb, read(c.alone).rgb);
    }
    const ToolRun beyond = clustertool({"run.xyz", "-o", "frame.png", "--frame", "3"});
    EXPECT_EQ(beyond.status, 2);
    EXPECT_EQ(beyond.err, "clustertool render: run.xyz: has 2 frame(s), no frame 3\n");
}

struct BadCase {
    const char* name;
    const char* file;       // the cluster file's text (nullptr: no file)
    std::vector<std::string> args;
    const char* message;    // what the one line of standard error holds
    int status;
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class BadInput : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadInput, OneLineAndNoPicture)
{
    const BadCase& c = GetParam();
    if (c.file != nullptr) writeText("in.txt", c.file);
    writeText("kept.png", "an older picture");
    for (const char* out : {"new.png", "kept.png"}) {
        std::vector<std::string> args = c.args;
        for (std::string& a : args)
            if (a == "OUT") a = out;
        const ToolRun r = clustertool(args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.out, "");
        ASSERT_FALSE(r.err.empty());
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
        EXPECT_EQ(r.err.rfind("clustertool render: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    EXPECT_FALSE(std::filesystem::exists("new.png"));
    EXPECT_EQ(readText("kept.png"), "an older picture");
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(".")) files += e.is_regular_file();
    EXPECT_EQ(files, c.file != nullptr ? 2 : 1);
}

const char* const kGood = "    6\n    0\n    0\n0 0 0\n1 0 0\n";

INSTANTIATE_TEST_SUITE_P(
    RenderCommand, BadInput,
    ::testing::Values(
        BadCase{"Missing", nullptr, {"absent.txt", "-o", "OUT"}, "absent.txt: no such file", 1},
        BadCase{"Folder", nullptr, {".", "-o", "OUT"}, "not a regular file", 1},
        BadCase{"Empty", "", {"in.txt", "-o", "OUT"}, "the header needs three numbers", 1},
        BadCase{"Words", "hello world\n", {"in.txt", "-o", "OUT"}, "the header needs three numbers", 1},
        BadCase{"Binary", "\x89PNG\r\n\x1a\n\x01\x02\xff", {"in.txt", "-o", "OUT"}, "the header needs three", 1},
        BadCase{"NoParticles", "0\n0\n0\n", {"in.txt", "-o", "OUT"}, "3 times a particle count", 1},
        BadCase{"NotThreeTimes", "7\n0\n0\n0 0 0\n1 0 0\n2 0 0\n", {"in.txt", "-o", "OUT"}, "3 times a particle", 1},
        BadCase{"HugeCount", "3000000000\n0\n0\n0 0 0\n", {"in.txt", "-o", "OUT"}, "3 times a particle count", 1},
        BadCase{"Truncated", "9\n0\n0\n0 0 0\n1 0 0\n", {"in.txt", "-o", "OUT"}, "ends after 2 of 3 particles", 1},
        BadCase{"MissingColumn", "6\n0\n0\n0 0 0\n1 0\n", {"in.txt", "-o", "OUT"}, "particle 2 needs three", 1},
        BadCase{"NotANumber", "6\n0\n0\n0 0 0\n1 nan 0\n", {"in.txt", "-o", "OUT"}, "particle 2 needs three", 1},
        BadCase{"Infinite", "6\n0\n0\n0 0 0\n1 0 1e999\n", {"in.txt", "-o", "OUT"}, "particle 2 needs three", 1},
        BadCase{"NoOutput", kGood, {"in.txt"}, "give -o OUT.png", 2},
        BadCase{"NoFile", kGood, {"-o", "OUT"}, "no cluster file given", 2},
        BadCase{"TwoFiles", kGood, {"in.txt", "in.txt", "-o", "OUT"}, "one cluster file only", 2},
        BadCase{"UnknownOption", kGood, {"in.txt", "-o", "OUT", "--colours"}, "unknown option --colours", 2},
        BadCase{"SizeMissing", kGood, {"in.txt", "-o", "OUT", "--size"}, "--size needs a value", 2},
        BadCase{"SizeOneNumber", kGood, {"in.txt", "-o", "OUT", "--size", "600"}, "bad --size '600'", 2},
        BadCase{"SizeZero", kGood, {"in.txt", "-o", "OUT", "--size", "0x600"}, "bad --size '0x600'", 2},
        BadCase{"SizeNegative", kGood, {"in.txt", "-o", "OUT", "--size", "600x-5"}, "bad --size", 2},
        BadCase{"SizeTooLarge", kGood, {"in.txt", "-o", "OUT", "--size", "100000x10"}, "bad --size", 2},
        BadCase{"SizeThreeParts", kGood, {"in.txt", "-o", "OUT", "--size", "60x60x2"}, "bad --size", 2},
        BadCase{"SizeLetters", kGood, {"in.txt", "-o", "OUT", "--size", "axb"}, "bad --size", 2},
        BadCase{"BadMode", kGood, {"in.txt", "-o", "OUT", "--mode", "4"}, "bad --mode '4'", 2},
        BadCase{"OutputFolderMissing", kGood, {"in.txt", "-o", "no/such/folder/x.png"}, "cannot create", 1},
        BadCase{"OutputIsAFolder", kGood, {"in.txt", "-o", "."}, "cannot", 1},
        BadCase{"UnknownExtension", kGood, {"in.txt", "-o", "OUT.gif"}, "OUT.gif: a picture is written as .png, .svg or .pdf", 2},
        BadCase{"BadRotate", kGood, {"in.txt", "-o", "OUT", "--rotate", "10,20"}, "bad --rotate '10,20'", 2},
        BadCase{"BadRadius", kGood, {"in.txt", "-o", "OUT", "--radius", "-1"}, "bad --radius '-1'", 2},
        BadCase{"RadiusInHex", kGood, {"in.txt", "-o", "OUT", "--radius", "0x1"}, "bad --radius '0x1'", 2},
        BadCase{"RotateInHex", kGood, {"in.txt", "-o", "OUT", "--rotate", "0,0x2D,0"}, "bad --rotate '0,0x2D,0'", 2},
        BadCase{"BadBackground", kGood, {"in.txt", "-o", "OUT", "--background", "grey"}, "bad --background 'grey'", 2},
        BadCase{"BadTo", kGood, {"in.txt", "-o", "OUT", "--to", "gif"}, "bad --to 'gif': give png, svg or pdf", 2},
        BadCase{"BadAntialias", kGood, {"in.txt", "-o", "OUT", "--antialias", "9"}, "bad --antialias '9'", 2},
        BadCase{"BadProjection", kGood, {"in.txt", "-o", "OUT", "--projection", "flat"}, "bad --projection 'flat'", 2},
        BadCase{"BadColour", kGood, {"in.txt", "-o", "OUT", "--colour", "shells"}, "bad --colour 'shells'", 2},
        BadCase{"ColourOneAlone", kGood, {"in.txt", "-o", "OUT", "--colour", "one"}, "--colour one needs a COLOUR", 2},
        BadCase{"BadColourName", kGood, {"in.txt", "-o", "OUT", "--colour", "one", "#12345g"}, "bad colour '#12345g'", 2},
        BadCase{"BadFrame", kGood, {"in.txt", "-o", "OUT", "--frame", "0"}, "bad --frame '0'", 2},
        BadCase{"FrameBeyondTheFile", kGood, {"in.txt", "-o", "OUT", "--frame", "2"}, "in.txt: has 1 frame(s), no frame 2", 2},
        BadCase{"AntialiasTooLarge", kGood, {"in.txt", "-o", "OUT", "--size", "4000x4000", "--antialias", "4"},
                "more than 8192 pixels a side", 2}),
    [](const ::testing::TestParamInfo<BadCase>& i) { return std::string(i.param.name); });

}  // namespace
