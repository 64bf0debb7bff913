#include "render/VectorFigure.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/Platform.h"

namespace render {

namespace {

// cairo writes through this callback into the temporary file of the figure.
cairo_status_t toFile(void* closure, const unsigned char* data, unsigned int length)
{
    // The closure is the FILE* given when the surface was created. A short write puts the surface
    // into an error state, which writeVectorFigure reads at the end.
    std::FILE* f = static_cast<std::FILE*>(closure);
    return std::fwrite(data, 1, length, f) == length ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

// ... or into a string, for a figure kept in memory.
cairo_status_t toString(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// One thing to paint, in the order of its depth.
struct Item {
    double depth;
    bool disc;
    // Position in scene.discs when disc is true, otherwise in scene.bonds.
    std::size_t index;
};

void paintDisc(cairo_t* cr, const VectorDisc& d, const VectorStyle& style, double height)
{
    const double x = d.x, y = height - d.y;   // cairo's y runs down the page
    const double r = d.radius;
    const double red = d.colour[0], green = d.colour[1], blue = d.colour[2];
    cairo_new_path(cr);
    cairo_arc(cr, x, y, r, 0.0, 2.0 * M_PI);
    if (!d.solid) {
        cairo_set_source_rgb(cr, red, green, blue);
        cairo_set_line_width(cr, std::max(0.5, r * 0.06));
        cairo_stroke(cr);
        return;
    }
    if (style.shaded) {
        // The light is at the eye: brightest where the sphere faces it, a third at its rim.
        cairo_pattern_t* p = cairo_pattern_create_radial(x - 0.25 * r, y - 0.25 * r, 0.05 * r, x, y, r);
        cairo_pattern_add_color_stop_rgb(p, 0.0, std::min(1.0, red * 1.15 + 0.08), std::min(1.0, green * 1.15 + 0.08),
                                         std::min(1.0, blue * 1.15 + 0.08));
        cairo_pattern_add_color_stop_rgb(p, 0.55, red, green, blue);
        cairo_pattern_add_color_stop_rgb(p, 1.0, red / 3.0, green / 3.0, blue / 3.0);
        cairo_set_source(cr, p);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(p);
    } else {
        cairo_set_source_rgb(cr, red, green, blue);
        cairo_fill_preserve(cr);
    }
    if (style.outlineWidth > 0.0) {
        // The figure's outlines: one dark line of one width around every sphere, as the
        // picture's outlines are drawn.
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
        cairo_set_line_width(cr, style.outlineWidth);
        cairo_stroke(cr);
        return;
    }
    // A thin darker rim tells overlapping discs of one colour apart.
    cairo_set_source_rgb(cr, red * 0.45, green * 0.45, blue * 0.45);
    cairo_set_line_width(cr, std::max(0.3, r * 0.04));
    cairo_stroke(cr);
}

// Paints the figure through cairo's stream callback write (closure: its sink); cairo's
// status at the end.
cairo_status_t paintFigure(cairo_write_func_t write, void* closure, VectorFormat format, const VectorScene& scene,
                           const VectorStyle& style)
{
    const double w = scene.width, h = scene.height;
    cairo_surface_t* surface = format == VectorFormat::Svg ? cairo_svg_surface_create_for_stream(write, closure, w, h)
                                                           : cairo_pdf_surface_create_for_stream(write, closure, w, h);
    cairo_t* cr = cairo_create(surface);
    if (style.background != VectorStyle::Background::Transparent) {
        const double b = style.background == VectorStyle::Background::White ? 1.0 : 0.0;
        cairo_set_source_rgb(cr, b, b, b);
        cairo_paint(cr);
    }

    std::vector<Item> items;
    items.reserve(scene.discs.size() + scene.bonds.size());
    for (std::size_t k = 0; k < scene.discs.size(); ++k) items.push_back({scene.discs[k].depth, true, k});
    for (std::size_t k = 0; k < scene.bonds.size(); ++k) items.push_back({scene.bonds[k].depth, false, k});
    // Farthest first; at one depth a bond goes under the disc it starts from.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.depth != b.depth) return a.depth > b.depth;
        return !a.disc && b.disc;
    });
    const double bondWidth = std::max(0.6, 1.2 * h / 600.0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (const Item& it : items) {
        if (it.disc) {
            paintDisc(cr, scene.discs[it.index], style, h);
            continue;
        }
        const VectorBond& b = scene.bonds[it.index];
        cairo_set_source_rgb(cr, b.colour[0], b.colour[1], b.colour[2]);
        cairo_set_line_width(cr, bondWidth);
        cairo_move_to(cr, b.x0, h - b.y0);
        cairo_line_to(cr, b.x1, h - b.y1);
        cairo_stroke(cr);
    }
    // Labels on top, as the frame draws its bitmap numbers over everything.
    const double size = style.labelSize > 0 ? style.labelSize : 10.0 * h / 600.0;
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    const double ink = style.background == VectorStyle::Background::Black ? 1.0 : 0.0;
    cairo_set_source_rgb(cr, ink, ink, ink);
    for (const VectorDisc& d : scene.discs) {
        if (d.number < 0) continue;
        char text[32];
        std::snprintf(text, sizeof text, "   %d", d.number);
        cairo_move_to(cr, d.x, h - d.y);
        cairo_show_text(cr, text);
    }
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    const cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    return status;
}

}  // namespace

bool writeVectorFigure(const std::string& path, VectorFormat format, const VectorScene& scene,
                       const VectorStyle& style, std::string* why)
{
    // A folder, a device, a FIFO or a socket at the name is said as such.
    platform::AtomicFile out;
    const auto refusal = [&] { return out.refusal().empty() ? std::string() : ": " + out.refusal(); };
    if (!out.open(path)) {
        if (why) *why = path + ": cannot be written" + refusal();
        return false;
    }
    const cairo_status_t status = paintFigure(toFile, out.file(), format, scene, style);
    if (status != CAIRO_STATUS_SUCCESS) {
        if (why) *why = path + ": " + cairo_status_to_string(status);
        return false;
    }
    if (!out.commit()) {
        if (why) *why = path + ": cannot be written" + refusal();
        return false;
    }
    return true;
}

bool vectorFigureBytes(VectorFormat format, const VectorScene& scene, const VectorStyle& style, std::string* bytes,
                       std::string* why)
{
    bytes->clear();
    const cairo_status_t status = paintFigure(toString, bytes, format, scene, style);
    if (status == CAIRO_STATUS_SUCCESS) return true;
    bytes->clear();
    if (why) *why = std::string("the figure cannot be made: ") + cairo_status_to_string(status);
    return false;
}

}  // namespace render
