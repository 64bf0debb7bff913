#pragma once
// What every plotted figure of the library shares (the records overview's plots, the
// plot of a search's log): the file formats a figure is written as and its sides.

#include <string>

namespace clusterlab {

// The sides a figure may have: pixels for PNG, points for SVG and PDF.
constexpr int kSmallestFigureSide = 100, kLargestFigureSide = 20000;
// Whether path names a figure: its extension is .png, .svg or .pdf (any letter case).
bool isFigureName(const std::string& path);

}  // namespace clusterlab
