/*
 * Builds and drives the main window. Run creates the window, OnInitDialog applies the skin,
 * creates the search box, player, child views, tray icon and sliders, starts the list timers and
 * logs in while the window stays hidden. StartServices later fetches the plan and lists, selects
 * the saved channel and opens the scheduled tab. Most work is handed to the parts in m_parts
 * (login, playback, chat, web, popups, service), with state shared through globals such as
 * g_settings, g_loggedIn and g_mainDlg. Messages the dialog does not handle go to the chat, popup
 * and web parts in that order.
 */
#include "program/Tonlet/app/CTonletDlg.h"

#include "program/Tonlet/app/CTonletApp.h"
#include "program/Tonlet/app/MainWindowElements.h"
#include "program/Tonlet/app/ProgramIcon.h"
#include "program/Tonlet/app/TrayMenuModel.h"
#include "program/Tonlet/core/Globals.h"
#include "program/Tonlet/core/ShowMessage.h"
#include "program/Tonlet/core/Texts.h"
#include "program/Tonlet/service/ServiceDescriptor.h"
#include "program/Tonlet/settings/CUserSettings.h"
#include "program/Tonlet/skin/SkinManager.h"
#include "program/Tonlet/skin/SkinMessages.h"
#include "program/Tonlet/skin/WindowDock.h"

using namespace mainwindow;

CTonletDlg::CTonletDlg(const MainWindowParts& parts) : m_parts(parts)
{
    // Publishes this dialog globally; the destructor clears it only if it still points here.
    g_mainDlg = this;
    // Login and playback call back into this dialog until the destructor detaches them with
    // nullptr.
    m_parts.login.Attach(this);
    m_parts.playback.Attach(this);
}

CTonletDlg::~CTonletDlg()
{
    // Chat windows exist only if the window was created, since AttachChat needs the handle.
    if (Handle() != 0) {
        m_parts.chat.ReleaseChatWindows();
        m_parts.chat.DetachChat();
    }
    RemoveTrayIcon();
    m_parts.login.Attach(nullptr);
    m_parts.playback.Attach(nullptr);
    g_hwndMain = 0;
    // A newer dialog may already own the global, so only this dialog's own entry is cleared.
    if (g_mainDlg == this) {
        g_mainDlg = nullptr;
    }
}

int CTonletDlg::Run()
{
    platform::WindowOptions options;
    options.title = texts::kMainWindowTitle.Get();
    // A failed Create or a damaged skin in OnInitDialog makes Run return -1 without running the
    // modal loop.
    if (!Create(options)) {
        return -1;
    }
    if (!OnInitDialog()) {
        return -1;
    }
    // The window shows itself once its services have started.
    return DoModal(false);
}

