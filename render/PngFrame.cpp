/*
 * Redraws the scene and hands the back buffer's viewport pixels to the PNG writer, without
 * swapping buffers.
 */
#include "render/PngFrame.h"

#include <GL/gl.h>

#include <vector>

#include "render/PngFile.h"
#include "render/SceneDraw.h"

namespace render {

using view::ViewState;

bool saveFrameAsPng(ViewState& v, const std::string& path, std::string* why)
{
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int width = viewport[2], height = viewport[3];
    drawScene(v);
    glFinish();
    std::vector<unsigned char> rgb(static_cast<size_t>(width > 0 ? width : 0) * (height > 0 ? height : 0) * 3);
    glReadBuffer(GL_BACK);
    // Leaves rows unpadded, matching rgb's size: width 5 takes 15 bytes a row, where the default
    // alignment of 4 takes 16.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(viewport[0], viewport[1], width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return writePngBottomUp(path, width, height, rgb, why);
}

}  // namespace render
