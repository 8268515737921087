/*
 * Collects one window's elements and background decorations so that the painter and the pack
 * writer can read them back in the order they were added. Each drawing helper wraps its call in a
 * Decoration. That Decoration captures the palette, rectangles and text by value, so the layout
 * holds nothing that points at the caller's arguments. Elements and decorations are only ever
 * appended; nothing here removes or reorders them.
 */
#include "tools/skingen/WindowLayout.h"

#include <utility>

#include "tools/skingen/Furniture.h"

// An ordinary window has host number 0, which HasBackground reads as having a background of its
// own, and no host region.
WindowLayout::WindowLayout(int window, int width, int height, Frame frame, const Palette& palette)
    : WindowLayout(window, width, height, frame, palette, 0, {})
{
}

WindowLayout::WindowLayout(int window, int width, int height, Frame frame, const Palette& palette, int hostWindow,
                           std::string hostRegion)
    : m_window(window),
      m_width(width),
      m_height(height),
      m_frame(frame),
      m_palette(palette),
      m_hostWindow(hostWindow),
      m_hostRegion(std::move(hostRegion))
{
}

// The window is 0 by 0 with a Card frame. The hostWindow given must be nonzero, because
// HasBackground treats 0 as no host.
WindowLayout WindowLayout::Hosted(int window, int hostWindow, std::string hostRegion, const Palette& palette)
{
    return WindowLayout(window, 0, 0, Frame::Card, palette, hostWindow, std::move(hostRegion));
}

void WindowLayout::SetTitle(std::string title, int height)
{
    m_title = std::move(title);
    m_titleHeight = height;
}

void WindowLayout::Add(std::string name, const Rect& rect, ButtonLook look)
{
    m_elements.push_back({std::move(name), rect, std::move(look)});
}

void WindowLayout::AddColour(std::string name, Colour colour)
{
    // Puts the colour's red, green and blue into the rect's first three fields, 1 into the fourth,
    // and uses the default ButtonLook.
    Add(std::move(name), {colour.r, colour.g, colour.b, 1});
}

const WindowLayout::Element* WindowLayout::Find(std::string_view name) const
{
    // A linear scan. Add does not reject repeated names, so with duplicates the one added first is
    // found. The pointer is into m_elements, and a later Add can invalidate it by growing the
    // vector.
    for (const auto& element : m_elements) {
        if (element.name == name) {
            return &element;
        }
    }
    return nullptr;
}

void WindowLayout::Decorate(Decoration decoration)
{
    m_decorations.push_back(std::move(decoration));
}

void WindowLayout::Card(const Rect& rect, double radius)
{
    // The palette is copied into the closure, so the decoration draws with the layout's own
    // colours whenever it runs.
    Decorate([palette = m_palette, rect, radius](cairo_t* cr) { Furniture::Card(cr, palette, rect, radius); });
}

void WindowLayout::Field(const Rect& rect, double radius)
{
    Decorate([palette = m_palette, rect, radius](cairo_t* cr) { Furniture::Field(cr, palette, rect, radius); });
}

void WindowLayout::Label(std::string text, const Rect& box, const TextPainter::Style& style, Colour colour)
{
    Decorate(
        [text = std::move(text), box, style, colour](cairo_t* cr) { TextPainter::Draw(cr, text, box, style, colour); });
}

void WindowLayout::Glyph(Icon icon, double cx, double cy, double side, Colour colour)
{
    Decorate([=](cairo_t* cr) { IconPainter::Draw(cr, icon, cx, cy, side, colour); });
}

void WindowLayout::Fill(const Rect& rect, double radius, Colour colour)
{
    Decorate([=](cairo_t* cr) { Furniture::Fill(cr, rect, radius, colour); });
}
