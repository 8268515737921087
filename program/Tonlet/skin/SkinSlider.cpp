/*
 * Keeps a slider's thumb as a pixel centre within the slider's width and maps it to and from
 * positions 0..100. Pointer presses, moves and releases drag the thumb, and only the release posts
 * WM_SKIN_SLIDER with the final position. Paint draws the track at the rectangle's origin and the
 * thumb centred vertically.
 */
#include "program/Tonlet/skin/SkinSlider.h"

#include <algorithm>

#include "program/Tonlet/skin/SkinMessages.h"

SkinSlider::SkinSlider(int element, BmpImage thumb, BmpImage track, std::string tooltip)
    : m_element(element), m_thumb(std::move(thumb)), m_track(std::move(track)), m_thumbSurface(m_thumb.CreateSurface()),
      m_trackSurface(m_track.CreateSurface()), m_tooltip(std::move(tooltip)), m_thumbCentre(m_thumb.Width() / 2)
{
}

void SkinSlider::MoveThumb(int centre, int clientWidth)
{
    const int half = m_thumb.Width() / 2;
    // Keeps the whole thumb inside the width; when the width is narrower than the thumb, the upper
    // bound falls back to half so clamp's range stays valid.
    m_thumbCentre = std::clamp(centre, half, std::max(half, clientWidth - half));
}

void SkinSlider::SetPos(int position, int clientWidth)
{
    const int clamped = std::clamp(position, 0, 100);
    // E.g. width 100, thumb 20, position 50: 50*80/100 + 10 = centre 50.
    MoveThumb(clamped * (clientWidth - m_thumb.Width()) / 100 + m_thumb.Width() / 2, clientWidth);
}

int SkinSlider::GetPos(int clientWidth) const
{
    const int travel = clientWidth - m_thumb.Width();
    if (travel <= 0) {
        return 0;
    }
    // Integer division truncates, so a round trip can lose a step: position 33 on width 100 with
    // thumb 20 sets centre 36 and reads back 32.
    return std::clamp((m_thumbCentre - m_thumb.Width() / 2) * 100 / travel, 0, 100);
}

bool SkinSlider::OnPress(int x, int clientWidth)
{
    // Every press starts a drag, even one on the thumb, so later moves follow the pointer.
    m_dragging = true;
    const int half = m_thumb.Width() / 2;
    // A press on the thumb only takes hold of it; a press on the track moves it there.
    if (x < m_thumbCentre - half || x > m_thumbCentre + half) {
        MoveThumb(x, clientWidth);
        return true;
    }
    return false;
}

bool SkinSlider::OnMove(int x, int clientWidth)
{
    if (!m_dragging) {
        return false;
    }
    const int before = m_thumbCentre;
    MoveThumb(x, clientWidth);
    return before != m_thumbCentre;
}

bool SkinSlider::OnRelease(int clientWidth, platform::MessageLoop& loop, platform::WindowHandle host)
{
    if (!m_dragging) {
        return false;
    }
    m_dragging = false;
    loop.PostMessage(host, WM_SKIN_SLIDER, static_cast<platform::WParam>(m_element), GetPos(clientWidth));
    return true;
}

void SkinSlider::Paint(cairo_t* cr, const platform::Rect& rect) const
{
    if (!m_visible) {
        return;
    }
    cairo_save(cr);
    cairo_translate(cr, rect.x, rect.y);
    if (m_trackSurface) {
        cairo_set_source_surface(cr, m_trackSurface.get(), 0, 0);
        cairo_paint(cr);
    }
    if (m_thumbSurface) {
        // Thumb's left edge from its centre; the track is drawn at its own size, not stretched to
        // the rectangle.
        const double left = m_thumbCentre - m_thumb.Width() / 2;
        const double top = (rect.height - m_thumb.Height()) / 2.0;
        cairo_set_source_surface(cr, m_thumbSurface.get(), left, top);
        cairo_paint(cr);
    }
    cairo_restore(cr);
}
