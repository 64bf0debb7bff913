#include "report/Figure.h"

#include <plplot.h>
#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace report {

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

// Hollow symbols, named in the legend by the outline characters of the shapes above.
const char* const kHollowLegend[] = {"\u25CB", "\u25A1", "\u25B3", "\u25C7", "\u25BD", "\u25C1", "\u25B7"};

constexpr double kLegendTextScale = 0.75;   // of the axes' characters

// Colour map 0: 1..kStyles the styles' colours, then the grey of the thin lines; 15 black.
constexpr int kGrey = kStyles + 1, kBlack = 15;

int styleIndex(int style) { return ((style % kStyles) + kStyles) % kStyles; }
int shapeIndex(int style) { return ((style % kShapeCount) + kShapeCount) % kShapeCount; }

int colourOf(const PointSet& s)
{
    switch (s.ink) {
    case PointSet::Ink::Black: return kBlack;
    case PointSet::Ink::Grey: return kGrey;
    case PointSet::Ink::Style: break;
    }
    return 1 + styleIndex(s.style);
}

// A coordinate as the axis plots it: its logarithm on a logarithmic axis (not a number
// for 0 and below, so the point is left out).
double axisValue(double v, bool log)
{
    if (!log) return v;
    return v > 0.0 ? std::log10(v) : std::numeric_limits<double>::quiet_NaN();
}

// The panel with its coordinates as the axes plot them.
Panel onAxes(const Panel& p)
{
    Panel q = p;
    for (PointSet& s : q.sets) {
        for (double& x : s.x) x = axisValue(x, p.logX);
        for (double& y : s.y) y = axisValue(y, p.logY);
    }
    for (Label& l : q.labels) l.x = axisValue(l.x, p.logX), l.y = axisValue(l.y, p.logY);
    return q;
}

bool finitePoint(double x, double y) { return std::isfinite(x) && std::isfinite(y); }

void extent(const Panel& p, double& xmin, double& xmax, double& ymin, double& ymax)
{
    xmin = ymin = std::numeric_limits<double>::infinity();
    xmax = ymax = -std::numeric_limits<double>::infinity();
    for (const PointSet& s : p.sets)
        for (std::size_t k = 0; k < s.x.size() && k < s.y.size(); ++k) {
            if (!finitePoint(s.x[k], s.y[k])) continue;
            xmin = std::min(xmin, s.x[k]);
            xmax = std::max(xmax, s.x[k]);
            ymin = std::min(ymin, s.y[k]);
            ymax = std::max(ymax, s.y[k]);
        }
}

// A margin of 4 % on each side of [lo, hi] (a unit around a single value), so no point
// sits on the frame; the parts `moreAbove` and `moreBelow` of the span are added as well.
void widen(double& lo, double& hi, double fallbackLo, double fallbackHi, double moreAbove = 0.0,
           double moreBelow = 0.0)
{
    if (!(lo <= hi)) lo = fallbackLo, hi = fallbackHi;
    const double span = hi - lo;
    const double d = hi > lo ? 0.04 * span : 1.0;
    lo -= d + moreBelow * span, hi += d + moreAbove * span;
}

// Filled (or outlined) markers at the points, of radius `pixels` on a page of width x
// height pixels (points for the vector formats), round on the page whatever the axes'
// scales.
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
    PLFLT x[17], y[17];
    for (std::size_t k = 0; k < s.x.size() && k < s.y.size(); ++k) {
        if (!finitePoint(s.x[k], s.y[k])) continue;
        for (int c = 0; c < shape.corners; ++c) {
            const double a = 2.0 * M_PI * (shape.turn + static_cast<double>(c) / shape.corners);
            x[c] = s.x[k] + grow * rx * std::cos(a);
            y[c] = s.y[k] + grow * ry * std::sin(a);
        }
        if (s.hollow) {
            x[shape.corners] = x[0], y[shape.corners] = y[0];
            plline(shape.corners + 1, x, y);
        } else {
            plfill(shape.corners, x, y);
        }
    }
}

// The line through the points in their order, broken where a point is left out.
void drawLine(const PointSet& s)
{
    std::vector<PLFLT> x, y;
    const auto flush = [&] {
        if (x.size() > 1) plline(static_cast<PLINT>(x.size()), x.data(), y.data());
        x.clear(), y.clear();
    };
    for (std::size_t k = 0; k < s.x.size() && k < s.y.size(); ++k) {
        if (!finitePoint(s.x[k], s.y[k])) {
            flush();
            continue;
        }
        x.push_back(s.x[k]);
        y.push_back(s.y[k]);
    }
    flush();
}

