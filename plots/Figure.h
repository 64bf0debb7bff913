#pragma once
// Figures of plotted points, drawn by PLplot through its cairo back ends (PNG, SVG and
// PDF from one drawing): axes, ticks, labels and legends are PLplot's, so they look as
// the field's plotting tools make them. Nothing of the rest of the program is used here.

#include <string>
#include <vector>

namespace plots {

enum class FigureFormat { Png, Svg, Pdf };

// The format a file name's extension asks for (.png, .svg, .pdf, in any letter case);
// false for any other extension.
bool figureFormatOf(const std::string& path, FigureFormat* format);

// Points of one kind: drawn with one colour and symbol, named once in the legend.
struct PointSet {
    std::string legend;
    int style = 0;              // chooses the colour and the symbol
    std::vector<double> x, y;
};

// One plot of the figure; the panels are stacked from the top.
struct Panel {
    std::string title, xLabel, yLabel;
    std::vector<PointSet> sets;
    bool zeroLine = false;      // a thin line at y = 0
};

// The sides a figure may have, in pixels or points.
constexpr int kSmallestSide = 100, kLargestSide = 20000;

// The panels drawn as a figure of width x height (pixels for PNG, points for SVG and
// PDF, each kSmallestSide to kLargestSide): the whole file's bytes in *bytes, for the
// caller to write where it goes. False with *why on failure.
bool figureBytes(FigureFormat format, const std::vector<Panel>& panels, int width, int height, std::string* bytes,
                 std::string* why);

}  // namespace plots
