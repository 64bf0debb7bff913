#pragma once
// Figures of plotted points, drawn by PLplot through its cairo back ends (PNG, SVG and
// PDF from one drawing): axes, ticks, labels and legends are PLplot's, so they look as
// the field's plotting tools make them. Nothing of the rest of the program is used here.

#include <string>
#include <vector>

namespace report {

enum class FigureFormat { Png, Svg, Pdf };

// The format a file name's extension asks for (.png, .svg, .pdf, in any letter case);
// false for any other extension.
bool figureFormatOf(const std::string& path, FigureFormat* format);

// Points of one kind: drawn with one colour and symbol, named once in the legend. A
// point with a coordinate that is not a finite number is not drawn and breaks the line.
// Text may hold PLplot's escapes: #ge is epsilon (#g and a letter: a Greek letter), #u
// and #d go up to a superscript and down to a subscript, #fi and #fn italic and upright.
struct PointSet {
    std::string legend;         // empty: not named in the legend
    int style = 0;              // chooses the colour and the symbol
    std::vector<double> x, y;
    bool markers = true;        // a symbol at each point
    bool line = false;          // a line through the points, in their order
    bool hollow = false;        // the symbols drawn as outlines, so what lies under shows
    double markerScale = 1.0;   // the symbols' size against the usual one
    enum class Ink { Style, Black, Grey };
    Ink ink = Ink::Style;       // Black and Grey keep the style's symbol, not its colour
};

// A text at a point of the plot, just above it (or just below it).
struct Label {
    double x = 0.0, y = 0.0;
    std::string text;
    bool below = false;
};

// One plot of the figure; the panels are stacked from the top.
struct Panel {
    std::string title, xLabel, yLabel;
    std::vector<PointSet> sets;
    bool zeroLine = false;      // a thin line at y = 0
    std::vector<Label> labels;
    bool logX = false, logY = false;   // logarithmic axes (points at 0 or below are left out)
    bool legend = true;         // the legend of the named sets, right of the plot
    // The panel below shares this one's x axis: both are drawn over one x range, this
    // one directly on top of it with no numbers or label on its x axis. The titles of
    // panels that share an axis stand inside their frames, at the top left.
    bool sharesXWithNext = false;
};

// The sides a figure may have, in pixels or points.
constexpr int kSmallestSide = 100, kLargestSide = 20000;

// The panels drawn as a figure of width x height (pixels for PNG, points for SVG and
// PDF, each kSmallestSide to kLargestSide): the whole file's bytes in *bytes, for the
// caller to write where it goes. False with *why on failure.
bool figureBytes(FigureFormat format, const std::vector<Panel>& panels, int width, int height, std::string* bytes,
                 std::string* why);

}  // namespace report
