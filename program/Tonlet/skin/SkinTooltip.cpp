/*
 * Drives a popup tooltip from pointer moves. OnPointerMove records the pointer in screen
 * coordinates and, for a new control or a move past the steady distance, arms a show timer on a
 * lazily created popup window. The timer's message calls Show, which sizes the popup to the text,
 * places it below-left of the pointer, keeps it above and arms a hide timer. Dismiss, or a move
 * over no control, hides it and forgets the control.
 */
#include "program/Tonlet/skin/SkinTooltip.h"

#include <cmath>
#include <cstdlib>

#include "Lib/util/Util.h"
#include "program/Tonlet/core/Globals.h"
#include "program/Tonlet/skin/SkinText.h"

namespace {

const util::Cp949Literal kFace("돋움");
constexpr double kFontPixels = 12.0;
constexpr int kPaddingX = 6;
constexpr int kPaddingY = 4;

std::string FaceUtf8()
{
    return util::Cp949::ToUtf8Lossy(kFace.Get());
}

// The size the text needs, measured on a scratch surface so that no window has to exist yet.
platform::Rect MeasureText(const std::string& utf8)
{
    const SkinText::Size text = SkinText::MeasureAlone(FaceUtf8(), kFontPixels, utf8);
    platform::Rect size;
    // Padding on both sides; e.g. text 40.2 px wide gives 41 + 12 = 53.
    size.width = static_cast<int>(std::ceil(text.width)) + 2 * kPaddingX;
    size.height = static_cast<int>(std::ceil(text.height)) + 2 * kPaddingY;
    return size;
}

}  // namespace

void SkinTooltip::OnPointerMove(const platform::Window& host, int control, const std::string& text, int x, int y)
{
    if (control == 0 || text.empty()) {
        Dismiss();
        return;
    }
    const platform::Rect hostBounds = host.Bounds();
    m_screenX = hostBounds.x + x;
    m_screenY = hostBounds.y + y;
    // The same control number on another host counts as a new control.
    const bool sameControl = control == m_control && host.Handle() == m_host;
    if (!sameControl) {
        Hide();
        m_control = control;
        m_host = host.Handle();
        // The stored text is cut to at most kMaxBytes by util::Cp949::CutToBytes before it is ever
        // shown.
        m_text = std::string(util::Cp949::CutToBytes(text, kMaxBytes));
    } else if (std::abs(m_screenX - m_restX) + std::abs(m_screenY - m_restY) <= kSteadyDistance) {
        return;
    }
    m_restX = m_screenX;
    m_restY = m_screenY;
    // If the popup cannot be created no timer is set, so the tooltip never shows.
    if (EnsurePopup()) {
        g_platform->loop->SetTimer(m_popup->Handle(), kShowTimer, kShowDelayMs);
    }
}

void SkinTooltip::Dismiss()
{
    Hide();
    m_control = 0;
    m_host = 0;
    m_text.clear();
}

bool SkinTooltip::IsShown() const
{
    return m_popup && m_popup->IsVisible();
}

platform::Rect SkinTooltip::Bounds() const
{
    return m_popup ? m_popup->Bounds() : platform::Rect{};
}

bool SkinTooltip::EnsurePopup()
{
    if (!m_popup) {
        platform::WindowOptions options;
        options.popup = true;
        options.showInTaskbar = false;
        m_popup = g_platform->loop->CreateWindow(options, *this);
    }
    return m_popup != nullptr;
}

void SkinTooltip::Show()
{
    if (m_control == 0 || !m_popup) {
        return;
    }
    // The stored text is CP949 and is converted to UTF-8 for measuring, as OnPaint does for
    // drawing.
    platform::Rect bounds = MeasureText(util::Cp949::ToUtf8Lossy(m_text));
    bounds.x = m_screenX - kOffsetLeft;
    bounds.y = m_screenY + kOffsetDown;
    m_popup->SetBounds(bounds);
    m_popup->SetKeepAbove(true);
    m_popup->Show(true);
    m_popup->Invalidate();
    g_platform->loop->SetTimer(m_popup->Handle(), kHideTimer, kShownForMs);
}

void SkinTooltip::Hide()
{
    if (!m_popup) {
        return;
    }
    g_platform->loop->KillTimer(m_popup->Handle(), kShowTimer);
    g_platform->loop->KillTimer(m_popup->Handle(), kHideTimer);
    m_popup->Show(false);
}

platform::LResult SkinTooltip::OnMessage(std::uint32_t msg, platform::WParam wParam, platform::LParam)
{
    if (msg != platform::kMsgTimer || !m_popup) {
        return 0;
    }
    // Each timer is killed before acting, so it fires once per SetTimer.
    g_platform->loop->KillTimer(m_popup->Handle(), static_cast<std::uint32_t>(wParam));
    if (wParam == kShowTimer) {
        Show();
    } else if (wParam == kHideTimer) {
        // Only the window is hidden; the control stays remembered, so a later move over it past
        // the steady distance arms the show delay again.
        m_popup->Show(false);
    }
    return 0;
}

void SkinTooltip::OnPaint(cairo_t* cr)
{
    if (!m_popup) {
        return;
    }
    const platform::Rect bounds = m_popup->Bounds();
    cairo_set_source_rgb(cr, 0.16, 0.17, 0.20);
    cairo_rectangle(cr, 0, 0, bounds.width, bounds.height);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.45, 0.47, 0.52);
    cairo_set_line_width(cr, 1.0);
    // The half-pixel inset lays the one-pixel border on whole pixels.
    cairo_rectangle(cr, 0.5, 0.5, bounds.width - 1.0, bounds.height - 1.0);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0.96, 0.96, 0.97);
    SkinText(cr, FaceUtf8(), kFontPixels).Draw(kPaddingX, kPaddingY, util::Cp949::ToUtf8Lossy(m_text));
}
