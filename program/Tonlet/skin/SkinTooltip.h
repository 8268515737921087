#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Platform.h"

// The tracking tooltip of skinned buttons and sliders. It appears when the pointer has rested over a control for a
// while, beside the pointer and above every window, and goes after a while or when the pointer leaves the control.
class SkinTooltip : public platform::WindowHandler {
public:
    static constexpr std::uint32_t kShowDelayMs = 800;
    static constexpr std::uint32_t kShownForMs = 2000;
    // A move of no more than this (horizontal plus vertical distance) does not restart the delay.
    static constexpr int kSteadyDistance = 2;
    static constexpr int kOffsetLeft = 10;
    static constexpr int kOffsetDown = 22;
    static constexpr std::size_t kMaxBytes = 99;

    SkinTooltip() = default;
    ~SkinTooltip() override = default;
    SkinTooltip(const SkinTooltip&) = delete;
    SkinTooltip& operator=(const SkinTooltip&) = delete;

    // The pointer is at (x, y) of the host window, over the control given (0: over none) with this tooltip
    // (CP949; empty when the control has none).
    void OnPointerMove(const platform::Window& host, int control, const std::string& text, int x, int y);
    // The pointer left the host window, or its controls are going away.
    void Dismiss();

    bool IsShown() const;
    const std::string& Text() const { return m_text; }
    // Screen coordinates of the shown tooltip.
    platform::Rect Bounds() const;

    platform::LResult OnMessage(std::uint32_t msg, platform::WParam wParam, platform::LParam lParam) override;
    void OnPaint(cairo_t* cr) override;

private:
    enum TimerId : std::uint32_t { kShowTimer = 1, kHideTimer = 2 };

    bool EnsurePopup();
    void Show();
    void Hide();

    std::unique_ptr<platform::Window> m_popup;
    std::string m_text;
    int m_control = 0;
    platform::WindowHandle m_host = 0;
    // The pointer in screen coordinates, and where it was when the delay last started.
    int m_screenX = 0;
    int m_screenY = 0;
    int m_restX = 0;
    int m_restY = 0;
};
