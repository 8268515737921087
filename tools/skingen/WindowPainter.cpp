/*
 * Paints a window's background with cairo and cuts its rounded shape out with a key colour. Paint
 * first fills the whole rectangle with the border colour. Then, clipped to the rounded outline, it
 * draws the body, the title bar and the layout's decorations in order, and last it strokes the
 * outline. CutShape replaces everything outside that same outline with the layout's key, while
 * AvoidKeys serves images that keep every pixel. Both move exact pure red and pure green one step
 * away, so painted pixels are never read as a key.
 */
#include "tools/skingen/WindowPainter.h"

#include <memory>

#include "tools/skingen/Furniture.h"
#include "tools/skingen/TextPainter.h"

namespace {

// The body gradient runs over this many pixels from the top of every window, whatever its height, so that the
// layouts of the main window that share their upper part draw it alike.
constexpr int kBodySpan = 700;

constexpr Colour kGreenKey = Colour::Hex(0x00FF00);
constexpr Colour kRedKey = Colour::Hex(0xFF0000);
constexpr Colour kWhite = Colour::Hex(0xFFFFFF);

// Only an exact match moves, and only by one step in its own channel: 0x00FF00 becomes 0x00FE00.
// Both keys are avoided, whatever key the layout itself uses.
Colour AwayFromKeys(Colour colour)
{
    if (colour == kGreenKey) {
        return Colour::Hex(0x00FE00);
    }
    if (colour == kRedKey) {
        return Colour::Hex(0xFE0000);
    }
    return colour;
}

void PaintBody(cairo_t* cr, const WindowLayout& layout)
{
    const Palette& palette = layout.Colours();
    switch (layout.WindowFrame()) {
    case WindowLayout::Frame::Window: {
        // The ramp always spans y 0 to kBodySpan. Cairo pads linear gradients by default, so rows
        // below 700 stay bodyBottom, and a 400-pixel window shows only the upper four sevenths of
        // the ramp.
        cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, 0, kBodySpan);
        cairo_pattern_add_color_stop_rgb(gradient, 0, palette.bodyTop.r / 255.0, palette.bodyTop.g / 255.0,
                                         palette.bodyTop.b / 255.0);
        cairo_pattern_add_color_stop_rgb(gradient, 1, palette.bodyBottom.r / 255.0, palette.bodyBottom.g / 255.0,
                                         palette.bodyBottom.b / 255.0);
        cairo_set_source(cr, gradient);
        cairo_paint(cr);
        cairo_pattern_destroy(gradient);
        break;
    }
    case WindowLayout::Frame::Card:
        palette.surface.Use(cr);
        cairo_paint(cr);
        break;
    // The capsule runs from titleBottom down to titleTop, the reverse of the title bar. The clip
    // set in Paint gives it its rounded ends.
    case WindowLayout::Frame::Capsule:
        Furniture::Gradient(cr, {0, 0, layout.Width(), layout.Height()}, 0, palette.titleBottom, palette.titleTop);
        break;
    }
}

void PaintTitle(cairo_t* cr, const WindowLayout& layout)
{
    const Palette& palette = layout.Colours();
    const int height = layout.TitleHeight();
    // A title height of 0, which is the default until SetTitle is called, draws no bar at all.
    if (height == 0) {
        return;
    }
    Furniture::Gradient(cr, {0, 0, layout.Width(), height}, 0, palette.titleTop, palette.titleBottom);
    // The divider lies on the bar's last row, height - 1, and a 14% white line on row 1 lights its
    // top edge.
    Furniture::Divider(cr, palette.frame, 0, layout.Width(), height - 1);
    cairo_save(cr);
    kWhite.Use(cr, 0.14);
    cairo_rectangle(cr, 0, 1, layout.Width(), 1);
    cairo_fill(cr);
    cairo_restore(cr);
    // Worked through for a 34-pixel bar: the logo is 19.04 wide and centred at x 19.52. The text
    // then starts at int(19.52 + 9.52 + 8) = 37, is Width - 45 wide, and uses size 14; bars under
    // 34 use 13.
    const double logo = height * 0.56;
    const double logoCentre = 10 + logo / 2;
    Furniture::Logo(cr, logoCentre, height / 2.0, logo, palette.onTitle, palette.titleTop);
    const int textLeft = static_cast<int>(logoCentre + logo / 2 + 8);
    TextPainter::Draw(cr, layout.Title(), {textLeft, 0, layout.Width() - textLeft - 8, height},
                      {height >= 34 ? 14.0 : 13.0, TextPainter::Weight::Bold, TextPainter::Align::Left},
                      palette.onTitle);
}

}  // namespace

