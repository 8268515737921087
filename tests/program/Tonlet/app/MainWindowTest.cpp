// The main window on the drawn skin packs, in the headless backend, with the other parts of the program
// replaced by a recorder.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "platform/headless/HeadlessPlatform.h"
#include "program/Tonlet/app/Tonlet.h"
#include "tests/program/Tonlet/AppFixture.h"

namespace {

// What the recorders of the program's parts share: every call the main window makes into them, in order, and the
// answers the test gives.
struct Recording {
    // Each call a recorder sees, as a string such as "SelectChannel LarkFM auto", is appended in
    // the order the main window makes it. Tests search the list with Called and Count, compare it
    // whole, or clear it before the step they check.
    std::vector<std::string> calls;
    // RecordingLogin::Login returns this and also writes it to g_loggedIn, so false plays a login
    // that was cancelled.
    bool loginSucceeds = true;
    // Reported by ViewerExists. OpenViewer sets it and CloseViewer clears it, and tests set it
    // directly before entering the mini viewer layout.
    bool viewer = false;
    // SidePanelShown answers true only when this and sidePanelShown are both set, so a shown flag
    // left behind by DestroySidePanel never counts.
    bool sidePanel = false;
    bool sidePanelShown = false;
    // Answer to IsSurpriseAdOpen. While it is set, the tray's left click is expected to show the
    // menu and leave the window hidden.
    bool surpriseAd = false;
    // Answer to IsModalDialogOpen. The preferences command and the buffering display both hold
    // back while it is true.
    bool modalOpen = false;
    // Read by RunPopup after its modal hook: true sets g_agreementGiven. False still returns true
    // from RunPopup, and the terms test then expects a logout.
    bool agreeInPopup = false;
    // Answer to IsPopupOpen for every title. With a terms address set, the terms check waits while
    // this is true.
    bool popupOpen = false;
    // Runs while a popup or an advertisement is up, as their modal loops would.
    std::function<void()> whileModal;
    // Size RecordingChat reports for the main server list. With 3 here and 2 for the second list,
    // a rotation makes 4 main picks and 3 second picks.
    int mainServers = 3;
    int secondServers = 2;
    bool chatConnected = false;
    // ClockTick returns this on every tick. It is empty until a test sets a 14-digit timestamp.
    std::string serverTime;

    // Takes the string by value and moves it in, so callers can pass temporaries built with + at
    // no extra copy.
    void Note(std::string call) { calls.push_back(std::move(call)); }
    // Linear search of the whole record: true if the exact string was noted at any point, in any
    // position.
    bool Called(const std::string& call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }
    // Number of exact matches, cast to int so it compares with int literals without sign warnings.
    int Count(const std::string& call) const { return static_cast<int>(std::count(calls.begin(), calls.end(), call)); }
    // Popups and ads call this in place of a real modal loop, so a test can advance time while one
    // of them is up.
    void WhileModal() const
    {
        // An empty std::function would throw std::bad_function_call if called, so a hook that was
        // never set is skipped.
        if (whileModal) {
            whileModal();
        }
    }
};

// Login recorder. It keeps g_loggedIn in step with each Login and Logout, so the main window reads
// the outcome the test chose.
class RecordingLogin : public LoginControl {
public:
    explicit RecordingLogin(Recording& r) : r(r) {}
    // The login recorder has no use for the window, so attaching does nothing.
    void Attach(MainWindow*) override {}
    bool Login() override
    {
        r.Note("Login");
        // The global is written before returning, so any later check of g_loggedIn by the main
        // window agrees with the return value.
        g_loggedIn = r.loginSucceeds;
        return r.loginSucceeds;
    }
    void Logout() override
    {
        r.Note("Logout");
        // Logout leaves g_loggedIn false at all times, whatever loginSucceeds holds.
        g_loggedIn = false;
    }
    // No login dialog is ever reported open, so bringing one to the front does nothing.
    bool IsLoginDialogOpen() const override { return false; }
    void BringLoginDialogToFront() override {}

private:
    Recording& r;
};

// Service recorder. Only FetchBroadcastPlan and OpenInBrowser are noted. The other queries give
// fixed answers, so every test runs against the same schedule.
class RecordingService : public ServiceQueries {
public:
    explicit RecordingService(Recording& r) : r(r) {}
    void FetchBroadcastPlan() override { r.Note("FetchBroadcastPlan"); }
    void FetchMyPrograms() override {}
    void FetchChatLists() override {}
    void FetchTabMenuSchedule() override {}
    // Hands back whatever timestamp the test put in serverTime. The daily refresh test changes it
    // between ticks.
    std::string ClockTick() override { return r.serverTime; }
    bool FetchBalloons() override { return false; }
    // Timed ads are the only fetch that reports success. Together with NextTimedAd, this gives the
    // timer test its advertisement wait on timer 39.
    bool FetchTimedAds() override { return true; }
    bool FetchKeywordSchedule() override { return false; }
    bool FetchLoginAds() override { return false; }
    std::optional<DueEntry> NextBalloon() override { return std::nullopt; }
    // The one timed ad, id "007", is due with 60. The timer test then finds timer 39 armed for at
    // least 60000 and less than 300000 ms, and the modal test expects "PopAd 007".
    std::optional<DueEntry> NextTimedAd() override { return DueEntry{"007", 60}; }
    std::optional<Keyword> CheckKeywords() override { return std::nullopt; }
    std::string ScheduledTabLink() override { return {}; }
    bool HasBroadcastPlan() const override { return true; }
    std::optional<bool> VisibleRadioOnAir(const std::string&) override { return std::nullopt; }
    void OpenInBrowser(const std::string& address, const std::string& target) override
    {
        r.Note("Open " + address + " " + target);
    }

private:
    Recording& r;
};

// Playback recorder. It keeps the window handed to Attach, so the channel calls can report the
// play state back to the main window.
class RecordingPlayback : public Playback {
public:
    explicit RecordingPlayback(Recording& r) : r(r) {}
    void Attach(MainWindow* main) override { m_main = main; }
    void CreatePlayer(platform::WindowHandle) override {}
    // Any selection, automatic or not, marks play as started. The start-up test reads PlayStarted
    // true after "SelectChannel PulseFM auto".
    void SelectChannel(const std::string& channel, bool automatic) override
    {
        r.Note("SelectChannel " + channel + (automatic ? " auto" : ""));
        if (m_main != nullptr) {
            m_main->SetPlayStarted(true);
        }
    }
    void PlayChannel(const std::string& channel, bool restart) override
    {
        r.Note("PlayChannel " + channel + (restart ? " restart" : ""));
        if (m_main != nullptr) {
            // The play state follows the restart flag, so a PlayChannel without restart marks play
            // as not started.
            m_main->SetPlayStarted(restart);
        }
    }
    // The reset flag is kept in the record, because the exit order expects "StopPlaying reset"
    // exactly.
    void StopPlaying(bool reset) override { r.Note(reset ? "StopPlaying reset" : "StopPlaying"); }
    void SendChannelClickLog() override {}
    void TakeProgrammeOnAir() override {}
    void ReportListening() override { r.Note("ReportListening"); }
    void SendLogoutListeningLog() override {}
    void SetVolume(int volume) override { r.Note("SetVolume " + std::to_string(volume)); }
    void SetMute(bool muted) override { r.Note(muted ? "Mute on" : "Mute off"); }
    void StopPeerClient() override { r.Note("StopPeerClient"); }

private:
    Recording& r;
    // Null until Attach. Before that, channel calls are only noted and the window is not touched.
    MainWindow* m_main = nullptr;
};

// Chat recorder. Only the list sizes, the connection state and ConnectChat differ from
// NullChatLink.
class RecordingChat : public NullChatLink {
public:
    explicit RecordingChat(Recording& r) : r(r) {}
    // mainList picks between the two sizes kept in the record, so a test can change either one
    // before a rotation.
    int ServerListSize(bool mainList) const override { return mainList ? r.mainServers : r.secondServers; }
    bool IsChatConnected() const override { return r.chatConnected; }
    // The rotation tests count these two strings to learn how often each list was tried.
    void ConnectChat(bool mainList) override { r.Note(mainList ? "Connect main" : "Connect second"); }

private:
    Recording& r;
};

// Side panel recorder. The two flags in the record model a panel that can exist hidden, and a
// panel that does not exist is never shown.
class RecordingWeb : public NullWebPanels {
public:
    explicit RecordingWeb(Recording& r) : r(r) {}
    bool SidePanelExists() const override { return r.sidePanel; }
    bool SidePanelShown() const override { return r.sidePanel && r.sidePanelShown; }
    // Creating the panel also shows it, and it always succeeds.
    bool OpenSidePanel() override
    {
        r.Note("OpenSidePanel");
        r.sidePanel = true;
        r.sidePanelShown = true;
        return true;
    }
    void ShowSidePanel(bool shown) override
    {
        r.Note(shown ? "ShowSidePanel" : "HideSidePanel");
        // Showing a panel that does not exist leaves it hidden, because the flag is and-ed with
        // sidePanel.
        r.sidePanelShown = r.sidePanel && shown;
    }
    // Only existence is cleared. A shown flag left behind is masked by SidePanelShown.
    void DestroySidePanel() override { r.sidePanel = false; }
    // Putting the side panel above or among the others shows it, as it does the main window.
    void SidePanelTopMost(bool) override { r.sidePanelShown = r.sidePanel; }
    // The percent is recorded as given. The transparency tests look for "SidePanelTransparency 20"
    // and "SidePanelTransparency 100".
    void SidePanelTransparency(int percent) override { r.Note("SidePanelTransparency " + std::to_string(percent)); }
    void PostToSidePanel(std::uint32_t msg, platform::WParam wParam, platform::LParam) override
    {
        // The message and wParam are recorded in decimal and lParam is dropped. The tab button
        // 5503 gives "SidePanel 2024 5503", and a tab link with wParam 5 gives "SidePanel 33029
        // 5".
        r.Note("SidePanel " + std::to_string(msg) + " " + std::to_string(wParam));
    }
    void OpenSidePanelTab(const std::string& link) override { r.Note("Tab " + link); }
    // true gives the songs page and false the story page. The buttons 5024 and 5023 expect these
    // two addresses.
    std::string ProgrammePageAddress(bool playList) override
    {
        return playList ? "http://127.0.0.1/songs" : "http://127.0.0.1/story";
    }

private:
    Recording& r;
};

// Popup and advertisement recorder. It notes each request, runs the modal hook where a popup or ad
// would block, and can give the agreement.
class RecordingPopups : public NullPopupWindows {
public:
    explicit RecordingPopups(Recording& r) : r(r) {}
    bool RunPopup(const std::string& title, const std::string& style, const std::string& address) override
    {
        // The title arrives in CP949 and is turned into UTF-8, so the expectations can be written
        // as UTF-8 literals. Bytes that cannot be converted are replaced rather than failing.
        r.Note("Popup " + util::Cp949::ToUtf8Lossy(title) + " " + style + " " + address);
        // The hook runs before the agreement is set, so time advanced inside it passes while the
        // popup is still up and not yet agreed to.
        r.WhileModal();
        if (r.agreeInPopup) {
            g_agreementGiven = true;
        }
        // Always true, agreed or not. Only g_agreementGiven tells a refusal from an agreement.
        return true;
    }
    // The title is ignored, so popupOpen answers for every popup.
    bool IsPopupOpen(const std::string&) const override { return r.popupOpen; }
    void EndFirstPopup() override { r.Note("EndFirstPopup"); }
    void ShowPopAd(const std::string& id) override
    {
        r.Note("PopAd " + id);
        // Advertisements run the same modal hook as popups, so a long hook keeps an ad up while
        // the other timers keep firing.
        r.WhileModal();
    }
    bool IsSurpriseAdOpen() const override { return r.surpriseAd; }
    void OpenSurpriseAd(const std::string& address) override { r.Note("SurpriseAd " + address); }
    void HideCompanions() override { r.Note("HideCompanions"); }
    // No logout advertisement is ever shown, but the call is still recorded for the exit order.
    bool ShowLogoutAd() override
    {
        r.Note("LogoutAd");
        return false;
    }
    void FollowMainWindow() override { r.Note("Follow"); }
    // The colour is recorded in decimal as a 0xRRGGBB value. The scrolling text test builds the
    // same number from the skin.
    void SetScrollingTextBackground(std::uint32_t rgb) override
    {
        r.Note("ScrollingTextBackground " + std::to_string(rgb));
    }

private:
    Recording& r;
};

// Board recorder. The tab number is noted as passed, for example "BoardPanel 5042", or "BoardPanel
// 0" when the window is shown under a viewer.
class RecordingBoards : public NullBoardPanels {
public:
    explicit RecordingBoards(Recording& r) : r(r) {}
    void ShowBoardPanel(int tab) override { r.Note("BoardPanel " + std::to_string(tab)); }

private:
    Recording& r;
};

// Viewer recorder. Opening and closing set and clear the viewer flag in the record, so
// ViewerExists follows them.
class RecordingViewer : public NullRadioViewer {
public:
    explicit RecordingViewer(Recording& r) : r(r) {}
    bool ViewerExists() const override { return r.viewer; }
    bool OpenViewer(int element, int skinWindow, const std::string& address, int, bool) override
    {
        r.Note("OpenViewer " + std::to_string(element) + " " + std::to_string(skinWindow) + " " + address);
        r.viewer = true;
        return true;
    }
    void CloseViewer() override
    {
        r.Note("CloseViewer");
        r.viewer = false;
    }

private:
    Recording& r;
};

// Time machine recorder. Starting it is only noted.
class RecordingTimeMachine : public NullTimeMachine {
public:
    explicit RecordingTimeMachine(Recording& r) : r(r) {}
    void StartTimeMachine() override { r.Note("TimeMachine"); }

private:
    Recording& r;
};

// Preferences recorder. IsModalDialogOpen comes from modalOpen, and both dialogs are only noted.
class RecordingPreferences : public NullPreferenceDialogs {
public:
    explicit RecordingPreferences(Recording& r) : r(r) {}
    bool IsModalDialogOpen() const override { return r.modalOpen; }
    void RunPreferences() override { r.Note("Preferences"); }
    void RunAboutBox() override { r.Note("About"); }

private:
    Recording& r;
};

// The program's parts replaced by recorders that share one record.
class RecordingPeers : public Recording {
public:
    // The recorders are built in the member initialisers, each bound to this object.
    RecordingPeers() = default;
    // A copy would copy each recorder's reference, so its recorders would still write into the
    // original record. Copying is therefore removed.
    RecordingPeers(const RecordingPeers&) = delete;
    // A fresh record; the recorders stay, with the main window attached to them.
    RecordingPeers& operator=(RecordingPeers&& fresh)
    {
        // Only the Recording base is assigned. The recorders keep their references to this object,
        // and the playback recorder keeps its attached window. The temporary's own recorders point
        // at the temporary and go with it.
        static_cast<Recording&>(*this) = std::move(static_cast<Recording&>(fresh));
        return *this;
    }

