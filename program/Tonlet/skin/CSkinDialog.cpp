/*
 * Runs one skinned window. Create makes an undecorated platform window, and ApplySkin registers
 * the window's skin elements with the global skin manager under a window number and group, then
 * sizes and shapes the window from the loaded background. Pointer messages go through
 * FollowPointer: the skin's buttons and sliders take them first, and a press elsewhere drags the
 * window through the dock. The skin stays registered until ApplySkin replaces it or Close unloads
 * it. Close also drops the window and, for a dialog that deletes itself, reports to its
 * ModelessDialogs owner.
 */
#include "program/Tonlet/skin/CSkinDialog.h"

#include <algorithm>
#include <cstdio>

#include "program/Tonlet/core/Globals.h"
#include "program/Tonlet/core/ShowMessage.h"
#include "program/Tonlet/core/Texts.h"
#include "program/Tonlet/settings/CUserSettings.h"
#include "program/Tonlet/skin/ModelessDialogs.h"
#include "program/Tonlet/skin/SkinManager.h"
#include "program/Tonlet/skin/WindowDock.h"

CSkinDialog::CSkinDialog() = default;

CSkinDialog::~CSkinDialog()
{
    // The owner is cleared first so that the Close below never reports back while the dialog is
    // being destroyed, which can happen from inside that owner's own lists.
    m_owner = nullptr;
    Close();
}

bool CSkinDialog::Create(const platform::WindowOptions& options)
{
    platform::WindowOptions undecorated = options;
    undecorated.decorated = false;
    m_window = g_platform->loop->CreateWindow(undecorated, *this);
    return m_window != nullptr;
}

bool CSkinDialog::ApplySkin(const std::string& skinId, int windowNumber, int group, std::uint32_t transparentRgb)
{
    if (!m_window) {
        return false;
    }
    // The old skin is unloaded under its old window number and group before the new ones are
    // stored. Otherwise its elements would stay in the shared manager, and the manager refuses a
    // second copy of an element for the same window.
    if (m_skinLoaded) {
        g_skinManager.UnloadWindowSkin(m_windowNumber, m_group);
        m_skinLoaded = false;
    }
    m_skinId = skinId;
    m_windowNumber = windowNumber;
    m_group = group;
    const auto loaded = g_skinManager.LoadWindowSkin(*m_window, windowNumber, group, skinId, transparentRgb);
    // Every failure path in the manager has already removed whatever this load added, so
    // m_skinLoaded stays false.
    if (!loaded) {
        ReportDamagedSkin();
        return false;
    }
    m_skinLoaded = true;
    if (loaded->background) {
        // Only the size follows the background, while x and y are kept. Example: a window at
        // (100,50) sized 300x200, with a 220x140 background, becomes (100,50) sized 220x140.
        platform::Rect bounds = m_window->Bounds();
        bounds.width = loaded->background->width;
        bounds.height = loaded->background->height;
        m_window->SetBounds(bounds);
    }
    // An empty shape is not applied, so the window stays rectangular.
    if (loaded->shape && !loaded->shape->empty()) {
        m_window->SetShape(*loaded->shape);
    }
    m_window->Invalidate();
    return true;
}

void CSkinDialog::ReportDamagedSkin()
{
    g_settings.ClearSkinStamps();
    // ErrorKind and ErrorName still hold what the failed load recorded. The localised text is used
    // as a printf format with an int and then a string, and snprintf cuts anything past 1023
    // bytes.
    char text[1024];
    std::snprintf(text, sizeof text, texts::kDamagedSkin.Get().c_str(), g_skinManager.ErrorKind(),
                  g_skinManager.ErrorName().c_str());
    ShowMessage(text, platform::MessageBoxButtons::Ok);
    g_settings.m_selectedSkinId = g_settings.DefaultSkinId();
    // A modal dialog only ends its loop here, with the code last given to EndDialog (or -1). Its
    // window stays until Close runs, at the latest from the destructor.
    if (m_modal) {
        g_platform->loop->EndModal(m_window->Handle(), m_endCode);
        return;
    }
    // A modeless dialog closes at once. If it deletes itself, this hands it to its owner for
    // deletion.
    Close();
}

int CSkinDialog::DoModal(bool show)
{
    if (!m_window) {
        return m_endCode;
    }
    // m_selfDelete is cleared for good, so a later Close no longer hands the dialog to an owner.
    m_modal = true;
    m_selfDelete = false;
    if (show) {
        m_window->Show(true);
    }
    // The answer is the code that EndDialog or ReportDamagedSkin passed to EndModal for this
    // handle.
    const int code = g_platform->loop->RunModal(m_window->Handle());
    m_modal = false;
    return code;
}

void CSkinDialog::EndDialog(int code)
{
    // The code is stored even without a window, so DoModal on a dialog whose Create failed returns
    // it.
    m_endCode = code;
    if (m_window) {
        g_platform->loop->EndModal(m_window->Handle(), code);
    }
}

