// The viewer inside the main window and the indicators over the player: titles, channel buttons, buffering.
#include "program/Tonlet/app/CTonletDlg.h"

#include "Lib/util/Util.h"
#include "program/Tonlet/app/MainWindowElements.h"
#include "program/Tonlet/core/Globals.h"
#include "program/Tonlet/service/ServiceDescriptor.h"
#include "program/Tonlet/settings/CUserSettings.h"
#include "program/Tonlet/skin/SkinManager.h"

using namespace mainwindow;

// Either text may be left out to keep the one shown before. Both title buttons are then restyled
// from the stored m_title and m_second, so a call with two nullopts just repaints the current
// texts. A title with an empty link gets value 0, so its button carries no link value.
void CTonletDlg::SetTitleTexts(const std::optional<TitleText>& title, const std::optional<TitleText>& second)
{
    if (title) {
        m_title = *title;
    }
    if (second) {
        m_second = *second;
    }
    // The colour comes from the rectangle of kTitleTextColour through ColourOfElement, and is 0
    // when the skin lacks that element.
    const std::uint32_t colour = ColourOfElement(kTitleTextColour);
    // The static converts the face name once per process, and every later call reuses it.
    static const util::Cp949Literal kFace("돋움");
    const auto put = [&](int element, const TitleText& text, int linkValue) {
        g_skinManager.SetButtonFont(element, 85, kFace.Get(), 0);
        g_skinManager.SetButtonColours(element, colour, kGreen, colour, true, 0);
        g_skinManager.SetButtonText(element, text.text, true, 0);
        g_skinManager.SetButtonValue(element, text.link.empty() ? 0 : linkValue, 0);
    };
    put(kTitleText, m_title, kTitleLinkValue);
    put(kTitleText2, m_second, kSecondLinkValue);
    // Titles can be set before the window exists, so the repaint is asked for only when there is
    // one.
    if (GetWindow() != nullptr) {
        GetWindow()->Invalidate();
    }
}

void CTonletDlg::ShowSearchHint()
{
    m_hintShown = true;
    // m_hintShown is set even without a search box. The caret goes to the start of the hint text.
    if (m_searchBox) {
        m_searchBox->SetText(g_descriptor.Get("search.keyword"));
        m_searchBox->SetCaretPosition(0);
    }
}

// Every button of the current layout is first reset to normal, and then at most one is selected,
// so a channel matching none of the four leaves all of them normal. An element of 0 marks a button
// the layout lacks and is skipped. For example, the full layout with "PulseFM" and viewer true
// selects kPulseFmTv.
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

// For each of the three channels, a channel the service gives no answer for keeps its button and
// blink flag untouched. Otherwise the blink flag takes the on-air value. The button is selected
// when the channel is on air, or when it is the current channel in viewer mode with a viewer
// present.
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

// An element of 0 keeps the stored tab and only redraws the five tabs. A stored tab outside those
// five leaves all of them normal.
void CTonletDlg::SelectBoardTab(int element)
{
    if (element != 0) {
        g_selectedBoardTab = element;
    }
    for (int tab : {kTabBoard, kTabVoice, kTabMy, kTabMemo, kTabGift}) {
        g_skinManager.SetButtonState(tab, tab == g_selectedBoardTab ? SkinButton::kSelected : SkinButton::kNormal, 0);
    }
}

// The percentage sits on the skin's element for it; it never covers an open dialog of the program.
void CTonletDlg::ShowBufferingDisplay(int percent)
{
    // While a modal dialog is open or the window is hidden, nothing is created or updated.
    if (m_parts.preferences.IsModalDialogOpen() || !IsVisible()) {
        return;
    }
    // The label is made on first use over the skin's buffering element, the mini one in the mini
    // layout. If the element is missing or creation fails, nothing is shown, and the next call
    // tries again.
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
    // The percent is shown as given; 42 reads "42%".
    m_bufferingDisplay->SetText(std::to_string(percent) + "%");
    m_bufferingDisplay->Show(true);
}

void CTonletDlg::RemoveBufferingDisplay()
{
    // Dropping the label removes it, so the next ShowBufferingDisplay builds a new one.
    m_bufferingDisplay.reset();
}

void CTonletDlg::OnPlaySettled()
{
    // "100%" is shown only on a label that already exists; none is created here.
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
    // The buffering timer restarts at 200 ms on every settled play.
    StartTimer(kTimerBuffering, 200);
    GetWindow()->Invalidate();
}

// The channel-selection timer stops first. Without a broadcast plan or a current channel the call
// answers false and changes nothing else. Outside the mini viewer, the layout switches to full and
// the board area is set up, with size code 100 instead of 50. These layout changes stay even if
// OpenViewer then fails, and in that case g_viewerMode is not set. Only after success does playing
// stop and the elements under the viewer hide.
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
    // The buttons are redrawn with the viewer flag forced true, because g_viewerMode has only just
    // been set.
    UpdateChannelButtons(g_currentChannel, true);
    m_parts.playback.StopPlaying(false);
    ShowElementsUnderViewer(false);
    return true;
}

void CTonletDlg::CloseViewer()
{
    // Without a viewer this does nothing. g_viewerMode is left as it is either way.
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
    // This runs only in viewer mode with an existing viewer. Radio channels use skin window 16 and
    // the radio element with the descriptor's radio address. OBKTV uses the TV address, and any
    // other channel uses the viewer's last video page. An empty address or a failed layout load
    // returns before any setting changes.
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
