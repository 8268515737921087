// The advertisement windows of the logged-in program, headless on the virtual clock: when each kind shows, how
// long it stays, where it stands, and the logout advertisement that a logout waits for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless/HeadlessPlatform.h"
#include "program/Tonlet/app/Tonlet.h"
#include "program/Tonlet/popups/AdWindows.h"
#include "program/Tonlet/popups/CAdWnd.h"
#include "program/Tonlet/service/ServerClock.h"
#include "program/Tonlet/service/TimedList.h"
#include "program/Tonlet/settings/CUserSettings.h"
#include "program/Tonlet/skin/SkinMessages.h"
#include "program/Tonlet/web/CTonletWeb.h"

namespace {

using Kind = CAdWnd::Kind;

// The base of every page address that the scripted answers name and the views are expected to
// load.
constexpr const char* kAds = "http://127.0.0.1:18080/ad/";

// The skin11 pack's frames: 8 pixels of frame beside the page, 38 above it and 8 below.
constexpr int kLoginWidth = 316;
constexpr int kLoginHeight = 296;
// Timed windows: 6 + 402 + 8 = 416 wide and 36 + 302 + 8 = 346 high.
constexpr int kTimedWidth = 416;
constexpr int kTimedHeight = 346;

std::string Ad(const char* page)
{
    return std::string(kAds) + page;
}

// "<date>;<time of day>" of the server's clock moved by the seconds.
std::string StampFromNow(std::int64_t seconds)
{
    const std::time_t at = g_serverClock.Now() + seconds;
    std::tm tm{};
    localtime_r(&at, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d;%H%M%S", &tm);
    return text;
}

// A six-field entry running between the two moments, with its link.
std::string RunningLink(std::int64_t from, std::int64_t until, const std::string& link)
{
    // Two stamps give four fields; "ad" and the link make six. A negative "from" makes an entry
    // that has already started.
    return StampFromNow(from) + ";" + StampFromNow(until) + ";ad;" + link + "\n";
}

std::string Running(std::int64_t from, std::int64_t until, const char* page)
{
    return RunningLink(from, until, Ad(page));
}

// Does nothing with what reaches it: the main window, as far as the advertisements see it.
class QuietWindow : public platform::WindowHandler {
public:
    // Answers 0 to every message, so nothing the advertisements send to the main window has any
    // effect.
    platform::LResult OnMessage(std::uint32_t, platform::WParam, platform::LParam) override { return 0; }
};

// The advertisements beside a main window of their own, with the service's answers scripted; nothing else of the
// program runs, so only the advertisements' own timers and messages move.
class AdWindowsTest : public ::testing::Test {
protected:
    // Every expected advertisement position below is worked out from these bounds.
    static constexpr platform::Rect kMain{600, 400, 280, 160};
    // The main window's clock tick while a modal loop runs, so that a test looks in at least twice a second.
    static constexpr std::uint32_t kTick = 1;
    // Ten minutes of virtual time; after that RunLogoutAd ends the modal loop itself.
    static constexpr std::uint64_t kMostModalMs = 10 * 60 * 1000;

    // The globals are reset first, then the platform, session and main window are set, with the
    // main window as the dock leader. The timed list and the logout list's address come next, and
    // the advertisements are made last.
    AdWindowsTest()
    {
        ResetGlobals();
        g_platform = &platform.Get();
        g_skinManager.SetProgramDir(VELOMIRA_PROGRAM_DIR);
        session = platform.http.CreateSession({});
        g_session = session.get();
        platform::WindowOptions options;
        options.bounds = kMain;
        main = platform.loop.CreateWindow(options, quiet);
        main->Show(true);
        g_hwndMain = main->Handle();
        g_windowDock.SetLeader(main.get());
        // The timed list's lines have their own layout: two dates, a time of day and a name before
        // the link. The tests reach the pop1 line as "001" and the pop2 line as "002".
        Answer("adurl", "20270101;20271231;120000;spring;" + Ad("pop1.html") + "\n20270101;20271231;130000;summer;" +
                            Ad("pop2.html") + "\n");
        EXPECT_EQ(g_timedAds.Fetch(g_session), TimedList::FetchResult::Fetched);
        // The descriptor names the logout advertisements' list only when the service has one.
        g_descriptor.Set("logoutadurl", std::string(kAds) + "logoutad.txt");
        ads = std::make_unique<AdWindows>();
    }
    // The advertisements go first, while the platform and main window they were built against
    // still exist; then the globals are detached.
    ~AdWindowsTest() override
    {
        ads.reset();
        g_windowDock.SetLeader(nullptr);
        g_hwndMain = 0;
        g_session = nullptr;
        ResetGlobals();
        g_platform = nullptr;
    }

    // The answer is keyed by the descriptor's address for the key, so the code under test finds it
    // by fetching that address. Status 500 is used for a list that cannot be fetched.
    void Answer(const char* key, const std::string& body, int status = 200)
    {
        platform::FakeHttpClient::Answer answer;
        answer.status = status;
        answer.body = body;
        platform.http.SetAnswer(g_descriptor.Get(key), answer);
    }

    // Gives nullptr when there is no window or no web object; the headless platform's views are
    // FakeWebViews, so the cast is expected to succeed.
    static platform::FakeWebView* ViewOf(const CAdWnd* ad)
    {
        return ad == nullptr || ad->Web() == nullptr ? nullptr
                                                     : dynamic_cast<platform::FakeWebView*>(ad->Web()->View());
    }
    // A destroyed view drops out of the fake web system's list, so this tells whether a window's
    // view was torn down.
    bool ViewAlive(const platform::FakeWebView* view) const
    {
        const auto& views = platform.web.Views();
        return std::find(views.begin(), views.end(), view) != views.end();
    }
    std::uint64_t Now() const { return platform.clock.NowMs(); }

    // The page of the ad's view has loaded.
    void Complete(CAdWnd* ad)
    {
        ASSERT_NE(ViewOf(ad), nullptr);
        ASSERT_TRUE(ViewOf(ad)->FinishLoad("OBK 코뿔소 광고"));
        platform.loop.RunUntilIdle();
    }

    void LoginAds(const std::string& lines)
    {
        Answer("loginadurl", lines);
        ASSERT_EQ(g_loginAds.Fetch(g_session), TimedList::FetchResult::Fetched);
    }

    // What the modal loop of a logout advertisement saw, step by step.
    struct ModalRun {
        bool ran = false;
        bool hiddenAtFirst = false;
        bool everShown = false;
        std::uint64_t endedAfterMs = 0;
    };

    // Runs the logout advertisement; the idle hook acts on the running window once it is there.
    template <typename Act>
    ModalRun RunLogoutAd(Act act)
    {
        ModalRun run;
        bool first = true;
        const std::uint64_t start = Now();
        platform.loop.SetTimer(main->Handle(), kTick, 500);
        platform.loop.SetModalIdleHook([&](platform::WindowHandle modal) {
            // However the window behaves, the test ends.
            if (Now() - start > kMostModalMs) {
                platform.loop.EndModal(modal, -1);
                return;
            }
            CAdWnd* ad = ads->LogoutAd();
            if (ad == nullptr) {
                return;
            }
            if (first) {
                first = false;
                run.hiddenAtFirst = !ad->IsShown() && platform.loop.ModalDepth() == 1;
            }
            run.everShown = run.everShown || ad->IsShown();
            act(*ad, Now() - start);
        });
        // ShowLogoutAd blocks in the modal loop; the hook does all the acting meanwhile.
        run.ran = ads->ShowLogoutAd();
        // Cleared at once, since the hook refers to locals that are about to go.
        platform.loop.SetModalIdleHook(nullptr);
        platform.loop.KillTimer(main->Handle(), kTick);
        run.endedAfterMs = Now() - start;
        return run;
    }

    platform::HeadlessPlatform platform;
    std::unique_ptr<platform::HttpSession> session;
    QuietWindow quiet;
    std::unique_ptr<platform::Window> main;
    std::unique_ptr<AdWindows> ads;
};

TEST(AdPlacement, LeftOfTheMainWindowOrCentredAboveIt)
{
    struct Case {
        CAdWnd::Placement placement;
        platform::Rect main;
        int width;
        int height;
        platform::Point expected;
    };
    // LeftOfMain: x = 600 - 20 - 316 = 264 and y is the main window's y. CentredAboveMain: x = 600
    // + (280 - 416) / 2 = 532 and y = 500 - 346 - 10 = 144. The halves truncate toward zero: (281
    // - 416) / 2 = -67 gives 533.
    const Case cases[] = {
        {CAdWnd::Placement::LeftOfMain, {600, 200, 280, 160}, 316, 296, {264, 200}},
        // At the screen's left edge the window goes off it, as the main window asks.
        {CAdWnd::Placement::LeftOfMain, {10, 0, 280, 160}, 316, 296, {-326, 0}},
        {CAdWnd::Placement::CentredAboveMain, {600, 500, 280, 160}, 416, 346, {532, 144}},
        // Integer halves of odd and negative differences, and a main window wider than the advertisement.
        {CAdWnd::Placement::CentredAboveMain, {600, 500, 281, 160}, 416, 346, {533, 144}},
        {CAdWnd::Placement::CentredAboveMain, {600, 500, 283, 160}, 417, 346, {533, 144}},
        {CAdWnd::Placement::CentredAboveMain, {600, 500, 420, 160}, 416, 346, {602, 144}},
        {CAdWnd::Placement::CentredAboveMain, {600, 100, 280, 160}, 416, 346, {532, -256}},
    };
    for (const Case& c : cases) {
        const platform::Point at = CAdWnd::PlaceBeside(c.placement, c.main, c.width, c.height);
        EXPECT_EQ(at.x, c.expected.x) << c.main.x << "," << c.main.y << " " << c.main.width;
        EXPECT_EQ(at.y, c.expected.y) << c.main.x << "," << c.main.y << " " << c.main.width;
    }
}

// The view loads pop1.html and entry 001 is marked used. The window is parented to the main window
// and placed at 600 + (280 - 416) / 2 = 532 and 400 - 346 - 10 = 44.
TEST_F(AdWindowsTest, TimedAdShowsWhenItsPageHasLoadedAndGoesFiftySecondsLater)
{
    ads->ShowPopAd("001");
    CAdWnd* ad = ads->PopAd();
    ASSERT_NE(ad, nullptr);
    platform::FakeWebView* view = ViewOf(ad);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Loads(), std::vector<std::string>{Ad("pop1.html")});
    EXPECT_TRUE(g_timedAds.Find("001")->used);
    EXPECT_FALSE(g_timedAds.Find("002")->used);
    EXPECT_EQ(ad->GetWindow()->Parent(), main->Handle());
    EXPECT_EQ(ad->GetWindow()->Title(), "VelomiraPopAd");

    // Centred above the main window, the view on the page element and two pixels more to its left and above it.
    const platform::Rect mainWindow = kMain;
    EXPECT_EQ(ad->GetWindow()->Bounds(),
              (platform::Rect{mainWindow.x + (mainWindow.width - kTimedWidth) / 2, mainWindow.y - kTimedHeight - 10,
                              kTimedWidth, kTimedHeight}));
    EXPECT_EQ(view->Bounds(), (platform::Rect{6, 36, 402, 302}));

    // Three seconds with no finished load still leave it hidden.
    platform.loop.Advance(3000);
    EXPECT_FALSE(ad->IsShown()) << "hidden while its page loads";
    EXPECT_FALSE(ads->PopAdShown());

    Complete(ad);
    EXPECT_TRUE(ad->IsShown());
    EXPECT_TRUE(view->IsVisible());
    EXPECT_TRUE(ads->PopAdShown());
    // Once shown, the life timer runs with period kLifeMs.
    EXPECT_EQ(platform.loop.TimerPeriod(ad->Handle(), CAdWnd::kTimerLife), CAdWnd::kLifeMs);

    // One millisecond short of kLifeMs it is still there; at kLifeMs it is gone and its view has
    // been destroyed.
    platform.loop.Advance(CAdWnd::kLifeMs - 1);
    EXPECT_EQ(ads->PopAd(), ad);
    EXPECT_TRUE(ad->IsShown());
    platform.loop.Advance(1);
    EXPECT_EQ(ads->PopAd(), nullptr);
    EXPECT_FALSE(ViewAlive(view));
    EXPECT_FALSE(ads->PopAdShown());
}

// CommitLoad starts the page without finishing it; ten minutes later the window is still hidden.
// The next ShowPopAd replaces it, and its view is destroyed, leaving exactly one.
TEST_F(AdWindowsTest, TimedAdWhosePageNeverLoadsStaysHiddenUntilTheNextReplacesIt)
{
    ads->ShowPopAd("001");
    CAdWnd* first = ads->PopAd();
    platform::FakeWebView* firstView = ViewOf(first);
    ASSERT_NE(firstView, nullptr);
    ASSERT_TRUE(firstView->CommitLoad());
    platform.loop.Advance(10 * 60 * 1000);
    ASSERT_EQ(ads->PopAd(), first);
    EXPECT_FALSE(first->IsShown());
    EXPECT_FALSE(ads->PopAdShown());

    ads->ShowPopAd("002");
    ASSERT_NE(ads->PopAd(), nullptr);
    ASSERT_EQ(platform.web.Views().size(), 1U) << "the first one's view went with it";
    EXPECT_EQ(platform.web.Views().front(), ViewOf(ads->PopAd()));
    EXPECT_EQ(ViewOf(ads->PopAd())->Loads(), std::vector<std::string>{Ad("pop2.html")});
    Complete(ads->PopAd());
    EXPECT_TRUE(ads->PopAdShown());
}

TEST_F(AdWindowsTest, ShowPopAdOfAnUnknownEntryLeavesTheOpenOneAlone)
{
    ads->ShowPopAd("001");
    CAdWnd* open = ads->PopAd();
    // "009" names no entry, so the open window stays as it was.
    ads->ShowPopAd("009");
    EXPECT_EQ(ads->PopAd(), open);
}

// The test page's address comes from the descriptor's "testpopadurl". Its new window stays hidden
// until that page loads. HidePopAd only hides it; the window remains.
TEST_F(AdWindowsTest, TheTestAdShowsItsPageInPlaceOfAnOpenTimedAd)
{
    ads->ShowPopAd("001");
    Complete(ads->PopAd());
    ASSERT_TRUE(ads->PopAdShown());

    const std::string test = g_descriptor.Get("testpopadurl");
    ads->ShowPopAdPage(test);
    ASSERT_NE(ads->PopAd(), nullptr);
    EXPECT_FALSE(ads->PopAdShown()) << "the new one waits for its page";
    EXPECT_EQ(ViewOf(ads->PopAd())->Loads(), std::vector<std::string>{test});
    Complete(ads->PopAd());
    EXPECT_TRUE(ads->PopAdShown());

    ads->HidePopAd();
    EXPECT_FALSE(ads->PopAdShown());
    EXPECT_NE(ads->PopAd(), nullptr);
}

// Only web pages are shown; anything else makes no window.
TEST_F(AdWindowsTest, AnAddressThatIsNoWebPageMakesNoWindow)
{
    const std::size_t views = platform.web.Views().size();
    for (const char* address : {"", "app://channel/LarkFM", "javascript:alert(1)", "file:///etc/passwd", "http://"}) {
        ads->ShowPopAdPage(address);
        EXPECT_EQ(ads->PopAd(), nullptr) << address;
    }
    EXPECT_EQ(platform.web.Views().size(), views);
}

// The close element goes after the handler that saw it; other elements and the page's links leave the window.
TEST_F(AdWindowsTest, ModelessAdsCloseOnTheirCloseElementOnly)
{
    // One login entry that started a minute ago and runs for an hour.
    LoginAds(Running(-60, 3600, "login.html"));
    struct Case {
        Kind kind;
        int close;
        int other;
    };
    // The close element's id differs by kind: 5403 closes a timed window but is just another
    // element to a login window.
    for (const Case& c : {Case{Kind::Timed, 5403, 5402}, Case{Kind::Login, 5413, 5403}}) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        c.kind == Kind::Timed ? ads->ShowPopAd("001") : ads->ShowLoginAd();
        auto current = [&] { return c.kind == Kind::Timed ? ads->PopAd() : ads->LoginAd(); };
        CAdWnd* ad = current();
        ASSERT_NE(ad, nullptr);
        Complete(ad);
        platform::FakeWebView* view = ViewOf(ad);

        platform.loop.PostMessage(ad->Handle(), WM_SKIN_BUTTON, static_cast<platform::WParam>(c.other), 0);
        for (const char* link : {"app://close/", "app://ok", "app://mymsg/write?to=kim"}) {
            view->Click(link);
        }
        platform.loop.RunUntilIdle();
        ASSERT_EQ(current(), ad);
        EXPECT_TRUE(ad->IsShown());

        // Sent synchronously: afterwards the window is hidden and closing but still current; it
        // goes, with its view, only once the queue has run.
        platform.loop.SendMessage(ad->Handle(), WM_SKIN_BUTTON, static_cast<platform::WParam>(c.close), 0);
        ASSERT_EQ(current(), ad) << "still there right after its close element";
        EXPECT_FALSE(ad->IsShown());
        EXPECT_TRUE(ad->IsClosing());
        platform.loop.RunUntilIdle();
        EXPECT_EQ(current(), nullptr);
        EXPECT_FALSE(ViewAlive(view));
    }
    EXPECT_FALSE(ads->LoginAdExists());
}

