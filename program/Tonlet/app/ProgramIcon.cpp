/*
 * Paints the 32-pixel icon once with cairo into an ARGB image surface: a rounded tile with a
 * vertical blue gradient, white filled shapes, then two stroked arcs. The constructor creates the
 * surface, draws on a temporary context, and flushes so the pixels are complete before Surface is
 * used.
 */
#include "program/Tonlet/app/ProgramIcon.h"

#include <cmath>

namespace {

// Four arcs run clockwise from the top-right corner. The new sub-path keeps them from joining any
// earlier point. The caller fills the path.
void RoundedSquare(cairo_t* cr, double x, double y, double size, double radius)
{
    const double degrees = M_PI / 180.0;
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + size - radius, y + radius, radius, -90 * degrees, 0);
    cairo_arc(cr, x + size - radius, y + size - radius, radius, 0, 90 * degrees);
    cairo_arc(cr, x + radius, y + size - radius, radius, 90 * degrees, 180 * degrees);
    cairo_arc(cr, x + radius, y + radius, radius, 180 * degrees, 270 * degrees);
    cairo_close_path(cr);
}

// A tile in the station's blue with a horn rising from a small speaker and two waves beside it.
void Draw(cairo_t* cr)
{
    const double size = ProgramIcon::kSize;
    cairo_pattern_t* tile = cairo_pattern_create_linear(0, 0, 0, size);
    cairo_pattern_add_color_stop_rgb(tile, 0, 0.20, 0.47, 0.96);
    cairo_pattern_add_color_stop_rgb(tile, 1, 0.10, 0.28, 0.70);
    // The tile is inset by one pixel on each side, so it spans 1 to 31 of the 32 pixels.
    RoundedSquare(cr, 1, 1, size - 2, 7);
    cairo_set_source(cr, tile);
    cairo_fill(cr);
    cairo_pattern_destroy(tile);

    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_move_to(cr, 8, 22);
    cairo_line_to(cr, 13, 22);
    cairo_line_to(cr, 13, 8);
    cairo_curve_to(cr, 11, 12, 9, 16, 8, 22);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_rectangle(cr, 7, 22, 8, 3);
    cairo_fill(cr);

    cairo_set_line_width(cr, 2.2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // Both arcs share the centre (14, 17) and span -40 to 40 degrees. Each stroke clears the path,
    // so the two arcs are not joined.
    for (const double radius : {5.0, 9.5}) {
        cairo_arc(cr, 14, 17, radius, -40 * M_PI / 180.0, 40 * M_PI / 180.0);
        cairo_stroke(cr);
    }
}

}  // namespace

ProgramIcon::ProgramIcon()
    : m_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize), &cairo_surface_destroy)
{
    cairo_t* cr = cairo_create(m_surface.get());
    Draw(cr);
    cairo_destroy(cr);
    cairo_surface_flush(m_surface.get());
}
