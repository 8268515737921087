/*
 * Runs the skinned side panel beside the main window and decides what its content area shows for
 * each tab. Open makes the window, the news view and the tab menu, and the pages load on the first
 * Show. OnDialogMessage takes skin buttons, tab links from the tab menu and messages from the
 * views, then either shows a page in the content view or opens the meadow's intro or chat in the
 * same rectangle. The content view is made on demand and destroyed whenever the meadow takes the
 * area. Link parameters travel between messages through g_lastLinkText and the tickets of
 * g_linkTexts.
 */
#include "program/Tonlet/web/CContentPanel.h"

#include "Lib/util/TextCase.h"
#include "program/Tonlet/core/Globals.h"
#include "program/Tonlet/core/LinkTexts.h"
#include "program/Tonlet/core/Texts.h"
#include "program/Tonlet/service/BroadcastPlan.h"
#include "program/Tonlet/service/HttpFetch.h"
#include "program/Tonlet/service/ServerClock.h"
#include "program/Tonlet/service/ServiceDescriptor.h"
#include "program/Tonlet/service/TabMenuItems.h"
#include "program/Tonlet/settings/CUserSettings.h"
#include "program/Tonlet/skin/SkinManager.h"
#include "program/Tonlet/skin/SkinMessages.h"
#include "program/Tonlet/skin/WindowDock.h"
#include "program/Tonlet/web/MeadowWindows.h"
#include "program/Tonlet/web/WebMessages.h"

namespace {

constexpr std::uint32_t kColourKey = 0x00FF00;
// The plan's field with the programme's own page, which the "mutable" tab shows.
constexpr std::size_t kMutablePageField = 9;
constexpr std::size_t kMenuIdStart = 6;  // after "tabid="
constexpr int kArrowEnabled = 1;
constexpr int kArrowDisabled = 2;

bool LinkNames(const std::string& link, const char* tab)
{
    return link.size() > kMenuIdStart && util::StartsWithNoCase(link.substr(kMenuIdStart), tab);
}

}  // namespace

CContentPanel::CContentPanel(MeadowWindows& meadow) : m_meadow(meadow)
{
}

// Closes the meadow windows that sit in this panel's content area and clears the dock follower
// that Open set to this window.
CContentPanel::~CContentPanel()
{
    m_meadow.CloseIntroAndChat();
    g_windowDock.SetFollower(nullptr);
}

bool CContentPanel::Open(platform::WindowHandle mainWindow)
{
    m_mainWindow = mainWindow;
    platform::WindowOptions options;
    options.parent = mainWindow;
    options.title = texts::kSidePanelTitle.Get();
    options.showInTaskbar = false;
    // When Create or ApplySkin fails, Open returns before the follower is set and before any view
    // is made.
    if (!Create(options) || !ApplySkin(g_settings.m_selectedSkinId, kWindowNumber, kDefaultGroup, kColourKey)) {
        return false;
    }
    SetHandCursor(true);
    g_windowDock.SetFollower(GetWindow());

    m_ad = std::make_unique<CWebPanel>("ADWeb");
    // A news view that cannot be made is dropped, and every later use checks m_ad for null.
    if (!m_ad->Create(Handle(), ElementRect(kAd), Handle())) {
        m_ad.reset();
    }
    // The result is ignored; a tab menu that failed answers Handle() with 0.
    m_tabMenu.Create(Handle(), ElementRect(kTabMenu));
    return true;
}

// The panel is made before the login; its pages wait for the listener's session.
void CContentPanel::LoadPages()
{
    // LoadPages runs only once, because Show calls it only while m_pagesLoaded is false. The empty
    // menu id lets the tab page choose its own menu.
    m_pagesLoaded = true;
    if (m_ad) {
        m_ad->Navigate(g_descriptor.Get("textad2"));
    }
    m_tabMenu.LoadPage({});
}

bool CContentPanel::ReloadSkin()
{
    // Element rectangles come from the skin, so the views are placed again after a reload.
    if (!ApplySkin(g_settings.m_selectedSkinId, kWindowNumber, kDefaultGroup, kColourKey)) {
        return false;
    }
    PlaceViews();
    return true;
}

platform::Rect CContentPanel::ElementRect(int element) const
{
    platform::Rect rect;
    // The result is not checked, so a missing element leaves the rectangle at its default value.
    g_skinManager.GetElementRect(element, rect, kWindowNumber);
    return rect;
}