// The entries are 000 to 003 in list order. 000 and 001 are running, 002 has not started and 003
// has ended; 001 is taken and 000 is left unused.
TEST_F(AdWindowsTest, LoginAdTakesTheRunningEntryNearestTheEndOfTheList)
{
    LoginAds(Running(-3600, 3600, "login1.html") + Running(-60, 60, "login2.html") +
             Running(600, 3600, "later.html") + Running(-3600, -60, "over.html"));
    // m_onTop = 1 makes the window kept above.
    g_settings.m_onTop = 1;
    ads->ShowLoginAd();
    CAdWnd* ad = ads->LoginAd();
    ASSERT_NE(ad, nullptr);
    EXPECT_EQ(ViewOf(ad)->Loads(), std::vector<std::string>{Ad("login2.html")});
    EXPECT_TRUE(g_loginAds.Find("001")->used);
    EXPECT_FALSE(g_loginAds.Find("000")->used);
    EXPECT_TRUE(ads->LoginAdExists());
    EXPECT_EQ(ad->GetWindow()->Title(), "VelomiraLoginAd");
    EXPECT_TRUE(ad->GetWindow()->IsKeptAbove());

    const platform::Rect mainWindow = kMain;
    // x = 600 - 20 - 316 = 264 and y = 400, the main window's top.
    EXPECT_EQ(ad->GetWindow()->Bounds(),
              (platform::Rect{mainWindow.x - 20 - kLoginWidth, mainWindow.y, kLoginWidth, kLoginHeight}));
    EXPECT_EQ(ViewOf(ad)->Bounds(), (platform::Rect{6, 36, 302, 252}));

    // It stays until it is closed.
    Complete(ad);
    // A login window has no life timer, so three lifetimes pass and it stays.
    platform.loop.Advance(3 * CAdWnd::kLifeMs);
    EXPECT_EQ(ads->LoginAd(), ad);
    EXPECT_TRUE(ad->IsShown());
    EXPECT_FALSE(platform.loop.TimerPeriod(ad->Handle(), CAdWnd::kTimerLife));

    // The next one replaces it.
    ads->ShowLoginAd();
    EXPECT_NE(ads->LoginAd(), nullptr);
    EXPECT_EQ(platform.web.ViewsOn(ads->LoginAd()->Handle()).size(), 1U);
    EXPECT_FALSE(ads->LoginAd()->IsShown());
}

