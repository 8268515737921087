#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/Platform.h"

// What the main window asks of the program's other parts: the login, the channels and the player, the chat link,
// the web panels, the popups and advertisements, the board panels, the viewer, the time machine and the
// preferences. Each part fills in its own calls; until it is there, a call does nothing and answers "no".
class MainWindowPeers {
public:
    virtual ~MainWindowPeers() = default;

    // A message of the main window that its own parts handle (the player's states, the chat link's
    // notifications, the web panels' links); true when one took it.
    virtual bool OnMainWindowMessage(std::uint32_t msg, platform::WParam wParam, platform::LParam lParam)
    {
        (void)msg;
        (void)wParam;
        (void)lParam;
        return false;
    }

    // Login and session.
    // Runs the login (dialog or remembered login); true when the listener is logged in afterwards.
    virtual bool Login() { return false; }
    virtual void Logout() {}
    virtual bool IsLoginDialogOpen() const { return false; }
    virtual void BringLoginDialogToFront() {}
    // Opens a page in the desktop's browser, with the listener's session when the page is the service's.
    virtual void OpenInBrowser(const std::string& address, const std::string& target);

    // The service's lists and the server clock.
    virtual void FetchBroadcastPlan() {}
    virtual void FetchMyPrograms() {}
    virtual void FetchChatLists() {}
    virtual void FetchTabMenuSchedule() {}
    // Keeps the server clock; the answer is the server time as "YYYYMMDDhhmmss", empty while unknown.
    virtual std::string ClockTick() { return {}; }
    virtual void DailyRefresh() {}
    // True when the list could be fetched; the next due entry then gives the id and the seconds until it.
    virtual bool FetchBalloons() { return false; }
    virtual bool FetchTimedAds() { return false; }
    virtual bool FetchKeywordSchedule() { return false; }
    virtual bool FetchLoginAds() { return false; }
    struct DueEntry {
        std::string id;
        std::int64_t seconds = 0;
    };
    virtual std::optional<DueEntry> NextBalloon() { return std::nullopt; }
    virtual std::optional<DueEntry> NextTimedAd() { return std::nullopt; }
    virtual void ShowBalloon(const std::string& id) { (void)id; }
    virtual void ShowPopAd(const std::string& id) { (void)id; }
    virtual void ShowLoginAd() {}
    // The keyword of the schedule that is current now, with the seconds until it ends; otherwise the seconds
    // until the next one starts, or nothing.
    struct Keyword {
        bool current = false;
        std::string keyword;
        std::string address;
        std::int64_t seconds = 0;
    };
    virtual std::optional<Keyword> CheckKeywords() { return std::nullopt; }
    // The tab link due now: empty when none is.
    virtual std::string ScheduledTabLink() { return {}; }

    // Channels, programmes and the player.
    virtual void SelectChannel(const std::string& channel, bool automatic)
    {
        (void)channel;
        (void)automatic;
    }
    virtual void PlayChannel(const std::string& channel, bool restart)
    {
        (void)channel;
        (void)restart;
    }
    virtual void StopPlaying(bool resetClient) { (void)resetClient; }
    virtual void SendChannelClickLog() {}
    virtual void TakeProgrammeOnAir() {}
    virtual void ClearProgrammeDisplay() {}
    virtual void ReportListening() {}
    // The programme on air of a channel has its visible radio on; nothing when the channel has no programme.
    virtual std::optional<bool> VisibleRadioOnAir(const std::string& channel)
    {
        (void)channel;
        return std::nullopt;
    }
    virtual std::string ProgrammePageAddress(bool playList)
    {
        (void)playList;
        return {};
    }
    virtual void SetVolume(int volume) { (void)volume; }
    virtual void SetMute(bool muted) { (void)muted; }
    virtual bool IsOnDemandLoaded() const { return false; }
    virtual void StartOnDemand() {}
    virtual void ReleaseOnDemand() {}
    virtual void StopPeerClient() {}

    // The real-time chat link.
    virtual void AttachChat(platform::WindowHandle window) { (void)window; }
    virtual void DetachChat() {}
    virtual bool IsChatConnected() const { return false; }
    virtual int ServerListSize(bool mainList) const
    {
        (void)mainList;
        return 0;
    }
    virtual void ConnectChat(bool mainList) { (void)mainList; }
    virtual void ReleaseChatWindows() {}

