#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "program/Tonlet/app/ListeningCount.h"
#include "program/Tonlet/app/MainWindowParts.h"
#include "program/Tonlet/app/ServerRotation.h"
#include "program/Tonlet/app/TabStrip.h"
#include "program/Tonlet/core/MainWindow.h"
#include "program/Tonlet/skin/CSkinDialog.h"

// The main window: the skinned player in its layouts (full, full with its own tab strip, small, mini bar and
// mini viewer), the dispatch of its skin buttons, its timers, the tray icon and the placement of the windows
// that stand beside it. It runs modally for the whole life of the program.
class CTonletDlg : public CSkinDialog, public MainWindow {
public:
    enum Kind { kFull = 14, kFullTabs = 30, kSmall = 29, kMini = 20, kMiniViewer = 34 };

    // Messages of the main window; the other parts post or send them.
    enum Message : std::uint32_t {
        kMsgSearchClick = 2050,
        kMsgTray = 29999,
        kMsgDelayedPlay = 32881,
        kMsgScrollRepaint = 32882,
        kMsgViewerClosed = 32885,
        kMsgBuffering = 32889,
        kMsgBufferingDone = 32890,
        kMsgLogout = 32904,
        kMsgMiniViewer = 32910,
        kMsgViewerInside = 32911,
        kMsgScrollStart = 32912,
        kMsgPlayProgress = 32915,
        kMsgTabUpEnabled = 32918,
        kMsgTabUpDisabled = 32919,
        kMsgTabDownEnabled = 32920,
        kMsgTabDownDisabled = 32921,
        kMsgEnterRoom = 32979,
        kMsgChatLoginAccepted = 32981,
        kMsgChatDuplicateLogin = 32984,
        kMsgTimeMachineSetting = 33013,
        kMsgTabLinkFirst = 33028,
        kMsgTabLinkLast = 33030,
        kMsgViewerCloseLink = 33291,
    };

    // The main window's timers, one id space of its own.
    enum Timer : std::uint32_t {
        kTimerClock = 1,
        kTimerProgrammeEnd = MainWindow::kTimerProgrammeEnd,
        kTimerDailyRefresh = 3,
        kTimerTermsAndStart = 4,
        kTimerBalloonList = 5,
        kTimerBalloon = 6,
        kTimerChannelLog = MainWindow::kTimerChannelLog,
        kTimerSelectChannel = MainWindow::kTimerSelectChannel,
        kTimerScrollStart = 12,
        kTimerScrollRepaint = 13,
        kTimerNoticeDue = MainWindow::kTimerNoticeDue,
        kTimerReservation = 22,
        kTimerKeywordList = 23,
        kTimerKeyword = 24,
        kTimerSliders = 34,
        kTimerAdList = 38,
        kTimerAd = 39,
        kTimerLoginAd = 51,
        kTimerBuffering = 52,
        kTimerTabScroll = TabStrip::kTimer,
        kTimerListening = 57,
        kTimerChatConnect = 58,
        kTimerServerRotation = 59,
        kTimerTimeMachine = 60,
        kTimerBlink = 66,
        kTimerShowWindows = 67,
        kTimerToday = 68,
        // Hands tab links on to the side panel once it had time to open.
        kTimerTabLinkRelay = 69,
    };

    // Buttons of the window's own dialog, which the skin buttons press.
    enum Button {
        kBtnPlay = 1011,
        kBtnStop = 1018,
        kBtnViewRadio = 1022,
        kBtnSearch = 1028,
        kBtnLink = 1030,
        kBtnMute = 1044,
        kBtnMini = 1045,
        kBtnSmall = 1046,
        kBtnHelp = 1047,
        kBtnPlayList = 1056,
        kBtnMessages = 1057,
        kBtnMiniViewer = 1091,
    };

    // The search box's control id.
    static constexpr int kSearchBoxId = 1026;
    static constexpr std::size_t kSearchBytes = 100;

    explicit CTonletDlg(const MainWindowParts& parts);
    ~CTonletDlg() override;

    // Makes the window, runs its initialisation and then runs it modally until the program exits.
    int Run();
    // The initialisation alone (the first part of Run); false when the skin is damaged.
    bool OnInitDialog();
    const MainWindowParts& Parts() const { return m_parts; }

    // Layouts.
    bool SwitchToFull(bool withTabStrip);
    bool SwitchToSmall();
    bool SwitchToMini();
    bool SwitchToMiniViewer();
    // The listener chose another skin: every layout and panel loads again from it.
    bool OnSkinChanged();
    int GetKind() const { return m_kind; }
    int GetPage() const { return m_page; }

    // Operations the tray menu and other windows use.
    void SetTransparency(int percent);
    void SetTopMost(bool on);
    void KeepOnScreen(bool force);
    void CentreOnScreen();
    void HideToTray();
    void ShowAllWindows();
    void StartServices();
    void PressButton(int button);
    void ShowTrayMenu();
    void RemoveTrayIcon();
    bool IsVisible() const;
    platform::WindowHandle OwnerWindow() const override { return Handle(); }
    bool IsMuted() const override { return m_muted; }
    void SetMuted(bool muted);
    bool PlayStarted() const { return m_playStarted; }
    void SetPlayStarted(bool started) override { m_playStarted = started; }
    void ShowTitlePage(const std::string& address) override { m_parts.web.ShowTitlePage(address); }
    void ReloadChannelPages() override { m_parts.web.ReloadPlaylistTab(); }

