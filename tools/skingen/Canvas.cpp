/*
 * Wraps a cairo image surface and its drawing context so the skin tools can draw with cairo, read
 * and rewrite pixels directly, cut out parts, paste images and save PNGs. Direct pixel access
 * flushes the surface first so pending cairo drawing is in memory, and MapPixels marks the surface
 * dirty afterwards so later cairo drawing sees the new pixels. The context is created only after
 * the surface passes its checks. Because m_surface is declared before m_context, the context is
 * destroyed before its surface.
 */
#include "tools/skingen/Canvas.h"

#include <stdexcept>

Canvas::Canvas(int width, int height, bool withAlpha)
    : m_width(width),
      m_height(height),
      m_surface(cairo_image_surface_create(withAlpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, width, height))
{
    // cairo hands back an error surface rather than null when creation fails, so the status is
    // what reports the failure. A zero or negative size is refused here as well.
    if (width <= 0 || height <= 0 || cairo_surface_status(m_surface.get()) != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error("cannot make an image of " + std::to_string(width) + "x" + std::to_string(height));
    }
    m_context.reset(cairo_create(m_surface.get()));
}

std::uint32_t* Canvas::Row(int y) const
{
    unsigned char* data = cairo_image_surface_get_data(m_surface.get());
    // Rows are stride bytes apart, and the stride may exceed width times four. Row y therefore
    // starts y * stride bytes in, computed in ptrdiff_t so a tall image cannot overflow int.
    return reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) *
                                                       cairo_image_surface_get_stride(m_surface.get()));
}

Colour Canvas::PixelAt(int x, int y) const
{
    cairo_surface_flush(m_surface.get());
    // Both formats keep a pixel as one 32-bit word with red in bits 16 to 23, green in 8 to 15 and
    // blue in 0 to 7. The mask drops the top byte, which holds alpha in ARGB32 and is unused in
    // RGB24.
    return Colour::Hex(Row(y)[x] & 0xFFFFFF);
}

void Canvas::MapPixels(const std::function<Colour(int x, int y, Colour colour)>& map)
{
    cairo_surface_flush(m_surface.get());
    for (int y = 0; y < m_height; ++y) {
        std::uint32_t* row = Row(y);
        for (int x = 0; x < m_width; ++x) {
            // The top byte is carried over, so the map changes only the colour channels, never
            // alpha.
            row[x] = (row[x] & 0xFF000000u) | map(x, y, Colour::Hex(row[x] & 0xFFFFFF)).Rgb();
        }
    }
    cairo_surface_mark_dirty(m_surface.get());
}

Canvas Canvas::Crop(const Rect& rect) const
{
    if (!Rect{0, 0, m_width, m_height}.Contains(rect)) {
        throw std::runtime_error("a crop reaches outside its image");
    }
    // The part keeps the source's format, so a crop of an alpha image can still hold transparency.
    Canvas part(rect.w, rect.h, cairo_image_surface_get_format(m_surface.get()) == CAIRO_FORMAT_ARGB32);
    cairo_set_source_surface(part.Context(), m_surface.get(), -rect.x, -rect.y);
    // SOURCE copies the pixels, alpha included, instead of compositing them over the new surface's
    // contents. The operator is then reset to OVER so later drawing on the part blends normally.
    cairo_set_operator(part.Context(), CAIRO_OPERATOR_SOURCE);
    cairo_paint(part.Context());
    cairo_set_operator(part.Context(), CAIRO_OPERATOR_OVER);
    return part;
}

void Canvas::Place(const Canvas& image, int x, int y)
{
    // Save and restore keep this image from staying set as the context's source after the paint.
    cairo_save(Context());
    cairo_set_source_surface(Context(), image.Surface(), x, y);
    cairo_paint(Context());
    cairo_restore(Context());
}

bool Canvas::WritePng(const std::string& path) const
{
    cairo_surface_flush(m_surface.get());
    return cairo_surface_write_to_png(m_surface.get(), path.c_str()) == CAIRO_STATUS_SUCCESS;
}
