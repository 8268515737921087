// The main window's layouts, its sliders and the operations on its window.
#include "program/Tonlet/app/CTonletDlg.h"

#include "program/Tonlet/app/MainWindowElements.h"
#include "program/Tonlet/core/Globals.h"
#include "program/Tonlet/settings/CUserSettings.h"
#include "program/Tonlet/skin/SkinManager.h"

using namespace mainwindow;

namespace {

// Full kinds and kSmall are the layouts with a player area; only these place and show the search
// box.
bool HasPlayerArea(int kind)
{
    return IsFullKind(kind) || kind == CTonletDlg::kSmall;
}

// Any kind not listed, kFullTabs among them, uses kTabSkin as its background.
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

}  // namespace

bool CTonletDlg::LoadLayout(int kind)
{
    // The slider poll stops during the switch and restarts only after PutSliders has set the
    // positions and m_lastVolume/m_lastTransparency. This way the poll sees no change caused by
    // the new skin itself.
    StopTimer(kTimerSliders);
    if (kind == kMini || kind == kSmall || kind == kMiniViewer) {
        m_parts.boards.HideBoardPanels();
        m_parts.web.ShowSidePanel(false);
    }
    // The tab strip is dropped on every load; SwitchToFull builds a new one for kFullTabs.
    m_tabStrip.reset();
    m_kind = kind;
    m_page = kind == kMini ? kMiniGroup : kGroup;
    g_settings.m_winKind = WinKindOf(kind);
    // On failure m_kind and g_settings.m_winKind already hold the new kind, and the slider timer
    // stays stopped.
    if (!ApplySkin(g_settings.m_selectedSkinId, m_kind, m_page, kGreen)) {
        return false;
    }
    // The board area is shown only for full kinds.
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
        // The row height comes from the first tab-menu element and is 0 when the skin has no such
        // element.
        const int rowHeight = g_skinManager.GetElementRect(kTabMenuFirst, row, 0) ? row.height : 0;
        m_tabStrip = std::make_unique<TabStrip>(m_parts.web.TabMenuItemCount(), rowHeight);
        // The down arrow's state follows the new strip. The up arrow is always posted as disabled.
        Loop().PostMessage(Handle(), m_tabStrip->DownEnabled() ? kMsgTabDownEnabled : kMsgTabDownDisabled, 0, 0);
        Loop().PostMessage(Handle(), kMsgTabUpDisabled, 0, 0);
    }
    RefreshMuteButtons();
    // With false, KeepOnScreen moves the window only where it runs past the right or bottom edge
    // of the work area.
    KeepOnScreen(false);
    if (g_viewerMode && m_parts.viewer.ViewerExists()) {
        ShowElementsUnderViewer(false);
    }
    m_parts.popups.ShowScrollingText(true);
    SetTitleTexts(std::nullopt, std::nullopt);
    ColourScrollingText();
    m_parts.web.PlaceSidePanel();
    return true;
}

// Board panels are hidden before the layout loads, and SelectBoardTab(-1) is called after it.
bool CTonletDlg::SwitchToSmall()
{
    m_parts.boards.HideBoardPanels();
    if (!LoadLayout(kSmall)) {
        return false;
    }
    RefreshMuteButtons();
    m_parts.popups.ShowScrollingText(true);
    SetTitleTexts(std::nullopt, std::nullopt);
    ColourScrollingText();
    SelectBoardTab(-1);
    return true;
}

// The full layout loads first, and then the side panel is destroyed. With a viewer open, viewer
// mode ends and a radio channel is pressed. kLarkFm_ stays kLarkFm_; any other channel, TV
// included, falls back to kPulseFm_. Returns false if either load fails.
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
    // Refused when the mini viewer is already shown, when not in viewer mode, or when no viewer
    // exists.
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

// Reloads the current kind with the new skin. A full kind picks kFullTabs only when the side panel
// is hidden. Kinds other than full, small and mini viewer take the mini path.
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
    m_parts.web.PlaceChildViews(m_kind, m_boardArea);
    if (g_viewerMode && m_parts.viewer.ViewerExists()) {
        ShowElementsUnderViewer(false);
    }
    SetTransparency(g_settings.m_trans);
    m_parts.boards.RestoreBoardTabHighlight();
    SelectBoardTab(0);
    // During a replay, live Play and Stop are disabled and the back-to-live button is enabled;
    // otherwise the reverse. TimePlay is always normal.
    const bool replaying = m_parts.timeMachine.IsTimeMachinePlaying();
    const int liveState = replaying ? SkinButton::kDisabled : SkinButton::kNormal;
    g_skinManager.SetButtonState(kPlay, liveState, 0);
    g_skinManager.SetButtonState(kStop, liveState, 0);
    g_skinManager.SetButtonState(kTimePlayLive, replaying ? SkinButton::kNormal : SkinButton::kDisabled, 0);
    g_skinManager.SetButtonState(kTimePlay, SkinButton::kNormal, 0);
    GetWindow()->Invalidate();
    return true;
}

// The window keeps its position and takes the size of the layout's background element. Without
// that element the window is left unchanged.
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