    // The texts over the title view; a missing pair keeps the texts given last.
    struct TitleText {
        std::string text;
        std::string link;
    };
    void SetTitleTexts(const std::optional<TitleText>& title, const std::optional<TitleText>& second);
    void ShowSearchHint();
    bool HintShown() const { return m_hintShown; }
    void UpdateChannelButtons(const std::string& channel, bool viewer) override;
    void UpdateViewerIndicators();
    void SelectBoardTab(int element);
    void OpenScheduledTab();
    void StartListeningCount() override;
    void StopListeningCount() override;
    const ServerRotation& Rotation() const { return m_rotation; }
    // Logs the listener in (the dialog, or the remembered login); true when logged in.
    bool Login();
    void Logout();
    // The web login succeeded: the chat link tries the main server list at once, then in turns.
    void StartServerRotation();
    bool BoardAreaShown() const { return m_boardArea; }
    // The buffering percentage over the player.
    void ShowBufferingDisplay(int percent);
    void RemoveBufferingDisplay() override;
    bool IsBufferingShown() const { return m_bufferingDisplay != nullptr; }
    void StartTimer(std::uint32_t id, std::uint32_t ms) override;
    // False, with nothing armed, when the wait is longer than a timer should run.
    bool StartWait(std::uint32_t id, std::int64_t seconds) override;
    void StopTimer(std::uint32_t id) override;
    const TabStrip* GetTabStrip() const { return m_tabStrip.get(); }

protected:
    platform::LResult OnDialogMessage(std::uint32_t msg, platform::WParam wParam, platform::LParam lParam) override;
    void OnMoved() override;

private:
    struct Layout {
        int kind;
        int group;
        const char* winKind;
    };

    bool LoadLayout(int kind);
    void SizeToBackground();
    void SetBoardArea(bool shown);
    void PutSliders();
    void RefreshMuteButtons();
    void CreateSearchBox();
    void PlaceSearchBox();
    void ShowElementsUnderViewer(bool shown);
    void ResetWindowButtons();
    void HideOrMinimise();
    void ColourScrollingText();
    // The volume slider of the current kind; the mini viewer has none.
    std::optional<int> VolumeSlider() const;

    void OnSkinButton(int element, platform::LParam lParam);
    void OnChannelButton(const std::string& channel, bool setChannel);
    void PressChannelButton(const std::string& channel);
    void OnDelayedPlay(platform::LParam channel);
    void OnViewerButton(const std::string& channel, int element, platform::LParam lParam);
    void OnTvButton();
    void OnOpenContent();
    void OnCloseContent();
    void OnBoardTab(int element);
    void OnTitleLink(int element);
    void OnBackFromMini();
    void OnMiniViewerChannel(const std::string& channel);
    void OnTabMenuButton(int element, platform::LParam lParam);
    void OnSearch();
    void OnSearchBoxInput(std::uint16_t code);
    void OnSearchClick();
    void OnTrayCallback(platform::LParam mouseMessage);
    void OnTrayLeftClick();
    void OnEscape();
    void OnTabArrow(std::uint32_t msg);
    void OnTabLink(std::uint32_t msg, platform::WParam wParam, platform::LParam lParam);
    void OnRoomInvitation(platform::WParam ticket);
    void RelayTabLinks();

    void OnTimer(std::uint32_t id);
    void OnTermsAndStart();
    void OnPlaySettled();
    void TakeLongPeriod(std::uint32_t id, bool& taken, std::uint32_t periodMs);
    void OnClockTick();
    void OnSliderPoll();
    void OnBlink();
    void OnShowWindows();
    void OnToday();
    void OnServerRotation();
    void OnChatConnect();
    void OnListeningReport();
    void CheckBalloons();
    void CheckTimedAds();
    void CheckKeywords();

    bool OpenViewerOn(int element, int skinWindow, const std::string& address, bool reload);
    void CloseViewer();
    void ShowViewerInside(bool reload);

    MainWindowParts m_parts;
    int m_kind = kFull;
    int m_page = 11;
    bool m_muted = false;
    bool m_playStarted = false;
    bool m_openSidePanel = true;
    bool m_hintShown = false;
    bool m_boardArea = false;
    bool m_blinkLark = false;
    bool m_blinkPulse = false;
    bool m_blinkDmb = false;
    bool m_blinkLit = false;
    bool m_inTermsCheck = false;
    ServerRotation m_rotation;
    ListeningCount m_listening;
    std::unique_ptr<TabStrip> m_tabStrip;
    std::unique_ptr<platform::Control> m_searchBox;
    std::unique_ptr<platform::Control> m_bufferingDisplay;
    std::unique_ptr<platform::TrayIcon> m_tray;
    TitleText m_title;
    TitleText m_second;
    std::optional<std::string> m_pendingBalloon;
    std::optional<std::string> m_pendingAd;
    bool m_balloonsFetched = false;
    bool m_adsFetched = false;
    bool m_keywordsFetched = false;
    bool m_balloonTimerLong = false;
    bool m_adTimerLong = false;
    bool m_keywordTimerLong = false;
    // The last server time seen by the clock tick, to see 04:01:00 pass even when a tick slips.
    std::string m_lastServerTime;
    struct PendingTabLink {
        std::uint32_t msg;
        platform::WParam wParam;
    };
    std::vector<PendingTabLink> m_pendingTabLinks;
    int m_lastVolume = -1;
    int m_lastTransparency = -1;
};
