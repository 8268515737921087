/*
 * Draws the shapes the skin backgrounds are built from with cairo: rounded rectangles that are
 * filled, outlined or shaded, hairline dividers and the program's mark. Fill, Card, Field and
 * Gradient all trace RoundedPath and then fill or stroke it. Colours come from the Palette or from
 * arguments.
 */
#include "tools/skingen/Furniture.h"

#include <algorithm>

namespace {

constexpr double kPi = 3.14159265358979323846;

}  // namespace

void Furniture::RoundedPath(cairo_t* cr, double x, double y, double w, double h, double radius)
{
    // Clamping to half the width and height keeps corner arcs from overlapping: a 40 by 10
    // rectangle with radius 8 gets r = 5 and fully round ends.
    const double r = std::min({radius, w / 2, h / 2});
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

void Furniture::Fill(cairo_t* cr, const Rect& rect, double radius, Colour colour, double alpha)
{
    RoundedPath(cr, rect.x, rect.y, rect.w, rect.h, radius);
    colour.Use(cr, alpha);
    cairo_fill(cr);
}

void Furniture::Card(cairo_t* cr, const Palette& palette, const Rect& rect, double radius)
{
    // The shadow is the same shape one pixel lower at 8% frame colour; the surface painted over it
    // leaves only a one-pixel lip below.
    RoundedPath(cr, rect.x, rect.y + 1, rect.w, rect.h, radius);
    palette.frame.Use(cr, 0.08);
    cairo_fill(cr);
    Fill(cr, rect, radius, palette.surface);
    // A 1-wide line inset half a pixel lands on whole pixels for integer edges, and the radius
    // shrinks 0.5 to stay concentric with the fill.
    RoundedPath(cr, rect.x + 0.5, rect.y + 0.5, rect.w - 1, rect.h - 1, radius - 0.5);
    palette.border.Use(cr);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

void Furniture::Field(cairo_t* cr, const Palette& palette, const Rect& rect, double radius)
{
    Fill(cr, rect, radius, palette.field);
    RoundedPath(cr, rect.x + 0.5, rect.y + 0.5, rect.w - 1, rect.h - 1, radius - 0.5);
    palette.fieldBorder.Use(cr);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

void Furniture::Gradient(cairo_t* cr, const Rect& rect, double radius, Colour top, Colour bottom)
{
    // The gradient is set in user space from rect.y to its bottom, so the two colours meet the
    // rectangle's edges.
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, rect.y, 0, rect.Bottom());
    cairo_pattern_add_color_stop_rgb(gradient, 0, top.r / 255.0, top.g / 255.0, top.b / 255.0);
    cairo_pattern_add_color_stop_rgb(gradient, 1, bottom.r / 255.0, bottom.g / 255.0, bottom.b / 255.0);
    RoundedPath(cr, rect.x, rect.y, rect.w, rect.h, radius);
    cairo_set_source(cr, gradient);
    cairo_fill(cr);
    cairo_pattern_destroy(gradient);
}

void Furniture::Divider(cairo_t* cr, Colour colour, int x1, int x2, int y)
{
    // The half-pixel offset centres the 1-wide line on pixel row y so it covers only that row.
    cairo_move_to(cr, x1, y + 0.5);
    cairo_line_to(cr, x2, y + 0.5);
    colour.Use(cr);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

void Furniture::Logo(cairo_t* cr, double cx, double cy, double side, Colour badge, Colour ink)
{
    cairo_save(cr);
    cairo_translate(cr, cx - side / 2, cy - side / 2);
    // The square of the given side, centred on cx, cy, becomes a 24-unit grid.
    cairo_scale(cr, side / 24, side / 24);
    cairo_new_path(cr);
    cairo_arc(cr, 12, 12, 12, 0, 2 * kPi);
    badge.Use(cr);
    cairo_fill(cr);
    // The big horn sweeps up and forward, the small one stands behind it.
    cairo_move_to(cr, 5.2, 18.5);
    cairo_curve_to(cr, 6.4, 12.5, 10.2, 7.2, 15.6, 4.6);
    cairo_curve_to(cr, 13.6, 8.6, 12.8, 13.4, 13.6, 18.5);
    cairo_close_path(cr);
    cairo_move_to(cr, 14.8, 18.5);
    cairo_curve_to(cr, 15.4, 15.6, 17, 12.6, 19.6, 10.8);
    cairo_curve_to(cr, 18.8, 13.4, 18.6, 16, 19.2, 18.5);
    cairo_close_path(cr);
    ink.Use(cr);
    cairo_fill(cr);
    // The bottom bar reuses ink, still the source after the horns' fill.
    cairo_rectangle(cr, 4.6, 18.4, 15.2, 1.8);
    cairo_fill(cr);
    cairo_restore(cr);
}
