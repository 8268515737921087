/*
 * Implements the advertisement window on top of CSkinDialog. StyleOf picks one of three constant
 * styles by kind; the style decides the skin window, the page and close elements, the placement
 * and whether the window runs modally. Open builds the hidden skinned window and its web view,
 * Navigate starts the page, and the window shows only in OnPageLoaded, once the document is done,
 * unless Show(false) held it. Timers end a timed window's life and cut short a modal window whose
 * page is late. A non-modal close hides the window and posts kMsgClosed to its keeper, which
 * deletes it.
 */
#include "program/Tonlet/popups/CAdWnd.h"

#include "program/Tonlet/core/Globals.h"
#include "program/Tonlet/settings/CUserSettings.h"
#include "program/Tonlet/skin/SkinManager.h"
#include "program/Tonlet/skin/SkinMessages.h"
#include "program/Tonlet/web/CTonletWeb.h"
#include "program/Tonlet/web/CWebPanel.h"
#include "program/Tonlet/web/WebMessages.h"

namespace {

constexpr std::uint32_t kTransparentRed = 0xFF0000;

// The login and logout styles share the window name and the placement; they differ in window
// number, elements and the modal flag.
constexpr CAdWnd::Style kLoginStyle{"skin11", 49, 5412, 5413, SkinManager::kTransparentGreen, "VelomiraLoginAd",
                                    CAdWnd::Placement::LeftOfMain, false};
constexpr CAdWnd::Style kLogoutStyle{"skin11", 50, 5422, 5423, SkinManager::kTransparentGreen, "VelomiraLoginAd",
                                     CAdWnd::Placement::LeftOfMain, true};
constexpr CAdWnd::Style kTimedStyle{"skin11", 27, 5402, 5403, kTransparentRed, "VelomiraPopAd",
                                    CAdWnd::Placement::CentredAboveMain, false};

}  // namespace

const CAdWnd::Style& CAdWnd::StyleOf(Kind kind)
{
    // Timed falls out of the switch to the return below, as would any other value.
    switch (kind) {
    case Kind::Login:
        return kLoginStyle;
    case Kind::Logout:
        return kLogoutStyle;
    case Kind::Timed:
        break;
    }
    return kTimedStyle;
}

platform::Point CAdWnd::PlaceBeside(Placement placement, const platform::Rect& main, int width, int height)
{
    if (placement == Placement::LeftOfMain) {
        // Left of the main window, with the tops aligned: for a main window at 500,300 and a width
        // of 200, x = 500 - 20 - 200 = 280 and y = 300.
        return {main.x - kGapLeft - width, main.y};
    }
    // Centred above the main window: for a main window at 500,300 that is 400 wide and a 200x100
    // window, x = 500 + 100 = 600 and y = 300 - 100 - 10 = 190.
    return {main.x + (main.width - width) / 2, main.y - height - kGapAbove};
}

// m_style refers to one of the static styles, so the reference stays valid for the window's whole
// life.
CAdWnd::CAdWnd(Kind kind, platform::WindowHandle keeper) : m_kind(kind), m_style(StyleOf(kind)), m_keeper(keeper)
{
}

// The view goes before the window it lies on.
CAdWnd::~CAdWnd()
{
    m_web.reset();
}

bool CAdWnd::Open(platform::WindowHandle owner, const std::optional<platform::Rect>& mainWindow)
{
    platform::WindowOptions options;
    options.parent = owner;
    options.title = m_style.viewName;
    options.showInTaskbar = false;
    if (!Create(options) ||
        !ApplySkin(m_style.skinId, m_style.windowNumber, kDefaultGroup, m_style.transparentRgb)) {
        return false;
    }
    // Hidden before placing and before the view exists, so nothing unfinished is seen.
    GetWindow()->Show(false);
    if (mainWindow) {
        Place(*mainWindow);
    }
    // A failed view destroys the window made above, so a false answer leaves no window behind.
    if (!CreateView()) {
        DestroyWindow();
        return false;
    }
    // Follows the user's always-on-top setting; only the value 1 turns it on.
    SetTopMost(g_settings.m_onTop == 1);
    return true;
}

bool CAdWnd::CreateView()
{
    platform::Rect bounds;
    if (!g_skinManager.GetElementRect(m_style.webElement, bounds, m_style.windowNumber)) {
        return false;
    }
    // Only the left and top grow: x and y move back by 2 while width and height grow by 2, so the
    // right and bottom edges stay where the element has them.
    bounds.x -= kViewMargin;
    bounds.y -= kViewMargin;
    bounds.width += kViewMargin;
    bounds.height += kViewMargin;
    m_web = std::make_unique<CTonletWeb>(Handle());
    platform::WebViewOptions options;
    options.processGroup = CWebPanel::kProcessGroup;
    if (!m_web->Create(Handle(), bounds, options)) {
        m_web.reset();
        return false;
    }
    return true;
}

