// The side panel of the logged-in program: its views, its tabs and the links that choose them, on the virtual clock.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/headless/HeadlessPlatform.h"
#include "program/Tonlet/app/Tonlet.h"
#include "program/Tonlet/core/LinkTexts.h"
#include "program/Tonlet/service/TabMenuItems.h"
#include "program/Tonlet/web/CContentPanel.h"
#include "program/Tonlet/web/TonletWebPanels.h"
#include "tests/program/Tonlet/PlaybackFixture.h"

namespace {

// Host of the fake service; pages under it get kSession appended when they load.
constexpr const char* kBase = "http://127.0.0.1:18080";
// The session query in the form SessionAddress builds it for the demo login.
constexpr const char* kSession = "otpkey=S1&uid=demo&userid=demo";

// Each test starts the program with two answered lists: a programme list whose first entry's pages
// are on kBase, and a tab menu of items 5501, 5503 and 5504.
class SidePanelTest : public PlaybackFixture {
protected:
    SidePanelTest()
    {
        // The first programme lists its mutable, playlist and message pages on kBase. LK101 and
        // PS201 are the ids the tests later find in loaded addresses.
        Answer(g_descriptor.Get("programurl"),
               std::string("[LarkFM]\nMT1;라크 모닝;BD1;LK101;VR1;200001010000;209912312359;b;on;") + kBase +
                   "/program/mutable.html?progid=LK101;" + kBase + "/program/playlist.html?progid=LK101;" + kBase +
                   "/program/message.html?progid=LK101\n[PulseFM]\nMT2;펄스 뮤직;BD2;PS201;VR2;200001010000;"
                   "209912312359;b;off;" +
                   kBase + "/program/mutable.html?progid=PS201;p;m\n");
        // The service's lists are CP949.
        Answer(g_descriptor.Get("tabmenuurl"),
               util::Cp949::FromUtf8Lossy(std::string("5501;선곡표;app://tab/mutable/?tabid=ID_T_Menu01&view=playlist\n"
                           "5503;초원톡;app://tab/meadow/?tabid=ID_T_Menu03&\n5504;쪽지;") +
                   kBase + "/tab/memo.html\n"));
        // Use of the chat tab is logged to this address, and the tests check it with the link's
        // query appended.
        g_descriptor.Set("logmeadowtalkurl", std::string(kBase) + "/log/chat");
        // The tab menu list is fetched before Start, so its items exist when the program starts.
        g_tabMenuItems.FetchTabMenuList(g_session);
        Start();
    }

    TonletWebPanels& Web() { return peers.Web(); }
    CContentPanel& Panel() { return *Web().SidePanel(); }
    // Returns null when the panel is absent, and also when the panel's view is not a FakeWebView.
    static platform::FakeWebView* ViewOf(const CWebPanel* panel)
    {
        return panel == nullptr ? nullptr : dynamic_cast<platform::FakeWebView*>(panel->Web()->View());
    }
    platform::FakeWebView* ContentView() { return ViewOf(Panel().Content()); }
    platform::FakeWebView* TabMenuView() { return ViewOf(Panel().TabMenu().Panel()); }
    // Counts how often the content view was asked to load exactly this address; 0 when no content
    // view exists.
    int LoadsOf(const std::string& address)
    {
        platform::FakeWebView* view = ContentView();
        return view == nullptr ? 0 : static_cast<int>(std::count(view->Loads().begin(), view->Loads().end(), address));
    }
    void PostTabLink(std::uint32_t msg, const std::string& text)
    {
        // The link text is kept under a ticket that is posted as wParam with msg repeated as
        // lParam. The clock then runs 500 ms so the main window and the side panel handle it.
        platform.loop.PostMessage(main->Handle(), msg, g_linkTexts.Keep(text), msg);
        platform.loop.Advance(500);
    }
};

TEST_F(SidePanelTest, TheSidePanelOpensWithItsNewsTabMenuAndTheScheduledTab)
{
    ASSERT_NE(Web().SidePanel(), nullptr);
    EXPECT_TRUE(Panel().IsShown());
    ASSERT_NE(Panel().Ad(), nullptr);
    const auto* ad = platform.web.ViewShowing(g_descriptor.Get("textad2"));
    ASSERT_NE(ad, nullptr);
    // The text advertisement loads with the session joined by '?'.
    EXPECT_EQ(ad->Loads().back(), g_descriptor.Get("textad2") + "?" + kSession);

    platform::FakeWebView* menu = TabMenuView();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->Loads().back().starts_with(g_descriptor.Get("tabmenupageurl") + "?rvalue="))
        << menu->Loads().back();
    EXPECT_NE(menu->Loads().back().find("&skinid=skin1&" + std::string(kSession)), std::string::npos);
    // The tab menu view stays hidden until its load commits, and it turns visible once the loop
    // has run.
    EXPECT_FALSE(menu->IsVisible()) << "hidden until its page is there";
    menu->CommitLoad();
    platform.loop.RunUntilIdle();
    EXPECT_TRUE(menu->IsVisible());