bool CTonletDlg::OnInitDialog()
{
    Random(2);
    GetWindow()->SetTitle(texts::kMainWindowTitle.Get());
    // Chat is attached only when g_netModuleState is 1; Login applies the same condition to the
    // program list and server rotation.
    if (g_netModuleState == 1) {
        m_parts.chat.AttachChat(Handle());
    }
    if (g_theApp != nullptr) {
        g_hwndMain = Handle();
    }
    // From now on every skinned window shows the hand over its enabled buttons.
    g_skinManager.SetHandCursor(true);

    // m_startWithOnair 1 selects the small layout and anything else the full one; the page always
    // starts at the group page.
    m_kind = g_settings.m_startWithOnair == 1 ? kSmall : kFull;
    m_page = kGroup;
    if (!ApplySkin(g_settings.m_selectedSkinId, m_kind, m_page, kGreen)) {
        return false;
    }
    // The board area is shown only for the full kinds.
    SetBoardArea(IsFullKind(m_kind));

    CreateSearchBox();
    m_parts.playback.CreatePlayer(Handle());
    m_parts.web.CreateChildViews(Handle());
    ColourScrollingText();
    PlaceSearchBox();
    const ProgramIcon icon;
    GetWindow()->SetIcon(icon.Surface());
    // The tray icon can be null; the window then works without a tray, and tray callbacks arrive
    // as kMsgTray.
    m_tray = Loop().CreateTrayIcon();
    if (m_tray) {
        m_tray->Add(Handle(), kMsgTray, icon.Surface(), texts::kMainWindowTitle.Get());
    }

    PutSliders();
    m_parts.playback.SetVolume(g_settings.m_volume);
    SetTransparency(g_settings.m_trans);

    // These list timers fire after 5 s, 3 s and 10 s.
    StartTimer(kTimerBalloonList, 5000);
    StartTimer(kTimerKeywordList, 3000);
    StartTimer(kTimerAdList, 10000);

    g_windowDock.SetLeader(GetWindow());
    RefreshMuteButtons();
    // m_openSidePanel starts true. The full layout with tabs is first switched to plain full, and
    // a failed switch aborts initialisation. The panel opens hidden and prepared.
    if (m_openSidePanel && m_kind != kSmall) {
        if (!m_parts.web.SidePanelExists() || !m_parts.web.SidePanelShown()) {
            if (m_kind == kFullTabs && !SwitchToFull(false)) {
                return false;
            }
            if (m_parts.web.OpenSidePanel()) {
                m_parts.web.PlaceSidePanel();
                m_parts.web.ShowSidePanel(false);
                m_parts.web.PrepareSidePanel();
            }
        }
    }
    CentreOnScreen();
    // Cleared whatever the kind, so a start in the small layout keeps the side panel closed.
    m_openSidePanel = false;

    // The window stays hidden during login; the result of Login is not checked, so initialisation
    // goes on when it fails.
    GetWindow()->Show(false);
    Login();
    StartTimer(kTimerTermsAndStart, 100);

    ResetWindowButtons();
    m_parts.web.ClearProgrammeDisplay();
    StartTimer(kTimerSliders, 100);
    GetWindow()->Show(false);
    return true;
}

void CTonletDlg::StartServices()
{
    GetWindow()->Show(false);
    SizeToBackground();
    GetWindow()->Show(false);

    m_parts.service.FetchBroadcastPlan();
    m_parts.preferences.PlanReservation();
    m_parts.service.FetchChatLists();
    m_parts.service.FetchTabMenuSchedule();
    ShowSearchHint();

    StartTimer(kTimerClock, 1000);
    // Transparency is applied again only when it is below 100 percent.
    if (g_settings.m_trans < 100) {
        SetTransparency(g_settings.m_trans);
    }
    // The selection marks the radio as started only when it really starts a play.
    m_parts.playback.SelectChannel(g_settings.m_channel, true);
    StartTimer(kTimerLoginAd, 1500);
    GetWindow()->Show(true);

    // OnInitDialog clears this flag, so the branch runs only if something such as Logout has set
    // it again since then.
    if (m_openSidePanel) {
        if (!m_parts.web.SidePanelExists() || !m_parts.web.SidePanelShown()) {
            if (m_kind == kFullTabs) {
                SwitchToFull(false);
            }
            if (m_parts.web.OpenSidePanel()) {
                m_parts.web.PlaceSidePanel();
            }
        }
        m_openSidePanel = false;
    }

    GetWindow()->Show(false);
    SelectBoardTab(kTabBoard);
    if (IsFullKind(m_kind)) {
        m_parts.boards.ShowBoardPanel(kTabBoard);
    }
    UpdateViewerIndicators();
    StartTimer(kTimerBlink, 600);
    OpenScheduledTab();
    m_parts.web.ShowSidePanel(false);
    GetWindow()->Show(false);
    RefreshMuteButtons();

    // The windows appear after 200 ms plus 200 ms per step of Random(5).
    StartTimer(kTimerShowWindows, 200 + Random(5) * 200);
    StartTimer(kTimerToday, 3000);
}

