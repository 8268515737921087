#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "tools/skingen/Colour.h"
#include "tools/skingen/Rect.h"

// An image being drawn: a cairo image surface with its drawing context. Opaque unless made with alpha, which
// only the emoticon pictures of the chat pages need.
class Canvas {
public:
    Canvas(int width, int height, bool withAlpha = false);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    cairo_t* Context() const { return m_context.get(); }
    cairo_surface_t* Surface() const { return m_surface.get(); }

    // Channels as drawn, before any alpha is applied; callers use it on opaque images.
    Colour PixelAt(int x, int y) const;
    // Replaces every pixel by what the function makes of it, in one pass.
    void MapPixels(const std::function<Colour(int x, int y, Colour colour)>& map);

    // A copy of the part under the rectangle, which must lie inside the image.
    Canvas Crop(const Rect& rect) const;
    // Paints another image with its top-left corner at x, y.
    void Place(const Canvas& image, int x, int y);

    bool WritePng(const std::string& path) const;

private:
    struct SurfaceRelease {
        void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
    };
    struct ContextRelease {
        void operator()(cairo_t* context) const { cairo_destroy(context); }
    };

    std::uint32_t* Row(int y) const;

    int m_width;
    int m_height;
    std::unique_ptr<cairo_surface_t, SurfaceRelease> m_surface;
    std::unique_ptr<cairo_t, ContextRelease> m_context;
};