    // Hands out references to all ten recorders. Any window built from them must be destroyed
    // before this object, which the fixture does by resetting main first.
    MainWindowParts Parts()
    {
        return {m_login, m_service, m_playback, m_chat, m_web, m_popups, m_boards, m_viewer, m_timeMachine,
                m_preferences};
    }

private:
    // Members are built after the Recording base, so *this already names a constructed record when
    // each recorder binds to it.
    RecordingLogin m_login{*this};
    RecordingService m_service{*this};
    RecordingPlayback m_playback{*this};
    RecordingChat m_chat{*this};
    RecordingWeb m_web{*this};
    RecordingPopups m_popups{*this};
    RecordingBoards m_boards{*this};
    RecordingViewer m_viewer{*this};
    RecordingTimeMachine m_timeMachine{*this};
    RecordingPreferences m_preferences{*this};
};

// Fixture: recorders, the application and a main window on the headless platform, with settings
// and descriptor entries the tests rely on. A test either uses one window or resets main before
// building another.
class MainWindowTest : public AppFixture {
protected:
    MainWindowTest()
    {
        // The window code reaches the platform through this global. The destructor clears it only
        // after the window and the application are gone.
        g_platform = &platform.Get();
        // Never zero: a zero draw would make the chat link's retry timer fire without a pause.
        platform.random.SetSequence({1, 2, 3});
        // Skin packs are loaded from the program directory, so element rectangles and button
        // states come from the drawn packs.
        g_skinManager.SetProgramDir(VELOMIRA_PROGRAM_DIR);
        // skin1 is the starting skin. OnSkinChanged moves between other packs by changing this id
        // first.
        g_settings.m_selectedSkinId = "skin1";
        g_settings.m_trans = 100;
        // Transparency 100 starts the window opaque. Volume 40 is what the mini bar's slider 5236
        // reads back after the switch to mini.
        g_settings.m_volume = 40;
        // With no terms address, no terms popup runs at start. Tests that want the popup set an
        // address before Open.
        g_descriptor.Set("agreementurl", "");
        // "Hint" is both the text shown in the empty search box and the keyword that opens
        // search.keyurl instead of a search.
        g_descriptor.Set("search.keyword", "Hint");
        g_descriptor.Set("search.keyurl", "http://127.0.0.1/keyword");
        // A searched word is percent-encoded and appended to this address, giving for example
        // "...search?keyword=a%26b%20...".
        g_descriptor.Set("search.url", "http://127.0.0.1/search?keyword=");
        g_descriptor.Set("linkboxurl", "http://127.0.0.1/linkbox");
        g_descriptor.Set("viewradiourl", "http://127.0.0.1/radio");
        g_descriptor.Set("viewtvurl", "http://127.0.0.1/tv");
        g_descriptor.Set("velomiratoday", "http://127.0.0.1/today");
        // Starting delay for the delayed channel play. The quick press test checks that 201 to
        // 4000 ms arm the timer and values outside that range do not.
        g_descriptor.Set("autoplaydelay", "1000");
    }
    // Teardown order: the window is reset first, then the application, and only then is the
    // platform pointer cleared.
    ~MainWindowTest() override
    {
        main.reset();
        app.reset();
        g_platform = nullptr;
    }

    // Starts the window as the program does, without running it modally.
    void Open()
    {
        // Each call builds a new window on the same recorders. Tests that loop reset main between
        // rounds.
        main = std::make_unique<CTonletDlg>(peers.Parts());
        // An ASSERT in a void helper returns only from the helper, so a failing Open still lets
        // the calling test go on.
        ASSERT_TRUE(main->Create({}));
        // Initialisation arms the start-up timers and runs the login, so peers already holds
        // "Login" when Open returns.
        ASSERT_TRUE(main->OnInitDialog());
    }
    // Runs the start-up timers until the services have started and the window shows.
    void StartServices()
    {
        Open();
        // 1300 ms covers the 100 ms start timer and the 1200 ms after it, after which the start-up
        // test sees the window shown.
        platform.loop.Advance(1300);
    }
    // The cast reaches the headless window's test queries, such as IsVisible, Bounds, Opacity and
    // Shape.
    platform::HeadlessWindow& Window() { return static_cast<platform::HeadlessWindow&>(*main->GetWindow()); }
    void Skin(int element, platform::LParam lParam = 0)
    {
        // Sends the message a skin button click posts, with the element id as wParam. RunUntilIdle
        // then lets any messages it posts run before the test checks.
        platform.loop.SendMessage(main->Handle(), WM_SKIN_BUTTON, static_cast<platform::WParam>(element), lParam);
        platform.loop.RunUntilIdle();
    }
    // Reads the button's state in layout 0.
    int State(int element) { return g_skinManager.GetButtonState(element, 0); }

