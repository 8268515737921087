#pragma once

#include <cairo.h>

#include "tools/skingen/Palette.h"
#include "tools/skingen/Rect.h"

// What the backgrounds are furnished with: cards behind groups of controls, frames of text boxes and web pages,
// dividers and the program's mark.
class Furniture {
public:
    static void RoundedPath(cairo_t* cr, double x, double y, double w, double h, double radius);
    static void Fill(cairo_t* cr, const Rect& rect, double radius, Colour colour, double alpha = 1.0);
    // A raised surface with a hairline border and a soft shadow.
    static void Card(cairo_t* cr, const Palette& palette, const Rect& rect, double radius = 8);
    // A text box frame; the box itself lies inside.
    static void Field(cairo_t* cr, const Palette& palette, const Rect& rect, double radius = 5);
    // A vertical gradient from top to bottom colour over the rectangle.
    static void Gradient(cairo_t* cr, const Rect& rect, double radius, Colour top, Colour bottom);
    static void Divider(cairo_t* cr, Colour colour, int x1, int x2, int y);
    // Two horns in a round badge: the program's mark.
    static void Logo(cairo_t* cr, double cx, double cy, double side, Colour badge, Colour ink);
};
