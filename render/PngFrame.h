#pragma once
// The window's current frame as a PNG file. Needs the window's graphics context.

#include <string>

#include "view/ViewState.h"

namespace render {

// Draws the scene once more into the back buffer (not shown, so whatever covers the
// window does not get into the picture), reads it back and writes it to path
// atomically. False, with the reason in *why, when the file cannot be written.
bool saveFrameAsPng(view::ViewState& v, const std::string& path, std::string* why);

}  // namespace render
