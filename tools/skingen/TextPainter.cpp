/*
 * Sets text with Pango on cairo. MakeLayout gives every call the same font options (grey
 * antialiasing, hinting off) and the font family at an absolute pixel size. Draw adds the box
 * width, an end ellipsis and the alignment, then places the layout by its baseline. Width measures
 * an unconstrained layout, and RequireFont checks that the family is installed.
 */
#include "tools/skingen/TextPainter.h"

#include <pango/pangocairo.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace {

// These deleters release each Pango and cairo object on every return and on a throw.
struct LayoutRelease {
    void operator()(PangoLayout* layout) const { g_object_unref(layout); }
};
struct FontRelease {
    void operator()(PangoFontDescription* font) const { pango_font_description_free(font); }
};
struct OptionsRelease {
    void operator()(cairo_font_options_t* options) const { cairo_font_options_destroy(options); }
};

using Layout = std::unique_ptr<PangoLayout, LayoutRelease>;

// Hangul sits higher in its line box than Latin letters; this is where the middle of both lies, as a share of
// the font size above the baseline.
constexpr double kLetterMiddle = 0.36;

Layout MakeLayout(cairo_t* cr, std::string_view text, const TextPainter::Style& style)
{
    Layout layout(pango_cairo_create_layout(cr));
    std::unique_ptr<cairo_font_options_t, OptionsRelease> options(cairo_font_options_create());
    cairo_font_options_set_antialias(options.get(), CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
    // The options go to the layout's own context, and pango_layout_context_changed makes the
    // layout take them up.
    pango_cairo_context_set_font_options(pango_layout_get_context(layout.get()), options.get());
    pango_layout_context_changed(layout.get());

    std::unique_ptr<PangoFontDescription, FontRelease> font(pango_font_description_new());
    pango_font_description_set_family(font.get(), TextPainter::kFamily);
    // The size is given in Pango units: 12 pixels becomes 12 × PANGO_SCALE, so the size is in
    // device pixels rather than points.
    pango_font_description_set_absolute_size(font.get(), style.pixels * PANGO_SCALE);
    pango_font_description_set_weight(
        font.get(), style.weight == TextPainter::Weight::Bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_layout_set_font_description(layout.get(), font.get());
    // Passing the length explicitly means the view need not end in a null.
    pango_layout_set_text(layout.get(), text.data(), static_cast<int>(text.size()));
    // Keeps everything on one line: a newline in the text does not start a new paragraph.
    pango_layout_set_single_paragraph_mode(layout.get(), TRUE);
    return layout;
}

}  // namespace

void TextPainter::Draw(cairo_t* cr, std::string_view text, const Rect& box, const Style& style, Colour colour,
                       double alpha)
{
    // Empty text draws nothing and creates no layout.
    if (text.empty()) {
        return;
    }
    Layout layout = MakeLayout(cr, text, style);
    // Limiting the layout to the box width makes both the ellipsis and the alignment act within
    // the box.
    pango_layout_set_width(layout.get(), box.w * PANGO_SCALE);
    pango_layout_set_ellipsize(layout.get(), PANGO_ELLIPSIZE_END);
    switch (style.align) {
    case Align::Left:
        pango_layout_set_alignment(layout.get(), PANGO_ALIGN_LEFT);
        break;
    case Align::Centre:
        pango_layout_set_alignment(layout.get(), PANGO_ALIGN_CENTER);
        break;
    case Align::Right:
        pango_layout_set_alignment(layout.get(), PANGO_ALIGN_RIGHT);
        break;
    }
    const double baseline = pango_layout_get_baseline(layout.get()) / static_cast<double>(PANGO_SCALE);
    // Places the top so that the point kLetterMiddle × pixels above the baseline falls on the
    // box's middle. For a 12-pixel font in a box at y 10 of height 20, that middle is 20. If Pango
    // reports a baseline 14 below the top, top = 20 + 4.32 − 14 = 10.32.
    const double top = box.CentreY() + style.pixels * kLetterMiddle - baseline;
    // Saving and restoring keeps the source colour and current point from carrying over to later
    // drawing on the same context.
    cairo_save(cr);
    colour.Use(cr, alpha);
    cairo_move_to(cr, box.x, top);
    pango_cairo_show_layout(cr, layout.get());
    cairo_restore(cr);
}

double TextPainter::Width(cairo_t* cr, std::string_view text, const Style& style)
{
    // No width is set here, so nothing is ellipsized and the result is the full logical width in
    // whole pixels.
    Layout layout = MakeLayout(cr, text, style);
    int width = 0;
    int height = 0;
    pango_layout_get_pixel_size(layout.get(), &width, &height);
    return width;
}

void TextPainter::RequireFont()
{
    // Compares every installed family name against kFamily for an exact match, then frees the list
    // array.
    PangoFontMap* fonts = pango_cairo_font_map_get_default();
    PangoFontFamily** families = nullptr;
    int count = 0;
    pango_font_map_list_families(fonts, &families, &count);
    bool found = false;
    for (int i = 0; i < count; ++i) {
        found = found || std::string(pango_font_family_get_name(families[i])) == kFamily;
    }
    g_free(families);
    if (!found) {
        throw std::runtime_error(std::string("the font \"") + kFamily + "\" is not installed (Debian: fonts-noto-cjk)");
    }
}