void CContentPanel::PlaceViews()
{
    if (m_content) {
        m_content->Place(ElementRect(kContent));
    }
    if (m_ad) {
        m_ad->Place(ElementRect(kAd));
    }
    m_tabMenu.Place(ElementRect(kTabMenu));
    // The meadow's windows share the content view's rectangle.
    m_meadow.Place(ElementRect(kContent));
}

// Aligns the panel with the main window's top. Example: the work area starts at x 0 and is 1280
// wide, the panel is 250 wide and the main window is at x 900 and 300 wide. The right side would
// end at 1450, which is past 1280, so the panel goes to 650. If the main window were at x 100, the
// left side would start at -150, so the main window moves to 250 and the panel goes to 0.
void CContentPanel::PlaceBeside(platform::Window& mainWindow)
{
    if (GetWindow() == nullptr) {
        return;
    }
    const platform::Rect work = g_platform->loop->WorkArea();
    platform::Rect main = mainWindow.Bounds();
    platform::Rect bounds = GetWindow()->Bounds();
    bounds.y = main.y;
    bounds.x = main.x + main.width;
    if (bounds.x + bounds.width > work.x + work.width) {
        bounds.x = main.x - bounds.width;
        if (bounds.x < work.x) {
            main.x = work.x + bounds.width;
            mainWindow.SetBounds(main);
            bounds.x = work.x;
        }
    }
    GetWindow()->SetBounds(bounds);
}

void CContentPanel::Show(bool shown)
{
    if (GetWindow() == nullptr) {
        return;
    }
    // The visibility is read before Show, so the stored tab link is replayed only when the panel
    // goes from hidden to shown.
    const bool wasShown = GetWindow()->IsVisible();
    GetWindow()->Show(shown);
    if (shown && !m_pagesLoaded) {
        LoadPages();
    }
    if (shown && !wasShown && m_restoreMessage != 0) {
        // The text goes in under a ticket that OnTabLink takes back. lParam 0 keeps OnTabLink from
        // reloading the tab menu page.
        g_platform->loop->PostMessage(Handle(), m_restoreMessage, g_linkTexts.Keep(m_restoreText), 0);
    }
}

bool CContentPanel::IsShown() const
{
    return GetWindow() != nullptr && GetWindow()->IsVisible();
}

bool CContentPanel::HoldsChat() const
{
    return m_meadow.HoldsChat();
}

platform::LResult CContentPanel::OnDialogMessage(std::uint32_t msg, platform::WParam wParam, platform::LParam lParam)
{
    switch (msg) {
    case WM_SKIN_BUTTON: {
        const int element = static_cast<int>(wParam);
        // wParam is the skin element number. The close button asks the main window to close the
        // panel.
        if (element == kClose) {
            g_platform->loop->PostMessage(m_mainWindow, WM_SKIN_BUTTON, webmsg::kMainCloseContent, 0);
        } else if (element >= TabMenuItems::kFirstId && element <= TabMenuItems::kLastId) {
            SelectMenuItem(element);
        }
        return 0;
    }
    case webmsg::kTabUpEnabled:
    case webmsg::kTabUpDisabled:
    case webmsg::kTabDownEnabled:
    case webmsg::kTabDownDisabled: {
        // Each of the four messages carries a direction and a state. The arrow gets button state 1
        // or 2, and the window is repainted.
        const bool up = msg == webmsg::kTabUpEnabled || msg == webmsg::kTabUpDisabled;
        const bool enabled = msg == webmsg::kTabUpEnabled || msg == webmsg::kTabDownEnabled;
        g_skinManager.SetButtonState(up ? kTabMenuUp : kTabMenuDown, enabled ? kArrowEnabled : kArrowDisabled,
                                     kWindowNumber);
        GetWindow()->Invalidate();
        return 0;
    }
    case webmsg::kNavigated:
        // A finished navigation ends the 5-second retry and shows the content view, which was made
        // hidden.
        g_platform->loop->KillTimer(Handle(), kTimerRetry);
        if (m_content) {
            m_content->Show(true);
        }
        return 0;
    case webmsg::kTitleChecked:
        g_platform->loop->KillTimer(Handle(), kTimerRetry);
        // wParam 1 starts the foreign-page timer. When it fires, OnTimer only kills it.
        if (wParam == 1) {
            g_platform->loop->SetTimer(Handle(), kTimerForeignPage, kForeignPageMs);
        } else {
            g_platform->loop->KillTimer(Handle(), kTimerForeignPage);
        }
        return 0;
    case platform::kMsgTimer:
        OnTimer(static_cast<std::uint32_t>(wParam));
        return 0;
    case webmsg::kViewerLarkFm:
    case webmsg::kViewerPulseFm:
        // The viewer reads the link's parameters when the main window opens it.
        g_linkTexts.Take(wParam);
        g_platform->loop->PostMessage(m_mainWindow, WM_SKIN_BUTTON,
                                      msg == webmsg::kViewerLarkFm ? webmsg::kMainLarkFmTv : webmsg::kMainPulseFmTv,
                                      webmsg::kFromPage);
        return 0;
    case webmsg::kAudioOnDemand:
    case webmsg::kVideoOnDemand:
        // Forwarded unchanged, ticket included.
        g_platform->loop->PostMessage(m_mainWindow, msg, wParam, lParam);
        return 0;
    case webmsg::kTabMutable:
    case webmsg::kTabMeadow:
    case webmsg::kTabWeblink:
        OnTabLink(msg, wParam, lParam);
        return 0;
    case kMsgEnterRoom:
        EnterRoom(wParam);
        return 0;
    case kMsgLeaveRoom:
        // The content view is destroyed before the meadow opens again in its rectangle.
        CloseContent();
        m_meadow.LeaveRoom(Handle(), ElementRect(kContent));
        return 0;
    default:
        return CSkinDialog::OnDialogMessage(msg, wParam, lParam);
    }
}