TEST_F(AdWindowsTest, NoLoginAdWhenNoEntryRunsNow)
{
    // An entry ending now, at whole-second stamps, no longer runs.
    LoginAds(Running(600, 3600, "later.html") + Running(-3600, 0, "over.html"));
    ads->ShowLoginAd();
    EXPECT_EQ(ads->LoginAd(), nullptr);
    EXPECT_FALSE(ads->LoginAdExists());
}

TEST_F(AdWindowsTest, LoginAdFollowsTheMainWindowAndStaysHiddenWhileTheMainWindowIs)
{
    LoginAds(Running(-60, 3600, "login.html"));
    ads->ShowLoginAd();
    CAdWnd* ad = ads->LoginAd();
    ASSERT_NE(ad, nullptr);

    // Hidden to the tray while its page loads: the page does not bring it out.
    ads->ShowLoginAdWindow(false);
    Complete(ad);
    EXPECT_FALSE(ad->IsShown());
    ads->ShowLoginAdWindow(true);
    EXPECT_TRUE(ad->IsShown());

    main->SetBounds({700, 300, kMain.width, kMain.height});
    // After the main window moves to 700,300, the window follows to 700 - 20 - 316 = 364, 300.
    ads->FollowMainWindow();
    EXPECT_EQ(ad->GetWindow()->Bounds().x, 700 - 20 - kLoginWidth);
    EXPECT_EQ(ad->GetWindow()->Bounds().y, 300);

    ads->CloseLoginAd();
    EXPECT_EQ(ads->LoginAd(), nullptr);
}