void CSkinDialog::Close()
{
    if (m_skinLoaded) {
        g_skinManager.UnloadWindowSkin(m_windowNumber, m_group);
        m_skinLoaded = false;
    }
    // wasOpen is taken before the reset, so a second Close (for example from the destructor after
    // DestroyWindow) does not report to the owner again.
    const bool wasOpen = m_window != nullptr;
    // The dock forgets the window before it is destroyed, so it keeps no pointer to a deleted
    // window.
    g_windowDock.Forget(m_window.get());
    m_window.reset();
    if (wasOpen && m_selfDelete && m_owner != nullptr) {
        m_owner->OnClosed(*this);
    }
}

int CSkinDialog::SetAlpha(int alpha)
{
    if (!m_window) {
        return 0;
    }
    // The requested value is stored unclamped, and only the opacity is clamped. Examples: 128
    // gives 128/255 ≈ 0.502, -5 gives 0.0, and 300 gives 1.0.
    m_alpha = alpha;
    m_window->SetOpacity(alpha >= 255 ? 1.0 : std::max(alpha, 0) / 255.0);
    m_window->Invalidate();
    return 1;
}

int CSkinDialog::SetAlphaKey(std::uint32_t colourKey, int alpha)
{
    (void)colourKey;
    return SetAlpha(alpha);
}

void CSkinDialog::SetTopMost(bool on)
{
    if (m_window) {
        m_window->SetKeepAbove(on);
    }
}

platform::LResult CSkinDialog::OnMessage(std::uint32_t msg, platform::WParam wParam, platform::LParam lParam)
{
    switch (msg) {
    case platform::kMsgLButtonDown:
    case platform::kMsgLButtonUp:
    case platform::kMsgMouseMove:
    case platform::kMsgMouseLeave:
        // Pointer input reaches the skin only while a skin is loaded. Every message, taken or not,
        // then goes on to OnDialogMessage.
        if (m_skinLoaded) {
            FollowPointer(msg, platform::PointX(lParam), platform::PointY(lParam));
        }
        break;
    default:
        break;
    }
    return OnDialogMessage(msg, wParam, lParam);
}

// The skin's controls take the pointer first; a press anywhere else moves the window, as a caption would. The
// move is the program's own, so the dock sees every step of it, with or without a window manager.
void CSkinDialog::FollowPointer(std::uint32_t msg, int x, int y)
{
    // While dragging, moves and the release both use the screen cursor position, because the
    // window-relative x and y shift as the window moves. A release makes one last step and ends
    // the drag. The skin's controls see none of these messages.
    if (m_dragging && (msg == platform::kMsgMouseMove || msg == platform::kMsgLButtonUp)) {
        DragTo(g_platform->loop->CursorPosition());
        m_dragging = msg == platform::kMsgMouseMove;
        return;
    }
    // Nothing means no visible button or slider lies under the point, so a press on the bare
    // background or on a region starts a drag.
    const SkinManager::Hit hit = g_skinManager.HitTest(m_windowNumber, m_group, x, y);
    // The window is repainted only when some control's look changed.
    if (g_skinManager.OnPointer(m_windowNumber, m_group, msg, x, y) && m_window) {
        m_window->Invalidate();
    }
    if (!m_window) {
        return;
    }
    // The cursor is set on every move once the hand is wanted by this dialog or by the manager. A
    // disabled button gets the arrow, because HitTest reports it as DisabledButton.
    if (msg == platform::kMsgMouseMove && (m_handCursor || g_skinManager.HandCursor())) {
        m_window->SetCursor(hit == SkinManager::Hit::Button ? platform::Window::Cursor::Hand
                                                            : platform::Window::Cursor::Arrow);
    }
    if (msg == platform::kMsgLButtonDown && m_draggable && hit == SkinManager::Hit::Nothing) {
        // The press point and the window's bounds are saved so that each later step applies the
        // cursor's total offset to the original bounds instead of adding up small moves.
        m_dragging = true;
        m_dragCursor = g_platform->loop->CursorPosition();
        m_dragOrigin = m_window->Bounds();
        g_windowDock.OnDragStart(*m_window, m_dragCursor);
    }
}

void CSkinDialog::DragTo(platform::Point cursor)
{
    // Example: pressed with the cursor at (500,300) and the window at (100,80), a cursor at
    // (530,290) proposes (130,70). An unchanged position is skipped, so the dock and OnMoved see
    // only real moves.
    platform::Rect proposed = m_dragOrigin;
    proposed.x += cursor.x - m_dragCursor.x;
    proposed.y += cursor.y - m_dragCursor.y;
    if (proposed.x == m_window->Bounds().x && proposed.y == m_window->Bounds().y) {
        return;
    }
    // The dock receives the cursor and the work area and may adjust the proposed rectangle. The
    // window takes whatever the dock returns.
    m_window->SetBounds(g_windowDock.OnMoving(*m_window, proposed, cursor, g_platform->loop->WorkArea()));
    OnMoved();
}

platform::LResult CSkinDialog::OnDialogMessage(std::uint32_t, platform::WParam, platform::LParam)
{
    return 0;
}

void CSkinDialog::OnPaint(cairo_t* cr)
{
    // Without a skin nothing is drawn.
    if (m_skinLoaded) {
        g_skinManager.PaintBackground(m_windowNumber, m_group, cr);
    }
}
