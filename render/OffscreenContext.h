#pragma once
// A graphics context with no window and no display server: Mesa's off-screen library
// draws into memory. The frame is a colour buffer and a depth buffer of the formats the
// viewer's window gets (8 bits a colour channel, a 32-bit depth buffer), so the same
// drawing gives the same pixels.

#include <string>
#include <vector>

namespace render {

class OffscreenContext {
public:
    OffscreenContext() = default;
    ~OffscreenContext();
    OffscreenContext(const OffscreenContext&) = delete;
    OffscreenContext& operator=(const OffscreenContext&) = delete;

    // Creates the context and its width x height frame and makes it current. False,
    // with the reason in *why, when the library cannot give either.
    bool open(int width, int height, std::string* why);

    // The frame as RGB bytes, the bottom row first (after glFinish).
    std::vector<unsigned char> readRgb() const;
    // The same with the alpha channel, four bytes a pixel.
    std::vector<unsigned char> readRgba() const;

    int width() const { return width_; }
    int height() const { return height_; }

private:
    void* context_ = nullptr;             // the library's context
    std::vector<unsigned char> memory_;   // the library's own colour buffer
    unsigned frameBuffer_ = 0, colour_ = 0, depth_ = 0;
    int width_ = 0, height_ = 0;
};

}  // namespace render
