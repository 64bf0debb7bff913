/*
 * Encodes pixel buffers as PNG, into a file or a string, and reads PNG files back as RGB. The
 * writing paths check the buffer size and share one encoder, which turns bottom-up rows into PNG's
 * top-down order. A libpng failure jumps back to a setjmp in the encoder or reader, which frees
 * the libpng structures and returns false. The reader keeps the top-down order, so a picture
 * written and read back has its rows reversed.
 */
#include "render/PngFile.h"

#include <png.h>

#include <cstdio>
#include <memory>

#include "platform/Platform.h"

namespace render {

namespace {

// libpng reports errors through a long jump out of the call that failed; the message goes
// to the caller's text.
void onPngError(png_structp png, png_const_charp message)
{
    // The reader registers no text for errors, so the pointer can be null.
    auto* why = static_cast<std::string*>(png_get_error_ptr(png));
    if (why != nullptr) *why = message;
    // libpng requires that an error handler does not return; this lands in the setjmp branch of
    // encode or readPng.
    png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

// libpng's write callback for a picture kept in memory: the bytes are added to a string.
void appendBytes(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// A string has nothing to flush, but with a null callback libpng would use its default one, which
// expects a FILE.
void flushNothing(png_structp) {}

// The rows go out through libpng into the open temporary file f, or, when f is null,
// into *bytes; false (with *why) when libpng fails.
bool encode(std::FILE* f, std::string* bytes, int width, int height, int channels,
            const std::vector<unsigned char>& pixels, std::string* why)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, why, onPngError, onPngWarning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    // setjmp gives 0 at first and non-zero when onPngError jumps here, so one branch cleans up
    // after both failures. The locals declared below it are plain numbers, since the jump runs no
    // destructors.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    if (f != nullptr) png_init_io(png, f);
    else png_set_write_fn(png, bytes, appendBytes, flushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const size_t stride = static_cast<size_t>(width) * channels;
    // The last row in memory is the picture's top. For 2 x 3 RGB pixels the stride is 6 and the
    // offsets run 12, 6, 0.
    for (int row = height - 1; row >= 0; --row)
        png_write_row(png, pixels.data() + static_cast<size_t>(row) * stride);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

namespace {

bool writeBottomUp(const std::string& path, int width, int height, int channels,
                   const std::vector<unsigned char>& pixels, std::string* why)
{
    std::string reason;
    // The exact size keeps encode's row pointers inside the buffer: 2 x 2 RGB needs 12 bytes.
    if (width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * height * channels) {
        if (why) *why = "no picture to write";
        return false;
    }
    // A folder, a device, a FIFO or a socket at the name is said as such.
    platform::AtomicFile out;
    const auto refusal = [&] { return out.refusal().empty() ? std::string() : ": " + out.refusal(); };
    if (!out.open(path)) {
        if (why) *why = "cannot create " + path + refusal();
        return false;
    }
    if (!encode(out.file(), nullptr, width, height, channels, pixels, &reason)) {
        out.abandon();
        if (why) *why = "cannot write " + path + (reason.empty() ? "" : ": " + reason);
        return false;
    }
    if (!out.commit()) {
        if (why) *why = "cannot write " + path + refusal();
        return false;
    }
    return true;
}

}  // namespace

bool writePngBottomUp(const std::string& path, int width, int height, const std::vector<unsigned char>& rgb,
                      std::string* why)
{
    return writeBottomUp(path, width, height, 3, rgb, why);
}

bool writeRgbaPngBottomUp(const std::string& path, int width, int height, const std::vector<unsigned char>& rgba,
                          std::string* why)
{
    return writeBottomUp(path, width, height, 4, rgba, why);
}

bool pngBytesBottomUp(int width, int height, bool alpha, const std::vector<unsigned char>& pixels,
                      std::string* bytes, std::string* why)
{
    const int channels = alpha ? 4 : 3;
    if (width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * height * channels) {
        if (why) *why = "no picture to write";
        return false;
    }
    std::string reason;
    // Emptied first because appendBytes only adds, and again on failure so that no partial PNG is
    // left.
    bytes->clear();
    if (!encode(nullptr, bytes, width, height, channels, pixels, &reason)) {
        bytes->clear();
        if (why) *why = "the picture cannot be made" + (reason.empty() ? "" : ": " + reason);
        return false;
    }
    return true;
}

bool readPng(const std::string& path, int* width, int* height, std::vector<unsigned char>* rgb)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    // Made before the setjmp, so the file is closed on each return below, after a jump too.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(f, std::fclose);
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onPngError, onPngWarning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    const int type = png_get_color_type(png, info);
    // Palette, grey and 16-bit files are refused, since the rows below are sized for 8-bit colour.
    if (png_get_bit_depth(png, info) != 8 || (type != PNG_COLOR_TYPE_RGB && type != PNG_COLOR_TYPE_RGBA)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    // Dropping alpha makes each row 3 bytes a pixel; the info update must follow it and precede
    // the first row read.
    if (type == PNG_COLOR_TYPE_RGBA) png_set_strip_alpha(png);
    png_read_update_info(png, info);
    *width = static_cast<int>(png_get_image_width(png, info));
    *height = static_cast<int>(png_get_image_height(png, info));
    // A row that fails after this returns false with the outputs already changed, so they count
    // only on true.
    rgb->assign(static_cast<size_t>(*width) * *height * 3, 0);
    for (int row = 0; row < *height; ++row)
        png_read_row(png, rgb->data() + static_cast<size_t>(row) * *width * 3, nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace render