TEST_F(AdWindowsTest, LoginAdWaitingForItsPageIsNotShownByTheMainWindow)
{
    LoginAds(Running(-60, 3600, "login.html"));
    ads->ShowLoginAd();
    // Showing before the page has loaded leaves it hidden; the load shows it.
    ads->ShowLoginAdWindow(true);
    EXPECT_FALSE(ads->LoginAd()->IsShown());
    Complete(ads->LoginAd());
    EXPECT_TRUE(ads->LoginAd()->IsShown());
}

TEST_F(AdWindowsTest, LogoutAdShowsModallyOnceItsPageHasLoadedAndEndsOnItsCloseElement)
{
    Answer("logoutadurl", Running(-60, 3600, "logout.html"));
    std::vector<std::string> loads;
    platform::Rect bounds;
    bool pressed = false;
    // At the first idle with a pending load, the hook records the loads and bounds and finishes
    // the load. Once the window shows, it posts 5422 (not the close element) and then 5423 (the
    // close element).
    const ModalRun run = RunLogoutAd([&](CAdWnd& ad, std::uint64_t) {
        platform::FakeWebView* view = ViewOf(&ad);
        if (view->LoadPending()) {
            loads = view->Loads();
            bounds = ad.GetWindow()->Bounds();
            view->FinishLoad("OBK 코뿔소 광고");
        } else if (ad.IsShown() && !pressed) {
            pressed = true;
            platform.loop.PostMessage(ad.Handle(), WM_SKIN_BUTTON, 5422, 0);
            platform.loop.PostMessage(ad.Handle(), WM_SKIN_BUTTON, 5423, 0);
        }
    });
    EXPECT_TRUE(run.ran);
    EXPECT_TRUE(run.hiddenAtFirst) << "the modal loop runs while the window waits for its page";
    EXPECT_TRUE(run.everShown);
    EXPECT_TRUE(pressed);
    EXPECT_LT(run.endedAfterMs, CAdWnd::kPageLimitMs);
    EXPECT_EQ(loads, std::vector<std::string>{Ad("logout.html")});
    const platform::Rect mainWindow = kMain;
    // Same size and placement as a login window: 600 - 20 - 316 = 264, 400.
    EXPECT_EQ(bounds, (platform::Rect{mainWindow.x - 20 - kLoginWidth, mainWindow.y, kLoginWidth, kLoginHeight}));
    EXPECT_TRUE(g_logoutAds.Find("000")->used);
    EXPECT_EQ(ads->LogoutAd(), nullptr);
    // Ending the modal loop removes the logout window and leaves no modal loop behind.
    EXPECT_EQ(platform.loop.ModalDepth(), 0);
}