    // Declared before app and main, so the recorders are built first and destroyed last.
    RecordingPeers peers;
    // The application is built on the same headless platform as the window, so its tray commands
    // act on this fixture's window.
    std::unique_ptr<CTonletApp> app = std::make_unique<CTonletApp>(platform.Get());
    std::unique_ptr<CTonletDlg> main;
};

TEST_F(MainWindowTest, StartsHiddenLogsInAndShowsAfterTheServicesStart)
{
    // The hand cursor is off before Open, which shows that the main window turns it on.
    EXPECT_FALSE(g_skinManager.HandCursor());
    Open();
    EXPECT_TRUE(g_skinManager.HandCursor()) << "the main window sets the hand for every skinned window";
    EXPECT_EQ(main->GetKind(), CTonletDlg::kFull);
    EXPECT_FALSE(Window().IsVisible());
    ASSERT_NE(platform.loop.LastTrayIcon(), nullptr);
    EXPECT_TRUE(platform.loop.LastTrayIcon()->IsShown());
    EXPECT_EQ(platform.loop.LastTrayIcon()->Tooltip(), texts::kMainWindowTitle.Get());
    EXPECT_TRUE(peers.Called("Login"));
    EXPECT_TRUE(peers.Called("OpenSidePanel"));

    // Set after Open but before the first 100 ms pass, so the automatic selection reads it when
    // its timer fires.
    g_settings.m_channel = "PulseFM";
    platform.loop.Advance(100);
    EXPECT_TRUE(peers.Called("SelectChannel PulseFM auto"));
    EXPECT_TRUE(main->PlayStarted());
    // Shortly after start, the side panel is sent a tab link built from the tab menu schedule.
    EXPECT_TRUE(peers.Called("Tab app://tab/meadow/?tabid=ID_T_Menu03&"));
    // The window stays hidden after the services start until 1200 ms more have passed.
    platform.loop.Advance(1200);
    EXPECT_TRUE(Window().IsVisible()) << "shown by the timer after the services started";
    EXPECT_EQ(State(5041), SkinButton::kSelected) << "the board tab is selected";
}

TEST_F(MainWindowTest, TheModalRunKeepsTheWindowHiddenUntilItsServicesStart)
{
    // Looks at the main window from inside its modal loop, then ends the loop.
    class Probe : public platform::WindowHandler {
    public:
        std::function<void()> onTimer;
        platform::LResult OnMessage(std::uint32_t msg, platform::WParam, platform::LParam) override
        {
            if (msg == platform::kMsgTimer) {
                onTimer();
            }
            return 0;
        }
    };
    // Both outcomes of the login must keep the window hidden while the modal loop starts.
    for (const bool loggedIn : {true, false}) {
        peers.loginSucceeds = loggedIn;
        // A new window on the same recorders for each round. The previous one was reset at the end
        // of the last round.
        main = std::make_unique<CTonletDlg>(peers.Parts());
        Probe probe;
        const std::unique_ptr<platform::Window> probeWindow = platform.loop.CreateWindow({}, probe);
        // Starts true, so a probe timer that never fires counts as a failure.
        bool shownBeforeTheServices = true;
        probe.onTimer = [&] {
            // The timer is killed first, so the probe fires once even if the loop handles more
            // messages before it ends.
            platform.loop.KillTimer(probeWindow->Handle(), 1);
            shownBeforeTheServices = Window().IsVisible();
            platform.loop.EndModal(main->Handle(), 0);
        };
        // 10 ms is well before the 1300 ms after which the services show the window.
        platform.loop.SetTimer(probeWindow->Handle(), 1, 10);
        // Blocks in the modal loop until the probe calls EndModal.
        main->Run();
        EXPECT_FALSE(shownBeforeTheServices) << (loggedIn ? "logged in" : "the login was cancelled");
        // The window goes before the next round rebuilds it with the other login answer.
        main.reset();
    }
}

TEST_F(MainWindowTest, StartWithOnairOpensTheSmallLayoutAndLeavesTheSidePanelClosed)
{
    // Starting with the on-air setting picks the small layout, which has no side panel and no
    // board area.
    g_settings.m_startWithOnair = 1;
    StartServices();
    EXPECT_EQ(main->GetKind(), CTonletDlg::kSmall);
    EXPECT_FALSE(peers.Called("OpenSidePanel"));
    EXPECT_FALSE(main->BoardAreaShown());
}

TEST_F(MainWindowTest, LoggedOutStartHidesAndTheTrayClickLogsIn)
{
    // The login fails, so no channel is selected. The expectation with two spaces is the automatic
    // selection of an empty channel.
    peers.loginSucceeds = false;
    Open();
    platform.loop.Advance(100);
    EXPECT_FALSE(peers.Called("SelectChannel  auto"));
    EXPECT_FALSE(Window().IsVisible());

    // Clearing first leaves only what the tray click does.
    peers.calls.clear();
    // Click(true) is the left click. While logged out, it must start exactly one new login.
    ASSERT_TRUE(platform.loop.LastTrayIcon()->Click(true));
    platform.loop.RunUntilIdle();
    EXPECT_EQ(peers.Count("Login"), 1) << "a left click while logged out starts the login";
}

TEST_F(MainWindowTest, TheTermsPopupComesFirstAndARefusalLogsOut)
{
    // Any address turns the terms check on. The popup is titled from the program's texts, styled
    // PopE and opened on this address.
    g_descriptor.Set("agreementurl", "http://127.0.0.1/terms");
    Open();
    platform.loop.Advance(100);
    EXPECT_TRUE(peers.Called("Popup 코뿔소 약관 PopE http://127.0.0.1/terms"));
    // RunPopup returns without agreeing, so the terms check counts a refusal and logs out before
    // any channel is selected.
    EXPECT_TRUE(peers.Called("Logout"));
    EXPECT_FALSE(peers.Called("SelectChannel  auto"));
}

TEST_F(MainWindowTest, AgreeingInTheTermsPopupStartsTheServices)
{
    g_descriptor.Set("agreementurl", "http://127.0.0.1/terms");
    // The popup now sets g_agreementGiven, so the start-up goes on to the automatic selection of
    // the empty channel.
    peers.agreeInPopup = true;
    Open();
    platform.loop.Advance(100);
    EXPECT_FALSE(peers.Called("Logout"));
    EXPECT_TRUE(peers.Called("SelectChannel  auto"));
}

TEST_F(MainWindowTest, SkinButtonsDispatchToTheirActions)
{
    StartServices();
    struct Case {
        int element;
        std::string call;
    };
    // Each case plays, stops or selects relative to LarkFM. The selection buttons name LarkFM and
    // PulseFM directly.
    g_currentChannel = "LarkFM";
    const Case cases[] = {
        {5002, "PlayChannel LarkFM restart"},
        {5003, "StopPlaying reset"},
        {5065, "PlayChannel LarkFM restart"},
        {5009, "SelectChannel PulseFM"},
        {5008, "SelectChannel LarkFM"},
        {5031, "TimeMachine"},
        {5025, "Open http://127.0.0.1/linkbox _BLANK"},
        {5027, "Open http://127.0.0.1/linkbox _BLANK"},
        {5042, "BoardPanel 5042"},
        {5060, "BoardPanel 5060"},
        {5033, "OpenViewer 5043 16 http://127.0.0.1/radio"},
        {5035, "OpenViewer 5048 33 http://127.0.0.1/tv"},
    };
    for (const Case& c : cases) {
        peers.calls.clear();
        // A viewer opened by an earlier case would stay open, so the flag is reset for each viewer
        // button to reach OpenViewer.
        peers.viewer = false;
        // Restored for each round, so every case starts from LarkFM whatever the previous case
        // selected.
        g_currentChannel = "LarkFM";
        Skin(c.element);
        // 130 ms lets delayed selections fire. The quick press test shows a selection made within
        // that time.
        platform.loop.Advance(130);
        EXPECT_TRUE(peers.Called(c.call)) << c.element << ": " << c.call;
    }

    peers.calls.clear();
    // Button 5004 mutes and 5005 unmutes. Both are read back from the window and from the record.
    Skin(5004);
    EXPECT_TRUE(main->IsMuted());
    EXPECT_TRUE(peers.Called("Mute on"));
    Skin(5005);
    EXPECT_FALSE(main->IsMuted());

    // The preferences button goes through the tray command, which needs a logged-in listener.
    peers.calls.clear();
    Skin(5019);
    EXPECT_TRUE(peers.Called("Preferences"));

    // A tab menu button opens the side panel and is handed on to it, unless it is open already.
    peers.calls.clear();
    // With the panel marked hidden, the tab menu button must open it and then forward itself with
    // message 2024 and its element id.
    peers.sidePanelShown = false;
    Skin(5503, 7);
    EXPECT_TRUE(peers.Called("OpenSidePanel"));
    EXPECT_TRUE(peers.Called("SidePanel 2024 5503"));
    peers.calls.clear();
    // The panel is shown now, so a second tab menu button makes no call at all.
    Skin(5504);
    EXPECT_TRUE(peers.calls.empty());
}

// Every skin button of the main window's layouts, clicked where the drawn pack puts it.
TEST_F(MainWindowTest, EveryButtonClickedDoesWhatItsTableSays)
{
    struct Case {
        int kind;
        int element;
        std::string call;  // a call the click makes; empty when it makes a layout change only
        int kindAfter;     // 0: unchanged
    };
    // Each row gives the layout, the button, one call the click must make, and the layout it must
    // leave. Viewer buttons differ in the element and skin window they pass.
    const Case cases[] = {
        {CTonletDlg::kFull, 5010, "", CTonletDlg::kMini},
        {CTonletDlg::kFull, 5011, "HideSidePanel", 0},
        {CTonletDlg::kFull, 5019, "Preferences", 0},
        {CTonletDlg::kFull, 5028, "HideSidePanel", CTonletDlg::kFullTabs},
        {CTonletDlg::kFull, 5038, "", CTonletDlg::kSmall},
        {CTonletDlg::kFull, 5031, "TimeMachine", 0},
        {CTonletDlg::kFull, 5002, "PlayChannel LarkFM restart", 0},
        {CTonletDlg::kFull, 5003, "StopPlaying reset", 0},
        {CTonletDlg::kFull, 5005, "Mute on", 0},
        {CTonletDlg::kFull, 5008, "SelectChannel LarkFM", 0},
        {CTonletDlg::kFull, 5009, "SelectChannel PulseFM", 0},
        {CTonletDlg::kFull, 5033, "OpenViewer 5043 16 http://127.0.0.1/radio", 0},
        {CTonletDlg::kFull, 5034, "OpenViewer 5043 16 http://127.0.0.1/radio", 0},
        {CTonletDlg::kFull, 5066, "OpenViewer 5043 16 http://127.0.0.1/radio", 0},
        {CTonletDlg::kFull, 5035, "OpenViewer 5048 33 http://127.0.0.1/tv", 0},
        {CTonletDlg::kFull, 5041, "BoardPanel 5041", 0},
        {CTonletDlg::kFull, 5042, "BoardPanel 5042", 0},
        {CTonletDlg::kFull, 5059, "BoardPanel 5059", 0},
        {CTonletDlg::kFull, 5060, "BoardPanel 5060", 0},
        {CTonletDlg::kFull, 5061, "BoardPanel 5061", 0},
        {CTonletDlg::kFull, 5018, "Open http://127.0.0.1/keyword _BLANK", 0},
        {CTonletDlg::kFull, 5044, "Open http://127.0.0.1/title OBKVelomira", 0},
        {CTonletDlg::kFull, 5056, "Open http://127.0.0.1/second OBKVelomira", 0},
        {CTonletDlg::kFull, 5065, "PlayChannel LarkFM restart", 0},
        {CTonletDlg::kFull, 5023, "Open http://127.0.0.1/story _BLANK", 0},
        {CTonletDlg::kFull, 5024, "Open http://127.0.0.1/songs _BLANK", 0},
        {CTonletDlg::kFull, 5025, "Open http://127.0.0.1/linkbox _BLANK", 0},
        {CTonletDlg::kFull, 5026, "Open http://127.0.0.1/linkbox _BLANK", 0},
        {CTonletDlg::kFull, 5027, "Open http://127.0.0.1/linkbox _BLANK", 0},
        {CTonletDlg::kSmall, 5037, "BoardPanel 5041", CTonletDlg::kFullTabs},
        {CTonletDlg::kSmall, 5029, "OpenSidePanel", 0},
        {CTonletDlg::kFullTabs, 5029, "OpenSidePanel", CTonletDlg::kFull},
        {CTonletDlg::kFullTabs, 5047, "", 0},
        {CTonletDlg::kMini, 5222, "PlayChannel LarkFM restart", 0},
        {CTonletDlg::kMini, 5223, "StopPlaying reset", 0},
        {CTonletDlg::kMini, 5225, "Mute on", 0},
        {CTonletDlg::kMini, 5228, "SelectChannel LarkFM", 0},
        {CTonletDlg::kMini, 5229, "SelectChannel PulseFM", 0},
        {CTonletDlg::kMini, 5232, "OpenViewer 5048 33 http://127.0.0.1/tv", CTonletDlg::kFullTabs},
        {CTonletDlg::kMini, 5233, "OpenSidePanel", CTonletDlg::kFull},
        {CTonletDlg::kMini, 5234, "HideSidePanel", 0},
        {CTonletDlg::kMini, 5235, "Preferences", 0},
        {CTonletDlg::kMiniViewer, 5284, "OpenViewer 5283 17 http://127.0.0.1/radio", 0},
        {CTonletDlg::kMiniViewer, 5285, "OpenViewer 5283 17 http://127.0.0.1/radio", 0},
        {CTonletDlg::kMiniViewer, 5287, "OpenViewer 5283 17 http://127.0.0.1/radio", 0},
        {CTonletDlg::kMiniViewer, 5288, "OpenViewer 5283 17 http://127.0.0.1/radio", 0},
        {CTonletDlg::kMiniViewer, 5286, "OpenViewer 5048 33 http://127.0.0.1/tv", CTonletDlg::kFullTabs},
    };
    for (const Case& c : cases) {
        // Each failure is labelled with its layout and element, since the same element appears in
        // more than one row.
        SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.element));
        // Button 5066 runs with the current channel ZIZArede. Every other case uses LarkFM.
        g_currentChannel = c.element == 5066 ? "ZIZArede" : "LarkFM";
        g_viewerMode = false;
        // A fresh record for each case. The recorders keep their references, so the new window
        // attaches to the same objects.
        peers = RecordingPeers();
        // A new window for each case. The previous one was reset at the end of the loop.
        StartServices();
        // Gives the two title buttons their addresses, which 5044 and 5056 open in the OBKVelomira
        // target.
        main->SetTitleTexts(CTonletDlg::TitleText{"On air", "http://127.0.0.1/title"},
                            CTonletDlg::TitleText{"Next", "http://127.0.0.1/second"});
        switch (c.kind) {
        // The small and tabbed layouts are entered with the side panel marked hidden before the
        // click, the state their OpenSidePanel rows start from.
        case CTonletDlg::kSmall:
            ASSERT_TRUE(main->SwitchToSmall());
            peers.sidePanelShown = false;
            break;
        case CTonletDlg::kFullTabs:
            ASSERT_TRUE(main->SwitchToFull(true));
            peers.sidePanelShown = false;
            break;
        case CTonletDlg::kMini:
            ASSERT_TRUE(main->SwitchToMini());
            break;
        case CTonletDlg::kMiniViewer:
            // The mini viewer layout can only be entered with a viewer open and viewer mode on.
            peers.viewer = true;
            g_viewerMode = true;
            ASSERT_TRUE(main->SwitchToMiniViewer());
            break;
        default:
            break;
        }
        // The switch must have reached the case's layout, or the rectangle below would come from
        // another layout.
        ASSERT_EQ(main->GetKind(), c.kind);
        platform::Rect rect;
        // The element's rectangle in the case's layout, taken from the drawn skin pack.
        ASSERT_TRUE(g_skinManager.GetElementRect(c.element, rect, c.kind));
        peers.calls.clear();
        Window().Show(true);
        // Clicks the centre, for example a rectangle {10, 20, 30, 40} is hit at (25, 40).
        platform.loop.Click(main->Handle(), rect.x + rect.width / 2, rect.y + rect.height / 2);
        platform.loop.Advance(130);
        if (!c.call.empty()) {
            EXPECT_TRUE(peers.Called(c.call)) << c.call;
        }
        // kindAfter 0 means the click must leave the layout unchanged.
        EXPECT_EQ(main->GetKind(), c.kindAfter == 0 ? c.kind : c.kindAfter);
        // The two buttons that hide the side panel also hide the main window.
        if (c.element == 5011 || c.element == 5234) {
            EXPECT_FALSE(Window().IsVisible());
        }
        if (c.element == 5047) {
            // Button 5047 is disabled in the tabbed layout because the strip is at its top.
            EXPECT_EQ(g_skinManager.GetButtonState(5047, c.kind), SkinButton::kDisabled) << "nothing above to show";
        }
        // Reset so the next case builds its own window.
        main.reset();
    }
}

