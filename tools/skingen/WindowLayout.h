#pragma once

#include <cairo.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/skingen/ButtonLook.h"
#include "tools/skingen/Palette.h"
#include "tools/skingen/Rect.h"
#include "tools/skingen/TextPainter.h"

// Where one window's elements sit and what its background shows besides them. The painter turns it into the
// background image and the element images; the pack writer turns it into the lines of "Skin.txt".
class WindowLayout {
public:
    enum class Frame {
        // A top-level window: rounded corners, a title bar when it has a title.
        Window,
        // A panel laid on a region of another window, or a viewer standing over one.
        Card,
        // A small capsule.
        Capsule,
    };

    struct Element {
        std::string name;
        Rect rect;
        ButtonLook look;
    };

    using Decoration = std::function<void(cairo_t*)>;

    WindowLayout(int window, int width, int height, Frame frame, const Palette& palette);
    // A window without a background of its own: it covers the region of its host window and its buttons are
    // drawn on what that window shows there.
    static WindowLayout Hosted(int window, int hostWindow, std::string hostRegion, const Palette& palette);

    int Window() const { return m_window; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    Frame WindowFrame() const { return m_frame; }
    bool HasBackground() const { return m_hostWindow == 0; }
    int HostWindow() const { return m_hostWindow; }
    const std::string& HostRegion() const { return m_hostRegion; }
    const Palette& Colours() const { return m_palette; }
    // The colour the program cuts the window's shape with.
    Colour Key() const { return m_key; }
    void SetKey(Colour key) { m_key = key; }

    const std::string& Title() const { return m_title; }
    int TitleHeight() const { return m_titleHeight; }
    void SetTitle(std::string title, int height);

    void Add(std::string name, const Rect& rect, ButtonLook look = {});
    // A region that gives the program a colour rather than a place: left, top and width carry red, green and blue.
    void AddColour(std::string name, Colour colour);
    const std::vector<Element>& Elements() const { return m_elements; }
    const Element* Find(std::string_view name) const;

    // Drawn over the frame, in the order added.
    void Decorate(Decoration decoration);
    const std::vector<Decoration>& Decorations() const { return m_decorations; }

    void Card(const Rect& rect, double radius = 8);
    void Field(const Rect& rect, double radius = 5);
    void Label(std::string text, const Rect& box, const TextPainter::Style& style, Colour colour);
    void Glyph(Icon icon, double cx, double cy, double side, Colour colour);
    void Fill(const Rect& rect, double radius, Colour colour);

private:
    WindowLayout(int window, int width, int height, Frame frame, const Palette& palette, int hostWindow,
                 std::string hostRegion);

    int m_window;
    int m_width;
    int m_height;
    Frame m_frame;
    Palette m_palette;
    Colour m_key = Colour::Hex(0x00FF00);
    int m_hostWindow = 0;
    std::string m_hostRegion;
    std::string m_title;
    int m_titleHeight = 0;
    std::vector<Element> m_elements;
    std::vector<Decoration> m_decorations;
};
