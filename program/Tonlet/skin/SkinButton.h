#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "program/Tonlet/skin/BmpImage.h"

// A button drawn from its skin images on the window it sits on. It posts WM_SKIN_BUTTON when released over itself
// and WM_SKIN_DRAG while a button with a text is dragged.
class SkinButton {
public:
    enum State { kNormal = 1, kDisabled = 2, kSelected = 3 };

    SkinButton(int element, bool threeState, std::vector<BmpImage> images, std::string tooltip);

    int Element() const { return m_element; }
    bool IsThreeState() const { return m_threeState; }
    int GetState() const { return m_state; }
    // 0 when the state does not exist for this button (a two-state button has no disabled look).
    int SetState(int state);
    bool IsVisible() const { return m_visible; }
    void Show(bool visible) { m_visible = visible; }
    bool IsHovered() const { return m_hovered; }
    bool IsPressed() const { return m_pressed; }
    void SetValue(std::int32_t value) { m_value = value; }
    std::int32_t Value() const { return m_value; }
    void SetText(const std::string& text, bool centred);
    const std::string& Text() const { return m_text; }
    void SetFont(int tenthsOfPoint, const std::string& face);
    // Colours are 0xRRGGBB.
    void SetColours(std::uint32_t text, std::uint32_t background, std::uint32_t hoveredText, bool transparent);
    const std::string& Tooltip() const { return m_tooltip; }

    // Pointer events in the button's own coordinates; the answer says whether the look changed.
    bool OnPress(int x, int y);
    bool OnMove(int x, int y, int width, int height, platform::MessageLoop& loop, platform::WindowHandle host);
    bool OnRelease(platform::MessageLoop& loop, platform::WindowHandle host);
    // The pointer left the window altogether.
    bool OnLeave();

    // Draws the look of the moment over the rectangle given.
    void Paint(cairo_t* cr, const platform::Rect& rect) const;

private:
    const BmpImage& CurrentImage() const;

    int m_element;
    bool m_threeState;
    std::vector<BmpImage> m_images;  // normal, over/selected, disabled
    std::vector<BmpImage::Surface> m_surfaces;
    std::string m_tooltip;
    int m_state = kNormal;
    bool m_visible = true;
    bool m_pressed = false;
    bool m_hovered = false;
    int m_pressX = 0;
    int m_pressY = 0;
    std::int32_t m_value = 0;
    std::string m_text;
    std::string m_fontFace;  // CP949
    int m_fontTenths = 90;
    std::uint32_t m_textColour = 0x000000;
    std::uint32_t m_hoveredTextColour = 0x000000;
    std::uint32_t m_backgroundColour = 0x00FF00;
    bool m_transparent = true;
    bool m_centred = true;
};
