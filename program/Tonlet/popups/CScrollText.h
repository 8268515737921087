#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Platform.h"
#include "program/Tonlet/popups/ScrollMotion.h"

class ServiceQueries;

// The scrolling text of the main window: a child window on the marquee element in which one line of text, with an
// optional link, rises from below, rests in the middle and leaves at the top. It moves one step a tick of its
// parent's scroll timer and tells the parent, by posted messages, when to hold the line and when the next text is
// wanted; painting only draws.
class CScrollText : public platform::WindowHandler {
public:
    // Posted to the parent: the line has left and the next text is wanted.
    static constexpr std::uint32_t kMsgNextText = 32882;
    // Posted to the parent: hold the line still for a while.
    static constexpr std::uint32_t kMsgHold = 32912;
    static constexpr std::uint32_t kTextRgb = 0x323232;
    static constexpr std::uint32_t kDefaultBackgroundRgb = 0xFFFFFF;
    // The browser window that the links open in.
    static constexpr const char* kBrowserTarget = "OBKVelomira";

    // Links open in the desktop's browser through the service's pages.
    explicit CScrollText(ServiceQueries& pages);
    ~CScrollText() override;
    CScrollText(const CScrollText&) = delete;
    CScrollText& operator=(const CScrollText&) = delete;

    // Makes the window, shown and with its line at rest, on the parent's client area at the bounds; a window made
    // before goes.
    bool Create(platform::WindowHandle parent, const platform::Rect& bounds);
    void Destroy();
    platform::WindowHandle Handle() const;
    platform::WindowHandle Parent() const;
    void SetBounds(const platform::Rect& bounds);
    platform::Rect Bounds() const;
    void Show(bool shown);
    bool IsShown() const;

    // A new text (CP949) enters from below.
    void SetText(const std::string& text);
    void SetLink(const std::string& link);
    void SetBackground(std::uint32_t rgb);
    const std::string& Text() const { return m_text; }
    const std::string& Link() const { return m_link; }
    std::uint32_t Background() const { return m_background; }
    const ScrollMotion& Motion() const { return m_motion; }
    int LineHeight() const { return m_lineHeight; }

    // One step of the line and a repaint; a hidden control stands still, as nothing of it is drawn.
    void Tick();

    platform::LResult OnMessage(std::uint32_t msg, platform::WParam wParam, platform::LParam lParam) override;
    void OnPaint(cairo_t* cr) override;

private:
    int Height() const;
    void Notify(std::uint32_t msg);
    void OnPointerMove();
    void OnPress();
    void Repaint();

    ServiceQueries& m_pages;
    std::unique_ptr<platform::Window> m_window;
    std::string m_text;
    std::string m_link;
    std::uint32_t m_background = kDefaultBackgroundRgb;
    int m_lineHeight;
    ScrollMotion m_motion;
};
