// The scrolling text in the logged-in program's main window: where it stands in each layout, and the notices it
// shows in turn as the main window's scroll timers run, on the virtual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "Lib/util/Cp949.h"
#include "program/Tonlet/popups/NullPopupWindows.h"
#include "program/Tonlet/popups/ScrollingText.h"
#include "program/Tonlet/skin/SkinMessages.h"
#include "tests/program/Tonlet/PlaybackFixture.h"

namespace {

// Loopback base for the notice links. Link appends a path to it.
constexpr const char* kBase = "http://127.0.0.1:18080";

std::string Cp(const std::string& utf8)
{
    return util::Cp949::FromUtf8Lossy(utf8);
}

// The popup windows as far as the scrolling text goes, each call handed on as the program's popups hand it on.
class ScrollingPopups : public NullPopupWindows {
public:
    // The ScrollingText is built on the service queries passed in, and each override below
    // forwards one call to it.
    explicit ScrollingPopups(ServiceQueries& pages) : scrolling(pages) {}

    void ShowScrollingText(bool shown) override { scrolling.Show(shown); }
    void RepaintScrollingText() override { scrolling.Tick(); }
    void SetScrollingTextBackground(std::uint32_t rgb) override { scrolling.SetBackground(rgb); }
    void MarkNoticeReloadDue() override { scrolling.MarkReloadDue(); }
    // Advances to the next notice and records the control's new text in UTF-8. The shown vector is
    // the trace the tests compare.
    void NextNotice() override
    {
        scrolling.NextNotice();
        shown.push_back(util::Cp949::ToUtf8Lossy(scrolling.Control().Text()));
    }
    void FollowMainWindow() override { scrolling.FollowMainWindow(); }

    ScrollingText scrolling;
    // The texts in the order they came in.
    std::vector<std::string> shown;
};

class ScrollingTextTest : public PlaybackFixture {
protected:
    // Channel "L" gets two notices around a five-byte filler and a comment line. The second notice
    // carries markup that must not appear in the shown text.
    ScrollingTextTest() { List("L", "라크FM 아침 공지입니다;" + Link("/channel/larkfm.html") + ";\r\n" +
                               "abc;x\r\n// 주석\r\n<b>라크FM</b> 저녁 공지입니다;" + Link("/page/today.html") + ";\r\n"); }
    // The main window is destroyed here, in the body, so that it goes while popups, which it was
    // handed, still exists.
    ~ScrollingTextTest() override { main.reset(); }

    static std::string Link(const std::string& path) { return kBase + path; }
    void List(const std::string& code, const std::string& utf8)
    {
        Answer(g_descriptor.Get("noticeurl") + "?channel=" + code, Cp(utf8));
    }

    // Builds the main window from the peers' parts, with only the popup windows swapped for
    // popups, then creates and initialises it.
    void StartWithScrollingText()
    {
        const MainWindowParts all = peers.Parts();
        main = std::make_unique<CTonletDlg>(MainWindowParts{all.login, all.service, all.playback, all.chat, all.web,
                                                            popups, all.boards, all.viewer, all.timeMachine,
                                                            all.preferences});
        ASSERT_TRUE(main->Create({}));
        ASSERT_TRUE(main->OnInitDialog());
        // 1300 ms of virtual time runs the startup but stays short of the 2000 ms scroll-start
        // pause, so no notice has been asked for yet.
        platform.loop.Advance(1300);
    }

    const CScrollText& Control() const { return popups.scrolling.Control(); }
    // The period of the given timer on the main window, or nothing when that timer is not set.
    std::optional<std::uint32_t> MainTimer(std::uint32_t id) { return platform.loop.TimerPeriod(main->Handle(), id); }
    platform::Rect MarqueeOf(int layout)
    {
        platform::Rect rect;
        // Expects the skin to define the marquee element for the layout, and streams the layout
        // number on failure.
        EXPECT_TRUE(g_skinManager.GetElementRect(ScrollingText::kMarqueeElement, rect, layout)) << layout;
        return rect;
    }
    int NoticeRequests(const std::string& address)
    {
        const std::vector<std::string> urls = platform.http.RequestedUrls();
        // Counts only requests whose URL equals the address exactly.
        return static_cast<int>(std::count(urls.begin(), urls.end(), address));
    }
    // Runs the clock until the main window has asked for more notices, within a bound.
    void AdvanceUntilShown(std::size_t count)
    {
        // Runs at most 1000 slices of 100 ms, which is 100 s of virtual time. It stops as soon as
        // enough texts have been shown.
        for (int slice = 0; slice < 1000 && popups.shown.size() < count; ++slice) {
            platform.loop.Advance(100);
        }
        ASSERT_GE(popups.shown.size(), count);
    }