// The labels, centred just above (or below) their points: clear of a marker, in a
// smaller hand than the axes'.
void drawLabels(const Panel& p, double markerPixels, int height, double viewportPart)
{
    if (p.labels.empty()) return;
    PLFLT dxmin, dxmax, dymin, dymax, wxmin, wxmax, wymin, wymax;
    plgvpd(&dxmin, &dxmax, &dymin, &dymax);
    plgvpw(&wxmin, &wxmax, &wymin, &wymax);
    const double perPixel = (wymax - wymin) / ((dymax - dymin) * height);
    PLFLT defaultHeight, charHeight;
    plgchr(&defaultHeight, &charHeight);
    PLFLT spxmin, spxmax, spymin, spymax;
    plgspa(&spxmin, &spxmax, &spymin, &spymax);
    // The character height in world units, from the viewport's height in mm (its part of
    // the sub-page's).
    const double scale = 0.75;
    const double mm = viewportPart * (spymax - spymin);
    const double textHeight = mm > 0 ? scale * charHeight * (wymax - wymin) / mm : 0.0;
    const double gap = 1.6 * markerPixels * perPixel + 0.6 * textHeight;
    plschr(0.0, scale * charHeight / defaultHeight);
    plcol0(kBlack);
    for (const Label& l : p.labels) {
        if (!finitePoint(l.x, l.y)) continue;
        plptex(l.x, l.y + (l.below ? -gap : gap), 1.0, 0.0, 0.5, l.text.c_str());
    }
    plschr(0.0, charHeight / defaultHeight);
}

// Where each panel's x range comes from: panels that share an x axis take the range of
// all of them.
void sharedRange(const std::vector<Panel>& axes, std::size_t k, double& xmin, double& xmax)
{
    std::size_t first = k, last = k;
    while (first > 0 && axes[first - 1].sharesXWithNext) --first;
    while (last + 1 < axes.size() && axes[last].sharesXWithNext) ++last;
    xmin = std::numeric_limits<double>::infinity();
    xmax = -xmin;
    for (std::size_t j = first; j <= last; ++j) {
        double a, b, c, d;
        extent(axes[j], a, b, c, d);
        xmin = std::min(xmin, a);
        xmax = std::max(xmax, b);
    }
    widen(xmin, xmax, 0.0, 1.0);
}

// The letters of a text as drawn: code points, less PLplot's escapes (#u, #d, #fi, #g
// and its letter, ...).
std::size_t drawnLetters(const std::string& text)
{
    std::size_t count = 0;
    for (std::size_t k = 0; k < text.size(); ++k) {
        const unsigned char c = static_cast<unsigned char>(text[k]);
        if (c == '#' && k + 1 < text.size()) {
            const char e = text[k + 1];
            if (e == 'f') k += 2;                 // #fn, #fi, ...
            else if (e == 'g') ++k;               // #g and the letter: one Greek letter
            else if (e == '#') ++k, ++count;      // ## is a #
            else ++k;                             // #u, #d, ...
            continue;
        }
        if ((c & 0xC0) != 0x80) ++count;
    }
    return count;
}

// The right edge of the plots (a part of the sub-page's width), the same for every panel so
// that panels on one x axis line up: room on the right for the widest legend's texts.
double plotRightEdge(const std::vector<Panel>& panels)
{
    std::size_t letters = 0;
    for (const Panel& p : panels)
        if (p.legend)
            for (const PointSet& s : p.sets)
                if (!s.legend.empty() && (s.markers || s.line)) letters = std::max(letters, drawnLetters(s.legend));
    if (letters == 0) return 0.9;
    PLFLT defaultHeight, charHeight, spxmin, spxmax, spymin, spymax;
    plgchr(&defaultHeight, &charHeight);
    plgspa(&spxmin, &spxmax, &spymin, &spymax);
    // A letter of the legend is about 0.9 of PLplot's character height wide (that height
    // is less than the font's size); the symbol, the gaps and the box take about eight
    // heights more, and the legend stands a little off the frame.
    const double textHeight = kLegendTextScale * charHeight;
    const double mm = letters * 0.9 * textHeight + 8.0 * textHeight + 0.03 * (spxmax - spxmin);
    return std::clamp(1.0 - mm / (spxmax - spxmin), 0.5, 0.78);
}