TEST_F(MainWindowTest, InitialisationArmsItsTimersAndTheyTakeTheirSecondPeriods)
{
    Open();
    // Gives an empty optional for a timer that is not armed, and its period in ms otherwise.
    const auto period = [&](std::uint32_t id) { return platform.loop.TimerPeriod(main->Handle(), id); };
    struct Armed {
        std::uint32_t id;
        std::uint32_t ms;
    };
    // Right after Open, before any timer fires: three long first waits and two 100 ms timers.
    for (const Armed a : {Armed{5, 5000}, Armed{23, 3000}, Armed{38, 10000}, Armed{4, 100}, Armed{34, 100}}) {
        EXPECT_EQ(period(a.id), a.ms) << a.id;
    }
    platform.loop.Advance(100);
    // Timer 4 fires once at 100 ms and arms the next group, among them 51, 67 and 68, which run
    // once.
    EXPECT_FALSE(period(4).has_value()) << "one-shot";
    for (const Armed a : {Armed{1, 1000}, Armed{51, 1500}, Armed{66, 600}, Armed{68, 3000}}) {
        EXPECT_EQ(period(a.id), a.ms) << a.id;
    }
    ASSERT_TRUE(period(67).has_value());
    // Timer 67 gets a drawn period. Only its step of 200 ms and its range of 200 to 1000 ms are
    // checked, whatever the draw.
    EXPECT_EQ(*period(67) % 200, 0u);
    EXPECT_GE(*period(67), 200u);
    EXPECT_LE(*period(67), 1000u);

    platform.loop.Advance(10000);
    // After their first firing, timers 5 and 23 rearm for 1800000 ms and 38 for 1200000 ms. 34 and
    // 1 keep their periods.
    for (const Armed a : {Armed{5, 1800000}, Armed{23, 1800000}, Armed{38, 1200000}, Armed{34, 100}, Armed{1, 1000}}) {
        EXPECT_EQ(period(a.id), a.ms) << a.id;
    }
    for (std::uint32_t oneShot : {51u, 67u, 68u}) {
        EXPECT_FALSE(period(oneShot).has_value()) << oneShot;
    }
    // The timed ad found after the first fetch waits at least 60000 ms and less than 300000 ms.
    ASSERT_TRUE(period(39).has_value()) << "the timed advertisement waits";
    EXPECT_GE(*period(39), 60000u);
    EXPECT_LT(*period(39), 300000u);
}

TEST_F(MainWindowTest, OneShotTimersStopThemselvesAndTheRepeatingOnesRepeat)
{
    StartServices();
    // What a timer is after it fired once: stopped, still armed with its period, or armed again by its handler.
    enum class After { Stopped, Repeats, Rearmed };
    struct Case {
        std::uint32_t id;
        After after;
    };
    const Case cases[] = {
        {1, After::Repeats},  {2, After::Stopped},  {3, After::Stopped},  {4, After::Stopped},  {5, After::Rearmed},
        {6, After::Stopped},  {8, After::Stopped},  {10, After::Stopped}, {12, After::Stopped}, {13, After::Repeats},
        {18, After::Stopped}, {22, After::Stopped}, {23, After::Rearmed}, {24, After::Stopped}, {34, After::Repeats},
        {38, After::Rearmed}, {39, After::Rearmed}, {51, After::Stopped}, {52, After::Stopped}, {57, After::Rearmed},
        {58, After::Rearmed}, {59, After::Repeats}, {60, After::Stopped}, {66, After::Repeats}, {67, After::Stopped},
        {68, After::Stopped},
    };
    // 7 ms is a period no handler sets for itself, so a rearmed timer can be told from one still
    // repeating at the armed period.
    constexpr std::uint32_t kArmedMs = 7;
    for (const Case& c : cases) {
        // Each timer is armed by hand and fired once by the next Advance, so every handler runs in
        // isolation on a started window.
        main->StartTimer(c.id, kArmedMs);
        platform.loop.Advance(kArmedMs);
        const std::optional<std::uint32_t> period = platform.loop.TimerPeriod(main->Handle(), c.id);
        switch (c.after) {
        case After::Stopped:
            EXPECT_FALSE(period.has_value()) << c.id;
            break;
        case After::Repeats:
            EXPECT_EQ(period, kArmedMs) << c.id;
            break;
        case After::Rearmed:
            // A rearmed timer must still be armed, and with a period other than the 7 ms it was
            // given.
            ASSERT_TRUE(period.has_value()) << c.id;
            EXPECT_NE(*period, kArmedMs) << c.id;
            break;
        }
    }
}

