#pragma once

#include <cstdint>
#include <optional>

#include "program/Tonlet/popups/CScrollText.h"
#include "program/Tonlet/popups/ScrollingNotices.h"

class ServiceQueries;

// The main window's scrolling text with the notices it shows: the control is made on the marquee element of the
// main window's layout once the main window exists, and moves onto the marquee of each layout it is shown in.
// Every call is the main window's, on the user-interface thread.
class ScrollingText {
public:
    // The marquee element and the main window's layouts that have it.
    static constexpr int kMarqueeElement = 5030;
    static constexpr int kLayoutsWithMarquee[] = {14, 30, 29};

    // Links open in the desktop's browser through the service's pages.
    explicit ScrollingText(ServiceQueries& pages);

    // Shown on the marquee of the main window's layout, or hidden; a layout without a marquee hides it.
    void Show(bool shown);
    // The main window's scroll timer ticked: the line moves one step.
    void Tick();
    // The background as 0xRRGGBB; the first call, made while the main window initialises, makes the control.
    void SetBackground(std::uint32_t rgb);
    void MarkReloadDue() { m_notices.MarkReloadDue(); }
    // The line has left: the next notice comes in, after a reload when one is due.
    void NextNotice();
    // The main window moved or changed its layout: the control keeps to the marquee.
    void FollowMainWindow();

    const CScrollText& Control() const { return m_control; }

private:
    // The marquee's rectangle in the main window's layout, when a layout with one is loaded.
    static std::optional<platform::Rect> MarqueeRect();
    // Made on the current main window when it is not yet; false while there is no main window or marquee.
    bool EnsureControl();

    CScrollText m_control;
    ScrollingNotices m_notices;
    std::uint32_t m_background = CScrollText::kDefaultBackgroundRgb;
};
