#include "plots/Figure.h"

#include <plplot.h>
#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace plots {

namespace {

// Colours and marker shapes of the point sets: colour map 0 entries 1.. are set to these,
// on a white page with black text. Markers are filled polygons (a vector path in every
// back end, so a figure of thousands of points is written at once); the legend shows
// each shape as the Unicode character that looks like it.
const unsigned char kColours[][3] = {{31, 119, 180}, {214, 39, 40}, {44, 160, 44}, {148, 103, 189},
                                     {255, 127, 14}, {140, 86, 75}, {227, 119, 194}, {127, 127, 127}};
constexpr int kStyles = 8;
struct Shape {
    const char* legend;
    int corners;        // of the polygon on the marker's circle
    double turn;        // of its first corner from the x axis, in turns
};
const Shape kShapes[] = {{"\u25CF", 16, 0.0},  {"\u25A0", 4, 0.125}, {"\u25B2", 3, 0.25},
                         {"\u25C6", 4, 0.0},   {"\u25BC", 3, 0.75},  {"\u25C0", 3, 0.5},
                         {"\u25B6", 3, 0.0}};
constexpr int kShapeCount = 7;

const char* deviceOf(FigureFormat f)
{
    switch (f) {
    case FigureFormat::Png: return "pngcairo";
    case FigureFormat::Svg: return "svgcairo";
    case FigureFormat::Pdf: return "pdfcairo";
    }
    return "pngcairo";
}

// PLplot ends the process on an error it cannot go on from; the figure is then simply
// not written (it is only in memory until it is whole) rather than a half file left.
int quietExit(const char* message)
{
    std::fprintf(stderr, "plot: %s\n", message);
    return 1;
}

void range(const Panel& p, double& xmin, double& xmax, double& ymin, double& ymax)
{
    xmin = ymin = std::numeric_limits<double>::infinity();
    xmax = ymax = -std::numeric_limits<double>::infinity();
    for (const PointSet& s : p.sets)
        for (std::size_t k = 0; k < s.x.size(); ++k) {
            if (!std::isfinite(s.x[k]) || !std::isfinite(s.y[k])) continue;
            xmin = std::min(xmin, s.x[k]);
            xmax = std::max(xmax, s.x[k]);
            ymin = std::min(ymin, s.y[k]);
            ymax = std::max(ymax, s.y[k]);
        }
    if (!(xmin <= xmax)) xmin = 0, xmax = 1;
    if (!(ymin <= ymax)) ymin = 0, ymax = 1;
    if (p.zeroLine) ymin = std::min(ymin, 0.0), ymax = std::max(ymax, 0.0);
    // A margin of 4 % on every side, so no point sits on the frame.
    const double dx = xmax > xmin ? 0.04 * (xmax - xmin) : 1.0;
    const double dy = ymax > ymin ? 0.04 * (ymax - ymin) : 1.0;
    xmin -= dx, xmax += dx, ymin -= dy, ymax += dy;
}

// Filled markers at the points, of radius `pixels` on a page of width x height pixels
// (points for the vector formats), round on the page whatever the axes' scales.
void drawMarkers(const PointSet& s, const Shape& shape, double pixels, int width, int height)
{
    PLFLT dxmin, dxmax, dymin, dymax, wxmin, wxmax, wymin, wymax;
    plgvpd(&dxmin, &dxmax, &dymin, &dymax);
    plgvpw(&wxmin, &wxmax, &wymin, &wymax);
    const double rx = pixels * (wxmax - wxmin) / ((dxmax - dxmin) * width);
    const double ry = pixels * (wymax - wymin) / ((dymax - dymin) * height);
    // The square and the diamond reach their corners; the others are drawn a little
    // larger, so the shapes look alike in size.
    const double grow = shape.corners == 4 ? 1.15 : shape.corners == 3 ? 1.3 : 1.0;
    PLFLT x[16], y[16];
    for (std::size_t k = 0; k < s.x.size(); ++k) {
        if (!std::isfinite(s.x[k]) || !std::isfinite(s.y[k])) continue;
        for (int c = 0; c < shape.corners; ++c) {
            const double a = 2.0 * M_PI * (shape.turn + static_cast<double>(c) / shape.corners);
            x[c] = s.x[k] + grow * rx * std::cos(a);
            y[c] = s.y[k] + grow * ry * std::sin(a);
        }
        plfill(shape.corners, x, y);
    }
}

void drawPanel(const Panel& p, int width, int height)
{
    double xmin, xmax, ymin, ymax;
    range(p, xmin, xmax, ymin, ymax);
    // The viewport, in the panel's own part of the page, leaves room for the title above,
    // the axis labels below and left, and the legend on the right.
    plvpor(0.10, 0.78, 0.14, 0.88);
    plwind(xmin, xmax, ymin, ymax);
    plcol0(15);
    plwidth(1.0);
    plbox("bcnst", 0.0, 0, "bcnstv", 0.0, 0);
    pllab(p.xLabel.c_str(), p.yLabel.c_str(), p.title.c_str());
    if (p.zeroLine) {
        plcol0(kStyles + 1);
        const double xs[2] = {xmin, xmax}, ys[2] = {0.0, 0.0};
        plline(2, xs, ys);
    }
    std::vector<PLINT> options, textColours, symbolColours, symbolNumbers;
    std::vector<PLFLT> symbolScales;
    std::vector<const char*> texts, symbols;
    std::vector<std::string> glyphs;
    glyphs.reserve(p.sets.size());
    for (const PointSet& s : p.sets) {
        const int style = ((s.style % kStyles) + kStyles) % kStyles;
        const Shape& shape = kShapes[((s.style % kShapeCount) + kShapeCount) % kShapeCount];
        plcol0(1 + style);
        drawMarkers(s, shape, std::max(3.0, width / 220.0), width, height);
        options.push_back(PL_LEGEND_SYMBOL);
        textColours.push_back(15);
        symbolColours.push_back(1 + style);
        symbolNumbers.push_back(1);
        symbolScales.push_back(0.9);
        texts.push_back(s.legend.c_str());
        glyphs.push_back(shape.legend);
    }
    for (const std::string& g : glyphs) symbols.push_back(g.c_str());
    if (p.sets.empty()) return;
    PLFLT legendWidth = 0, legendHeight = 0;
    plcol0(15);
    pllegend(&legendWidth, &legendHeight, PL_LEGEND_BACKGROUND | PL_LEGEND_BOUNDING_BOX,
             PL_POSITION_RIGHT | PL_POSITION_OUTSIDE, 0.02, 0.0, 0.04, 0, 15, 1, 0, 0,
             static_cast<PLINT>(p.sets.size()), options.data(), 1.0, 0.8, 2.0, 0.0, textColours.data(),
             texts.data(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, symbolColours.data(),
             symbolScales.data(), symbolNumbers.data(), symbols.data());
}

}  // namespace

bool figureFormatOf(const std::string& path, FigureFormat* format)
{
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
    const std::string ext = path.substr(dot + 1);
    if (!strcasecmp(ext.c_str(), "png")) *format = FigureFormat::Png;
    else if (!strcasecmp(ext.c_str(), "svg")) *format = FigureFormat::Svg;
    else if (!strcasecmp(ext.c_str(), "pdf")) *format = FigureFormat::Pdf;
    else return false;
    return true;
}

bool figureBytes(FigureFormat format, const std::vector<Panel>& panels, int width, int height, std::string* bytes,
                 std::string* why)
{
    bytes->clear();
    if (width < kSmallestSide || height < kSmallestSide || width > kLargestSide || height > kLargestSide) {
        if (why) *why = "a figure is 100 to 20000 wide and high";
        return false;
    }
    // PLplot's cairo back ends write the figure into a stream of ours, held in memory:
    // the caller writes the whole figure where it goes (through the program's one atomic
    // writer), so a write that fails is seen there and no half figure is left.
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* stream = ::open_memstream(&buffer, &size);
    if (stream == nullptr) {
        if (why) *why = std::string("the plot cannot be made: ") + std::strerror(errno);
        return false;
    }

    plsexit(quietExit);
    plsdev(deviceOf(format));
    plsfile(stream);
    plspage(0.0, 0.0, width, height, 0, 0);
    plscolbga(255, 255, 255, 1.0);
    for (int s = 0; s < kStyles; ++s) plscol0a(1 + s, kColours[s][0], kColours[s][1], kColours[s][2], 1.0);
    plscol0a(kStyles + 1, 160, 160, 160, 1.0);
    plscol0a(15, 0, 0, 0, 1.0);
    // Each panel gets an equal band of the page (a sub-page of its own).
    plssub(1, panels.empty() ? 1 : static_cast<PLINT>(panels.size()));
    plinit();
    plschr(0.0, 0.8);
    for (std::size_t k = 0; k < panels.size(); ++k) {
        pladv(static_cast<PLINT>(k + 1));
        drawPanel(panels[k], width, height);
    }
    // plend closes the stream, as it closes every output file it was given; the closed
    // stream's bytes are then in buffer, ours to free.
    plend();

    if (buffer != nullptr) bytes->assign(buffer, size);
    std::free(buffer);
    if (bytes->empty()) {
        if (why) *why = "the plot could not be made";
        return false;
    }
    return true;
}

}  // namespace plots
