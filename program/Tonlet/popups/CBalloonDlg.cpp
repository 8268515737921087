/*
 * Implements the notification balloon: a skinned pop-up that draws up to four text lines into
 * rectangles read from the skin. A click outside the skin's own elements acts on the balloon's
 * link, and the close button, the life timer or a short timer after opening a page dismisses it.
 * Clicks go through BalloonLinks::Act and the owner's perform callback. Dismiss hides the window
 * and calls the owner's dismissed callback at most once; the object itself is deleted by its
 * owner.
 */
#include "program/Tonlet/popups/CBalloonDlg.h"

#include <optional>
#include <utility>

#include "Lib/util/Cp949.h"
#include "Lib/util/Cp949Literal.h"
#include "program/Tonlet/core/Globals.h"
#include "program/Tonlet/popups/BalloonPlacement.h"
#include "program/Tonlet/settings/CUserSettings.h"
#include "program/Tonlet/skin/SkinManager.h"
#include "program/Tonlet/skin/SkinMessages.h"
#include "program/Tonlet/skin/SkinText.h"
#include "program/Tonlet/skin/WindowDock.h"

namespace {

const util::Cp949Literal kLineFace("돋움");
// 9 points at the screen's 96 dots per inch.
constexpr double kLinePixels = 12.0;

}  // namespace

CBalloonDlg::CBalloonDlg(Perform perform, Dismissed dismissed)
    : m_perform(std::move(perform)), m_onDismissed(std::move(dismissed))
{
}

bool CBalloonDlg::Open(const BalloonText::Lines& lines, const std::string& link)
{
    m_lines = lines;
    m_link = link;
    // A pop-up window: the window manager leaves it alone and it never takes the focus from what the listener is
    // doing, yet the pointer reaches it.
    platform::WindowOptions options;
    options.popup = true;
    options.showInTaskbar = false;
    // When the window or the skin fails, no timer is set and the balloon never shows.
    if (!Create(options) ||
        !ApplySkin(g_settings.m_selectedSkinId, kWindowNumber, kDefaultGroup, SkinManager::kTransparentGreen)) {
        return false;
    }
    SetDraggable(false);
    for (std::size_t i = 0; i < m_lineRects.size(); ++i) {
        // One rectangle per line, starting at kFirstLine. The results are not checked; DrawLines
        // skips any rectangle without width or height.
        g_skinManager.GetElementRect(kFirstLine + static_cast<int>(i), m_lineRects[i], kWindowNumber);
    }
    g_platform->loop->SetTimer(Handle(), kTimerLife, kLifeMs);
    // Placed only once the skin has given the window its size, since the corner depends on width
    // and height.
    Place();
    SetTopMost(true);
    GetWindow()->Show(true);
    return true;
}

void CBalloonDlg::Place()
{
    std::optional<platform::Rect> shownMain;
    // A hidden or minimized main window is left out, so the balloon takes the plain corner.
    if (const platform::Window* main = g_windowDock.Leader();
        main != nullptr && main->IsVisible() && !main->IsMinimized()) {
        shownMain = main->Bounds();
    }
    platform::Rect bounds = GetWindow()->Bounds();
    const platform::Point corner =
        BalloonPlacement::Place(bounds.width, bounds.height, g_platform->loop->ScreenBounds(), shownMain,
                                g_platform->loop->WorkArea());
    bounds.x = corner.x;
    bounds.y = corner.y;
    GetWindow()->SetBounds(bounds);
}

platform::LResult CBalloonDlg::OnDialogMessage(std::uint32_t msg, platform::WParam wParam, platform::LParam lParam)
{
    switch (msg) {
    case platform::kMsgLButtonDown:
        // The press position comes packed in lParam.
        OnPress(platform::PointX(lParam), platform::PointY(lParam));
        return 0;
    case WM_SKIN_BUTTON:
        if (wParam == kCloseButton) {
            Dismiss();
        }
        return 0;
    case platform::kMsgTimer:
        // Both timers end in Dismiss, which kills both of them.
        if (wParam == kTimerLife || wParam == kTimerAfterPage) {
            Dismiss();
        }
        return 0;
    default:
        return CSkinDialog::OnDialogMessage(msg, wParam, lParam);
    }
}

// The close button takes its own press; a balloon acts on its link once.
void CBalloonDlg::OnPress(int x, int y)
{
    // A press on any skin element, such as the close button, is left to the skin.
    if (m_acted || m_dismissed ||
        g_skinManager.HitTest(kWindowNumber, kDefaultGroup, x, y) != SkinManager::Hit::Nothing) {
        return;
    }
    const BalloonLinks::Action action = BalloonLinks::Act(m_link);
    // A link that does nothing leaves the balloon open, and it can be pressed again.
    if (!action.closes) {
        return;
    }
    // Set before perform runs, so a second press during the action is ignored.
    m_acted = true;
    m_perform(action);
    // A page action waits kAfterPageMs before the balloon is dismissed; every other action
    // dismisses at once.
    if (action.page.empty()) {
        Dismiss();
    } else {
        g_platform->loop->SetTimer(Handle(), kTimerAfterPage, kAfterPageMs);
    }
}

void CBalloonDlg::Dismiss()
{
    // Repeated dismissals do nothing, so the owner's callback runs once.
    if (m_dismissed) {
        return;
    }
    m_dismissed = true;
    g_platform->loop->KillTimer(Handle(), kTimerLife);
    g_platform->loop->KillTimer(Handle(), kTimerAfterPage);
    if (GetWindow() != nullptr) {
        GetWindow()->Show(false);
    }
    // Called last, once this object's own state is settled.
    m_onDismissed();
}

void CBalloonDlg::OnPaint(cairo_t* cr)
{
    // The skin is painted first, then the text over it.
    CSkinDialog::OnPaint(cr);
    DrawLines(cr);
}

// Plain text, whatever it holds: the lines may carry names that other listeners chose.
void CBalloonDlg::DrawLines(cairo_t* cr) const
{
    // The face name is converted on every paint; bytes that cannot be converted are dropped rather
    // than failing.
    SkinText text(cr, util::Cp949::ToUtf8Lossy(kLineFace.Get()), kLinePixels);
    const double lineHeight = text.LineHeight();
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const platform::Rect& rect = m_lineRects[i];
        // An empty line keeps its slot and draws nothing.
        if (m_lines[i].empty() || rect.width <= 0 || rect.height <= 0) {
            continue;
        }
        cairo_save(cr);
        // Clipped to its rectangle, so long text cannot spill over other elements.
        cairo_rectangle(cr, rect.x, rect.y, rect.width, rect.height);
        cairo_clip(cr);
        cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
        // Centred vertically: with a rectangle height of 20 and a line height of 14, the text
        // starts 3 pixels below the top.
        text.Draw(rect.x, rect.y + (rect.height - lineHeight) / 2.0, util::Cp949::ToUtf8Lossy(m_lines[i]));
        cairo_restore(cr);
    }
}