    // The side panel beside the main window.
    virtual bool SidePanelExists() const { return false; }
    virtual bool SidePanelShown() const { return false; }
    // Creates it when missing; false when it cannot be made.
    virtual bool OpenSidePanel() { return false; }
    virtual void ShowSidePanel(bool shown) { (void)shown; }
    virtual void DestroySidePanel() {}
    virtual void PlaceSidePanel() {}
    // The side panel's width, for centring the pair; 0 without one.
    virtual int SidePanelWidth() const { return 0; }
    virtual void PrepareSidePanel() {}
    virtual void ReloadSidePanelSkin() {}
    virtual bool SidePanelHoldsChat() const { return false; }
    virtual void PostToSidePanel(std::uint32_t msg, platform::WParam wParam, platform::LParam lParam)
    {
        (void)msg;
        (void)wParam;
        (void)lParam;
    }
    // Shows the tab the link names (a link of the tab menu, an "app://tab/..." address).
    virtual void OpenSidePanelTab(const std::string& link) { (void)link; }
    virtual void SidePanelTopMost(bool on) { (void)on; }
    virtual void SidePanelTransparency(int percent) { (void)percent; }
    virtual int TabMenuItemCount() const { return 0; }

    // The web panels, the scrolling text and the popups of the main window.
    virtual void CreateChildViews(platform::WindowHandle window) { (void)window; }
    // The main window moved: the scrolling text, the viewer and the login advertisement keep their places on it.
    virtual void FollowMainWindow() {}
    virtual void PlaceChildViews(bool boardArea) { (void)boardArea; }
    virtual void ShowScrollingText(bool shown) { (void)shown; }
    virtual void RepaintScrollingText() {}
    // Runs a modal popup of the "_common_" pack with a page; false when one with that title is open already.
    virtual bool RunPopup(const std::string& title, const std::string& style, const std::string& address)
    {
        (void)title;
        (void)style;
        (void)address;
        return false;
    }
    virtual bool IsPopupOpen(const std::string& title) const
    {
        (void)title;
        return false;
    }
    virtual void BringPopupsToFront() {}
    virtual void EndFirstPopup() {}
    virtual bool IsSurpriseAdOpen() const { return false; }
    virtual void OpenSurpriseAd(const std::string& address) { (void)address; }
    virtual void HideCompanions() {}
    virtual void ShowLoginAdWindow(bool shown) { (void)shown; }
    virtual bool LoginAdWindowExists() const { return false; }
    // True when a logout advertisement was due and shown.
    virtual bool ShowLogoutAd() { return false; }

    // The board panels under the player.
    virtual void ShowBoardPanel(int tab) { (void)tab; }
    virtual void HideBoardPanels() {}
    virtual void ReloadBoardSkins() {}
    virtual void RestoreBoardTabHighlight() {}
    virtual void ShowWritingControls(bool shown) { (void)shown; }

    // The visible-radio viewer.
    virtual bool HasBroadcastPlan() const { return false; }
    // The viewer is about to show a channel: it becomes the stored channel when the plan has it, and its
    // programme on air the current one.
    virtual void TakeViewerChannel(const std::string& channel) { (void)channel; }
    virtual bool ViewerExists() const { return false; }
    // The size code tells the page how large the viewer is: 50 in the mini viewer, 100 inside the main window.
    virtual bool OpenViewer(int element, int skinWindow, const std::string& address, int sizeCode, bool reload)
    {
        (void)element;
        (void)skinWindow;
        (void)address;
        (void)sizeCode;
        (void)reload;
        return false;
    }
    virtual void CloseViewer() {}
    virtual void ShowViewer(bool shown) { (void)shown; }
    virtual void PlaceViewer(int element) { (void)element; }
    virtual void SetViewerSkin(int skinWindow) { (void)skinWindow; }
    virtual std::string LastVideoPage() const { return {}; }

    // The time machine, the preferences and the other modal dialogs.
    virtual bool IsTimeMachinePlaying() const { return false; }
    virtual void StartTimeMachine() {}
    virtual void OnTimeMachineTimer() {}
    virtual bool IsModalDialogOpen() const { return false; }
    virtual void ShowModalDialog(bool shown) { (void)shown; }
    virtual void RunPreferences() {}
    virtual void RunAboutBox() {}
    virtual void PlanReservation() {}
    virtual void PlayReservation() {}
    // True when the program is to end now for an automatic shutdown (after the programme, or at the time).
    virtual bool ShutdownAfterProgramme() { return false; }
    virtual bool ShutdownAtTime(const std::string& serverTime)
    {
        (void)serverTime;
        return false;
    }
};