bool CTonletDlg::Login()
{
    // A failed login returns false before anything is fetched.
    if (!m_parts.login.Login()) {
        return false;
    }
    if (g_netModuleState == 1) {
        m_parts.service.FetchMyPrograms();
        StartServerRotation();
    }
    return true;
}

// The session ends here whatever the service answers; the windows of the listener go, and the side panel opens
// again after the next login.
void CTonletDlg::Logout()
{
    // The chat timers stop first so no reconnect or rotation fires while the session is being torn
    // down.
    StopTimer(kTimerChatConnect);
    StopTimer(kTimerServerRotation);
    RemoveBufferingDisplay();
    CloseViewer();
    m_parts.web.DestroySidePanel();
    m_openSidePanel = true;
    m_parts.popups.ShowLoginAdWindow(false);
    HideOrMinimise();
    // Playback stops before the logout listening log is sent and the login part logs out.
    PressButton(kBtnStop);
    m_parts.playback.SendLogoutListeningLog();
    m_parts.login.Logout();
    g_loggedIn = false;
    m_parts.chat.DetachChat();
}

void CTonletDlg::StartServerRotation()
{
    // The rotation is sized from the main server list (the true argument). The first connection is
    // made at once, rotation runs every 12 s, and the chat connect timer waits a multiple of two
    // minutes.
    m_rotation.Start(m_parts.chat.ServerListSize(true));
    m_parts.chat.ConnectChat(true);
    StartTimer(kTimerServerRotation, 12000);
    StartTimer(kTimerChatConnect, Random(5) * 120000);
}

void CTonletDlg::RemoveTrayIcon()
{
    if (m_tray) {
        m_tray->Remove();
    }
}

void CTonletDlg::ShowTrayMenu()
{
    // The menu is built from a fresh snapshot on each call, so its entries always match the
    // current state.
    TrayMenuModel::State state;
    state.loggedIn = g_loggedIn;
    state.playStarted = m_playStarted;
    state.viewerOpen = m_parts.viewer.ViewerExists();
    state.onDemandLoaded = m_parts.viewer.IsOnDemandLoaded();
    state.onTop = g_settings.m_onTop == 1;
    state.mainWindowVisible = IsVisible();
    state.testAd = g_testAd;
    Loop().TrackPopupMenu(Handle(), TrayMenuModel::Build(state));
}

