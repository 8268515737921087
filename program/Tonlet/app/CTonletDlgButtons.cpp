// The dispatch of the main window's skin buttons and of the buttons they press.
#include "program/Tonlet/app/CTonletDlg.h"

#include "Lib/util/Util.h"
#include "program/Tonlet/app/MainWindowElements.h"
#include "program/Tonlet/app/TrayMenuModel.h"
#include "program/Tonlet/core/FormEncode.h"
#include "program/Tonlet/core/Globals.h"
#include "program/Tonlet/core/ShowMessage.h"
#include "program/Tonlet/core/Texts.h"
#include "program/Tonlet/service/ServiceDescriptor.h"
#include "program/Tonlet/settings/CUserSettings.h"
#include "program/Tonlet/skin/SkinManager.h"
#include "program/Tonlet/skin/SkinMessages.h"

using namespace mainwindow;

void CTonletDlg::OnSkinButton(int element, platform::LParam lParam)
{
    // The tab-menu range is checked before the switch, so an element in
    // kTabMenuFirst..kTabMenuLast goes to OnTabMenuButton whatever case labels follow.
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
        // The full-layout button passes true, so it records the channel as current and previous
        // and leaves viewer mode. The mini button passes false and leaves those globals alone.
        // PressChannelButton still sets g_currentChannel unless a time-machine playback is on.
        OnChannelButton(kLarkFm_, element == kLarkFm);
        break;
    case kPulseFm:
    case kMiniPulseFm:
        OnChannelButton(kPulseFm_, element == kPulseFm);
        break;
    case kMiniButton:
        // The button's state goes back to normal before PressButton switches the layout.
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
        // The step timer starts only when Scroll returns true. OnTimer then calls Step until it
        // returns true, and after that posts the new arrow states.
        if (m_tabStrip && m_tabStrip->Scroll(element == kTabMenuDown)) {
            StartTimer(TabStrip::kTimer, TabStrip::kStepMs);
        }
        break;
    // Leaves the mini layout for the full layout with the tab strip, then opens the TV viewer in
    // viewer mode. The login-ad fetch follows 500 ms later.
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
        // Any element not named above is ignored unless it lies in kLink1..kLink3.
        if (element >= kLink1 && element <= kLink3) {
            PressButton(kBtnLink);
        }
        break;
    }
}

// Does nothing while the side panel is already shown. From kFullTabs it first loads kFull. It then
// opens and places the panel and reposts the element and lParam to it as WM_SKIN_BUTTON, so the
// panel handles the tab press itself.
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
    // The channel travels in the message's lParam as 1 for kLarkFm_ and 2 for any other channel.
    // OnDelayedPlay turns that number back into a channel.
    if (m_parts.timeMachine.IsTimeMachinePlaying()) {
        Loop().PostMessage(Handle(), kMsgDelayedPlay, 0, channel == kLarkFm_ ? 1 : 2);
        return;
    }
    g_currentChannel = channel;
    // OnTimer stops kTimerSelectChannel and calls SelectChannel with g_currentChannel. The channel
    // selected is therefore whatever the latest press wrote there.
    StartTimer(kTimerSelectChannel, 130);
}

// A press made during a time-machine playback names its channel, so the channel pressed is the one that plays.
void CTonletDlg::OnDelayedPlay(platform::LParam channel)
{
    // A delay outside 201..4000 ms drops the delayed play entirely. For example, "150" or "5000"
    // returns without selecting any channel.
    const int delay = util::ParseLeadingInt(g_descriptor.Get("autoplaydelay"));
    if (delay <= 200 || delay > 4000) {
        return;
    }
    // Any other lParam leaves g_currentChannel as it was.
    if (channel == 1 || channel == 2) {
        g_currentChannel = channel == 1 ? kLarkFm_ : kPulseFm_;
    }
    // For example, a delay of "1000" clears m_playStarted and selects the channel one second later
    // through kTimerSelectChannel.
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
    // Any on-demand content in the viewer is released before the live channel is pressed.
    m_parts.viewer.ReleaseOnDemand();
    PressChannelButton(channel);
}

// Makes the channel current in viewer mode and stops the pressed button's blinking in OnBlink. Any
// element other than kLarkFmTv and kPulseFmTv clears m_blinkDmb. The viewer then opens through
// kBtnViewRadio. Writing controls are hidden only when lParam equals kHideWritingControls.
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

