/*
 * Wraps a Pango layout bound to a cairo context for measuring and drawing single-line text in a
 * face at an absolute pixel size. Measure, Draw and MissingGlyphs each set the layout's text anew,
 * so no call depends on text an earlier call left behind. MeasureAlone builds a throwaway 1x1
 * surface and context to measure before any window exists.
 */
#include "program/Tonlet/skin/SkinText.h"

#include <pango/pangocairo.h>

namespace {

void FreeLayout(PangoLayout* layout)
{
    g_object_unref(layout);
}

}  // namespace

SkinText::SkinText(cairo_t* cr, const std::string& face, double pixels)
    : m_cr(cr), m_layout(pango_cairo_create_layout(cr), &FreeLayout)
{
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, face.c_str());
    // Absolute size is in device units times PANGO_SCALE, so the size does not follow the
    // display's resolution.
    pango_font_description_set_absolute_size(font, pixels * PANGO_SCALE);
    pango_layout_set_font_description(m_layout.get(), font);
    pango_font_description_free(font);
    // Line breaks in the text do not start new lines, keeping it one line.
    pango_layout_set_single_paragraph_mode(m_layout.get(), TRUE);
}

SkinText::~SkinText() = default;

SkinText::Size SkinText::Measure(const std::string& text)
{
    pango_layout_set_text(m_layout.get(), text.c_str(), static_cast<int>(text.size()));
    PangoRectangle logical{};
    // Logical extents include the line's full height, not only the inked pixels.
    pango_layout_get_extents(m_layout.get(), nullptr, &logical);
    return {static_cast<double>(logical.width) / PANGO_SCALE, static_cast<double>(logical.height) / PANGO_SCALE};
}

void SkinText::Draw(double x, double top, const std::string& text)
{
    pango_layout_set_text(m_layout.get(), text.c_str(), static_cast<int>(text.size()));
    cairo_move_to(m_cr, x, top);
    pango_cairo_show_layout(m_cr, m_layout.get());
}

double SkinText::LineHeight()
{
    return Measure("Ag").height;
}

int SkinText::MissingGlyphs(const std::string& text)
{
    pango_layout_set_text(m_layout.get(), text.c_str(), static_cast<int>(text.size()));
    return pango_layout_get_unknown_glyphs_count(m_layout.get());
}

SkinText::Size SkinText::MeasureAlone(const std::string& face, double pixels, const std::string& text)
{
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(scratch);
    Size size;
    {
        // Scoped so the layout is released before the context it was made from is destroyed.
        SkinText measure(cr, face, pixels);
        size = measure.Measure(text);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);
    return size;
}
