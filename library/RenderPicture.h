#pragma once
// The picture of a cluster file as clustertool render draws it (the face's renderFile,
// renderPicture and renderPng): the viewer's first frame of the file (or the frame asked
// for), drawn off-screen into a PNG picture or written as an SVG or PDF figure, to a file
// or to standard output ("-").

#include <string>

#include "clusterlab/Render.h"

namespace clusterlab::detail {

// Draws the picture of the file input into output (its format by o.format, else by the
// extension: .png, .svg, .pdf; the caller refuses any other). 0 when written; otherwise
// the exit status of the command (1, or 2 for a frame the file does not have), with
// *why holding one line. The options are the caller's, checked. Draws with process-wide
// drawing state: one picture at a time.
int drawPicture(const std::string& input, const std::string& output, const PictureOptions& o, std::string* why);

}  // namespace clusterlab::detail
