#pragma once

#include <cairo.h>

#include <string>

#include "platform/Platform.h"
#include "program/Tonlet/skin/BmpImage.h"

// A slider drawn from its thumb and track images; it posts WM_SKIN_SLIDER with the position 0..100 when the
// button is released.
class SkinSlider {
public:
    SkinSlider(int element, BmpImage thumb, BmpImage track, std::string tooltip);

    int Element() const { return m_element; }
    bool IsVisible() const { return m_visible; }
    void Show(bool visible) { m_visible = visible; }
    const std::string& Tooltip() const { return m_tooltip; }

    // The client width is the slider's rectangle width; positions are clamped to 0..100.
    void SetPos(int position, int clientWidth);
    int GetPos(int clientWidth) const;
    int ThumbCentre() const { return m_thumbCentre; }

    bool OnPress(int x, int clientWidth);
    bool OnMove(int x, int clientWidth);
    bool OnRelease(int clientWidth, platform::MessageLoop& loop, platform::WindowHandle host);
    bool IsDragging() const { return m_dragging; }

    void Paint(cairo_t* cr, const platform::Rect& rect) const;

private:
    void MoveThumb(int centre, int clientWidth);

    int m_element;
    BmpImage m_thumb;
    BmpImage m_track;
    BmpImage::Surface m_thumbSurface;
    BmpImage::Surface m_trackSurface;
    std::string m_tooltip;
    bool m_visible = true;
    bool m_dragging = false;
    int m_thumbCentre = 0;
};