    // Without a scheduled tab the chat's intro shows, and the chat tab's use is logged.
    EXPECT_NE(platform.web.ViewShowing(g_descriptor.Get("mtalk.introurl")), nullptr);
    // No content view exists while the chat intro shows.
    EXPECT_EQ(Panel().Content(), nullptr);
    const auto urls = platform.http.RequestedUrls();
    // The log request carries an empty query.
    EXPECT_NE(std::find(urls.begin(), urls.end(), g_descriptor.Get("logmeadowtalkurl") + "?"), urls.end());
}

TEST_F(SidePanelTest, AWebTabIsLoadedAgainEveryFiveSecondsUntilItsPageCommits)
{
    // Button 5504 chooses the tab whose entry is a plain web page on the service host.
    platform.loop.PostMessage(Panel().Handle(), WM_SKIN_BUTTON, 5504, 0);
    platform.loop.RunUntilIdle();
    const std::string page = std::string(kBase) + "/tab/memo.html?" + kSession;
    ASSERT_NE(ContentView(), nullptr);
    EXPECT_EQ(LoadsOf(page), 1);
    EXPECT_FALSE(ContentView()->IsVisible());
    EXPECT_EQ(platform.web.ViewShowing(g_descriptor.Get("mtalk.introurl")), nullptr) << "the intro closed";

    // Two 5-second steps bring two more loads, three in all. After the commit, a further 15
    // seconds adds none.
    platform.loop.Advance(5000);
    platform.loop.Advance(5000);
    EXPECT_EQ(LoadsOf(page), 3);
    ContentView()->CommitLoad();
    platform.loop.Advance(15000);
    EXPECT_EQ(LoadsOf(page), 3);
    EXPECT_TRUE(ContentView()->IsVisible());
    EXPECT_EQ(Panel().TabMenu().Highlighted(), 5504);
}

TEST_F(SidePanelTest, TabLinksReachTheSidePanelThroughTheMainWindow)
{
    // "mutable": the programme's own page with the rest of the link, and the tab menu's page for that tab.
    PostTabLink(0x8104, "tabid=ID_T_Menu01&foo=1");
    // The programme's mutable page keeps its progid, then takes the link's rest (foo=1), then the
    // session.
    const std::string mutablePage = std::string(kBase) + "/program/mutable.html?progid=LK101&foo=1&" + kSession;
    EXPECT_EQ(LoadsOf(mutablePage), 1);
    EXPECT_TRUE(g_lastLinkText.empty()) << "the rest went to the page";
    EXPECT_NE(TabMenuView()->Loads().back().find("&tabid=ID_T_Menu01&skinid="), std::string::npos);
    EXPECT_EQ(Panel().CurrentItem(), 5501);
    EXPECT_EQ(Panel().TabMenu().Highlighted(), 5501);
    // The menu page is told which tab to highlight through a highlightTab call with the tab id.
    ASSERT_FALSE(TabMenuView()->Calls().empty());
    EXPECT_EQ(TabMenuView()->Calls().back().name, "highlightTab");
    EXPECT_EQ(TabMenuView()->Calls().back().arguments,
              std::vector<platform::PageArgument>{std::string("ID_T_Menu01")});

    // "weblink": the address after the tab, with the session only on the service's own host.
    PostTabLink(0x8106, std::string("tabid=ID_T_Menu04&") + kBase + "/page/schedule.html");
    EXPECT_EQ(LoadsOf(std::string(kBase) + "/page/schedule.html?" + kSession), 1);
    PostTabLink(0x8106, "tabid=ID_T_Menu04&http://elsewhere.example/p");
    EXPECT_EQ(LoadsOf("http://elsewhere.example/p"), 1);
    PostTabLink(0x8106, "tabid=ID_T_Menu04&file:///etc/passwd");
    // A file address from a weblink is never loaded.
    EXPECT_EQ(LoadsOf("file:///etc/passwd"), 0);
    EXPECT_EQ(Panel().TabMenu().Highlighted(), 5504);

    // "meadow": the content view goes and the intro comes.
    PostTabLink(0x8105, "tabid=ID_T_Menu03&room=1");
    EXPECT_EQ(Panel().Content(), nullptr);
    EXPECT_NE(platform.web.ViewShowing(g_descriptor.Get("mtalk.introurl")), nullptr);
    const auto urls = platform.http.RequestedUrls();
    // The meadow link's rest, room=1, becomes the log request's query.
    EXPECT_NE(std::find(urls.begin(), urls.end(), g_descriptor.Get("logmeadowtalkurl") + "?room=1"), urls.end());
}