platform::LResult CTonletDlg::OnDialogMessage(std::uint32_t msg, platform::WParam wParam, platform::LParam lParam)
{
    switch (msg) {
    case platform::kMsgTimer:
        OnTimer(static_cast<std::uint32_t>(wParam));
        return 0;
    case WM_SKIN_BUTTON:
        OnSkinButton(static_cast<int>(wParam), lParam);
        return 0;
    case WM_SKIN_SLIDER:
        // Both volume sliders write the same setting; transparency is applied and remembered but
        // not stored in g_settings here.
        if (wParam == kVolume || wParam == kMiniVolume) {
            g_settings.m_volume = static_cast<int>(lParam);
            m_lastVolume = g_settings.m_volume;
            m_parts.playback.SetVolume(g_settings.m_volume);
        } else if (wParam == kTransparency) {
            m_lastTransparency = static_cast<int>(lParam);
            SetTransparency(static_cast<int>(lParam));
        }
        return 0;
    case kMsgSearchClick:
        OnSearchClick();
        return 0;
    case kMsgTray:
        OnTrayCallback(lParam);
        return 0;
    case platform::kMsgRButtonUp:
        ShowTrayMenu();
        return 0;
    // Closing only hides or minimises the window; the program ends through the application's exit
    // command.
    case platform::kMsgClose:
        HideOrMinimise();
        return 0;
    case platform::kMsgRestored:
        OnTrayLeftClick();
        return 0;
    case platform::kMsgKeyDown:
        if (wParam == platform::kKeyEscape) {
            OnEscape();
        } else if (wParam == platform::kKeyReturn) {
            PressButton(kBtnSearch);
        }
        return 0;
    case platform::kMsgCommand:
        // Search box notifications are handled here; every other command, including tray menu
        // entries, goes to the application object.
        if (platform::CommandId(wParam) == kSearchBoxId) {
            OnSearchBoxInput(platform::CommandCode(wParam));
            return 0;
        }
        if (g_theApp != nullptr) {
            g_theApp->OnCommand(static_cast<int>(wParam));
        }
        return 0;
    case kMsgDelayedPlay:
        OnDelayedPlay(lParam);
        return 0;
    case kMsgScrollStart:
        // The text holds still for two seconds.
        StopTimer(kTimerScrollRepaint);
        StartTimer(kTimerScrollStart, 2000);
        return 0;
    case kMsgScrollRepaint:
        // Each repaint message advances the notice and rearms a 32 ms timer.
        StopTimer(kTimerScrollRepaint);
        m_parts.popups.NextNotice();
        StartTimer(kTimerScrollRepaint, 32);
        return 0;
    case kMsgBuffering:
        ShowBufferingDisplay(static_cast<int>(wParam));
        return 0;
    case kMsgBufferingDone:
        OnPlaySettled();
        return 0;
    case kMsgLogout:
        Logout();
        return 0;
    case kMsgMiniViewer:
        SwitchToMiniViewer();
        return 0;
    case kMsgViewerInside:
        ShowViewerInside(false);
        return 0;
    case kMsgTabUpEnabled:
    case kMsgTabUpDisabled:
    case kMsgTabDownEnabled:
    case kMsgTabDownDisabled:
        OnTabArrow(msg);
        return 0;
    case kMsgEnterRoom:
        OnRoomInvitation(wParam);
        return 0;
    case kMsgChatLoginAccepted:
        // Once the chat server accepts the login, rotation stops and the rotation object records
        // the acceptance.
        StopTimer(kTimerServerRotation);
        m_rotation.Accepted();
        return 0;
    case kMsgChatDuplicateLogin:
        // Both chat timers stop before the modal message box, so no reconnect runs while it is
        // open; the listener is then logged out.
        StopTimer(kTimerChatConnect);
        StopTimer(kTimerServerRotation);
        ShowMessage(texts::kDuplicateLogin, platform::MessageBoxButtons::Ok);
        Logout();
        return 0;
    case kMsgViewerCloseLink:
        // The delayed play is posted with lParam 0, and only while the time machine is playing.
        if (m_parts.timeMachine.IsTimeMachinePlaying()) {
            Loop().PostMessage(Handle(), kMsgDelayedPlay, 0, 0);
        }
        return 0;
    default:
        // kMsgTabLinkFirst to kMsgTabLinkLast is an inclusive range of three messages.
        if (msg >= kMsgTabLinkFirst && msg <= kMsgTabLinkLast) {
            OnTabLink(msg, wParam, lParam);
            return 0;
        }
        // Short-circuit order: the first part that accepts the message stops the search, and the
        // result is 1 when any part took it.
        const bool taken = m_parts.chat.OnMainWindowMessage(msg, wParam, lParam) ||
                           m_parts.popups.OnMainWindowMessage(msg, wParam, lParam) ||
                           m_parts.web.OnMainWindowMessage(msg, wParam, lParam);
        return taken ? 1 : 0;
    }
}

void CTonletDlg::OnMoved()
{
    m_parts.popups.FollowMainWindow();
}

void CTonletDlg::OnTrayCallback(platform::LParam mouseMessage)
{
    // lParam carries the mouse message that happened on the tray icon.
    if (mouseMessage == platform::kMsgRButtonUp) {
        ShowTrayMenu();
        return;
    }
    if (mouseMessage == platform::kMsgLButtonUp) {
        OnTrayLeftClick();
    }
}