TEST_F(MainWindowTest, ModalPopupsDoNotLetTheirTimersRunTwice)
{
    // The terms check waits while a terms popup is open, without opening another.
    g_descriptor.Set("agreementurl", "http://127.0.0.1/terms");
    // While a terms popup is reported open, the check keeps waiting and opens no second one.
    peers.popupOpen = true;
    Open();
    platform.loop.Advance(300);
    EXPECT_EQ(peers.Count("Popup 코뿔소 약관 PopE http://127.0.0.1/terms"), 0);
    // The waiting check keeps its 100 ms period rather than stopping.
    EXPECT_EQ(platform.loop.TimerPeriod(main->Handle(), CTonletDlg::kTimerTermsAndStart), 100u);
    peers.popupOpen = false;
    peers.agreeInPopup = true;
    // 500 ms pass inside the popup, so the terms timer would fire five times while the popup is
    // up.
    peers.whileModal = [&] { platform.loop.Advance(500); };
    platform.loop.Advance(100);
    // The popup opened once, after the other one closed, despite the timer firing inside it.
    EXPECT_EQ(peers.Count("Popup 코뿔소 약관 PopE http://127.0.0.1/terms"), 1);

    // The today popup and a timed advertisement run modally while every other timer keeps going.
    g_settings.m_startWithToday = 1;
    // 400000 ms inside each popup and ad is longer than the ad's 60000 to 300000 ms wait, so its
    // timer would come due again while its own ad is up.
    peers.whileModal = [&] { platform.loop.Advance(400000); };
    platform.loop.Advance(400000);
    EXPECT_EQ(peers.Count("Popup 코뿔소 투데이 PopI http://127.0.0.1/today"), 1);
    // The advertisement runs once, however long it stays up.
    EXPECT_EQ(peers.Count("PopAd 007"), 1) << "once, however long it stays up";
    // Cleared, so the rest of the test and the teardown advance no time by themselves.
    peers.whileModal = nullptr;
}

TEST_F(MainWindowTest, TheBoardAreaKeepsItsPanelUnderAViewerAndBackFromTheMiniBar)
{
    StartServices();
    peers.viewer = true;
    peers.calls.clear();
    // With a viewer over the board area, the board panel is still shown, with tab 0.
    main->ShowAllWindows();
    EXPECT_TRUE(peers.Called("BoardPanel 0")) << "shown with the viewer over it";

    peers.viewer = false;
    ASSERT_TRUE(main->SwitchToMini());
    peers.calls.clear();
    // Button 5233 leaves the mini bar, and the board panel comes back on the board tab.
    Skin(5233);
    EXPECT_TRUE(peers.Called("BoardPanel 5041")) << "back from the mini bar, the board tab's panel shows";
}

TEST_F(MainWindowTest, TheDockCarriesTheSidePanelWithTheMainWindow)
{
    StartServices();
    struct Silent : platform::WindowHandler {
        // Ignores every message. The window is only moved by the dock.
        platform::LResult OnMessage(std::uint32_t, platform::WParam, platform::LParam) override { return 0; }
    } handler;
    const platform::Rect main0 = Window().Bounds();
    // A 200 by 300 window whose left edge meets the main window's right edge, at the same top.
    auto side = platform.loop.CreateWindow({0, "", {main0.x + main0.width, main0.y, 200, 300}}, handler);
    side->Show(true);
    // The dock moves this window whenever the main window moves.
    g_windowDock.SetFollower(side.get());

    platform::Rect free;
    ASSERT_TRUE(g_skinManager.GetElementRect(5001, free, 14));
    // A press on the background (not on a control) moves the window with the pointer.
    const int x = 3;
    const int y = 3;
    // The drag follows the cursor position, while the messages keep the point at (3, 3). Moving
    // the cursor 40 right and 25 down moves the window by the same amount.
    platform.loop.SetCursorPosition({main0.x + x, main0.y + y});
    platform.loop.SendMessage(main->Handle(), platform::kMsgLButtonDown, 0, platform::MakePoint(x, y));
    platform.loop.SetCursorPosition({main0.x + x + 40, main0.y + y + 25});
    platform.loop.SendMessage(main->Handle(), platform::kMsgMouseMove, 0, platform::MakePoint(x, y));
    platform.loop.SendMessage(main->Handle(), platform::kMsgLButtonUp, 0, platform::MakePoint(x, y));
    EXPECT_EQ(Window().Bounds().x, main0.x + 40);
    EXPECT_EQ(side->Bounds().x, Window().Bounds().x + Window().Bounds().width) << "the side panel stays docked";
    EXPECT_EQ(side->Bounds().y, Window().Bounds().y);
    EXPECT_TRUE(peers.Called("Follow")) << "the windows standing on the main window move with it";
    // Cleared before the side window is destroyed, so the global dock holds no pointer to it after
    // the test.
    g_windowDock.SetFollower(nullptr);
}

TEST_F(MainWindowTest, EachLayoutTakesItsBackgroundsSize)
{
    StartServices();
    struct Layout {
        std::function<bool()> enter;
        int kind;
        int background;
    };
    // Entered in this order, each from the layout before it, ending back in full.
    const Layout layouts[] = {
        {[&] { return main->SwitchToSmall(); }, CTonletDlg::kSmall, 5036},
        {[&] { return main->SwitchToFull(true); }, CTonletDlg::kFullTabs, 5040},
        {[&] { return main->SwitchToMini(); }, CTonletDlg::kMini, 5221},
        {[&] { return main->SwitchToFull(false); }, CTonletDlg::kFull, 5001},
    };
    for (const Layout& layout : layouts) {
        ASSERT_TRUE(layout.enter());
        platform::Rect background;
        ASSERT_TRUE(g_skinManager.GetElementRect(layout.background, background, layout.kind)) << layout.kind;
        // The window takes the width and height of the layout's background element.
        EXPECT_EQ(Window().Bounds().width, background.width) << layout.kind;
        EXPECT_EQ(Window().Bounds().height, background.height) << layout.kind;
        // Each layout sets a window shape, not an empty one.
        EXPECT_FALSE(Window().Shape().empty()) << layout.kind;
        // Only the full layouts show the board area, and only the mini bar hides the search box.
        const bool boardArea = layout.kind == CTonletDlg::kFull || layout.kind == CTonletDlg::kFullTabs;
        EXPECT_EQ(main->BoardAreaShown(), boardArea) << layout.kind;
        auto* search = platform.loop.FindControl(main->Handle(), CTonletDlg::kSearchBoxId);
        EXPECT_EQ(search->IsVisible(), layout.kind != CTonletDlg::kMini) << layout.kind;
    }
}

TEST_F(MainWindowTest, AnotherSkinReloadsTheLayoutItIsIn)
{
    StartServices();
    g_settings.m_selectedSkinId = "skin3";
    // Changing the skin keeps the layout the window is in and reloads it from the new pack.
    ASSERT_TRUE(main->OnSkinChanged());
    EXPECT_EQ(main->GetKind(), CTonletDlg::kFull);
    // In skin3, while live already, the button back to live is disabled and the play button is
    // enabled.
    EXPECT_EQ(g_skinManager.GetButtonState(5065, 14), SkinButton::kDisabled) << "live already: no way back to it";
    EXPECT_EQ(g_skinManager.GetButtonState(5002, 14), SkinButton::kNormal);

    ASSERT_TRUE(main->SwitchToMini());
    g_settings.m_selectedSkinId = "skin4";
    ASSERT_TRUE(main->OnSkinChanged());
    EXPECT_EQ(main->GetKind(), CTonletDlg::kMini);

    peers.viewer = true;
    g_viewerMode = true;
    // A mini viewer needs a viewer and viewer mode. After the skin change, its element 5283 is
    // found in the new pack.
    ASSERT_TRUE(main->SwitchToMiniViewer());
    g_settings.m_selectedSkinId = "skin2";
    ASSERT_TRUE(main->OnSkinChanged());
    EXPECT_EQ(main->GetKind(), CTonletDlg::kMiniViewer);
    platform::Rect web;
    EXPECT_TRUE(g_skinManager.GetElementRect(5283, web, 34)) << "the mini viewer loaded again from the new skin";
    g_viewerMode = false;
}

TEST_F(MainWindowTest, QuickChannelPressesSelectOnlyTheLastAndTheDelayedPlayKeepsItsBounds)
{
    StartServices();
    peers.calls.clear();
    // Three presses 50 ms apart. Each restarts the delay, so only the last, LarkFM, is selected,
    // and once.
    Skin(5008);
    platform.loop.Advance(50);
    Skin(5009);
    platform.loop.Advance(50);
    Skin(5008);
    platform.loop.Advance(130);
    EXPECT_EQ(peers.Count("SelectChannel LarkFM"), 1);
    EXPECT_EQ(peers.Count("SelectChannel PulseFM"), 0);

    struct Case {
        const char* delay;
        bool armed;
    };
    // Delays from 201 to 4000 ms arm the timer with that period. 200, 4001 and 5000 leave it
    // unarmed.
    for (const Case c : {Case{"200", false}, Case{"201", true}, Case{"4000", true}, Case{"4001", false},
                         Case{"5000", false}}) {
        g_descriptor.Set("autoplaydelay", c.delay);
        // Killed first, so whether it is armed shows what this message alone did.
        platform.loop.KillTimer(main->Handle(), CTonletDlg::kTimerSelectChannel);
        // lParam 2 names the channel. The expectation shows it selects PulseFM.
        platform.loop.SendMessage(main->Handle(), CTonletDlg::kMsgDelayedPlay, 0, 2);
        const auto period = platform.loop.TimerPeriod(main->Handle(), CTonletDlg::kTimerSelectChannel);
        EXPECT_EQ(period.has_value(), c.armed) << c.delay;
        if (c.armed) {
            EXPECT_EQ(*period, static_cast<std::uint32_t>(std::stoi(c.delay)));
            EXPECT_EQ(g_currentChannel, "PulseFM") << "the channel the message names";
        }
    }
}