double WindowPainter::CornerRadius(const WindowLayout& layout)
{
    // Capsule ends are half circles, so a 24-pixel-tall capsule gets radius 12.
    switch (layout.WindowFrame()) {
    case WindowLayout::Frame::Window:
        return 10;
    case WindowLayout::Frame::Card:
        return 8;
    case WindowLayout::Frame::Capsule:
        return layout.Height() / 2.0;
    }
    // Reached only by a value outside the three enumerators, which then gets square corners.
    return 0;
}

Canvas WindowPainter::Paint(const WindowLayout& layout)
{
    Canvas canvas(layout.Width(), layout.Height());
    cairo_t* cr = canvas.Context();
    const Palette& palette = layout.Colours();
    const double radius = CornerRadius(layout);

    // Pixels on the outline are blended with the border colour, never with whatever lay outside.
    palette.frame.Use(cr);
    cairo_paint(cr);

    cairo_save(cr);
    // Everything up to the matching restore is clipped to the rounded outline, so the corners keep
    // the frame colour painted just before.
    Furniture::RoundedPath(cr, 0, 0, layout.Width(), layout.Height(), radius);
    cairo_clip(cr);
    PaintBody(cr, layout);
    PaintTitle(cr, layout);
    for (const auto& decoration : layout.Decorations()) {
        // Each decoration gets its own save and an empty path, so a path or source it leaves
        // behind cannot reach the next decoration or the outline stroke.
        cairo_save(cr);
        cairo_new_path(cr);
        decoration(cr);
        cairo_restore(cr);
    }
    cairo_restore(cr);

    // Inset by half a pixel so the one-pixel stroke covers the outermost row and column exactly
    // instead of spreading over two. The radius shrinks by the same half pixel so the stroke stays
    // on the clipped shape.
    Furniture::RoundedPath(cr, 0.5, 0.5, layout.Width() - 1, layout.Height() - 1, radius - 0.5);
    // Top-level windows get a strong border at 70% opacity; cards and capsules get a faint one at
    // 25%.
    palette.frame.Use(cr, layout.WindowFrame() == WindowLayout::Frame::Window ? 0.7 : 0.25);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    return canvas;
}

void WindowPainter::CutShape(Canvas& canvas, const WindowLayout& layout)
{
    struct SurfaceRelease {
        void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
    };
    struct ContextRelease {
        void operator()(cairo_t* context) const { cairo_destroy(context); }
    };
    // An 8-bit alpha mask is filled with the same rounded path and radius as Paint, so the cut
    // follows the drawn outline. The unique_ptr deleters free the surface and the context on every
    // exit.
    std::unique_ptr<cairo_surface_t, SurfaceRelease> mask(
        cairo_image_surface_create(CAIRO_FORMAT_A8, canvas.Width(), canvas.Height()));
    {
        // The context is destroyed at the end of this block, before the mask is flushed and its
        // bytes are read.
        std::unique_ptr<cairo_t, ContextRelease> cr(cairo_create(mask.get()));
        Furniture::RoundedPath(cr.get(), 0, 0, canvas.Width(), canvas.Height(), CornerRadius(layout));
        cairo_fill(cr.get());
    }
    cairo_surface_flush(mask.get());
    const unsigned char* coverage = cairo_image_surface_get_data(mask.get());
    // Mask rows may be padded, so pixels are addressed by stride rather than by width.
    const int stride = cairo_image_surface_get_stride(mask.get());
    const Colour key = layout.Key();
    canvas.MapPixels([coverage, stride, key](int x, int y, Colour colour) {
        // A pixel counts as inside when at least half of it is covered (128 of 255). Each
        // antialiased corner pixel is therefore either kept whole or turned entirely into the key.
        const bool inside = coverage[static_cast<std::ptrdiff_t>(y) * stride + x] >= 128;
        return inside ? AwayFromKeys(colour) : key;
    });
}

void WindowPainter::AvoidKeys(Canvas& canvas)
{
    canvas.MapPixels([](int, int, Colour colour) { return AwayFromKeys(colour); });
}