// The tray's left click, and the window restored from the task bar where there is no tray.
void CTonletDlg::OnTrayLeftClick()
{
    // An open surprise ad gets the menu. A logged-out listener gets a posted login command, which
    // reaches the application through kMsgCommand. A logged-in listener sees the windows only when
    // there is no agreement page or the agreement was given; otherwise nothing happens.
    if (m_parts.popups.IsSurpriseAdOpen()) {
        ShowTrayMenu();
    } else if (!g_loggedIn) {
        Loop().PostMessage(Handle(), platform::kMsgCommand, TrayMenuModel::kCmdLogin, 0);
    } else if (g_descriptor.Get("agreementurl").empty() || g_agreementGiven) {
        ShowAllWindows();
    }
}

void CTonletDlg::OnEscape()
{
    // With the hot mute key set to 1, Escape mutes the sound and then hides the window.
    if (g_settings.m_hotMuteKey == 1) {
        m_muted = true;
        RefreshMuteButtons();
        m_parts.playback.SetMute(true);
    }
    HideToTray();
}

void CTonletDlg::OnTabArrow(std::uint32_t msg)
{
    // One message carries both direction and state: for example kMsgTabDownDisabled gives up false
    // and enabled false, so kTabMenuDown is drawn disabled.
    const bool up = msg == kMsgTabUpEnabled || msg == kMsgTabUpDisabled;
    const bool enabled = msg == kMsgTabUpEnabled || msg == kMsgTabDownEnabled;
    g_skinManager.SetButtonState(up ? kTabMenuUp : kTabMenuDown, enabled ? SkinButton::kNormal : SkinButton::kDisabled,
                                 m_kind);
    GetWindow()->Invalidate();
}

// The side panel gets the link half a second after it is sure to exist, with lParam 1: the tab menu then loads
// the page of that tab too.
void CTonletDlg::OnTabLink(std::uint32_t msg, platform::WParam wParam, platform::LParam)
{
    if (!m_parts.web.SidePanelShown()) {
        if (m_kind == kFullTabs) {
            SwitchToFull(false);
        }
        m_parts.web.OpenSidePanel();
        m_parts.web.PlaceSidePanel();
    }
    // Links queue up, and the relay timer is started again on each one.
    m_pendingTabLinks.push_back({msg, wParam});
    StartTimer(kTimerTabLinkRelay, 500);
}

// An accepted invitation: the side panel shows its chat tab and takes the request ("<who>&<room key>") on to the
// chat window.
void CTonletDlg::OnRoomInvitation(platform::WParam ticket)
{
    ShowAllWindows();
    if (!m_parts.web.SidePanelShown()) {
        if (m_kind == kFullTabs) {
            SwitchToFull(false);
        }
        // If the panel cannot be opened, the invitation is dropped.
        if (!m_parts.web.OpenSidePanel()) {
            return;
        }
        m_parts.web.PlaceSidePanel();
        m_parts.web.ShowSidePanel(true);
    }
    m_parts.web.PostToSidePanel(kMsgEnterRoom, ticket, 0);
}

void CTonletDlg::RelayTabLinks()
{
    // Stopping the timer makes the relay run once. Swapping out the queue first means links queued
    // while posting wait for the next relay.
    StopTimer(kTimerTabLinkRelay);
    std::vector<PendingTabLink> links;
    links.swap(m_pendingTabLinks);
    for (const PendingTabLink& link : links) {
        m_parts.web.PostToSidePanel(link.msg, link.wParam, 1);
    }
}

void CTonletDlg::OpenScheduledTab()
{
    // Without a side panel nothing opens; an empty scheduled link falls back to kDefaultTabLink.
    if (!m_parts.web.SidePanelExists()) {
        return;
    }
    const std::string link = m_parts.service.ScheduledTabLink();
    m_parts.web.OpenSidePanelTab(link.empty() ? std::string(kDefaultTabLink) : link);
    m_parts.web.ShowSidePanel(true);
}