TEST_F(MainWindowTest, TheBufferingPercentageShowsOverThePlayerAndGoesOnceItPlays)
{
    StartServices();
    // wParam carries the percentage, shown as "80%" in control 1100 over the player.
    platform.loop.SendMessage(main->Handle(), CTonletDlg::kMsgBuffering, 80, 0);
    auto* display = platform.loop.FindControl(main->Handle(), 1100);
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->GetText(), "80%");
    // When the buffering is done, the display reads "100%" and is removed within 200 ms.
    platform.loop.SendMessage(main->Handle(), CTonletDlg::kMsgBufferingDone, 0, 0);
    EXPECT_EQ(display->GetText(), "100%");
    platform.loop.Advance(200);
    EXPECT_FALSE(main->IsBufferingShown());
    EXPECT_EQ(platform.loop.FindControl(main->Handle(), 1100), nullptr);

    peers.modalOpen = true;
    // With a modal dialog open, a buffering message shows nothing.
    platform.loop.SendMessage(main->Handle(), CTonletDlg::kMsgBuffering, 20, 0);
    EXPECT_FALSE(main->IsBufferingShown()) << "never over an open dialog";
}

TEST_F(MainWindowTest, TabLinksReachTheSidePanelHalfASecondAfterItOpens)
{
    StartServices();
    peers.sidePanelShown = false;
    peers.calls.clear();
    // The link message with wParam 5 opens the side panel first, since it was marked hidden.
    platform.loop.PostMessage(main->Handle(), CTonletDlg::kMsgTabLinkFirst + 1, 5, 0);
    platform.loop.RunUntilIdle();
    EXPECT_TRUE(peers.Called("OpenSidePanel"));
    // The link reaches the panel as message 33029 exactly 500 ms after the panel opened, not a
    // millisecond before.
    platform.loop.Advance(499);
    EXPECT_FALSE(peers.Called("SidePanel 33029 5"));
    platform.loop.Advance(1);
    EXPECT_TRUE(peers.Called("SidePanel 33029 5"));
}

TEST_F(MainWindowTest, LayoutSwitchesFollowTheSidePanelAndTheButtons)
{
    StartServices();
    ASSERT_EQ(main->GetKind(), CTonletDlg::kFull);
    // Closing the side panel gives the tabbed full layout, which has its own tab strip. The saved
    // layout kind stays "full".
    Skin(5028);
    EXPECT_EQ(main->GetKind(), CTonletDlg::kFullTabs) << "closing the side panel gives the layout with its own tabs";
    ASSERT_NE(main->GetTabStrip(), nullptr);
    EXPECT_EQ(g_settings.m_winKind, "full");
    // Reopening the side panel returns to the plain full layout, and the tab strip is gone.
    Skin(5029);
    EXPECT_EQ(main->GetKind(), CTonletDlg::kFull);
    EXPECT_EQ(main->GetTabStrip(), nullptr);

    // The small layout is saved as "smallmain". The board tab from there gives a full layout,
    // either one, with the board area shown.
    Skin(5038);
    EXPECT_EQ(main->GetKind(), CTonletDlg::kSmall);
    EXPECT_EQ(g_settings.m_winKind, "smallmain");
    Skin(5041);
    EXPECT_TRUE(main->GetKind() == CTonletDlg::kFull || main->GetKind() == CTonletDlg::kFullTabs);
    EXPECT_TRUE(main->BoardAreaShown());

    // The mini bar is page 12 and saved as "mini". Its volume slider shows the 40 set by the
    // fixture.
    Skin(5010);
    EXPECT_EQ(main->GetKind(), CTonletDlg::kMini);
    EXPECT_EQ(main->GetPage(), 12);
    EXPECT_EQ(g_settings.m_winKind, "mini");
    EXPECT_EQ(g_skinManager.GetSliderPos(5236, 20), 40) << "the mini bar's volume slider";

    // Without a viewer, the switch fails and the layout stays mini.
    EXPECT_FALSE(main->SwitchToMiniViewer()) << "no viewer, no mini viewer";
    EXPECT_EQ(main->GetKind(), CTonletDlg::kMini);

    // Leaving the mini bar returns to full and shows the window.
    Skin(5233);
    EXPECT_EQ(main->GetKind(), CTonletDlg::kFull);
    EXPECT_TRUE(Window().IsVisible());
}

TEST_F(MainWindowTest, TransparencyMapsPercentToAlpha)
{
    StartServices();
    struct Case {
        int percent;
        double opacity;
    };
    // The cases fit alpha = 30 + percent × 225 / 100 in integer arithmetic, for example 50 gives
    // 30 + 112 = 142 and 98 gives 250, while 99 and 100 both give 255.
    for (const Case c : {Case{0, 30}, Case{50, 142}, Case{98, 250}, Case{99, 255}, Case{100, 255}}) {
        main->SetTransparency(c.percent);
        // Opacity is alpha over 255, so 0 percent gives 30 / 255.
        EXPECT_NEAR(Window().Opacity(), c.opacity / 255.0, 1e-9) << c.percent;
        EXPECT_EQ(g_settings.m_trans, c.percent);
    }
    peers.viewer = true;
    peers.calls.clear();
    // With a viewer open, the main window stays opaque and only the side panel takes the percent.
    main->SetTransparency(20);
    EXPECT_NEAR(Window().Opacity(), 1.0, 1e-9) << "the viewer keeps the main window opaque";
    EXPECT_TRUE(peers.Called("SidePanelTransparency 20"));
}

TEST_F(MainWindowTest, SliderPollingUnmutesOnAVolumeChangeAndIgnoresAZeroTransparency)
{
    StartServices();
    // Muted and at 60 percent, so the polling has something to undo and something to keep.
    main->SetMuted(true);
    main->SetTransparency(60);
    peers.calls.clear();
    // The volume slider is moved to 70 and the transparency slider to 0, for the next poll to
    // read.
    g_skinManager.SetSliderPos(5021, 70, 0);
    g_skinManager.SetSliderPos(5051, 0, 0);
    platform.loop.Advance(100);
    // Exactly these two calls, with the unmute before the volume.
    EXPECT_EQ(peers.calls, (std::vector<std::string>{"Mute off", "SetVolume 70"}));
    EXPECT_FALSE(main->IsMuted());
    EXPECT_EQ(g_settings.m_trans, 60) << "a zero from polling is ignored";

    // The slider's own message applies 0, giving the lowest alpha, 30.
    platform.loop.SendMessage(main->Handle(), WM_SKIN_SLIDER, 5051, 0);
    EXPECT_NEAR(Window().Opacity(), 30 / 255.0, 1e-9) << "the slider's own message applies zero";

    peers.viewer = true;
    g_viewerMode = true;
    ASSERT_TRUE(main->SwitchToMiniViewer());
    peers.calls.clear();
    // Polling in the mini viewer reads no volume slider, so the saved volume stays at 70.
    platform.loop.Advance(300);
    EXPECT_FALSE(peers.Called("SetVolume 0")) << "the mini viewer has no volume slider to read";
    EXPECT_EQ(g_settings.m_volume, 70);
}

TEST_F(MainWindowTest, EscapeHidesAndMutesOnlyWithTheHotKeySetting)
{
    // A new window each round. Escape always hides, but it mutes only with the hot key setting 1.
    for (const int hotKey : {0, 1}) {
        g_settings.m_hotMuteKey = hotKey;
        StartServices();
        main->SetMuted(false);
        platform.loop.SendMessage(main->Handle(), platform::kMsgKeyDown, platform::kKeyEscape, 0);
        EXPECT_FALSE(Window().IsVisible()) << hotKey;
        EXPECT_EQ(main->IsMuted(), hotKey == 1);
        main.reset();
    }
}

TEST_F(MainWindowTest, WithoutANotificationAreaHidingMinimisesInstead)
{
    // Without a notification area, hiding to the tray minimises the window instead of hiding it.
    platform.loop.SetTrayEmbedded(false);
    StartServices();
    main->HideToTray();
    EXPECT_TRUE(Window().IsVisible());
    EXPECT_TRUE(Window().IsMinimized());
    // The window stays visible but minimised, while the main window counts itself as not visible.
    EXPECT_FALSE(main->IsVisible());

    // Restored from the task bar, it goes the way of the tray's left click: logged in, every window shows.
    Window().RestoreFromTaskBar();
    platform.loop.RunUntilIdle();
    EXPECT_TRUE(main->IsVisible());

    // A close from the window manager minimises in the same way.
    platform.loop.SendMessage(main->Handle(), platform::kMsgClose, 0, 0);
    EXPECT_TRUE(Window().IsVisible() && Window().IsMinimized()) << "closed by the window manager";
    Window().RestoreFromTaskBar();
    platform.loop.RunUntilIdle();

    peers.calls.clear();
    // Logging out also minimises, and a restore while logged out starts exactly one login.
    main->Logout();
    EXPECT_TRUE(Window().IsVisible() && Window().IsMinimized()) << "logged out";
    Window().RestoreFromTaskBar();
    platform.loop.RunUntilIdle();
    EXPECT_EQ(peers.Count("Login"), 1) << "restored while logged out, it logs in";
}

TEST_F(MainWindowTest, KeepOnScreenCentresInTheWorkAreaWithItsOffset)
{
    StartServices();
    // A work area at (100, 50) of 1000 by 800.
    platform.loop.SetWorkArea({100, 50, 1000, 800});
    const platform::Rect size = Window().Bounds();
    // Placed at x 1000, most of the window lies off the work area's right edge.
    Window().SetBounds({1000, 60, size.width, size.height});
    main->KeepOnScreen(false);
    // Centred across the work area, for example a 400 wide window gets 100 + 300 = 400. With
    // false, its y of 60 stays.
    EXPECT_EQ(Window().Bounds().x, 100 + (1000 - size.width) / 2) << "half off the right edge: centred";
    EXPECT_EQ(Window().Bounds().y, 60);
    main->KeepOnScreen(true);
    // With true, the window is centred vertically as well.
    EXPECT_EQ(Window().Bounds().y, 50 + (800 - size.height) / 2);
}