    // The popups wrap the service part of the peers, the same one the main window is built with.
    ScrollingPopups popups{peers.Parts().service};
};

TEST_F(ScrollingTextTest, TheControlStandsOnTheMarqueeInTheMarqueesColoursFromTheStart)
{
    StartWithScrollingText();
    EXPECT_EQ(g_hwndMain, main->Handle());
    EXPECT_EQ(Control().Parent(), main->Handle());
    EXPECT_TRUE(Control().IsShown());
    EXPECT_EQ(Control().Bounds(), MarqueeOf(CTonletDlg::kFull));
    platform::Rect colour;
    ASSERT_TRUE(g_skinManager.GetElementRect(5055, colour, CTonletDlg::kFull));
    EXPECT_EQ(Control().Background(),
              static_cast<std::uint32_t>((colour.x & 0xFF) << 16 | (colour.y & 0xFF) << 8 | (colour.width & 0xFF)));
}

// Before its first text the line is at rest: the main window holds it for two seconds, then the empty line leaves
// and the first notice is asked for.
TEST_F(ScrollingTextTest, TheFirstNoticeComesAfterThePauseAndTheListIsReloadedFiveMinutesLater)
{
    StartWithScrollingText();
    EXPECT_TRUE(popups.shown.empty());
    // Before the first text only the 2000 ms start pause runs, and there is no repaint timer yet.
    EXPECT_EQ(MainTimer(CTonletDlg::kTimerScrollStart), 2000u);
    EXPECT_FALSE(MainTimer(CTonletDlg::kTimerScrollRepaint));

    AdvanceUntilShown(1);
    EXPECT_EQ(popups.shown[0], "라크FM 아침 공지입니다");
    EXPECT_EQ(Control().Link(), Link("/channel/larkfm.html"));
    const std::string address = g_descriptor.Get("noticeurl") + "?channel=L";
    EXPECT_EQ(NoticeRequests(address), 1);
    // Once a notice is shown, a reload is due in 300000 ms (five minutes), and the line repaints
    // every 32 ms.
    EXPECT_EQ(MainTimer(CTonletDlg::kTimerNoticeDue), 300000u);
    EXPECT_EQ(MainTimer(CTonletDlg::kTimerScrollRepaint), 32u);

    // Fillers and comments are left out and markup is removed; the turn goes round.
    AdvanceUntilShown(5);
    EXPECT_EQ(popups.shown, (std::vector<std::string>{"라크FM 아침 공지입니다", "라크FM 저녁 공지입니다",
                                                      "라크FM 아침 공지입니다", "라크FM 저녁 공지입니다",
                                                      "라크FM 아침 공지입니다"}));
    // Going round the list needed no request beyond the first.
    EXPECT_EQ(NoticeRequests(address), 1);

    // Five minutes after the reload the next turn takes the list afresh, from its first notice.
    List("L", "새 목록의 첫 공지;" + Link("/page/schedule.html") + ";\r\n새 목록의 둘째 공지;" +
                  Link("/page/today.html") + ";\r\n");
    const std::size_t before = popups.shown.size();
    platform.loop.Advance(300000);
    AdvanceUntilShown(popups.shown.size() + 2);
    EXPECT_EQ(NoticeRequests(address), 2);
    // The search starts at before because turns from the old list may still come first after the
    // reload.
    const auto fresh = std::find_if(popups.shown.begin() + static_cast<std::ptrdiff_t>(before), popups.shown.end(),
                                    [](const std::string& text) { return text.starts_with("새 목록"); });
    ASSERT_NE(fresh, popups.shown.end());
    EXPECT_EQ(*fresh, "새 목록의 첫 공지");
    EXPECT_EQ(*(fresh + 1), "새 목록의 둘째 공지");
}

TEST_F(ScrollingTextTest, AnotherChannelsNoticesComeAtTheTurnAfterTheChannelChange)
{
    List("P", "펄스FM 공지입니다;" + Link("/channel/pulsefm.html") + ";\r\n");
    StartWithScrollingText();
    AdvanceUntilShown(1);
    ASSERT_EQ(popups.shown.back(), "라크FM 아침 공지입니다");

    // The skin button message switches the channel, as the check on g_currentChannel confirms.
    platform.loop.SendMessage(main->Handle(), WM_SKIN_BUTTON, 5009, 0);
    platform.loop.Advance(1000);
    ASSERT_EQ(g_currentChannel, "PulseFM");
    AdvanceUntilShown(popups.shown.size() + 1);
    EXPECT_EQ(popups.shown.back(), "펄스FM 공지입니다");
    // The change itself did not fetch. The turn after it made one request for code "P".
    EXPECT_EQ(NoticeRequests(g_descriptor.Get("noticeurl") + "?channel=P"), 1);
}

TEST_F(ScrollingTextTest, WithoutNoticesTheDefaultTextAndTheHomePageComeAgainAndAgain)
{
    // Only a comment and a filler with too short a text, so the list holds no notice.
    Answer(g_descriptor.Get("noticeurl") + "?channel=L", Cp("// 오늘은 공지가 없습니다\r\n짧은;x\r\n"));
    StartWithScrollingText();
    AdvanceUntilShown(3);
    const std::string text = util::Cp949::ToUtf8Lossy(g_descriptor.Get("marqueedefault"));
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(popups.shown, std::vector<std::string>(3, text));
    EXPECT_EQ(Control().Link(), g_descriptor.Get("mainhomeurl"));
}

TEST_F(ScrollingTextTest, ThePointerOverALinkHoldsTheLineAndAClickOpensTheLinkInTheBrowser)
{
    StartWithScrollingText();
    AdvanceUntilShown(1);
    platform.loop.Advance(200);
    // The offset is taken once the line has moved for 200 ms.
    const int offset = Control().Motion().Offset();

    // The pointer over the link stops the repaint timer and restarts the 2000 ms start pause. So
    // the line is still at 1900 ms and has moved, to a smaller offset, at 2100 ms.
    platform.loop.SendMessage(Control().Handle(), platform::kMsgMouseMove, 0, platform::MakePoint(20, 5));
    platform.loop.RunUntilIdle();
    EXPECT_FALSE(MainTimer(CTonletDlg::kTimerScrollRepaint));
    EXPECT_EQ(MainTimer(CTonletDlg::kTimerScrollStart), 2000u);
    platform.loop.Advance(1900);
    EXPECT_EQ(Control().Motion().Offset(), offset) << "the line holds still";
    platform.loop.Advance(200);
    EXPECT_LT(Control().Motion().Offset(), offset) << "and moves on after the pause";

    platform.loop.Click(Control().Handle(), 20, 5);
    ASSERT_EQ(platform.urlOpener.Opened().size(), 1u);
    // The page is the service's, so it opens with the listener's session.
    EXPECT_TRUE(platform.urlOpener.Opened()[0].starts_with(Link("/channel/larkfm.html") + "?uid=demo&otpkey=S1"))
        << platform.urlOpener.Opened()[0];
}

TEST_F(ScrollingTextTest, EachLayoutWithAMarqueeShowsTheTextOnItAndTheMiniBarHidesIt)
{
    StartWithScrollingText();
    AdvanceUntilShown(1);

    ASSERT_TRUE(main->SwitchToSmall());
    EXPECT_TRUE(Control().IsShown());
    // The small layout keeps the line shown, moved onto its own marquee.
    EXPECT_EQ(Control().Bounds(), MarqueeOf(CTonletDlg::kSmall));

    ASSERT_TRUE(main->SwitchToMini());
    EXPECT_FALSE(Control().IsShown());
    // Hidden, the line stands still while the main window's scroll timer runs on.
    const int offset = Control().Motion().Offset();
    const std::size_t shown = popups.shown.size();
    platform.loop.Advance(10000);
    EXPECT_EQ(Control().Motion().Offset(), offset);
    EXPECT_EQ(popups.shown.size(), shown);

    // The full layout with tabs shows the line again, and the line resumes within one 100 ms
    // slice.
    ASSERT_TRUE(main->SwitchToFull(true));
    EXPECT_TRUE(Control().IsShown());
    EXPECT_EQ(Control().Bounds(), MarqueeOf(CTonletDlg::kFullTabs));
    platform.loop.Advance(100);
    EXPECT_LT(Control().Motion().Offset(), offset);
}

}  // namespace
