#include "render/OffscreenContext.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/osmesa.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include "platform/Platform.h"

namespace render {

namespace {

// Address space a picture takes beyond what the program has mapped before the context is
// made: the library's context and its compiled drawing code, then per pixel the colour
// and depth buffers (4 bytes each), the frame read back (3) and the rows of the PNG file
// being written, with room to spare. Measured: 600 x 600 needs 42 MB, 8192 x 8192 some
// 830 MB.
constexpr unsigned long long kContextBytes = 64ull << 20;
constexpr unsigned long long kBytesPerPixel = 16;

constexpr unsigned long long kMegabyte = 1ull << 20;

}  // namespace

OffscreenContext::~OffscreenContext()
{
    if (context_ == nullptr) return;
    if (frameBuffer_ != 0) {
        glDeleteFramebuffers(1, &frameBuffer_);
        glDeleteRenderbuffers(1, &colour_);
        glDeleteRenderbuffers(1, &depth_);
    }
    OSMesaDestroyContext(static_cast<OSMesaContext>(context_));
}

// The library's own buffers come with at most 24 depth bits; the frame the drawing goes
// to is a framebuffer object with the window's 32-bit depth buffer instead, laid out top
// row first like a window's (a frame laid out bottom row first gets a pixel or two on
// the edges between shapes differently).
bool OffscreenContext::open(int width, int height, std::string* why)
{
    // The library's rasterizer starts a thread per processor unless told otherwise, and
    // each reserves a heap arena and a stack of its own (2.5 GB of address space on 15
    // processors): under an address-space limit (ulimit -v 2097152, say) the reservations
    // fail and the library then crashes in the drawing instead of saying so. Under a
    // limit the frame is drawn in the calling thread, which gives the same pixels (the
    // rasterizer's result does not depend on how its tiles are shared out) in about the
    // same time, since writing the PNG file takes most of it (bench/render/
    // render_builds.sh). A count the user sets is kept; without a limit the library's own
    // count stays. The one thread the library still starts takes a stack.
    const unsigned long long need = kContextBytes + platform::threadStackBytes() +
                                    kBytesPerPixel * static_cast<unsigned long long>(width) * height;
    if (const std::optional<unsigned long long> room = platform::addressSpaceRoom()) {
        if (*room < need) {
            *why = "a picture of " + std::to_string(width) + "x" + std::to_string(height) + " needs about " +
                   std::to_string((need + kMegabyte - 1) / kMegabyte) +
                   " MB of address space, and the limit (ulimit -v) leaves " + std::to_string(*room / kMegabyte) + " MB";
            return false;
        }
        platform::setEnvironmentDefault("LP_NUM_THREADS", "0");
    }
    const int attributes[] = {OSMESA_FORMAT,     OSMESA_RGBA, OSMESA_DEPTH_BITS, 0,
                              OSMESA_STENCIL_BITS, 0,         OSMESA_ACCUM_BITS, 0,
                              OSMESA_PROFILE,    OSMESA_COMPAT_PROFILE, 0};
    OSMesaContext context = OSMesaCreateContextAttribs(attributes, nullptr);
    if (context == nullptr) {
        *why = "no off-screen graphics context";
        return false;
    }
    context_ = context;
    memory_.assign(4, 0);
    if (!OSMesaMakeCurrent(context, memory_.data(), GL_UNSIGNED_BYTE, 1, 1)) {
        *why = "the off-screen graphics context cannot be made current";
        return false;
    }
    GLint largest = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &largest);
    if (width > largest || height > largest) {
        *why = "a picture of " + std::to_string(width) + "x" + std::to_string(height) +
               " is larger than the graphics library can draw (" + std::to_string(largest) + ")";
        return false;
    }
    glGenFramebuffers(1, &frameBuffer_);
    glGenRenderbuffers(1, &colour_);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, colour_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT32, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    // A window's frame is laid out from its top row down and the library rasterizes into
    // it that way round, which decides the pixels on the very edge of a triangle and the
    // rounding of depths; the frame here is laid out the same way.
    glFramebufferParameteri(GL_FRAMEBUFFER, GL_FRAMEBUFFER_FLIP_Y_MESA, GL_TRUE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE || glGetError() != GL_NO_ERROR) {
        *why = "no off-screen frame of " + std::to_string(width) + "x" + std::to_string(height);
        return false;
    }
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    width_ = width;
    height_ = height;
    return true;
}

std::vector<unsigned char> OffscreenContext::readRgb() const
{
    glFinish();
    std::vector<unsigned char> rgb(static_cast<size_t>(width_) * height_ * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
}

std::vector<unsigned char> OffscreenContext::readRgba() const
{
    glFinish();
    std::vector<unsigned char> rgba(static_cast<size_t>(width_) * height_ * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

}  // namespace render