TEST_F(MainWindowTest, SearchOpensTheKeywordPageOrTheEncodedWord)
{
    StartServices();
    auto* box = platform.loop.FindControl(main->Handle(), CTonletDlg::kSearchBoxId);
    ASSERT_NE(box, nullptr);
    // The empty box shows the descriptor's hint text and counts it as a hint.
    EXPECT_EQ(box->GetText(), "Hint");
    EXPECT_TRUE(main->HintShown());

    // Blanks only: a message box asks for a word and nothing is opened.
    box->SetText("  ");
    Skin(5018);
    ASSERT_EQ(platform.loop.MessageBoxes().size(), 1u);
    EXPECT_EQ(platform.loop.MessageBoxes()[0].text, texts::kEnterSearchWord.Get());

    // After trimming and ignoring case, this matches the keyword "Hint", so the keyword page opens
    // instead of a search.
    box->SetText(" hint ");
    Skin(5018);
    EXPECT_TRUE(peers.Called("Open http://127.0.0.1/keyword _BLANK"));

    // The word is sent in CP949. '&' becomes %26 and the space %20, and each non-ASCII byte
    // becomes an uppercase %XX pair.
    box->SetText("a&b " + util::Cp949::FromUtf8Lossy("노래"));
    Skin(5018);
    EXPECT_TRUE(peers.Called("Open http://127.0.0.1/search?keyword=a%26b%20%B3%EB%B7%A1 _BLANK"));

    // The first click into the box takes the hint away; later clicks keep what was typed.
    ASSERT_TRUE(main->HintShown());
    // Typing into the hinted box replaces the hint with what was typed.
    ASSERT_TRUE(platform.loop.Type(*box, "x"));
    platform.loop.RunUntilIdle();
    EXPECT_FALSE(main->HintShown());
    EXPECT_EQ(box->GetText(), "x");
    // A later click leaves the typed text alone.
    ASSERT_TRUE(platform.loop.Click(*box));
    EXPECT_EQ(box->GetText(), "x");
}

TEST_F(MainWindowTest, AClickIntoTheSearchBoxTakesTheHintAndTypingMakesTheWindowsOpaque)
{
    StartServices();
    auto* box = platform.loop.FindControl(main->Handle(), CTonletDlg::kSearchBoxId);
    ASSERT_NE(box, nullptr);
    // With the box already focused, showing the hint puts the caret at its start.
    box->Focus();
    main->ShowSearchHint();
    EXPECT_EQ(box->CaretPosition(), 0) << "the hint reads from its start";
    // A click into a box that has the focus still takes the hint away, leaving it empty.
    ASSERT_TRUE(platform.loop.Click(*box)) << "the box has the focus already";
    EXPECT_FALSE(main->HintShown());
    EXPECT_EQ(box->GetText(), "");

    // Each transparency applied lets the next click or key in the box make the windows opaque once.
    for (const bool byClick : {true, false}) {
        // Each transparency applied arms one return to opacity, so the loop sets it again for both
        // the click and the key.
        main->SetTransparency(60);
        ASSERT_LT(Window().Opacity(), 1.0);
        peers.calls.clear();
        // The first input after the transparency makes the window opaque and sends 100 to the side
        // panel once.
        ASSERT_TRUE(byClick ? platform.loop.Click(*box) : platform.loop.Type(*box, "y"));
        EXPECT_DOUBLE_EQ(Window().Opacity(), 1.0) << byClick;
        EXPECT_EQ(peers.Count("SidePanelTransparency 100"), 1) << byClick;
        // A second key does not send it again until the next transparency.
        ASSERT_TRUE(platform.loop.Type(*box, "z"));
        EXPECT_EQ(peers.Count("SidePanelTransparency 100"), 1) << "once until the next transparency";
    }
}

TEST_F(MainWindowTest, TheScrollingTextTakesItsBackgroundFromTheSkin)
{
    StartServices();
    platform::Rect colour;
    // Element 5055 carries a colour in its rectangle: x, y and width hold red, green and blue.
    ASSERT_TRUE(g_skinManager.GetElementRect(5055, colour, 0));
    // Packs the low byte of each into 0xRRGGBB, for example 0x12, 0x34 and 0x56 give 0x123456,
    // recorded as 1193046.
    const std::uint32_t rgb = ((colour.x & 0xFF) << 16) | ((colour.y & 0xFF) << 8) | (colour.width & 0xFF);
    // Both the small and the full layout set the scrolling text's background on entry.
    for (const auto& layout : {std::function<bool()>([&] { return main->SwitchToSmall(); }),
                               std::function<bool()>([&] { return main->SwitchToFull(false); })}) {
        peers.calls.clear();
        ASSERT_TRUE(layout());
        EXPECT_TRUE(peers.Called("ScrollingTextBackground " + std::to_string(rgb)));
    }
}

TEST_F(MainWindowTest, TheDailyRefreshFollowsAClockThatSkipsASecond)
{
    StartServices();
    // Two ticks apart, the clock jumps two seconds across a minute boundary, skipping one second.
    peers.serverTime = "20261213040059";
    platform.loop.Advance(1000);
    peers.serverTime = "20261213040101";
    platform.loop.Advance(1000);
    // The refresh timer is armed despite the skipped second.
    EXPECT_TRUE(platform.loop.TimerPeriod(main->Handle(), CTonletDlg::kTimerDailyRefresh).has_value());
    const int plans = peers.Count("FetchBroadcastPlan");
    platform.loop.Advance(600 * 1000);
    // Within 600 seconds the refresh fetches the broadcast plan exactly once more.
    EXPECT_EQ(peers.Count("FetchBroadcastPlan"), plans + 1);
}

TEST_F(MainWindowTest, TheServerRotationTriesEachListItsSizeAndStops)
{
    StartServices();
    peers.calls.clear();
    // With 3 main and 2 second servers, eight 12000 ms periods are more than enough for the
    // rotation to finish.
    main->StartServerRotation();
    platform.loop.Advance(12000 * 8);
    // The rotation's own picks: one at once, three more of the main list, then three of the second list.
    EXPECT_EQ(peers.Count("Connect second"), 3);
    // 4 main and 3 second picks match the ServerRotation case {3, 2, 4, 3}.
    EXPECT_EQ(peers.Count("Connect main"), 4);
    EXPECT_FALSE(platform.loop.TimerPeriod(main->Handle(), CTonletDlg::kTimerServerRotation).has_value());
    // Once stopped, its timer is gone and the rotation is back on the main list.
    EXPECT_TRUE(main->Rotation().UsesMainList());
}

TEST_F(MainWindowTest, TheTrayMenuFollowsTheStateAndItsCommandsAct)
{
    StartServices();
    // Click(false) is the right click, which pops up the menu.
    ASSERT_TRUE(platform.loop.LastTrayIcon()->Click(false));
    platform.loop.RunUntilIdle();
    ASSERT_FALSE(platform.loop.PopupMenus().empty());
    const platform::Menu& menu = platform.loop.PopupMenus().back().menu;
    // While the window is visible, item 1 offers sleep.
    EXPECT_EQ(menu[1].text, texts::kTraySleep.Get()) << "the window is visible";

    // ChooseMenuItem returns false for a greyed item, and login is greyed while logged in.
    EXPECT_FALSE(platform.loop.ChooseMenuItem(TrayMenuModel::kCmdLogin)) << "greyed while logged in";
    ASSERT_TRUE(platform.loop.ChooseMenuItem(TrayMenuModel::kCmdOnTop));
    platform.loop.RunUntilIdle();
    EXPECT_EQ(g_settings.m_onTop, 1);
    EXPECT_TRUE(Window().IsKeptAbove());

    // Sleep hides the window, after which the rebuilt menu offers wake in the same place.
    ASSERT_TRUE(platform.loop.ChooseMenuItem(TrayMenuModel::kCmdWake));
    platform.loop.RunUntilIdle();
    EXPECT_FALSE(Window().IsVisible());
    main->ShowTrayMenu();
    EXPECT_EQ(platform.loop.PopupMenus().back().menu[1].text, texts::kTrayWake.Get());

    // Logging out from the menu also asks for the logout advertisement.
    ASSERT_TRUE(platform.loop.ChooseMenuItem(TrayMenuModel::kCmdLogout));
    platform.loop.RunUntilIdle();
    EXPECT_TRUE(peers.Called("Logout"));
    EXPECT_TRUE(peers.Called("LogoutAd"));
    peers.calls.clear();
    // Now logged out, a second logout only shows the not-logged-in message.
    app->OnCommand(TrayMenuModel::kCmdLogout);
    ASSERT_EQ(platform.loop.MessageBoxes().size(), 1u);
    EXPECT_EQ(platform.loop.MessageBoxes()[0].text, texts::kNotLoggedIn.Get());
    EXPECT_TRUE(peers.calls.empty()) << "logging out while logged out changes nothing";
}

TEST_F(MainWindowTest, PreferencesWaitForTheBufferingAndOtherDialogs)
{
    StartServices();
    platform.loop.SendMessage(main->Handle(), CTonletDlg::kMsgBuffering, 80, 0);
    ASSERT_TRUE(main->IsBufferingShown());
    // While buffering is shown, the preferences command is held back.
    app->OnCommand(TrayMenuModel::kCmdPreferences);
    main->RemoveBufferingDisplay();
    peers.modalOpen = true;
    // Held back as well while another modal dialog is open.
    app->OnCommand(TrayMenuModel::kCmdPreferences);
    EXPECT_FALSE(peers.Called("Preferences"));
    peers.modalOpen = false;
    main->HideToTray();
    // With neither in the way, the preferences run from the hidden window, which stays hidden
    // afterwards.
    app->OnCommand(TrayMenuModel::kCmdPreferences);
    EXPECT_TRUE(peers.Called("Preferences"));
    EXPECT_FALSE(Window().IsVisible()) << "hidden before, hidden after";
}

