#include "program/Tonlet/app/CTonletDlg.h"

#include <algorithm>
#include <cmath>

#include "Lib/util/Util.h"
#include "program/Tonlet/app/CTonletApp.h"
#include "program/Tonlet/core/FormEncode.h"
#include "program/Tonlet/core/Globals.h"
#include "program/Tonlet/app/ProgramIcon.h"
#include "program/Tonlet/core/ShowMessage.h"
#include "program/Tonlet/skin/SkinManager.h"
#include "program/Tonlet/skin/SkinMessages.h"
#include "program/Tonlet/core/Texts.h"
#include "program/Tonlet/app/TrayMenuModel.h"
#include "program/Tonlet/skin/WindowDock.h"
#include "program/Tonlet/settings/CUserSettings.h"
#include "program/Tonlet/service/ServiceDescriptor.h"

namespace {

// Skin elements of the main window's layouts.
enum Element {
    kSkin = 5001,
    kPlay = 5002,
    kStop = 5003,
    kMuteOn = 5004,
    kMuteOff = 5005,
    kLarkFm = 5008,
    kPulseFm = 5009,
    kMiniButton = 5010,
    kHidden = 5011,
    kTextSearch = 5017,
    kSearch = 5018,
    kHelp = 5019,
    kVolume = 5021,
    kStory = 5023,
    kSongList = 5024,
    kLink1 = 5025,
    kLink3 = 5027,
    kCloseContent = 5028,
    kOpenContent = 5029,
    kMarquee = 5030,
    kTimePlay = 5031,
    kRecord = 5032,
    kLarkFmTv = 5033,
    kPulseFmTv = 5034,
    kObkTv = 5035,
    kSmallSkin = 5036,
    kOpenBoard = 5037,
    kCloseBoard = 5038,
    kTabSkin = 5040,
    kTabBoard = 5041,
    kTabVoice = 5042,
    kViewRadio = 5043,
    kTitleText = 5044,
    kTabMenuDown = 5046,
    kTabMenuUp = 5047,
    kViewTv = 5048,
    kTransparency = 5051,
    kTitleText2 = 5056,
    kTitleTextColour = 5057,
    kTabMy = 5059,
    kTabMemo = 5060,
    kTabGift = 5061,
    kTimePlayLive = 5065,
    kBufferingElement = 5058,
    kZizaredeTv = 5066,
    kMiniSkin = 5221,
    kMiniPlay = 5222,
    kMiniStop = 5223,
    kMiniMuteOn = 5224,
    kMiniMuteOff = 5225,
    kMiniLarkFm = 5228,
    kMiniPulseFm = 5229,
    kMiniObkTv = 5232,
    kMiniDefault = 5233,
    kMiniHidden = 5234,
    kMiniHelp = 5235,
    kMiniBuffering = 5239,
    kMiniVolume = 5236,
    kMvSkin = 5281,
    kMvWeb = 5283,
    kMvLarkFm = 5284,
    kMvPulseFm = 5285,
    kMvObkTv = 5286,
    kMvLarkFmTv = 5287,
    kMvPulseFmTv = 5288,
    kTabMenuFirst = 5501,
    kTabMenuLast = 5530,
};

constexpr int kGroup = 11;
constexpr int kBufferingId = 1100;
constexpr int kMiniGroup = 12;
constexpr std::uint32_t kGreen = 0x00FF00;
constexpr int kOpaque = 255;
// Title links make their button carry these values, so a click knows there is a link behind it.
constexpr int kTitleLinkValue = 101;
constexpr int kSecondLinkValue = 102;
constexpr platform::LParam kHideWritingControls = 222;

constexpr const char* kLarkFm_ = "LarkFM";
constexpr const char* kPulseFm_ = "PulseFM";
constexpr const char* kObkTv_ = "OBKTV";
constexpr const char* kZizarede = "ZIZArede";
constexpr const char* kNoLink = "app://none";
constexpr const char* kDefaultTabLink = "app://tab/meadow/?tabid=ID_T_Menu03&";
constexpr const char* kBrowserTarget = "OBKVelomira";
constexpr const char* kNewBrowser = "_BLANK";

// The programme-wide random of the main window: 0 .. n - 1, or floor for a draw of 0 or when n is at most 1.
std::uint32_t Random(std::uint32_t n, std::uint32_t floor = 0)
{
    if (n <= 1) {
        return floor;
    }
    const std::uint32_t draw = g_platform->random->Next(n);
    return draw == 0 ? floor : draw;
}

platform::MessageLoop& Loop()
{
    return *g_platform->loop;
}

bool IsFullKind(int kind)
{
    return kind == CTonletDlg::kFull || kind == CTonletDlg::kFullTabs;
}

bool HasPlayerArea(int kind)
{
    return IsFullKind(kind) || kind == CTonletDlg::kSmall;
}

int BackgroundOf(int kind)
{
    switch (kind) {
    case CTonletDlg::kSmall:
        return kSmallSkin;
    case CTonletDlg::kFull:
        return kSkin;
    case CTonletDlg::kMini:
        return kMiniSkin;
    case CTonletDlg::kMiniViewer:
        return kMvSkin;
    default:
        return kTabSkin;
    }
}

const char* WinKindOf(int kind)
{
    switch (kind) {
    case CTonletDlg::kSmall:
        return "smallmain";
    case CTonletDlg::kMini:
        return "mini";
    case CTonletDlg::kMiniViewer:
        return "miniviewer";
    default:
        return "full";
    }
}

// A colour the skin gives by an element's rectangle: red the left, green the top, blue the width, one byte each.
std::uint32_t ColourOfElement(int element)
{
    platform::Rect rect;
    if (!g_skinManager.GetElementRect(element, rect, 0)) {
        return 0;
    }
    return (static_cast<std::uint32_t>(rect.x & 0xFF) << 16) | (static_cast<std::uint32_t>(rect.y & 0xFF) << 8) |
           static_cast<std::uint32_t>(rect.width & 0xFF);
}

// The fourteen-digit server time's hour, minute and second as seconds of the day; nothing when unreadable.
std::optional<int> SecondOfDay(const std::string& stamp)
{
    if (stamp.size() < 14) {
        return std::nullopt;
    }
    const std::string hms = stamp.substr(8, 6);
    if (!std::all_of(hms.begin(), hms.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    return std::stoi(hms.substr(0, 2)) * 3600 + std::stoi(hms.substr(2, 2)) * 60 + std::stoi(hms.substr(4, 2));
}

}  // namespace

CTonletDlg::CTonletDlg(const MainWindowParts& parts) : m_parts(parts)
{
    g_mainDlg = this;
    m_parts.login.Attach(this);
    m_parts.playback.Attach(this);
}

CTonletDlg::~CTonletDlg()
{
    if (Handle() != 0) {
        m_parts.chat.ReleaseChatWindows();
        m_parts.chat.DetachChat();
    }
    RemoveTrayIcon();
    m_parts.login.Attach(nullptr);
    m_parts.playback.Attach(nullptr);
    g_hwndMain = 0;
    if (g_mainDlg == this) {
        g_mainDlg = nullptr;
    }
}

int CTonletDlg::Run()
{
    platform::WindowOptions options;
    options.title = texts::kMainWindowTitle.Get();
    if (!Create(options)) {
        return -1;
    }
    if (!OnInitDialog()) {
        return -1;
    }
    return DoModal();
}

bool CTonletDlg::OnInitDialog()
{
    Random(2);
    GetWindow()->SetTitle(texts::kMainWindowTitle.Get());
    if (g_netModuleState == 1) {
        m_parts.chat.AttachChat(Handle());
    }
    if (g_theApp != nullptr) {
        g_hwndMain = Handle();
    }

    m_kind = g_settings.m_startWithOnair == 1 ? kSmall : kFull;
    m_page = kGroup;
    if (!ApplySkin(g_settings.m_selectedSkinId, m_kind, m_page, kGreen)) {
        return false;
    }
    SetBoardArea(IsFullKind(m_kind));

    CreateSearchBox();
    m_parts.playback.CreatePlayer(Handle());
    m_parts.web.CreateChildViews(Handle());
    PlaceSearchBox();
    const ProgramIcon icon;
    GetWindow()->SetIcon(icon.Surface());
    m_tray = Loop().CreateTrayIcon();
    if (m_tray) {
        m_tray->Add(Handle(), kMsgTray, icon.Surface(), texts::kMainWindowTitle.Get());
    }

    PutSliders();
    m_parts.playback.SetVolume(g_settings.m_volume);
    SetTransparency(g_settings.m_trans);

    StartTimer(kTimerBalloonList, 5000);
    StartTimer(kTimerKeywordList, 3000);
    StartTimer(kTimerAdList, 10000);

    g_windowDock.SetLeader(GetWindow());
    RefreshMuteButtons();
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

    GetWindow()->Show(false);
    Login();
    StartTimer(kTimerTermsAndStart, 100);

    ResetWindowButtons();
    m_parts.web.ClearProgrammeDisplay();
    StartTimer(kTimerSliders, 100);
    GetWindow()->Show(false);
    return true;
}

// --- Layouts -------------------------------------------------------------------------------------------------

bool CTonletDlg::LoadLayout(int kind)
{
    StopTimer(kTimerSliders);
    if (kind == kMini || kind == kSmall || kind == kMiniViewer) {
        m_parts.boards.HideBoardPanels();
        m_parts.web.ShowSidePanel(false);
    }
    m_tabStrip.reset();
    m_kind = kind;
    m_page = kind == kMini ? kMiniGroup : kGroup;
    g_settings.m_winKind = WinKindOf(kind);
    if (!ApplySkin(g_settings.m_selectedSkinId, m_kind, m_page, kGreen)) {
        return false;
    }
    SetBoardArea(IsFullKind(kind));
    PutSliders();
    SetTransparency(g_settings.m_trans);
    UpdateChannelButtons(g_currentChannel, g_viewerMode);
    PlaceSearchBox();
    StartTimer(kTimerSliders, 100);
    GetWindow()->Invalidate();
    return true;
}

bool CTonletDlg::SwitchToFull(bool withTabStrip)
{
    if (!LoadLayout(withTabStrip ? kFullTabs : kFull)) {
        return false;
    }
    if (m_kind == kFullTabs) {
        platform::Rect row;
        const int rowHeight = g_skinManager.GetElementRect(kTabMenuFirst, row, 0) ? row.height : 0;
        m_tabStrip = std::make_unique<TabStrip>(m_parts.web.TabMenuItemCount(), rowHeight);
        Loop().PostMessage(Handle(), m_tabStrip->DownEnabled() ? kMsgTabDownEnabled : kMsgTabDownDisabled, 0, 0);
        Loop().PostMessage(Handle(), kMsgTabUpDisabled, 0, 0);
    }
    RefreshMuteButtons();
    KeepOnScreen(false);
    if (g_viewerMode && m_parts.viewer.ViewerExists()) {
        ShowElementsUnderViewer(false);
    }
    m_parts.popups.ShowScrollingText(true);
    SetTitleTexts(std::nullopt, std::nullopt);
    m_parts.web.PlaceSidePanel();
    return true;
}

bool CTonletDlg::SwitchToSmall()
{
    m_parts.boards.HideBoardPanels();
    if (!LoadLayout(kSmall)) {
        return false;
    }
    RefreshMuteButtons();
    m_parts.popups.ShowScrollingText(true);
    SetTitleTexts(std::nullopt, std::nullopt);
    SelectBoardTab(-1);
    return true;
}

bool CTonletDlg::SwitchToMini()
{
    if (!SwitchToFull(false)) {
        return false;
    }
    m_parts.boards.HideBoardPanels();
    m_parts.web.DestroySidePanel();
    if (m_parts.viewer.ViewerExists()) {
        g_viewerMode = false;
        m_parts.viewer.ReleaseOnDemand();
        PressChannelButton(g_currentChannel == kLarkFm_ ? kLarkFm_ : kPulseFm_);
    }
    if (!LoadLayout(kMini)) {
        return false;
    }
    RefreshMuteButtons();
    m_parts.popups.ShowScrollingText(false);
    SetTopMost(g_settings.m_onTop == 1);
    return true;
}

bool CTonletDlg::SwitchToMiniViewer()
{
    if (m_kind == kMiniViewer || !g_viewerMode || !m_parts.viewer.ViewerExists()) {
        return false;
    }
    m_parts.boards.HideBoardPanels();
    m_parts.web.DestroySidePanel();
    SetAlpha(kOpaque);
    if (!LoadLayout(kMiniViewer)) {
        return false;
    }
    m_parts.viewer.SetViewerSkin(17);
    m_parts.viewer.PlaceViewer(kMvWeb);
    PutSliders();
    m_parts.popups.ShowScrollingText(false);
    return true;
}

bool CTonletDlg::OnSkinChanged()
{
    SetAlpha(kOpaque);
    bool loaded = true;
    if (IsFullKind(m_kind)) {
        loaded = SwitchToFull(!m_parts.web.SidePanelShown());
        m_parts.boards.ReloadBoardSkins();
        SetBoardArea(true);
        m_parts.web.PlaceSidePanel();
    } else if (m_kind == kSmall) {
        loaded = SwitchToSmall();
    } else if (m_kind == kMiniViewer) {
        // Switching to the mini viewer does nothing while it is shown already; the new skin must still load.
        loaded = LoadLayout(kMiniViewer);
        if (loaded) {
            m_parts.viewer.SetViewerSkin(17);
            m_parts.viewer.PlaceViewer(kMvWeb);
        }
    } else {
        loaded = SwitchToMini();
    }
    if (!loaded) {
        return false;
    }
    m_parts.web.ReloadSidePanelSkin();
    m_parts.web.PlaceChildViews(m_boardArea);
    if (g_viewerMode && m_parts.viewer.ViewerExists()) {
        ShowElementsUnderViewer(false);
    }
    SetTransparency(g_settings.m_trans);
    m_parts.boards.RestoreBoardTabHighlight();
    SelectBoardTab(0);
    const bool replaying = m_parts.timeMachine.IsTimeMachinePlaying();
    const int liveState = replaying ? SkinButton::kDisabled : SkinButton::kNormal;
    g_skinManager.SetButtonState(kPlay, liveState, 0);
    g_skinManager.SetButtonState(kStop, liveState, 0);
    g_skinManager.SetButtonState(kTimePlayLive, replaying ? SkinButton::kNormal : SkinButton::kDisabled, 0);
    g_skinManager.SetButtonState(kTimePlay, SkinButton::kNormal, 0);
    GetWindow()->Invalidate();
    return true;
}

void CTonletDlg::SizeToBackground()
{
    platform::Rect background;
    if (!g_skinManager.GetElementRect(BackgroundOf(m_kind), background, m_kind)) {
        return;
    }
    platform::Rect bounds = GetWindow()->Bounds();
    bounds.width = background.width;
    bounds.height = background.height;
    GetWindow()->SetBounds(bounds);
}

void CTonletDlg::SetBoardArea(bool shown)
{
    m_boardArea = shown;
    g_skinManager.ShowButton(kOpenBoard, !shown, m_kind);
    g_skinManager.ShowButton(kCloseBoard, shown, m_kind);
    m_parts.web.PlaceChildViews(shown);
}

int CTonletDlg::VolumeSlider() const
{
    return m_kind == kMini ? kMiniVolume : kVolume;
}

void CTonletDlg::PutSliders()
{
    g_skinManager.SetSliderPos(VolumeSlider(), g_settings.m_volume, m_kind);
    g_skinManager.SetSliderPos(kTransparency, g_settings.m_trans, m_kind);
    m_lastVolume = g_settings.m_volume;
    m_lastTransparency = g_settings.m_trans;
}

void CTonletDlg::RefreshMuteButtons()
{
    const bool mini = m_kind == kMini;
    g_skinManager.ShowButton(mini ? kMiniMuteOn : kMuteOn, m_muted, m_kind);
    g_skinManager.ShowButton(mini ? kMiniMuteOff : kMuteOff, !m_muted, m_kind);
    if (GetWindow() != nullptr) {
        GetWindow()->Invalidate();
    }
}

void CTonletDlg::SetMuted(bool muted)
{
    m_muted = muted;
    RefreshMuteButtons();
    m_parts.playback.SetMute(muted);
}

void CTonletDlg::CreateSearchBox()
{
    platform::ControlOptions options;
    options.byteLimit = kSearchBytes;
    options.visible = false;
    m_searchBox = Loop().CreateControl(Handle(), platform::ControlKind::Edit, kSearchBoxId, {}, options);
}

void CTonletDlg::PlaceSearchBox()
{
    if (!m_searchBox) {
        return;
    }
    platform::Rect rect;
    const bool shown = HasPlayerArea(m_kind) && g_skinManager.GetElementRect(kTextSearch, rect, m_kind);
    if (shown) {
        m_searchBox->SetBounds({rect.x + 2, rect.y + 2, rect.width - 4, rect.height - 6});
    }
    m_searchBox->Show(shown);
}

void CTonletDlg::ShowElementsUnderViewer(bool shown)
{
    if (!shown) {
        SetAlpha(kOpaque);
    }
    for (int element : {kTitleText, kTitleText2, kOpenBoard, kCloseBoard, kTimePlay, kPlay, kRecord, kStop, kMuteOn,
                        kMuteOff, kTabBoard, kTabVoice, kSearch}) {
        g_skinManager.ShowButton(element, shown, m_kind);
    }
    g_skinManager.ShowSlider(kVolume, shown, m_kind);
    if (m_searchBox) {
        m_searchBox->Show(shown && HasPlayerArea(m_kind));
    }
    m_parts.popups.ShowScrollingText(shown);
    m_parts.boards.ShowWritingControls(shown);
    if (shown) {
        RefreshMuteButtons();
        SetBoardArea(m_boardArea);
    }
    GetWindow()->Invalidate();
}

// --- Window operations ---------------------------------------------------------------------------------------

void CTonletDlg::SetTransparency(int percent)
{
    g_settings.m_trans = percent;
    m_parts.web.SidePanelTransparency(percent);
    const int applied = m_parts.viewer.ViewerExists() ? 100 : percent;
    if (applied > 98) {
        SetAlpha(kOpaque);
        return;
    }
    SetAlphaKey(kGreen, 30 + applied * 225 / 100);
}

void CTonletDlg::SetTopMost(bool on)
{
    CSkinDialog::SetTopMost(on);
    m_parts.web.SidePanelTopMost(on);
    GetWindow()->Show(true);
}

void CTonletDlg::KeepOnScreen(bool force)
{
    platform::Rect work = Loop().WorkArea();
    platform::Rect bounds = GetWindow()->Bounds();
    if (force || bounds.x + bounds.width > work.x + work.width) {
        SetAlpha(kOpaque);
        SetTransparency(g_settings.m_trans);
        bounds.x = work.x + (work.width - bounds.width) / 2;
    }
    if (force || bounds.y + bounds.height > work.y + work.height) {
        bounds.y = work.y + (work.height - bounds.height) / 2;
    }
    GetWindow()->SetBounds(bounds);
}

// The main window and the side panel beside it are centred together, within the part of the screen that panels
// leave free.
void CTonletDlg::CentreOnScreen()
{
    const platform::Rect work = Loop().WorkArea();
    platform::Rect bounds = GetWindow()->Bounds();
    bounds.x = work.x + (work.width - bounds.width - m_parts.web.SidePanelWidth()) / 2;
    bounds.y = work.y + (work.height - bounds.height) / 2;
    GetWindow()->SetBounds(bounds);
    m_parts.web.PlaceSidePanel();
}

bool CTonletDlg::IsVisible() const
{
    return GetWindow() != nullptr && GetWindow()->IsVisible() && !GetWindow()->IsMinimized();
}

void CTonletDlg::HideToTray()
{
    // Without a notification area, a hidden window could not be brought back: it goes to the task bar instead.
    if (m_tray && m_tray->IsShown() && !m_tray->IsEmbedded()) {
        GetWindow()->Show(true);
        GetWindow()->Minimize();
    } else {
        GetWindow()->Show(false);
    }
    g_skinManager.SetButtonState(kHidden, SkinButton::kNormal, 0);
    m_parts.viewer.ShowViewer(false);
    m_parts.boards.HideBoardPanels();
    m_parts.web.ShowSidePanel(false);
    m_parts.preferences.ShowModalDialog(false);
    m_parts.popups.ShowLoginAdWindow(false);
}

void CTonletDlg::ResetWindowButtons()
{
    for (int element : {kMiniButton, kHidden, kOpenContent, kSearch}) {
        g_skinManager.SetButtonState(element, SkinButton::kNormal, 0);
    }
}

void CTonletDlg::ShowAllWindows()
{
    if (!g_loggedIn) {
        return;
    }
    ResetWindowButtons();
    GetWindow()->Show(true);
    GetWindow()->Raise();
    if (m_parts.viewer.ViewerExists()) {
        m_parts.viewer.ShowViewer(true);
    } else if (IsFullKind(m_kind)) {
        m_parts.boards.ShowBoardPanel(0);
    }
    if (m_parts.web.SidePanelHoldsChat()) {
        m_parts.web.ShowSidePanel(true);
    }
    if (m_parts.popups.LoginAdWindowExists()) {
        m_parts.popups.ShowLoginAdWindow(true);
    } else {
        StartTimer(kTimerLoginAd, 500);
    }
    m_parts.preferences.ShowModalDialog(true);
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
    if (g_settings.m_trans < 100) {
        SetTransparency(g_settings.m_trans);
    }
    // The selection marks the radio as started only when it really starts a play.
    m_parts.playback.SelectChannel(g_settings.m_channel, true);
    StartTimer(kTimerLoginAd, 1500);
    GetWindow()->Show(true);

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

    StartTimer(kTimerShowWindows, 200 + Random(5) * 200);
    StartTimer(kTimerToday, 3000);
}

void CTonletDlg::SetTitleTexts(const std::optional<TitleText>& title, const std::optional<TitleText>& second)
{
    if (title) {
        m_title = *title;
    }
    if (second) {
        m_second = *second;
    }
    const std::uint32_t colour = ColourOfElement(kTitleTextColour);
    static const util::Cp949Literal kFace("돋움");
    const auto put = [&](int element, const TitleText& text, int linkValue) {
        g_skinManager.SetButtonFont(element, 85, kFace.Get(), 0);
        g_skinManager.SetButtonColours(element, colour, kGreen, colour, true, 0);
        g_skinManager.SetButtonText(element, text.text, true, 0);
        g_skinManager.SetButtonValue(element, text.link.empty() ? 0 : linkValue, 0);
    };
    put(kTitleText, m_title, kTitleLinkValue);
    put(kTitleText2, m_second, kSecondLinkValue);
    if (GetWindow() != nullptr) {
        GetWindow()->Invalidate();
    }
}

void CTonletDlg::ShowSearchHint()
{
    m_hintShown = true;
    if (m_searchBox) {
        m_searchBox->SetText(g_descriptor.Get("search.keyword"));
    }
}

void CTonletDlg::UpdateChannelButtons(const std::string& channel, bool viewer)
{
    struct Buttons {
        int lark;
        int larkViewer;
        int pulse;
        int pulseViewer;
        int tv;
        int zizarede;
    };
    Buttons buttons{kLarkFm, kLarkFmTv, kPulseFm, kPulseFmTv, kObkTv, kZizaredeTv};
    if (m_kind == kMini) {
        // The mini bar has no viewer buttons; its television button is the one that opens the viewer.
        buttons = {kMiniLarkFm, kMiniLarkFm, kMiniPulseFm, kMiniPulseFm, kObkTv, 0};
    } else if (m_kind == kMiniViewer) {
        buttons = {kMvLarkFm, kMvLarkFmTv, kMvPulseFm, kMvPulseFmTv, kMvObkTv, 0};
    }
    for (int element : {buttons.lark, buttons.larkViewer, buttons.pulse, buttons.pulseViewer, buttons.tv,
                        buttons.zizarede}) {
        if (element != 0) {
            g_skinManager.SetButtonState(element, SkinButton::kNormal, m_kind);
        }
    }
    int selected = 0;
    if (channel == kLarkFm_) {
        selected = viewer ? buttons.larkViewer : buttons.lark;
    } else if (channel == kPulseFm_) {
        selected = viewer ? buttons.pulseViewer : buttons.pulse;
    } else if (channel == kObkTv_) {
        selected = buttons.tv;
    } else if (channel == kZizarede) {
        selected = buttons.zizarede;
    }
    if (selected != 0) {
        g_skinManager.SetButtonState(selected, SkinButton::kSelected, m_kind);
    }
}

void CTonletDlg::UpdateViewerIndicators()
{
    m_blinkLit = false;
    struct Indicator {
        const char* channel;
        int element;
        bool* blink;
    };
    const Indicator indicators[] = {
        {kLarkFm_, kLarkFmTv, &m_blinkLark}, {kPulseFm_, kPulseFmTv, &m_blinkPulse}, {kZizarede, kZizaredeTv, &m_blinkDmb}};
    for (const Indicator& indicator : indicators) {
        const std::optional<bool> onAir = m_parts.service.VisibleRadioOnAir(indicator.channel);
        if (!onAir) {
            continue;
        }
        *indicator.blink = *onAir;
        const bool watched = g_currentChannel == indicator.channel && g_viewerMode && m_parts.viewer.ViewerExists();
        const int state = (*onAir || watched) ? SkinButton::kSelected : SkinButton::kNormal;
        g_skinManager.SetButtonState(indicator.element, state, 0);
    }
}

void CTonletDlg::SelectBoardTab(int element)
{
    if (element != 0) {
        g_selectedBoardTab = element;
    }
    for (int tab : {kTabBoard, kTabVoice, kTabMy, kTabMemo, kTabGift}) {
        g_skinManager.SetButtonState(tab, tab == g_selectedBoardTab ? SkinButton::kSelected : SkinButton::kNormal, 0);
    }
}

void CTonletDlg::OpenScheduledTab()
{
    if (!m_parts.web.SidePanelExists()) {
        return;
    }
    const std::string link = m_parts.service.ScheduledTabLink();
    m_parts.web.OpenSidePanelTab(link.empty() ? std::string(kDefaultTabLink) : link);
    m_parts.web.ShowSidePanel(true);
}

void CTonletDlg::StartListeningCount()
{
    StopTimer(kTimerListening);
    const std::uint32_t seconds = m_listening.Start(g_platform->clock->NowMs() / 1000);
    StartTimer(kTimerListening, seconds * 1000);
}

void CTonletDlg::StopListeningCount()
{
    StopTimer(kTimerListening);
    m_listening.Stop(g_platform->clock->NowMs() / 1000);
}

bool CTonletDlg::Login()
{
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
    StopTimer(kTimerChatConnect);
    StopTimer(kTimerServerRotation);
    RemoveBufferingDisplay();
    CloseViewer();
    m_parts.web.DestroySidePanel();
    m_openSidePanel = true;
    m_parts.popups.ShowLoginAdWindow(false);
    GetWindow()->Show(false);
    PressButton(kBtnStop);
    m_parts.playback.SendLogoutListeningLog();
    m_parts.login.Logout();
    g_loggedIn = false;
    m_parts.chat.DetachChat();
}

// The percentage sits on the skin's element for it; it never covers an open dialog of the program.
void CTonletDlg::ShowBufferingDisplay(int percent)
{
    if (m_parts.preferences.IsModalDialogOpen() || !IsVisible()) {
        return;
    }
    if (!m_bufferingDisplay) {
        platform::Rect rect;
        if (!g_skinManager.GetElementRect(m_kind == kMini ? kMiniBuffering : kBufferingElement, rect, m_kind)) {
            return;
        }
        platform::ControlOptions options;
        options.align = platform::TextAlign::Center;
        m_bufferingDisplay = Loop().CreateControl(Handle(), platform::ControlKind::Label, kBufferingId, rect, options);
        if (!m_bufferingDisplay) {
            return;
        }
    }
    m_bufferingDisplay->SetText(std::to_string(percent) + "%");
    m_bufferingDisplay->Show(true);
}

void CTonletDlg::RemoveBufferingDisplay()
{
    m_bufferingDisplay.reset();
}

void CTonletDlg::OnPlaySettled()
{
    if (m_bufferingDisplay) {
        m_bufferingDisplay->SetText("100%");
        m_bufferingDisplay->Show(true);
    }
    for (int element : {kPlay, kStop, kTimePlay}) {
        g_skinManager.SetButtonState(element, SkinButton::kNormal, 0);
    }
    g_skinManager.SetButtonState(kTimePlayLive, SkinButton::kDisabled, 0);
    if (m_parts.timeMachine.IsTimeMachinePlaying()) {
        m_parts.playback.TakeProgrammeOnAir();
    }
    StartTimer(kTimerBuffering, 200);
    GetWindow()->Invalidate();
}

void CTonletDlg::StartServerRotation()
{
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

// --- Viewer --------------------------------------------------------------------------------------------------

bool CTonletDlg::OpenViewerOn(int element, int skinWindow, const std::string& address, bool reload)
{
    StopTimer(kTimerSelectChannel);
    if (!m_parts.service.HasBroadcastPlan() || g_currentChannel.empty()) {
        return false;
    }
    m_parts.viewer.TakeViewerChannel(g_currentChannel);
    UpdateChannelButtons(g_currentChannel, g_viewerMode);
    int sizeCode = 50;
    if (m_kind != kMiniViewer) {
        SwitchToFull(!m_parts.web.SidePanelShown());
        SelectBoardTab(0);
        SetBoardArea(true);
        m_parts.web.PlaceSidePanel();
        sizeCode = 100;
    }
    if (!m_parts.viewer.OpenViewer(element, skinWindow, address, sizeCode, reload)) {
        return false;
    }
    PutSliders();
    SetTransparency(g_settings.m_trans);
    g_viewerMode = true;
    UpdateChannelButtons(g_currentChannel, true);
    m_parts.playback.StopPlaying(false);
    ShowElementsUnderViewer(false);
    return true;
}

void CTonletDlg::CloseViewer()
{
    if (!m_parts.viewer.ViewerExists()) {
        return;
    }
    m_parts.viewer.CloseViewer();
    ShowElementsUnderViewer(true);
    PutSliders();
    SetTransparency(g_settings.m_trans);
    m_parts.boards.ShowWritingControls(true);
}

void CTonletDlg::ShowViewerInside(bool reload)
{
    if (!g_viewerMode || !m_parts.viewer.ViewerExists()) {
        return;
    }
    int skinWindow = 33;
    int element = kViewTv;
    std::string address;
    if (g_currentChannel == kLarkFm_ || g_currentChannel == kPulseFm_) {
        skinWindow = 16;
        element = kViewRadio;
        address = g_descriptor.Get("viewradiourl");
    } else if (g_currentChannel == kObkTv_) {
        address = g_descriptor.Get("viewtvurl");
    } else {
        address = m_parts.viewer.LastVideoPage();
    }
    if (address.empty()) {
        return;
    }
    if (!LoadLayout(kFullTabs)) {
        return;
    }
    g_settings.m_winKind = WinKindOf(kMiniViewer);
    m_parts.viewer.SetViewerSkin(skinWindow);
    OpenViewerOn(element, skinWindow, address, reload);
    m_parts.viewer.PlaceViewer(element);
    PutSliders();
    UpdateChannelButtons(g_currentChannel, g_viewerMode);
    m_parts.popups.ShowScrollingText(false);
}

// --- Messages ------------------------------------------------------------------------------------------------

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
    case platform::kMsgClose:
        GetWindow()->Show(false);
        return 0;
    case platform::kMsgKeyDown:
        if (wParam == platform::kKeyEscape) {
            OnEscape();
        } else if (wParam == platform::kKeyReturn) {
            PressButton(kBtnSearch);
        }
        return 0;
    case platform::kMsgCommand:
        if (platform::CommandId(wParam) == kSearchBoxId) {
            // The click that focuses the box comes before anything typed into it.
            if (platform::CommandCode(wParam) == platform::kEnSetFocus) {
                OnSearchClick();
            }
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
        StartTimer(kTimerScrollStart, 2000);
        return 0;
    case kMsgScrollRepaint:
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
    case kMsgChatLoginAccepted:
        StopTimer(kTimerServerRotation);
        m_rotation.Accepted();
        return 0;
    case kMsgViewerCloseLink:
        if (m_parts.timeMachine.IsTimeMachinePlaying()) {
            Loop().PostMessage(Handle(), kMsgDelayedPlay, 0, 0);
        }
        return 0;
    default:
        if (msg >= kMsgTabLinkFirst && msg <= kMsgTabLinkLast) {
            OnTabLink(msg, wParam, lParam);
            return 0;
        }
        const bool taken = m_parts.chat.OnMainWindowMessage(msg, wParam, lParam) ||
                           m_parts.web.OnMainWindowMessage(msg, wParam, lParam);
        return taken ? 1 : 0;
    }
}

void CTonletDlg::OnMoved()
{
    m_parts.popups.FollowMainWindow();
}

void CTonletDlg::OnSkinButton(int element, platform::LParam lParam)
{
    if (element >= kTabMenuFirst && element <= kTabMenuLast) {
        OnTabMenuButton(element, lParam);
        return;
    }
    switch (element) {
    case kPlay:
    case kTimePlayLive:
    case kMiniPlay:
        PressButton(kBtnPlay);
        break;
    case kStop:
    case kMiniStop:
        PressButton(kBtnStop);
        break;
    case kMuteOn:
    case kMuteOff:
    case kMiniMuteOn:
    case kMiniMuteOff:
        PressButton(kBtnMute);
        break;
    case kLarkFm:
    case kMiniLarkFm:
        OnChannelButton(kLarkFm_, element == kLarkFm);
        break;
    case kPulseFm:
    case kMiniPulseFm:
        OnChannelButton(kPulseFm_, element == kPulseFm);
        break;
    case kMiniButton:
        g_skinManager.SetButtonState(kMiniButton, SkinButton::kNormal, 0);
        PressButton(kBtnMini);
        break;
    case kHidden:
    case kMiniHidden:
        g_skinManager.SetButtonState(kHidden, SkinButton::kNormal, 0);
        HideToTray();
        break;
    case kSearch:
        PressButton(kBtnSearch);
        break;
    case kHelp:
    case kMiniHelp:
        PressButton(kBtnHelp);
        break;
    case kStory:
        PressButton(kBtnMessages);
        break;
    case kSongList:
        PressButton(kBtnPlayList);
        break;
    case kCloseContent:
        OnCloseContent();
        break;
    case kOpenContent:
        OnOpenContent();
        break;
    case kTimePlay:
        m_parts.timeMachine.StartTimeMachine();
        break;
    case kLarkFmTv:
        OnViewerButton(kLarkFm_, element, lParam);
        break;
    case kPulseFmTv:
        OnViewerButton(kPulseFm_, element, lParam);
        break;
    case kZizaredeTv:
        OnViewerButton(kZizarede, element, lParam);
        break;
    case kObkTv:
        OnTvButton();
        break;
    case kOpenBoard:
    case kTabBoard:
        OnBoardTab(kTabBoard);
        break;
    case kTabVoice:
    case kTabMy:
    case kTabMemo:
    case kTabGift:
        OnBoardTab(element);
        break;
    case kCloseBoard:
        SwitchToSmall();
        SetBoardArea(false);
        m_parts.web.PlaceSidePanel();
        break;
    case kTitleText:
    case kTitleText2:
        OnTitleLink(element);
        break;
    case kTabMenuDown:
    case kTabMenuUp:
        if (m_tabStrip && m_tabStrip->Scroll(element == kTabMenuDown)) {
            StartTimer(TabStrip::kTimer, TabStrip::kStepMs);
        }
        break;
    case kMiniObkTv:
        m_parts.viewer.ReleaseOnDemand();
        SwitchToFull(true);
        g_currentChannel = kObkTv_;
        g_viewerMode = true;
        OpenViewerOn(kViewTv, 33, g_descriptor.Get("viewtvurl"), false);
        StartTimer(kTimerLoginAd, 500);
        break;
    case kMiniDefault:
        OnBackFromMini();
        break;
    case kMvLarkFm:
    case kMvLarkFmTv:
        OnMiniViewerChannel(kLarkFm_);
        break;
    case kMvPulseFm:
    case kMvPulseFmTv:
        OnMiniViewerChannel(kPulseFm_);
        break;
    case kMvObkTv:
        g_currentChannel = kObkTv_;
        g_viewerMode = true;
        ShowViewerInside(true);
        StartTimer(kTimerLoginAd, 500);
        break;
    default:
        if (element >= kLink1 && element <= kLink3) {
            PressButton(kBtnLink);
        }
        break;
    }
}

void CTonletDlg::OnTabMenuButton(int element, platform::LParam lParam)
{
    if (m_parts.web.SidePanelShown()) {
        return;
    }
    if (m_kind == kFullTabs) {
        SwitchToFull(false);
    }
    m_parts.web.OpenSidePanel();
    m_parts.web.PlaceSidePanel();
    m_parts.web.PostToSidePanel(WM_SKIN_BUTTON, static_cast<platform::WParam>(element), lParam);
}

// Quick presses select only the last channel: the selection waits a moment after each press.
void CTonletDlg::PressChannelButton(const std::string& channel)
{
    if (m_parts.timeMachine.IsTimeMachinePlaying()) {
        Loop().PostMessage(Handle(), kMsgDelayedPlay, 0, channel == kLarkFm_ ? 1 : 2);
        return;
    }
    g_currentChannel = channel;
    StartTimer(kTimerSelectChannel, 130);
}

// A press made during a time-machine playback names its channel, so the channel pressed is the one that plays.
void CTonletDlg::OnDelayedPlay(platform::LParam channel)
{
    const int delay = util::ParseLeadingInt(g_descriptor.Get("autoplaydelay"));
    if (delay <= 200 || delay > 4000) {
        return;
    }
    if (channel == 1 || channel == 2) {
        g_currentChannel = channel == 1 ? kLarkFm_ : kPulseFm_;
    }
    m_playStarted = false;
    StartTimer(kTimerSelectChannel, static_cast<std::uint32_t>(delay));
}

void CTonletDlg::OnChannelButton(const std::string& channel, bool setChannel)
{
    if (setChannel) {
        g_previousChannel = channel;
        g_currentChannel = channel;
        g_viewerMode = false;
    }
    m_parts.viewer.ReleaseOnDemand();
    PressChannelButton(channel);
}

void CTonletDlg::OnViewerButton(const std::string& channel, int element, platform::LParam lParam)
{
    g_previousChannel = channel;
    g_currentChannel = channel;
    g_viewerMode = true;
    UpdateViewerIndicators();
    if (element == kLarkFmTv) {
        m_blinkLark = false;
    } else if (element == kPulseFmTv) {
        m_blinkPulse = false;
    } else {
        m_blinkDmb = false;
    }
    m_parts.viewer.ReleaseOnDemand();
    PressButton(kBtnViewRadio);
    m_parts.boards.ShowWritingControls(lParam != kHideWritingControls);
}

void CTonletDlg::OnTvButton()
{
    g_currentChannel = kObkTv_;
    g_viewerMode = true;
    m_parts.viewer.ReleaseOnDemand();
    OpenViewerOn(kViewTv, 33, g_descriptor.Get("viewtvurl"), false);
}

void CTonletDlg::OnOpenContent()
{
    if (m_parts.web.SidePanelShown()) {
        return;
    }
    if (m_kind == kFullTabs) {
        SwitchToFull(false);
    }
    m_parts.web.OpenSidePanel();
    m_parts.web.PlaceSidePanel();
    OpenScheduledTab();
    if (g_viewerMode && m_parts.viewer.ViewerExists()) {
        ShowElementsUnderViewer(false);
    }
}

void CTonletDlg::OnCloseContent()
{
    m_parts.web.ShowSidePanel(false);
    if (m_kind == kFull) {
        SwitchToFull(true);
    } else if (m_kind == kSmall) {
        SwitchToSmall();
    }
    m_parts.web.PlaceSidePanel();
    GetWindow()->Invalidate();
}

void CTonletDlg::OnBoardTab(int element)
{
    const bool sidePanelHidden = !m_parts.web.SidePanelShown();
    if (m_kind == kSmall || (m_kind == kFull && sidePanelHidden)) {
        SwitchToFull(sidePanelHidden);
    }
    SetBoardArea(true);
    SelectBoardTab(element);
    m_parts.boards.ShowBoardPanel(element);
}

void CTonletDlg::OnTitleLink(int element)
{
    if (element == kTitleText2 && m_parts.timeMachine.IsTimeMachinePlaying()) {
        PressButton(kBtnPlay);
        return;
    }
    const std::string& link = element == kTitleText ? m_title.link : m_second.link;
    if (!link.empty() && link != kNoLink) {
        m_parts.service.OpenInBrowser(link, kBrowserTarget);
    }
}

void CTonletDlg::OnBackFromMini()
{
    GetWindow()->Show(false);
    if (!SwitchToFull(false)) {
        return;
    }
    SelectBoardTab(kTabBoard);
    m_parts.web.OpenSidePanel();
    OpenScheduledTab();
    GetWindow()->Show(true);
    m_parts.web.PlaceSidePanel();
    if (m_kind != kSmall) {
        SwitchToFull(false);
    }
    SetTopMost(g_settings.m_onTop == 1);
    StartTimer(kTimerLoginAd, 500);
}

void CTonletDlg::OnMiniViewerChannel(const std::string& channel)
{
    g_currentChannel = channel;
    g_viewerMode = true;
    OpenViewerOn(kMvWeb, 17, g_descriptor.Get("viewradiourl"), false);
}

void CTonletDlg::PressButton(int button)
{
    switch (button) {
    case kBtnPlay:
        CloseViewer();
        if (m_parts.viewer.IsOnDemandLoaded()) {
            m_parts.viewer.StartOnDemand();
        }
        m_parts.playback.PlayChannel(g_currentChannel, true);
        break;
    case kBtnStop:
        m_parts.playback.StopPlaying(true);
        m_playStarted = false;
        break;
    case kBtnMute:
        SetMuted(!m_muted);
        break;
    case kBtnSearch:
        OnSearch();
        break;
    case kBtnHelp:
        Loop().PostMessage(Handle(), platform::kMsgCommand, TrayMenuModel::kCmdPreferences, 0);
        break;
    case kBtnPlayList:
    case kBtnMessages: {
        const std::string address = m_parts.web.ProgrammePageAddress(button == kBtnPlayList);
        if (!address.empty()) {
            m_parts.service.OpenInBrowser(address, kNewBrowser);
        }
        break;
    }
    case kBtnLink:
        m_parts.service.OpenInBrowser(g_descriptor.Get("linkboxurl"), kNewBrowser);
        break;
    case kBtnMini:
        SwitchToMini();
        break;
    case kBtnSmall:
        SwitchToSmall();
        break;
    case kBtnMiniViewer:
        SwitchToMiniViewer();
        break;
    case kBtnViewRadio:
        OpenViewerOn(kViewRadio, 16, g_descriptor.Get("viewradiourl"), false);
        break;
    default:
        break;
    }
}

void CTonletDlg::OnSearch()
{
    const std::string text = m_searchBox ? util::TrimBlanks(m_searchBox->GetText()) : std::string();
    if (text.empty()) {
        ShowMessage(texts::kEnterSearchWord, platform::MessageBoxButtons::Ok);
        return;
    }
    if (util::EqualsNoCase(text, g_descriptor.Get("search.keyword"))) {
        m_parts.service.OpenInBrowser(g_descriptor.Get("search.keyurl"), kNewBrowser);
    } else {
        // The word goes into the address as one encoded parameter value, whatever characters it holds.
        m_parts.service.OpenInBrowser(g_descriptor.Get("search.url") + FormEncode(text), kNewBrowser);
    }
    ShowSearchHint();
}

void CTonletDlg::OnSearchClick()
{
    if (m_hintShown) {
        m_hintShown = false;
        if (m_searchBox) {
            m_searchBox->SetText("");
        }
    }
}

void CTonletDlg::OnTrayCallback(platform::LParam mouseMessage)
{
    if (mouseMessage == platform::kMsgRButtonUp) {
        ShowTrayMenu();
        return;
    }
    if (mouseMessage != platform::kMsgLButtonUp) {
        return;
    }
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
    if (g_settings.m_hotMuteKey == 1) {
        m_muted = true;
        RefreshMuteButtons();
        m_parts.playback.SetMute(true);
    }
    HideToTray();
}

void CTonletDlg::OnTabArrow(std::uint32_t msg)
{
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
    m_pendingTabLinks.push_back({msg, wParam});
    StartTimer(kTimerTabLinkRelay, 500);
}

void CTonletDlg::RelayTabLinks()
{
    StopTimer(kTimerTabLinkRelay);
    std::vector<PendingTabLink> links;
    links.swap(m_pendingTabLinks);
    for (const PendingTabLink& link : links) {
        m_parts.web.PostToSidePanel(link.msg, link.wParam, 1);
    }
}

// --- Timers --------------------------------------------------------------------------------------------------

void CTonletDlg::StartTimer(std::uint32_t id, std::uint32_t ms)
{
    Loop().SetTimer(Handle(), id, ms);
}

void CTonletDlg::StopTimer(std::uint32_t id)
{
    Loop().KillTimer(Handle(), id);
}

void CTonletDlg::OnTimer(std::uint32_t id)
{
    switch (id) {
    case kTimerClock:
        OnClockTick();
        break;
    case kTimerProgrammeEnd:
        StopTimer(id);
        if (g_loggedIn && m_parts.preferences.ShutdownAfterProgramme()) {
            Loop().PostMessage(Handle(), platform::kMsgCommand, TrayMenuModel::kCmdExit, 0);
        } else {
            m_parts.playback.TakeProgrammeOnAir();
        }
        break;
    case kTimerDailyRefresh:
        StopTimer(id);
        m_parts.service.FetchBroadcastPlan();
        m_parts.playback.TakeProgrammeOnAir();
        break;
    case kTimerTermsAndStart:
        OnTermsAndStart();
        break;
    case kTimerBalloonList:
        TakeLongPeriod(id, m_balloonTimerLong, 1800000);
        if (g_loggedIn && m_parts.service.FetchBalloons()) {
            StopTimer(kTimerBalloon);
            CheckBalloons();
        }
        break;
    case kTimerBalloon:
        StopTimer(id);
        if (g_loggedIn && m_pendingBalloon) {
            m_parts.popups.ShowBalloon(*m_pendingBalloon);
            m_pendingBalloon.reset();
        }
        CheckBalloons();
        break;
    case kTimerChannelLog:
        StopTimer(id);
        m_parts.playback.SendChannelClickLog();
        break;
    case kTimerSelectChannel:
        StopTimer(id);
        m_parts.playback.SelectChannel(g_currentChannel, false);
        break;
    case kTimerScrollStart:
        StopTimer(id);
        StartTimer(kTimerScrollRepaint, 32);
        break;
    case kTimerScrollRepaint:
        m_parts.popups.RepaintScrollingText();
        break;
    case kTimerReservation:
        StopTimer(id);
        m_parts.preferences.PlayReservation();
        break;
    case kTimerKeywordList:
        TakeLongPeriod(id, m_keywordTimerLong, 1800000);
        if (m_parts.service.FetchKeywordSchedule()) {
            StopTimer(kTimerKeyword);
            CheckKeywords();
        }
        break;
    case kTimerKeyword:
        StopTimer(id);
        ShowSearchHint();
        CheckKeywords();
        break;
    case kTimerSliders:
        OnSliderPoll();
        break;
    case kTimerAdList:
        TakeLongPeriod(id, m_adTimerLong, 1200000);
        if (m_parts.service.FetchTimedAds()) {
            StopTimer(kTimerAd);
            CheckTimedAds();
        }
        break;
    case kTimerAd:
        // While logged out the timer keeps its period and waits.
        if (g_loggedIn) {
            StopTimer(id);
            if (m_pendingAd) {
                m_parts.popups.ShowPopAd(*m_pendingAd);
                m_pendingAd.reset();
            }
            CheckTimedAds();
        }
        break;
    case kTimerLoginAd:
        StopTimer(id);
        if (m_parts.service.FetchLoginAds()) {
            m_parts.popups.ShowLoginAd();
        }
        break;
    case kTimerBuffering:
        StopTimer(id);
        RemoveBufferingDisplay();
        break;
    case TabStrip::kTimer:
        if (!m_tabStrip || m_tabStrip->Step()) {
            StopTimer(id);
            if (m_tabStrip) {
                OnTabArrow(m_tabStrip->UpEnabled() ? kMsgTabUpEnabled : kMsgTabUpDisabled);
                OnTabArrow(m_tabStrip->DownEnabled() ? kMsgTabDownEnabled : kMsgTabDownDisabled);
            }
        }
        break;
    case kTimerListening:
        OnListeningReport();
        break;
    case kTimerChatConnect:
        OnChatConnect();
        break;
    case kTimerServerRotation:
        OnServerRotation();
        break;
    case kTimerTimeMachine:
        StopTimer(id);
        m_parts.timeMachine.OnTimeMachineTimer();
        break;
    case kTimerBlink:
        OnBlink();
        break;
    case kTimerShowWindows:
        OnShowWindows();
        break;
    case kTimerToday:
        OnToday();
        break;
    case kTimerTabLinkRelay:
        RelayTabLinks();
        break;
    default:
        break;
    }
}

// The list timers fire first soon after the start, then at their long period.
void CTonletDlg::TakeLongPeriod(std::uint32_t id, bool& taken, std::uint32_t periodMs)
{
    if (!taken) {
        taken = true;
        StartTimer(id, periodMs);
    }
}

void CTonletDlg::OnTermsAndStart()
{
    StopTimer(kTimerTermsAndStart);
    if (!g_loggedIn) {
        HideToTray();
        return;
    }
    const std::string& agreement = g_descriptor.Get("agreementurl");
    if (!agreement.empty() && !g_agreementGiven) {
        if (m_inTermsCheck || m_parts.popups.IsPopupOpen(texts::kTermsPopupTitle.Get())) {
            StartTimer(kTimerTermsAndStart, 100);
            return;
        }
        m_inTermsCheck = true;
        m_parts.popups.RunPopup(texts::kTermsPopupTitle.Get(), "PopE", agreement);
        m_inTermsCheck = false;
        if (!g_agreementGiven) {
            Logout();
            return;
        }
    }
    StartServices();
}

void CTonletDlg::OnClockTick()
{
    const std::string now = m_parts.service.ClockTick();
    const std::optional<int> second = SecondOfDay(now);
    const std::optional<int> last = SecondOfDay(m_lastServerTime);
    constexpr int kDailyRefreshSecond = 4 * 3600 + 60;
    // A tick may slip by a second or more while the loop is busy; the refresh must still happen once.
    if (second && last && *last < kDailyRefreshSecond && *second >= kDailyRefreshSecond) {
        StartTimer(kTimerDailyRefresh, Random(600) * 1000);
    }
    if (!now.empty()) {
        m_lastServerTime = now;
    }
    if (!now.empty() && m_parts.preferences.ShutdownAtTime(now)) {
        Loop().PostMessage(Handle(), platform::kMsgCommand, TrayMenuModel::kCmdExit, 0);
    }
}

void CTonletDlg::OnSliderPoll()
{
    const int volume = g_skinManager.GetSliderPos(VolumeSlider(), m_kind);
    const int transparency = g_skinManager.GetSliderPos(kTransparency, m_kind);
    if (volume != m_lastVolume) {
        m_lastVolume = volume;
        if (m_muted) {
            m_muted = false;
            RefreshMuteButtons();
            m_parts.playback.SetMute(false);
        }
        g_settings.m_volume = volume;
        m_parts.playback.SetVolume(volume);
    }
    if (transparency != m_lastTransparency) {
        m_lastTransparency = transparency;
        if (transparency != 0) {
            SetTransparency(transparency);
        }
    }
}

void CTonletDlg::OnBlink()
{
    m_blinkLit = !m_blinkLit;
    const int state = m_blinkLit ? SkinButton::kSelected : SkinButton::kNormal;
    bool changed = false;
    for (const auto& [blink, element] : {std::pair{m_blinkPulse, kPulseFmTv}, std::pair{m_blinkLark, kLarkFmTv},
                                         std::pair{m_blinkDmb, kZizaredeTv}}) {
        if (blink) {
            g_skinManager.SetButtonState(element, state, 0);
            changed = true;
        }
    }
    if (changed) {
        GetWindow()->Invalidate();
    }
}

void CTonletDlg::OnShowWindows()
{
    StopTimer(kTimerShowWindows);
    SetTopMost(g_settings.m_onTop == 1);
    if (IsFullKind(m_kind)) {
        SwitchToFull(false);
    } else if (m_kind == kSmall) {
        SwitchToSmall();
    }
    m_parts.web.PlaceSidePanel();
    SelectBoardTab(0);
}

void CTonletDlg::OnToday()
{
    StopTimer(kTimerToday);
    const std::string& today = g_descriptor.Get("velomiratoday");
    if (g_settings.m_startWithToday == 1 && !today.empty()) {
        m_parts.popups.RunPopup(texts::kTodayPopupTitle.Get(), "PopI", today);
    }
}

void CTonletDlg::OnServerRotation()
{
    switch (m_rotation.Tick(m_parts.chat.ServerListSize(false))) {
    case ServerRotation::Pick::MainList:
        m_parts.chat.ConnectChat(true);
        break;
    case ServerRotation::Pick::SecondList:
        m_parts.chat.ConnectChat(false);
        break;
    case ServerRotation::Pick::Stop:
        StopTimer(kTimerServerRotation);
        break;
    }
}

void CTonletDlg::OnChatConnect()
{
    StopTimer(kTimerChatConnect);
    if (!m_parts.chat.IsChatConnected()) {
        m_parts.chat.ConnectChat(true);
    }
    StartTimer(kTimerChatConnect, Random(5) * 120000);
}

void CTonletDlg::OnListeningReport()
{
    StopTimer(kTimerListening);
    m_listening.Reset();
    if (g_loggedIn) {
        m_parts.playback.ReportListening();
    }
    StartListeningCount();
}

// The lists are fetched again every half hour or so, so an entry due further ahead than a timer can wait is
// simply found again by a later check.
bool CTonletDlg::StartWait(std::uint32_t id, std::int64_t seconds)
{
    constexpr std::int64_t kLongestWaitSeconds = 7 * 24 * 3600;
    if (seconds < 0 || seconds > kLongestWaitSeconds) {
        return false;
    }
    StartTimer(id, static_cast<std::uint32_t>(seconds) * 1000);
    return true;
}

void CTonletDlg::CheckBalloons()
{
    m_pendingBalloon.reset();
    if (const auto next = m_parts.service.NextBalloon(); next && StartWait(kTimerBalloon, next->seconds)) {
        m_pendingBalloon = next->id;
    }
}

void CTonletDlg::CheckTimedAds()
{
    m_pendingAd.reset();
    if (const auto next = m_parts.service.NextTimedAd(); next && StartWait(kTimerAd, next->seconds + Random(240))) {
        m_pendingAd = next->id;
    }
}

void CTonletDlg::CheckKeywords()
{
    const auto keyword = m_parts.service.CheckKeywords();
    if (!keyword) {
        return;
    }
    if (keyword->current) {
        g_descriptor.Set("search.keyword", keyword->keyword);
        g_descriptor.Set("search.keyurl", keyword->address);
        ShowSearchHint();
    }
    StartWait(kTimerKeyword, keyword->seconds);
}