TEST_F(SidePanelTest, AShownPanelShowsTheLastTabLinkAgain)
{
    PostTabLink(0x8104, "tabid=ID_T_Menu01&foo=1");
    const std::string mutablePage = std::string(kBase) + "/program/mutable.html?progid=LK101&foo=1&" + kSession;
    ASSERT_EQ(LoadsOf(mutablePage), 1);
    // Hiding and showing the panel replays the last tab link, so the same address loads a second
    // time.
    Web().ShowSidePanel(false);
    Web().ShowSidePanel(true);
    platform.loop.RunUntilIdle();
    EXPECT_EQ(LoadsOf(mutablePage), 2);
}

TEST_F(SidePanelTest, TheTabMenuTriesTwiceMoreWhenItsPageIsNotTheServices)
{
    platform::FakeWebView* menu = TabMenuView();
    const std::size_t before = menu->Loads().size();
    // Four failed loads a second apart bring only two reloads, after which the menu stops
    // retrying.
    for (int i = 0; i < 4; ++i) {
        menu->FinishLoad("This site can't be reached");
        platform.loop.Advance(1000);
    }
    EXPECT_EQ(menu->Loads().size(), before + 2);
}

TEST_F(SidePanelTest, ChoosingAnotherChannelReloadsThePlayListTab)
{
    platform.loop.PostMessage(Panel().Handle(), WM_SKIN_BUTTON, 5501, 0);
    platform.loop.RunUntilIdle();
    const std::string larkPage =
        std::string(kBase) + "/program/mutable.html?progid=LK101&tabid=ID_T_Menu01&view=playlist&" + kSession;
    EXPECT_EQ(LoadsOf(larkPage), 1);
    // Button 5009 is sent straight to the main window. The playlist tab then reloads with the
    // second programme's id, PS201.
    platform.loop.SendMessage(main->Handle(), WM_SKIN_BUTTON, 5009, 0);
    platform.loop.Advance(200);
    EXPECT_EQ(LoadsOf(std::string(kBase) + "/program/mutable.html?progid=PS201&tabid=ID_T_Menu01&view=playlist&" +
                      kSession),
              1);
}

TEST_F(SidePanelTest, ThePanelsViewerLinksPressTheMainWindowsViewerButtons)
{
    platform.loop.PostMessage(Panel().Handle(), WM_SKIN_BUTTON, 5504, 0);
    platform.loop.RunUntilIdle();
    // The viewer link's query is kept for the viewer page, and the main window's viewer button is
    // pressed.
    ContentView()->Click("app://viewer/larkfm?ProgID=VR1");
    platform.loop.RunUntilIdle();
    EXPECT_EQ(g_lastLinkText, "ProgID=VR1") << "kept for the viewer's page";
    EXPECT_TRUE(g_viewerMode) << "the main window's viewer button was pressed";
}

TEST_F(SidePanelTest, TheTitleViewShowsTheProgrammesTitlePage)
{
    // The title view's address carries the first programme's id and channel with an empty rvalue,
    // and the session follows later in the query.
    const auto* title = platform.web.ViewShowing(g_descriptor.Get("titleurl") + "?ProgId=LK101&chnid=LarkFM&rvalue=");
    ASSERT_NE(title, nullptr);
    EXPECT_NE(title->Loads().back().find(std::string("&") + kSession), std::string::npos);
}

}  // namespace