// Unlike kMiniObkTv, this keeps the layout, leaves g_previousChannel untouched and starts no
// login-ad timer.
void CTonletDlg::OnTvButton()
{
    g_currentChannel = kObkTv_;
    g_viewerMode = true;
    m_parts.viewer.ReleaseOnDemand();
    OpenViewerOn(kViewTv, 33, g_descriptor.Get("viewtvurl"), false);
}

// Unlike OnTabMenuButton, this opens the scheduled tab. SwitchToFull hides the elements under an
// open viewer only when it runs, so they are hidden here again for the case where the layout was
// kept.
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

// kFull moves to the tab-strip layout and kSmall reloads itself. Every other kind keeps its
// layout, and only the panel is hidden and replaced.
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

// kSmall switches to full, with the tab strip only if the side panel is hidden. kFull with a
// hidden panel moves to kFullTabs. kFullTabs, or kFull with the panel shown, keeps its layout
// before the board area and the tab are shown.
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

// During a time-machine playback the second title acts as the Play button. Otherwise a title link
// is opened only if it is neither empty nor kNoLink.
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

// The window stays hidden while the layouts change. If the full layout cannot load, it stays
// hidden and nothing after that runs.
void CTonletDlg::OnBackFromMini()
{
    GetWindow()->Show(false);
    if (!SwitchToFull(false)) {
        return;
    }
    SelectBoardTab(kTabBoard);
    m_parts.boards.ShowBoardPanel(kTabBoard);
    m_parts.web.OpenSidePanel();
    OpenScheduledTab();
    GetWindow()->Show(true);
    m_parts.web.PlaceSidePanel();
    if (m_kind != kSmall) {
        SwitchToFull(false);
    }
    // Only an m_onTop value of 1 makes the window topmost.
    SetTopMost(g_settings.m_onTop == 1);
    StartTimer(kTimerLoginAd, 500);
}

// Uses the same kMvWeb place and viewer skin 17 that SwitchToMiniViewer sets.
void CTonletDlg::OnMiniViewerChannel(const std::string& channel)
{
    g_currentChannel = channel;
    g_viewerMode = true;
    OpenViewerOn(kMvWeb, 17, g_descriptor.Get("viewradiourl"), false);
}

// Buttons not listed here are ignored.
void CTonletDlg::PressButton(int button)
{
    switch (button) {
    case kBtnPlay:
        // Play closes the viewer, starts any loaded on-demand content and then plays
        // g_currentChannel.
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
        // Help is posted as the tray menu's preferences command, so it opens through the same
        // command handling.
        Loop().PostMessage(Handle(), platform::kMsgCommand, TrayMenuModel::kCmdPreferences, 0);
        break;
    case kBtnPlayList:
    case kBtnMessages: {
        // The play list asks for the page with true and the messages button with false. An empty
        // address opens no browser.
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
    // Without a search box the text is empty, and the user is asked for a word.
    const std::string text = m_searchBox ? util::TrimBlanks(m_searchBox->GetText()) : std::string();
    if (text.empty()) {
        ShowMessage(texts::kEnterSearchWord, platform::MessageBoxButtons::Ok);
        return;
    }
    // A word matching the keyword that CheckKeywords stored, compared without case, opens the
    // keyword's own address instead of a search.
    if (util::EqualsNoCase(text, g_descriptor.Get("search.keyword"))) {
        m_parts.service.OpenInBrowser(g_descriptor.Get("search.keyurl"), kNewBrowser);
    } else {
        // The word goes into the address as one encoded parameter value, whatever characters it holds.
        m_parts.service.OpenInBrowser(g_descriptor.Get("search.url") + FormEncode(text), kNewBrowser);
    }
    ShowSearchHint();
}

// A click (or the focus, which comes before anything typed) takes the hint away; the first click or key after a
// transparency was applied makes the windows opaque for typing.
void CTonletDlg::OnSearchBoxInput(std::uint16_t code)
{
    if (code == platform::kEnSetFocus || code == platform::kEnClick) {
        OnSearchClick();
    }
    // Focus alone does not change the transparency. g_textBoxesOpaque stays set until
    // SetTransparency clears it, so only the first click or change after that makes the windows
    // opaque.
    if ((code == platform::kEnClick || code == platform::kEnChange) && !g_textBoxesOpaque) {
        SetAlpha(kOpaque);
        m_parts.web.SidePanelTransparency(100);
        g_textBoxesOpaque = true;
    }
}

void CTonletDlg::OnSearchClick()
{
    // The box is emptied only while m_hintShown is set, so text the user typed is kept.
    if (m_hintShown) {
        m_hintShown = false;
        if (m_searchBox) {
            m_searchBox->SetText("");
        }
    }
}
