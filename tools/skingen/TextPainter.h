#pragma once

#include <cairo.h>

#include <string_view>

#include "tools/skingen/Colour.h"
#include "tools/skingen/Rect.h"

// One line of UTF-8 text set with the Korean font through Pango. Hinting is off and sizes are absolute pixels,
// so the same text comes out the same on every machine with the same font files, whatever the desktop's settings.
class TextPainter {
public:
    enum class Weight { Regular, Bold };
    enum class Align { Left, Centre, Right };

    struct Style {
        double pixels = 12;
        Weight weight = Weight::Regular;
        Align align = Align::Centre;
    };

    static constexpr const char* kFamily = "Noto Sans CJK KR";

    // Inside the box, centred vertically on the letters; a text too long for the box ends with an ellipsis.
    static void Draw(cairo_t* cr, std::string_view text, const Rect& box, const Style& style, Colour colour,
                     double alpha = 1.0);
    static double Width(cairo_t* cr, std::string_view text, const Style& style);
    // Throws std::runtime_error when the font is not installed: Pango would quietly take another one, and the
    // packs would change with whatever fonts the machine has.
    static void RequireFont();
};
