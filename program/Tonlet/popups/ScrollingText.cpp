/*
 * Places the scrolling text control on the skin's marquee element of the main window and feeds it
 * notices. The control is made lazily, only once the main window and a marquee element both exist.
 * It is kept only while its parent is the current main window.
 */
#include "program/Tonlet/popups/ScrollingText.h"

#include "program/Tonlet/core/Globals.h"
#include "program/Tonlet/skin/SkinManager.h"

ScrollingText::ScrollingText(ServiceQueries& pages) : m_control(pages)
{
}

void ScrollingText::Show(bool shown)
{
    // Hiding never needs the control to exist.
    if (!shown) {
        m_control.Show(false);
        return;
    }
    if (!EnsureControl()) {
        return;
    }
    const std::optional<platform::Rect> marquee = MarqueeRect();
    if (marquee) {
        m_control.SetBounds(*marquee);
    }
    // Without a marquee element in any layout, the control stays hidden.
    m_control.Show(marquee.has_value());
}

void ScrollingText::Tick()
{
    m_control.Tick();
}

void ScrollingText::SetBackground(std::uint32_t rgb)
{
    // The colour is remembered so that a control made later in EnsureControl starts with it.
    m_background = rgb;
    EnsureControl();
    m_control.SetBackground(rgb);
}

void ScrollingText::NextNotice()
{
    const std::optional<ScrollingNotices::Notice> notice = m_notices.Next();
    if (!notice) {
        return;
    }
    m_control.SetText(notice->text);
    m_control.SetLink(notice->link);
}

void ScrollingText::FollowMainWindow()
{
    if (!m_control.IsShown()) {
        return;
    }
    if (const std::optional<platform::Rect> marquee = MarqueeRect()) {
        m_control.SetBounds(*marquee);
    }
}

std::optional<platform::Rect> ScrollingText::MarqueeRect()
{
    // The first layout that has the marquee element gives the rectangle.
    for (int layout : kLayoutsWithMarquee) {
        platform::Rect rect;
        if (g_skinManager.GetElementRect(kMarqueeElement, rect, layout)) {
            return rect;
        }
    }
    return std::nullopt;
}

// A control made anew stands at rest, and its first step, taken at once, asks the main window for the pause
// after which the first notice is asked for: that starts the main window's scroll timer.
bool ScrollingText::EnsureControl()
{
    if (g_hwndMain == 0) {
        return false;
    }
    // A control on an older main window is replaced, since Create destroys the old window.
    if (m_control.Handle() != 0 && m_control.Parent() == g_hwndMain) {
        return true;
    }
    const std::optional<platform::Rect> marquee = MarqueeRect();
    if (!marquee || !m_control.Create(g_hwndMain, *marquee)) {
        return false;
    }
    m_control.SetBackground(m_background);
    m_control.Tick();
    return true;
}