TEST_F(MainWindowTest, TheTrayClickShowsTheMenuOverASurpriseAdAndWaitsForTheTerms)
{
    StartServices();
    main->HideToTray();
    peers.surpriseAd = true;
    // Over a surprise ad, a left click shows the tray menu and the window stays hidden.
    platform.loop.LastTrayIcon()->Click(true);
    platform.loop.RunUntilIdle();
    EXPECT_EQ(platform.loop.PopupMenus().size(), 1u);
    EXPECT_FALSE(Window().IsVisible());

    peers.surpriseAd = false;
    g_descriptor.Set("agreementurl", "http://127.0.0.1/terms");
    // With a terms address set and no agreement given, the click leaves the window hidden.
    platform.loop.LastTrayIcon()->Click(true);
    platform.loop.RunUntilIdle();
    EXPECT_FALSE(Window().IsVisible()) << "the agreement is pending";

    // Once the agreement is given, the same click shows the window.
    g_agreementGiven = true;
    platform.loop.LastTrayIcon()->Click(true);
    platform.loop.RunUntilIdle();
    EXPECT_TRUE(Window().IsVisible());
}

TEST_F(MainWindowTest, ExitRunsInItsOrderAndEndsTheWindow)
{
    StartServices();
    peers.calls.clear();
    // The hook issues the exit command once the modal loop is idle, so DoModal returns, with 0.
    platform.loop.SetModalIdleHook([&](platform::WindowHandle) { app->OnCommand(TrayMenuModel::kCmdExit); });
    EXPECT_EQ(main->DoModal(), 0);
    const std::vector<std::string> order = {"EndFirstPopup", "Logout",         "LogoutAd",       "HideSidePanel",
                                            "CloseViewer",   "StopPlaying reset", "HideCompanions", "StopPeerClient"};
    // Each step comes after the one before it (the logout itself also stops the sound on its way).
    auto from = peers.calls.begin();
    for (const std::string& step : order) {
        from = std::find(from, peers.calls.end(), step);
        ASSERT_NE(from, peers.calls.end()) << step << " missing or out of order";
        ++from;
    }
    // Exiting hides the tray icon.
    EXPECT_FALSE(platform.loop.LastTrayIcon()->IsShown());
}

TEST_F(MainWindowTest, ListeningIsReportedAfterTwoHoursOfPlayAcrossStops)
{
    StartServices();
    peers.calls.clear();
    main->StartListeningCount();
    // 3600 s of play, then a 1800 s pause that is not counted.
    platform.loop.Advance(3600 * 1000);
    main->StopListeningCount();
    platform.loop.Advance(1800 * 1000);
    main->StartListeningCount();
    // 3600 + 3599 = 7199 s of play: no report yet.
    platform.loop.Advance(3599 * 1000);
    EXPECT_EQ(peers.Count("ReportListening"), 0);
    // At 7200 s of play, two hours, it reports once.
    platform.loop.Advance(1000);
    EXPECT_EQ(peers.Count("ReportListening"), 1);
}

}  // namespace

TEST(ServerRotation, TriesEachListOnceAtTheStartAndOncePerTick)
{
    struct Case {
        int mainSize;
        int secondSize;
        int mainPicks;
        int secondPicks;
    };
    // Each case gives main and second list sizes and the picks expected. Every case ends with size
    // + 1 picks for each list, so {0, 2} still makes the start pick on the empty main list.
    for (const Case c : {Case{3, 2, 4, 3}, Case{1, 0, 2, 1}, Case{0, 2, 1, 3}, Case{20, 20, 21, 21}}) {
        ServerRotation rotation;
        // Start takes only the main list's size, and its first pick is counted here.
        int main = rotation.Start(c.mainSize) == ServerRotation::Pick::MainList ? 1 : 0;
        int second = 0;
        // Ticks take the second list's size. The cap of 100 ticks only bounds the loop, since the
        // largest case needs 41.
        for (int tick = 0; tick < 100; ++tick) {
            const ServerRotation::Pick pick = rotation.Tick(c.secondSize);
            if (pick == ServerRotation::Pick::Stop) {
                break;
            }
            (pick == ServerRotation::Pick::MainList ? main : second)++;
        }
        EXPECT_EQ(main, c.mainPicks) << c.mainSize << "/" << c.secondSize;
        EXPECT_EQ(second, c.secondPicks) << c.mainSize << "/" << c.secondSize;
        // After stopping, each rotation is back on the main list.
        EXPECT_TRUE(rotation.UsesMainList());
    }
}

TEST(TrayMenuModel, ItemStatesFollowLoginPlayAndViewer)
{
    struct Case {
        bool loggedIn, playing, viewer, onDemand;
        bool preferences, play, stop, login, logout;
    };
    // Columns: loggedIn, playing, viewer, onDemand, then preferences, play, stop, login and logout
    // enabled. Logged out, only login is enabled. Playing swaps play for stop, and a viewer or
    // on-demand content disables both.
    const Case cases[] = {
        {false, false, false, false, false, false, false, true, false},
        {true, false, false, false, true, true, false, false, true},
        {true, true, false, false, true, false, true, false, true},
        {true, true, true, false, true, false, false, false, true},
        {true, false, false, true, true, false, false, false, true},
    };
    // Returns a copy of the first item carrying the command.
    const auto find = [](const platform::Menu& menu, int command) {
        return *std::find_if(menu.begin(), menu.end(), [&](const auto& item) { return item.command == command; });
    };
    for (const Case& c : cases) {
        TrayMenuModel::State state;
        state.loggedIn = c.loggedIn;
        state.playStarted = c.playing;
        state.viewerOpen = c.viewer;
        state.onDemandLoaded = c.onDemand;
        const platform::Menu menu = TrayMenuModel::Build(state);
        EXPECT_EQ(find(menu, TrayMenuModel::kCmdPreferences).enabled, c.preferences);
        // Wake is enabled exactly when preferences are, so it checks against the preferences
        // column.
        EXPECT_EQ(find(menu, TrayMenuModel::kCmdWake).enabled, c.preferences);
        EXPECT_EQ(find(menu, TrayMenuModel::kCmdPlay).enabled, c.play);
        EXPECT_EQ(find(menu, TrayMenuModel::kCmdStop).enabled, c.stop);
        EXPECT_EQ(find(menu, TrayMenuModel::kCmdLogin).enabled, c.login);
        EXPECT_EQ(find(menu, TrayMenuModel::kCmdLogout).enabled, c.logout);
    }

    TrayMenuModel::State test;
    // The ad test flag adds its item at index 12, just before the about item. onTop checks item 0.
    test.testAd = true;
    test.onTop = true;
    const platform::Menu menu = TrayMenuModel::Build(test);
    EXPECT_EQ(menu[12].command, TrayMenuModel::kCmdAdTest);
    EXPECT_EQ(menu[13].command, TrayMenuModel::kCmdAbout) << "just before the about item";
    EXPECT_TRUE(menu[0].checked);
    // Item 6 holds a four-item submenu.
    EXPECT_EQ(menu[6].submenu.size(), 4u);
}

TEST(TabStrip, ScrollsARowInAJumpAndThreePixelsAndKnowsItsArrows)
{
    // 12 items. One row down ends at a pixel offset of -20 here.
    TabStrip strip(12, 20);
    EXPECT_TRUE(strip.DownEnabled());
    EXPECT_FALSE(strip.UpEnabled());
    // A scroll down starts with a 17 pixel jump. The last 3 pixels come one per Step, and the
    // third Step reports the row done.
    ASSERT_TRUE(strip.Scroll(true));
    EXPECT_EQ(strip.PixelOffset(), -17);
    // A second scroll is refused while one is running.
    EXPECT_FALSE(strip.Scroll(false)) << "ignored while a scroll runs";
    EXPECT_FALSE(strip.Step());
    EXPECT_FALSE(strip.Step());
    EXPECT_TRUE(strip.Step());
    EXPECT_EQ(strip.PixelOffset(), -20);
    // After one row, both arrows are enabled.
    EXPECT_EQ(strip.RowOffset(), -1);
    EXPECT_TRUE(strip.UpEnabled());
    EXPECT_TRUE(strip.DownEnabled());
    ASSERT_TRUE(strip.Scroll(true));
    // Steps until the row is done.
    while (!strip.Step()) {
    }
    ASSERT_TRUE(strip.Scroll(true));
    while (!strip.Step()) {
    }
    // After three rows, 9 items are left, and 9 items give no way down at all.
    EXPECT_FALSE(strip.DownEnabled()) << "12 items, 3 rows down: 9 left";
    EXPECT_FALSE(TabStrip(9, 20).DownEnabled());
}

TEST(ServiceQueryClient, PagesOfTheServiceGetTheSessionAndOthersDoNot)
{
    platform::HeadlessPlatform platform;
    // Globals are reset and pointed at this test's own platform, since this test uses no fixture.
    ResetGlobals();
    g_platform = &platform.Get();
    g_loggedIn = true;
    g_userId = "kim";
    g_sessionKey = "K1";
    // The service's home page address as the reset descriptor gives it.
    const std::string service = g_descriptor.Get("mainhomeurl");
    ServiceQueryClient peers(platform.Get().urlOpener);
    // Service pages opened while logged in get uid, otpkey and userid appended, with '?' or '&'
    // after what the address already carries.
    peers.OpenInBrowser(service, "_BLANK");
    peers.OpenInBrowser(service + "?a=1", "_BLANK");
    // An address that carries its own otpkey is opened as given.
    peers.OpenInBrowser(service + "?otpkey=X", "_BLANK");
    // Pages elsewhere get no session, and neither does the service once logged out.
    peers.OpenInBrowser("http://elsewhere.example/page", "_BLANK");
    g_loggedIn = false;
    peers.OpenInBrowser(service, "_BLANK");
    EXPECT_EQ(platform.urlOpener.Opened(),
              (std::vector<std::string>{service + "?uid=kim&otpkey=K1&userid=kim", service + "?a=1&uid=kim&otpkey=K1&userid=kim",
                                        service + "?otpkey=X", "http://elsewhere.example/page", service}));
    // The globals are reset again so later tests start from the defaults.
    ResetGlobals();
    g_platform = nullptr;
}