void CContentPanel::OnTimer(std::uint32_t id)
{
    if (id == kTimerRetry) {
        // Selecting the same item again navigates once more and re-arms the retry. This repeats
        // every kRetryMs until kNavigated or kTitleChecked kills the timer.
        SelectMenuItem(m_currentItem);
    } else if (id == kTimerForeignPage) {
        g_platform->loop->KillTimer(Handle(), kTimerForeignPage);
    }
}

void CContentPanel::SelectMenuItem(int item)
{
    // The item is recorded and marked, and both timers are cancelled before the link is looked at.
    // An unknown item or an empty link stops here with no timer running.
    m_currentItem = item;
    g_platform->loop->PostMessage(m_tabMenu.Handle(), webmsg::kHighlightTab, static_cast<platform::WParam>(item), 0);
    g_platform->loop->KillTimer(Handle(), kTimerRetry);
    g_platform->loop->KillTimer(Handle(), kTimerForeignPage);
    const TabMenuItems::Item* found = g_tabMenuItems.Find(item);
    if (found == nullptr || found->link.empty()) {
        return;
    }
    const std::string& link = found->link;
    // A link that is not an app link is a page for the content view. The meadow closes first
    // because it uses the same area.
    if (!util::StartsWithNoCase(link, "app://")) {
        m_meadow.CloseIntroAndChat();
        EnsureContent();
        g_platform->loop->SetTimer(Handle(), kTimerRetry, kRetryMs);
        NavigateContent(link);
        return;
    }
    const std::size_t question = link.find('?');
    g_lastLinkText = question == std::string::npos ? std::string() : link.substr(question + 1);
    if (LinkNames(link, "tab/mutable")) {
        ShowMutablePage(g_lastLinkText);
    } else if (LinkNames(link, "tab/meadow")) {
        ShowMeadow(g_lastLinkText);
    }
}