void drawPanel(const std::vector<Panel>& panels, std::size_t k, int width, int height)
{
    std::vector<Panel> axes;
    axes.reserve(panels.size());
    for (const Panel& q : panels) axes.push_back(onAxes(q));
    const Panel& p = axes[k];
    const bool sharedAbove = k > 0 && panels[k - 1].sharesXWithNext;
    const bool sharedBelow = p.sharesXWithNext && k + 1 < panels.size();
    const bool shared = sharedAbove || sharedBelow;
    double xmin, xmax, ymin, ymax, unused0, unused1;
    sharedRange(axes, k, xmin, xmax);
    extent(p, unused0, unused1, ymin, ymax);
    if (p.zeroLine && ymin <= ymax) ymin = std::min(ymin, 0.0), ymax = std::max(ymax, 0.0);
    // A title inside the frame needs room above the points, labels room beside them.
    const bool labelsAbove = std::any_of(p.labels.begin(), p.labels.end(), [](const Label& l) { return !l.below; });
    const bool labelsBelow = std::any_of(p.labels.begin(), p.labels.end(), [](const Label& l) { return l.below; });
    widen(ymin, ymax, 0.0, 1.0, (shared && !p.title.empty() ? 0.12 : 0.0) + (labelsAbove ? 0.05 : 0.0),
          labelsBelow ? 0.05 : 0.0);
    // The viewport, in the panel's own part of the page, leaves room for the title above,
    // the axis labels below and left, and the legend on the right; panels that share an
    // x axis meet at the edge of their parts.
    const double bottom = sharedBelow ? 0.0 : 0.14, top = sharedAbove ? 1.0 : 0.88;
    plvpor(0.10, plotRightEdge(panels), bottom, top);
    plwind(xmin, xmax, ymin, ymax);
    plcol0(kBlack);
    plwidth(1.0);
    std::string xOptions = sharedBelow ? "bcst" : "bcnst", yOptions = "bcnstv";
    if (p.logX) xOptions += "l";
    if (p.logY) yOptions += "l";
    plbox(xOptions.c_str(), 0.0, 0, yOptions.c_str(), 0.0, 0);
    pllab(sharedBelow ? "" : p.xLabel.c_str(), p.yLabel.c_str(), shared ? "" : p.title.c_str());
    if (shared && !p.title.empty()) plmtex("t", -1.6, 0.02, 0.0, p.title.c_str());
    if (p.zeroLine) {
        plcol0(kGrey);
        const double xs[2] = {xmin, xmax}, ys[2] = {0.0, 0.0};
        plline(2, xs, ys);
    }
    const double markerPixels = std::max(3.0, width / 220.0);
    // Lines first, so every symbol stands on top of them.
    for (const PointSet& s : p.sets)
        if (s.line) {
            plcol0(colourOf(s));
            drawLine(s);
        }
    for (const PointSet& s : p.sets)
        if (s.markers) {
            plcol0(colourOf(s));
            drawMarkers(s, kShapes[shapeIndex(s.style)], markerPixels * s.markerScale, width, height);
        }
    drawLabels(p, markerPixels, height, top - bottom);

    std::vector<PLINT> options, textColours, symbolColours, symbolNumbers, lineColours, lineStyles;
    std::vector<PLFLT> symbolScales, lineWidths;
    std::vector<const char*> texts, symbols;
    for (const PointSet& s : p.sets) {
        if (s.legend.empty() || (!s.markers && !s.line)) continue;
        options.push_back((s.markers ? PL_LEGEND_SYMBOL : 0) | (s.line ? PL_LEGEND_LINE : 0));
        textColours.push_back(kBlack);
        symbolColours.push_back(colourOf(s));
        symbolNumbers.push_back(1);
        symbolScales.push_back(0.9 * s.markerScale);
        lineColours.push_back(colourOf(s));
        lineStyles.push_back(1);
        lineWidths.push_back(1.0);
        texts.push_back(s.legend.c_str());
        symbols.push_back(s.hollow ? kHollowLegend[shapeIndex(s.style)] : kShapes[shapeIndex(s.style)].legend);
    }
    if (!p.legend || texts.empty()) return;
    PLFLT legendWidth = 0, legendHeight = 0;
    plcol0(kBlack);
    pllegend(&legendWidth, &legendHeight, PL_LEGEND_BACKGROUND | PL_LEGEND_BOUNDING_BOX,
             PL_POSITION_RIGHT | PL_POSITION_OUTSIDE, 0.02, 0.0, 0.04, 0,
             kBlack, 1, 0, 0, static_cast<PLINT>(texts.size()), options.data(), 1.0, kLegendTextScale, 2.0, 0.0,
             textColours.data(), texts.data(), nullptr, nullptr, nullptr, nullptr, lineColours.data(),
             lineStyles.data(), lineWidths.data(), symbolColours.data(), symbolScales.data(), symbolNumbers.data(),
             symbols.data());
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
        drawPanel(panels, k, width, height);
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

}  // namespace report
