// The notification balloon of the logged-in program on the virtual clock: where it shows, how long it stays, the
// next one replacing it, and what a click on it does to the main window, the side panel and the browser.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Lib/util/Cp949.h"
#include "platform/headless/HeadlessPlatform.h"
#include "program/Tonlet/core/LinkTexts.h"
#include "program/Tonlet/popups/BalloonWindows.h"
#include "program/Tonlet/popups/CBalloonDlg.h"
#include "program/Tonlet/service/ServiceQueryClient.h"
#include "program/Tonlet/service/TabMenuItems.h"
#include "program/Tonlet/skin/SkinMessages.h"
#include "program/Tonlet/web/CContentPanel.h"
#include "program/Tonlet/web/TonletWebPanels.h"
#include "tests/program/Tonlet/PlaybackFixture.h"

namespace {

constexpr const char* kBase = "http://127.0.0.1:18080";
constexpr const char* kSession = "otpkey=S1&uid=demo&userid=demo";
// The session as the desktop's browser gets it.
constexpr const char* kBrowserSession = "uid=demo&otpkey=S1&userid=demo";
// Skin window 47 is 240 × 124; its text lies on white from (6, 34), its close button at the top right.
constexpr int kWidth = 240;
// Skin window 47's height; with kWidth it fixes where a balloon must sit, e.g. 1280 − 240 = 1040
// across and 1024 − 40 − 124 = 860 down on the headless screen.
constexpr int kHeight = 124;
// Lies inside the white text area that starts at (6, 34), so a click here acts on the balloon's
// link.
constexpr platform::Point kOnText{100, 60};
// Near the right edge of the 240-pixel-wide window, on the close button rather than the text.
constexpr platform::Point kOnClose{224, 14};

// Converts a UTF-8 literal to CP949, the encoding of the service's lists and of the balloon's
// lines, so expectations compare equal bytes.
std::string Cp(const std::string& utf8)
{
    return util::Cp949::FromUtf8Lossy(utf8);
}

// Takes what reaches "the main window" when a test puts it in the main window's place.
class MessageRecorder : public platform::WindowHandler {
public:
    struct Message {
        std::uint32_t msg;
        platform::WParam wParam;
        platform::LParam lParam;
        std::string text;  // the ticket's text, when the message carries one
    };
    // Timer messages are dropped so that only messages the balloon's link posts are recorded. Each
    // recorded message first resets g_lastLinkText to "(none)", so a message whose wParam is not a
    // ticket is expected to keep that text.
    platform::LResult OnMessage(std::uint32_t msg, platform::WParam wParam, platform::LParam lParam) override
    {
        if (msg == platform::kMsgTimer) {
            return 0;
        }
        g_lastLinkText = "(none)";
        g_linkTexts.Take(wParam);
        messages.push_back({msg, wParam, lParam, g_lastLinkText});
        return 0;
    }
    std::vector<Message> messages;
};

class BalloonWindowTest : public PlaybackFixture {
protected:
    // Answers the channel list with two channels, LarkFM (MT1) with its program page under kBase
    // and PulseFM (MT2), and the tab menu with items 5501 and 5503. The tab menu is fetched before
    // Start so that tab links can be resolved to those items.
    BalloonWindowTest()
    {
        // The service's lists are CP949.
        Answer(g_descriptor.Get("programurl"),
               Cp(std::string("[LarkFM]\nMT1;라크 모닝;BD1;LK101;VR1;200001010000;209912312359;b;on;") + kBase +
                  "/program/mutable.html?progid=LK101;p;m\n[PulseFM]\nMT2;펄스 뮤직;BD2;PS201;VR2;200001010000;"
                  "209912312359;b;off;p;s;m\n"));
        Answer(g_descriptor.Get("tabmenuurl"),
               Cp("5501;선곡표;app://tab/mutable/?tabid=ID_T_Menu01&view=playlist\n"
                  "5503;초원톡;app://tab/meadow/?tabid=ID_T_Menu03&\n"));
        g_tabMenuItems.FetchTabMenuList(g_session);
        // The day's modal popup would hold the clock in its own loop.
        g_settings.m_startWithToday = 0;
        Start();
    }
    // Null while no balloon is current; a hidden balloon stays current until it is reaped.
    const CBalloonDlg* Balloon() const { return balloons->Current(); }
    platform::HeadlessWindow* WindowOf(platform::WindowHandle handle)
    {
        return dynamic_cast<platform::HeadlessWindow*>(platform.loop.FindWindow(handle));
    }
    platform::HeadlessWindow& Shown()
    {
        EXPECT_NE(Balloon(), nullptr);
        return *WindowOf(Balloon()->Handle());
    }
    // The default lines fill only the first of the four rows. Running the loop until idle lets the
    // window's posted messages settle before the test looks at it.
    void Show(const std::string& link, const BalloonText::Lines& lines = {"line 1", "", "", ""})
    {
        balloons->Show(lines, link);
        platform.loop.RunUntilIdle();
    }
    void ClickOn(platform::Point point)
    {
        platform.loop.Click(Balloon()->Handle(), point.x, point.y);
    }
    // True only when both the balloon list has dropped its current balloon and the window itself
    // is destroyed after one reap period.
    bool GoneWithin50Ms(platform::WindowHandle handle)
    {
        platform.loop.Advance(BalloonWindows::kReapMs);
        return balloons->Current() == nullptr && platform.loop.FindWindow(handle) == nullptr;
    }
    TonletWebPanels& Web() { return peers.Web(); }