// The link's text is "tabid=<menu>&<rest>": the menu names the tab, the rest is for the page.
void CContentPanel::OnTabLink(std::uint32_t msg, platform::WParam ticket, platform::LParam lParam)
{
    // The full link text is saved in m_restoreText before g_lastLinkText is replaced, so Show can
    // replay it. Example: "tabid=news&x=1" gives menuId "news" and rest "x=1". Text without "&"
    // becomes the whole menu id with an empty rest.
    g_linkTexts.Take(ticket);
    m_restoreMessage = msg;
    m_restoreText = g_lastLinkText;
    const std::string text = g_lastLinkText;
    const std::string afterName = text.size() > kMenuIdStart ? text.substr(kMenuIdStart) : std::string();
    const std::size_t amp = afterName.find('&');
    const std::string menuId = afterName.substr(0, amp);
    const std::string rest = amp == std::string::npos ? std::string() : afterName.substr(amp + 1);
    g_lastLinkText = rest;
    // The tab page reloads for the named menu only when lParam is 1. The replay from Show passes
    // 0.
    if (lParam == 1) {
        m_tabMenu.LoadPage(menuId);
    }
    // The tab menu marks the tab the link chose, whoever sent it, so the listener sees where the page belongs.
    const std::optional<int> item = g_tabMenuItems.IdOf(menuId);
    if (item) {
        m_currentItem = *item;
        g_platform->loop->PostMessage(m_tabMenu.Handle(), webmsg::kHighlightTab, static_cast<platform::WParam>(*item),
                                      0);
    }
    if (msg == webmsg::kTabMutable) {
        g_platform->loop->KillTimer(Handle(), kTimerRetry);
        g_platform->loop->KillTimer(Handle(), kTimerForeignPage);
        ShowMutablePage(rest);
    } else if (msg == webmsg::kTabMeadow) {
        ShowMeadow(rest);
    } else {
        g_platform->loop->KillTimer(Handle(), kTimerRetry);
        g_platform->loop->KillTimer(Handle(), kTimerForeignPage);
        m_meadow.CloseIntroAndChat();
        EnsureContent();
        g_platform->loop->SetTimer(Handle(), kTimerRetry, kRetryMs);
        NavigateContent(rest);
    }
}

void CContentPanel::ShowMutablePage(const std::string& rest)
{
    // Takes the programme on air on the current channel at server time. Without a programme or its
    // page field, the panel stays as it was.
    const auto programme = g_broadcastPlan.CurrentProgram(g_currentChannel, g_serverClock.Now());
    if (!programme || programme->fields[kMutablePageField].empty()) {
        return;
    }
    m_meadow.CloseIntroAndChat();
    EnsureContent();
    g_platform->loop->SetTimer(Handle(), kTimerRetry, kRetryMs);
    std::string address = programme->fields[kMutablePageField];
    if (!rest.empty()) {
        address += (address.find('?') == std::string::npos ? "?" : "&") + rest;
        g_lastLinkText.clear();
    }
    NavigateContent(address);
}

void CContentPanel::ShowMeadow(const std::string& parameters)
{
    CloseContent();
    m_meadow.CloseIntroAndChat();
    m_meadow.OpenIntro(Handle(), ElementRect(kContent));
    // The visit is reported only when the descriptor has this address, and the answer is
    // discarded.
    const std::string& log = g_descriptor.Get("logmeadowtalkurl");
    if (!log.empty()) {
        std::string answer;
        HttpFetch(g_session, (log + "?" + parameters).c_str(), answer, nullptr, true, nullptr);
    }
}

// From the intro's rows and from an accepted invitation: the chat tab is chosen and the chat window goes into the
// room.
void CContentPanel::EnterRoom(platform::WParam ticket)
{
    // A ticket that Take rejects ends here without any change.
    if (!g_linkTexts.Take(ticket)) {
        return;
    }
    const std::string request = g_lastLinkText;
    // The chat tab is marked directly rather than through SelectMenuItem, so no tab link is
    // followed.
    m_currentItem = kChatTabItem;
    g_platform->loop->PostMessage(m_tabMenu.Handle(), webmsg::kHighlightTab, kChatTabItem, 0);
    g_platform->loop->KillTimer(Handle(), kTimerRetry);
    g_platform->loop->KillTimer(Handle(), kTimerForeignPage);
    CloseContent();
    m_meadow.EnterRoom(Handle(), ElementRect(kContent), request);
}

// Made hidden; kNavigated shows it. When it fails, m_content stays null and NavigateContent does
// nothing.
bool CContentPanel::EnsureContent()
{
    if (m_content) {
        return true;
    }
    m_content = std::make_unique<CWebPanel>("BoardWeb");
    platform::WebViewOptions options;
    options.visible = false;
    if (!m_content->Create(Handle(), ElementRect(kContent), Handle(), options)) {
        m_content.reset();
        return false;
    }
    return true;
}

void CContentPanel::NavigateContent(const std::string& address)
{
    if (m_content) {
        m_content->Navigate(address);
    }
}

void CContentPanel::CloseContent()
{
    // Destroys the view, so the next EnsureContent makes a new one.
    m_content.reset();
}