// kOpenBoard and kCloseBoard are shown opposite each other, so one of the two shows.
void CTonletDlg::SetBoardArea(bool shown)
{
    m_boardArea = shown;
    g_skinManager.ShowButton(kOpenBoard, !shown, m_kind);
    g_skinManager.ShowButton(kCloseBoard, shown, m_kind);
    m_parts.web.PlaceChildViews(m_kind, shown);
}

// The mini viewer has no volume slider; mini uses kMiniVolume and every other kind uses kVolume.
std::optional<int> CTonletDlg::VolumeSlider() const
{
    if (m_kind == kMiniViewer) {
        return std::nullopt;
    }
    return m_kind == kMini ? kMiniVolume : kVolume;
}

void CTonletDlg::PutSliders()
{
    if (const std::optional<int> volume = VolumeSlider()) {
        g_skinManager.SetSliderPos(*volume, g_settings.m_volume, m_kind);
    }
    g_skinManager.SetSliderPos(kTransparency, g_settings.m_trans, m_kind);
    // These become the baseline that OnSliderPoll compares against, so setting the positions is
    // not read back as a user move.
    m_lastVolume = g_settings.m_volume;
    m_lastTransparency = g_settings.m_trans;
}

void CTonletDlg::RefreshMuteButtons()
{
    const bool mini = m_kind == kMini;
    // One of each mute pair shows, by m_muted. The mini layout uses the mini pair.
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
    // The box is created hidden, with at most kSearchBytes bytes; PlaceSearchBox shows it.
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
        // Inset inside the skin's search field. For example, rect 100,50,200,24 gives a box at
        // 102,52 of size 196×18.
        m_searchBox->SetBounds({rect.x + 2, rect.y + 2, rect.width - 4, rect.height - 6});
    }
    m_searchBox->Show(shown);
}

void CTonletDlg::ShowElementsUnderViewer(bool shown)
{
    if (!shown) {
        SetAlpha(kOpaque);
    }
    // This shows or hides both buttons of the mute and board pairs together.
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
    // On showing, RefreshMuteButtons and SetBoardArea hide again the wrong half of each pair that
    // the loop showed.
    if (shown) {
        RefreshMuteButtons();
        SetBoardArea(m_boardArea);
    }
    GetWindow()->Invalidate();
}

void CTonletDlg::ColourScrollingText()
{
    m_parts.popups.SetScrollingTextBackground(ColourOfElement(kMarqueeBackground));
}

void CTonletDlg::SetTransparency(int percent)
{
    // Clearing the flag lets the next click or typing in the search box make the windows opaque
    // again.
    g_textBoxesOpaque = false;
    g_settings.m_trans = percent;
    m_parts.web.SidePanelTransparency(percent);
    // With a viewer open, the window is always made opaque, though the side panel still gets the
    // given percent. Values above 98 are also opaque. Otherwise alpha is 30 + percent×225/100: 50
    // gives 142, 98 gives 250 and 0 gives 30.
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
    // Only overflow past the right or bottom edge is checked. For example, work width 1920 with x
    // 1800 and width 300 ends at 2100, so x becomes (1920−300)/2 = 810. Transparency is also
    // reapplied.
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
    // For example, work width 1920, window 400 and panel 300 give x = (1920−700)/2 = 610.
    bounds.x = work.x + (work.width - bounds.width - m_parts.web.SidePanelWidth()) / 2;
    bounds.y = work.y + (work.height - bounds.height) / 2;
    GetWindow()->SetBounds(bounds);
    m_parts.web.PlaceSidePanel();
}

bool CTonletDlg::IsVisible() const
{
    // A minimised window counts as not visible.
    return GetWindow() != nullptr && GetWindow()->IsVisible() && !GetWindow()->IsMinimized();
}

// Without a notification area, a hidden window could not be brought back: it goes to the task bar instead.
void CTonletDlg::HideOrMinimise()
{
    if (m_tray && m_tray->IsShown() && !m_tray->IsEmbedded()) {
        GetWindow()->Show(true);
        GetWindow()->Minimize();
    } else {
        GetWindow()->Show(false);
    }
}

void CTonletDlg::HideToTray()
{
    // Every companion window is hidden along with the main one, and the hide button returns to
    // normal.
    HideOrMinimise();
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
    // Nothing is shown before login.
    if (!g_loggedIn) {
        return;
    }
    ResetWindowButtons();
    GetWindow()->Show(true);
    GetWindow()->Raise();
    // The board panel shows under an open viewer too, and the viewer comes out on top of it.
    if (IsFullKind(m_kind)) {
        m_parts.boards.ShowBoardPanel(0);
    }
    if (m_parts.viewer.ViewerExists()) {
        m_parts.viewer.ShowViewer(true);
    }
    if (m_parts.web.SidePanelHoldsChat()) {
        m_parts.web.ShowSidePanel(true);
    }
    // An existing login ad is shown again; otherwise a fetch is scheduled in 500 ms. The
    // preferences dialog is shown last.
    if (m_parts.popups.LoginAdWindowExists()) {
        m_parts.popups.ShowLoginAdWindow(true);
    } else {
        StartTimer(kTimerLoginAd, 500);
    }
    m_parts.preferences.ShowModalDialog(true);
}