bool CAdWnd::Navigate(const std::string& address)
{
    // A window without a view refuses as well.
    if (!m_web || !platform::IsWebUrl(address)) {
        return false;
    }
    // Cleared so that each navigation waits again for its own page.
    m_pageLoaded = false;
    m_web->View()->Navigate(address);
    if (m_style.modal) {
        // Only modal windows get a page limit; a non-modal window whose page never loads stays
        // hidden without one.
        g_platform->loop->SetTimer(Handle(), kTimerPageLimit, kPageLimitMs);
    }
    return true;
}

int CAdWnd::Run()
{
    // Non-modal kinds and a closed window answer -1 without entering a loop.
    if (!m_style.modal || IsClosed()) {
        return -1;
    }
    // Hidden at first: the page shows the window when it has loaded.
    return DoModal(false);
}

void CAdWnd::Place(const platform::Rect& mainWindow)
{
    if (GetWindow() == nullptr) {
        return;
    }
    // The window keeps its own size; only its corner moves.
    const platform::Rect own = GetWindow()->Bounds();
    const platform::Point corner = PlaceBeside(m_style.placement, mainWindow, own.width, own.height);
    GetWindow()->SetBounds({corner.x, corner.y, own.width, own.height});
}

void CAdWnd::Show(bool shown)
{
    // The wish is recorded even when the window cannot show yet, so OnPageLoaded follows it later.
    m_held = !shown;
    // Showing before the page has loaded does nothing now; a closing window is never shown again.
    if (GetWindow() == nullptr || m_closing || (shown && !m_pageLoaded)) {
        return;
    }
    GetWindow()->Show(shown);
}

bool CAdWnd::IsShown() const
{
    return GetWindow() != nullptr && GetWindow()->IsVisible();
}

platform::LResult CAdWnd::OnDialogMessage(std::uint32_t msg, platform::WParam wParam, platform::LParam lParam)
{
    switch (msg) {
    case WM_SKIN_BUTTON:
        // Any other skin button is taken here and does nothing.
        if (static_cast<int>(wParam) == m_style.closeElement) {
            Close();
        }
        return 0;
    case webmsg::kDocumentDone:
        // Only a wParam of 1 counts as the page loaded.
        if (wParam == 1) {
            OnPageLoaded();
        }
        return 0;
    case platform::kMsgTimer:
        OnTimer(static_cast<std::uint32_t>(wParam));
        return 0;
    default:
        // The page's links ask nothing of an advertisement.
        return CSkinDialog::OnDialogMessage(msg, wParam, lParam);
    }
}

void CAdWnd::OnPageLoaded()
{
    if (m_closing || GetWindow() == nullptr) {
        return;
    }
    // The page limit is cancelled, so a modal page that has loaded is not cut short.
    g_platform->loop->KillTimer(Handle(), kTimerPageLimit);
    m_pageLoaded = true;
    if (!m_held) {
        GetWindow()->Show(true);
        m_web->View()->Show(true);
    }
    // The life timer is set for every kind, but OnTimer closes on it only for Timed.
    g_platform->loop->SetTimer(Handle(), kTimerLife, kLifeMs);
}

void CAdWnd::OnTimer(std::uint32_t id)
{
    // Each timer is killed on its first tick, so it acts once.
    g_platform->loop->KillTimer(Handle(), id);
    if (id == kTimerLife && m_kind == Kind::Timed) {
        Close();
    } else if (id == kTimerPageLimit && !m_pageLoaded) {
        // A page still loading ends the modal run with kEndPageLimit.
        EndDialog(kEndPageLimit);
    }
}

// A window on its own is only hidden here: it is deleted by its keeper once this handler has returned.
void CAdWnd::Close()
{
    // A modal window only ends its run; whoever ran it deletes it.
    if (m_style.modal) {
        EndDialog(kEndClosed);
        return;
    }
    // A second close does nothing, so only one note is posted.
    if (m_closing) {
        return;
    }
    m_closing = true;
    g_platform->loop->KillTimer(Handle(), kTimerLife);
    GetWindow()->Show(false);
    if (m_keeper != 0) {
        // Posted, not sent, so the keeper deletes the window after this handler has returned.
        g_platform->loop->PostMessage(m_keeper, kMsgClosed, static_cast<platform::WParam>(m_kind), 0);
    }
}