// Nothing may hold up a logout behind a window that never showed; a page that does load stays until closed.
TEST_F(AdWindowsTest, LogoutAdWhosePageHasNotLoadedWithinTheLimitEnds)
{
    Answer("logoutadurl", Running(-60, 3600, "logout.html"));
    // The page is committed but never finished. The run ends at the page limit, within one second,
    // which is more than the main window's 500 ms tick.
    const ModalRun never = RunLogoutAd([](CAdWnd& ad, std::uint64_t) {
        if (ViewOf(&ad)->LoadPending()) {
            ViewOf(&ad)->CommitLoad();
        }
    });
    EXPECT_TRUE(never.ran);
    EXPECT_FALSE(never.everShown);
    EXPECT_GE(never.endedAfterMs, CAdWnd::kPageLimitMs);
    EXPECT_LT(never.endedAfterMs, CAdWnd::kPageLimitMs + 1000);
    EXPECT_EQ(ads->LogoutAd(), nullptr);

    bool pressed = false;
    // Here the load finishes a second before the limit; the window then stays until the close
    // element is posted at three times the limit.
    const ModalRun late = RunLogoutAd([&](CAdWnd& ad, std::uint64_t elapsed) {
        if (elapsed >= CAdWnd::kPageLimitMs - 1000 && ViewOf(&ad)->LoadPending()) {
            ViewOf(&ad)->FinishLoad("OBK");
        } else if (elapsed >= 3 * CAdWnd::kPageLimitMs && !pressed) {
            pressed = true;
            platform.loop.PostMessage(ad.Handle(), WM_SKIN_BUTTON, 5423, 0);
        }
    });
    EXPECT_TRUE(late.ran);
    EXPECT_TRUE(late.everShown);
    EXPECT_TRUE(pressed) << "it stayed past the limit once its page had loaded";
    EXPECT_GE(late.endedAfterMs, 3 * CAdWnd::kPageLimitMs);
}

// In every case ShowLogoutAd returns false without entering a modal loop. A 500 answer gives no
// window even though its body holds a running entry.
TEST_F(AdWindowsTest, NoLogoutAdWhenNoneRunsOrTheListCannotBeFetched)
{
    struct Case {
        const char* name;
        int status;
        std::string body;
    };
    const Case cases[] = {
        {"none running", 200, Running(600, 3600, "later.html") + Running(-3600, -1, "over.html")},
        {"empty list", 200, ""},
        {"no list", 500, Running(-60, 3600, "logout.html")},
        {"no web page", 200, RunningLink(-60, 3600, "app://channel/LarkFM")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Answer("logoutadurl", c.body, c.status);
        int modalRuns = 0;
        // The hook counts modal loops and ends any at once, so an unexpected loop fails the count
        // instead of hanging.
        platform.loop.SetModalIdleHook([&](platform::WindowHandle modal) {
            ++modalRuns;
            platform.loop.EndModal(modal, -1);
        });
        EXPECT_FALSE(ads->ShowLogoutAd());
        EXPECT_EQ(modalRuns, 0);
        platform.loop.SetModalIdleHook(nullptr);
    }
}

}  // namespace