    // Built on the headless URL opener, so every page opened in the browser can be read back from
    // platform.urlOpener.
    ServiceQueryClient service{&platform.urlOpener};
    int showAllWindows = 0;
    // Counts each call of the callback a tab link makes, then shows the main program's windows as
    // the real callback would.
    std::unique_ptr<BalloonWindows> balloons = std::make_unique<BalloonWindows>(service, [this] {
        ++showAllWindows;
        main->ShowAllWindows();
    });
};

TEST_F(BalloonWindowTest, AnEntryOfTheListShowsAtTheBottomRightAboveEveryWindowWithoutTakingTheFocus)
{
    // One entry: valid from 20000101 to 20991231, shown at 0900, a text whose literal \n splits it
    // into lines, and its link.
    Answer(g_descriptor.Get("balloonurl"), Cp("20000101;20991231;0900;새 소식이\\n있습니다;app://newmsg/\n"));
    ASSERT_EQ(g_balloons.Fetch(g_session), TimedList::FetchResult::Fetched);
    balloons->ShowEntry("001");
    ASSERT_NE(Balloon(), nullptr);
    EXPECT_EQ(Balloon()->Lines(), (BalloonText::Lines{Cp("새 소식이"), Cp("있습니다"), "", ""}));
    EXPECT_EQ(Balloon()->Link(), "app://newmsg/");
    // Showing an entry marks it used in the list.
    EXPECT_TRUE(g_balloons.Find("001")->used);

    platform::HeadlessWindow& window = Shown();
    EXPECT_TRUE(window.IsVisible());
    EXPECT_TRUE(window.IsKeptAbove());
    EXPECT_TRUE(window.Options().popup) << "a pop-up window never takes the focus";
    EXPECT_FALSE(window.Options().showInTaskbar);
    // The screen is 1280 × 1024 and the panel's 40 pixels at the bottom lift the balloon above them.
    EXPECT_EQ(window.Bounds(), (platform::Rect{1280 - kWidth, 1024 - 40 - kHeight, kWidth, kHeight}));
    // The life timer runs 30000 ms.
    EXPECT_EQ(platform.loop.TimerPeriod(Balloon()->Handle(), CBalloonDlg::kTimerLife), 30000U);

    // An id the list does not hold leaves the balloon shown.
    balloons->ShowEntry("002");
    EXPECT_EQ(Balloon()->Link(), "app://newmsg/");
}

TEST_F(BalloonWindowTest, TheBalloonStandsLeftOfTheMainWindowWhenThatIsShownInTheCorner)
{
    platform::Window& mainWindow = *main->GetWindow();
    const platform::Rect mainBounds = mainWindow.Bounds();
    // Puts the main window in the bottom-right corner, where a balloon would otherwise stand.
    mainWindow.SetBounds({1280 - mainBounds.width, 1024 - 40 - mainBounds.height, mainBounds.width, mainBounds.height});
    Show("");
    EXPECT_EQ(Shown().Bounds().x, 1280 - mainBounds.width - kWidth);

    mainWindow.Show(false);
    Show("");
    EXPECT_EQ(Shown().Bounds().x, 1280 - kWidth) << "a hidden main window is in nobody's way";
}

TEST_F(BalloonWindowTest, ANewBalloonReplacesTheOneShown)
{
    Show("", {"first", "", "", ""});
    const platform::WindowHandle first = Balloon()->Handle();
    Show("", {"second", "", "", ""});
    // The first balloon's window is destroyed at once, not merely hidden.
    EXPECT_EQ(platform.loop.FindWindow(first), nullptr);
    EXPECT_EQ(Balloon()->Lines()[0], "second");
    EXPECT_TRUE(Shown().IsVisible());
}

TEST_F(BalloonWindowTest, ABalloonIsHiddenAfterThirtySecondsAndGoneOnTheNextTick)
{
    Show("foo://unknown");
    const platform::WindowHandle handle = Balloon()->Handle();
    // A link no handler knows does nothing, so the balloon waits out its whole life.
    ClickOn(kOnText);
    platform.loop.Advance(CBalloonDlg::kLifeMs - 1);
    EXPECT_TRUE(Shown().IsVisible()) << "an unknown link leaves the balloon up";
    platform.loop.Advance(1);
    ASSERT_NE(Balloon(), nullptr);
    // At kLifeMs the window is hidden but remains current until the reap period has passed.
    EXPECT_FALSE(WindowOf(handle)->IsVisible());
    EXPECT_TRUE(GoneWithin50Ms(handle));
}

TEST_F(BalloonWindowTest, TheCloseButtonHidesItWithoutActingOnItsLink)
{
    Show("app://channel/PulseFM");
    const platform::WindowHandle handle = Balloon()->Handle();
    ClickOn(kOnClose);
    EXPECT_FALSE(WindowOf(handle)->IsVisible());
    EXPECT_TRUE(GoneWithin50Ms(handle));
    platform.loop.RunUntilIdle();
    // The channel stays LarkFM, so the close button never reached the link's handler.
    EXPECT_EQ(g_currentChannel, "LarkFM");
}

TEST_F(BalloonWindowTest, AChannelLinkPressesTheMainWindowsChannelButtonAndTheBalloonCloses)
{
    ASSERT_EQ(g_currentChannel, "LarkFM");
    // The link's lower-case name still selects PulseFM, and no other windows are shown.
    Show("app://channel/pulsefm");
    const platform::WindowHandle handle = Balloon()->Handle();
    ClickOn(kOnText);
    EXPECT_EQ(g_currentChannel, "PulseFM");
    EXPECT_EQ(showAllWindows, 0);
    EXPECT_FALSE(WindowOf(handle)->IsVisible());
    EXPECT_TRUE(GoneWithin50Ms(handle));
}

TEST_F(BalloonWindowTest, ATabLinkShowsEveryWindowAndOpensItsTabInTheSidePanel)
{
    // Hidden to the tray, so only the balloon's callback can bring the main window back.
    main->HideToTray();
    Show("app://tab/mutable/?tabid=ID_T_Menu01&foo=1");
    ClickOn(kOnText);
    EXPECT_EQ(showAllWindows, 1);
    EXPECT_TRUE(main->IsVisible());
    platform.loop.Advance(500);
    ASSERT_NE(Web().SidePanel(), nullptr);
    const CWebPanel* content = Web().SidePanel()->Content();
    ASSERT_NE(content, nullptr);
    const auto* view = dynamic_cast<platform::FakeWebView*>(content->Web()->View());
    ASSERT_NE(view, nullptr);
    ASSERT_FALSE(view->Loads().empty());
    // Worked: the tab ID_T_Menu01 of mutable maps to LarkFM's page with progid=LK101; the link's
    // own foo=1 is kept, tabid is dropped, and kSession is appended after it.
    EXPECT_EQ(view->Loads().back(), std::string(kBase) + "/program/mutable.html?progid=LK101&foo=1&" + kSession);
    EXPECT_EQ(Web().SidePanel()->CurrentItem(), 5501);
}

TEST_F(BalloonWindowTest, APageLinkOpensInTheBrowserWithTheSessionOnlyForTheServiceAndTheBalloonClosesAMomentLater)
{
    struct Case {
        std::string link;
        std::string opened;
    };
    // A link under kBase gains the browser's session after "?"; a link to any other host is opened
    // unchanged.
    const Case cases[] = {
        {std::string(kBase) + "/page/today.html", std::string(kBase) + "/page/today.html?" + kBrowserSession},
        {"http://elsewhere.example/p?a=1", "http://elsewhere.example/p?a=1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        Show(c.link);
        const platform::WindowHandle handle = Balloon()->Handle();
        ClickOn(kOnText);
        ASSERT_FALSE(platform.urlOpener.Opened().empty());
        EXPECT_EQ(platform.urlOpener.Opened().back(), c.opened);
        platform.loop.Advance(CBalloonDlg::kAfterPageMs - 1);
        EXPECT_TRUE(WindowOf(handle)->IsVisible());
        // A second click inside the delay before closing must not open the page again.
        ClickOn(kOnText);
        // &c - cases is the case's index, so after the first case exactly one page has been opened
        // and after the second exactly two.
        EXPECT_EQ(platform.urlOpener.Opened().size(), static_cast<std::size_t>(&c - cases + 1))
            << "a balloon acts once";
        platform.loop.Advance(1);
        EXPECT_FALSE(WindowOf(handle)->IsVisible());
        EXPECT_TRUE(GoneWithin50Ms(handle));
    }
}

TEST_F(BalloonWindowTest, AppLinksPostTheirMessagesWithTheirTextsToTheMainWindow)
{
    MessageRecorder recorder;
    const std::unique_ptr<platform::Window> stand = platform.loop.CreateWindow({}, recorder);
    const platform::WindowHandle realMain = g_hwndMain;
    // Messages meant for the main window go to the recorder for this test and are restored at its
    // end.
    g_hwndMain = stand->Handle();
    // A message without a text carries its own wParam; one with a text carries the text's ticket.
    constexpr platform::WParam kTicket = ~platform::WParam{0};
    struct Case {
        std::string link;
        std::uint32_t msg;
        platform::WParam wParam;
        platform::LParam lParam;
        std::string text;
    };
    // Invite and friend links carry everything after "?" as their text, and the weblink tab
    // carries its whole query. The channel link presses the skin button 5033 with lParam 222.
    const Case cases[] = {
        {"app://invitemt/?mina&MT1", 0x80D3, kTicket, 0, "mina&MT1"},
        {"app://invitemt/", 0x80D3, kTicket, 0, ""},
        {"app://addfriend/?kim&MT2", 0x80B5, kTicket, 0, "kim&MT2"},
        {"app://newkiwi/", 0x80C1, 0, 0, "(none)"},
        {"app://newmsg/", 0x80A1, 0, 0, "(none)"},
        {"app://channel/LarkFMtv", WM_SKIN_BUTTON, 5033, 222, "(none)"},
        {"app://tab/weblink/?tabid=ID_T_Menu04&http://h/p", 0x8106, kTicket, 0, "tabid=ID_T_Menu04&http://h/p"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        recorder.messages.clear();
        Show(c.link);
        ClickOn(kOnText);
        ASSERT_EQ(recorder.messages.size(), 1U);
        const MessageRecorder::Message& got = recorder.messages[0];
        EXPECT_EQ(got.msg, c.msg);
        if (c.wParam == kTicket) {
            EXPECT_NE(got.wParam, 0U);
        } else {
            EXPECT_EQ(got.wParam, c.wParam);
        }
        EXPECT_EQ(got.lParam, c.lParam);
        EXPECT_EQ(got.text, c.text);
        // After acting on its link the balloon is dismissed in every case.
        EXPECT_TRUE(Balloon()->IsDismissed());
    }
    // The memo balloon told the service which of its services the listener used.
    bool reported = false;
    for (const auto& request : platform.http.Requests()) {
        // The newkiwi case is expected to have posted this service report with the given svcid.
        reported = reported || (request.request.url == g_descriptor.Get("kiwi.bonusurl") && request.request.formBody &&
                                request.request.formBody->starts_with("svcid=SI10000000004&remark=&"));
    }
    EXPECT_TRUE(reported);
    g_hwndMain = realMain;
}

TEST_F(BalloonWindowTest, TheChatsNoticesBecomeBalloonsWithTheProgrammesTitle)
{
    const std::vector<std::string> invitation{"mt2", "mina", "", "", "", "", "", ""};
    // An invitation's eight strings hold the channel id first and the inviter second; the
    // lower-case mt2 still finds PulseFM's title, while the link keeps mt2 exactly as given.
    EXPECT_TRUE(balloons->OnNotification(0x80E9, reinterpret_cast<platform::LParam>(&invitation)));
    ASSERT_NE(Balloon(), nullptr);
    EXPECT_EQ(Balloon()->Lines(), (BalloonText::Lines{Cp("mina님이"), Cp("[펄스 뮤직]"), Cp("초원톡에 초대하였습니다."),
                                                      Cp("참여하시겠습니까?")}));
    EXPECT_EQ(Balloon()->Link(), "app://invitemt/?mina&mt2");
    EXPECT_TRUE(Shown().IsVisible());

    // A code the balloons do not handle returns false and leaves the shown balloon in place.
    EXPECT_FALSE(balloons->OnNotification(0x80E6, reinterpret_cast<platform::LParam>(&invitation)));
    EXPECT_TRUE(balloons->OnNotification(0x80E8, 0)) << "a notice without its texts is taken and shows nothing";
    EXPECT_EQ(Balloon()->Link(), "app://invitemt/?mina&mt2");
}

}  // namespace
