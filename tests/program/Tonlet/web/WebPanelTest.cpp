// The browser view and the web panel on the headless desktop: what a page's links and loads tell the windows.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/headless/HeadlessPlatform.h"
#include "program/Tonlet/app/Tonlet.h"
#include "program/Tonlet/core/LinkTexts.h"
#include "program/Tonlet/web/CWebPanel.h"
#include "program/Tonlet/web/PagePopups.h"

namespace {

// One message as it reached a RecordingWindow, with the link text the handler found at that
// moment, so a test can tell whose text each message carried.
struct Received {
    std::uint32_t msg;
    platform::WParam wParam;
    platform::LParam lParam;
    std::string linkText;  // the link's text as its handler finds it
};

// A window that takes the messages of its views as a handler would.
class RecordingWindow : public platform::WindowHandler {
public:
    // Take runs with the message's wParam before g_lastLinkText is read, so each record keeps the
    // text Take left for this message; the first test checks that a later link's text does not
    // replace an earlier one's.
    platform::LResult OnMessage(std::uint32_t msg, platform::WParam wParam, platform::LParam lParam) override
    {
        g_linkTexts.Take(wParam);
        received.push_back({msg, wParam, lParam, g_lastLinkText});
        return 0;
    }
    // Message numbers only, in arrival order, for comparing whole sequences at once.
    std::vector<std::uint32_t> Messages() const
    {
        std::vector<std::uint32_t> messages;
        for (const Received& r : received) {
            messages.push_back(r.msg);
        }
        return messages;
    }
    std::vector<Received> received;
};

// Records each popup the panel asks for instead of opening a window, so tests can check its owner,
// style, title and address.
class RecordingPopups : public PagePopups {
public:
    struct Popup {
        platform::WindowHandle owner;
        std::string style;
        std::string title;
        std::string address;
    };
    void OpenPagePopup(platform::WindowHandle owner, const std::string& style, const std::string& title,
                       const std::string& address) override
    {
        opened.push_back({owner, style, title, address});
    }
    std::vector<Popup> opened;
};

class WebPanelTest : public ::testing::Test {
protected:
    // Globals are reset first so nothing from an earlier test leaks in. g_platform is set before
    // the two windows are made, and the popups are registered on CWebPanel itself, so they hold
    // for every panel made in the test.
    WebPanelTest()
    {
        ResetGlobals();
        g_platform = &platform.Get();
        parentWindow = platform.loop.CreateWindow({}, parent);
        hostWindow = platform.loop.CreateWindow({}, host);
        CWebPanel::SetPopups(&popups);
    }
    // The popups are unregistered and the panel destroyed while g_platform still points at the
    // platform; only then are the globals cleared.
    ~WebPanelTest() override
    {
        CWebPanel::SetPopups(nullptr);
        panel.reset();
        g_platform = nullptr;
        ResetGlobals();
    }

    // Builds the panel on the host window with the parent window as the one it reports to. Returns
    // the fake view the headless web layer made last, which is the panel's; an earlier panel is
    // destroyed by the reset.
    platform::FakeWebView& MakePanel()
    {
        panel = std::make_unique<CWebPanel>("BoardWeb");
        EXPECT_TRUE(panel->Create(hostWindow->Handle(), {0, 0, 300, 200}, parentWindow->Handle()));
        return *platform.web.Views().back();
    }

    platform::HeadlessPlatform platform;
    RecordingWindow parent;
    RecordingWindow host;
    std::unique_ptr<platform::Window> parentWindow;
    std::unique_ptr<platform::Window> hostWindow;
    RecordingPopups popups;
    std::unique_ptr<CWebPanel> panel;
};

// Click returns false when the panel cancels the link. Scheme and path match whatever their case,
// and an app link the panel does not know is cancelled without a message.
TEST_F(WebPanelTest, ALinkIsCancelledAndItsMessageReachesTheParentWithItsOwnText)
{
    platform::FakeWebView& view = MakePanel();
    EXPECT_EQ(view.Parent(), hostWindow->Handle()) << "the view stands on the host window";
    EXPECT_EQ(view.Options().processGroup, CWebPanel::kProcessGroup) << "all panels share one web process";
    EXPECT_FALSE(view.Click("app://mymsg/write?receiver=Bob&programID=P1"));
    EXPECT_FALSE(view.Click("APP://MYMSG/REPLY?receiver=Kim"));
    EXPECT_FALSE(view.Click("app://nothing"));
    EXPECT_TRUE(view.Loads().empty());
    EXPECT_FALSE(view.LoadPending()) << "a cancelled link loads nothing, so it completes nothing";
    // Delivers whatever the clicks queued for the windows before the checks.
    platform.loop.RunUntilIdle();

    // Two messages for three links: each known link gives one, with lParam equal to the message
    // number, and its text is the query after the question mark. The host window gets nothing.
    ASSERT_EQ(parent.received.size(), 2U);
    EXPECT_EQ(parent.received[0].msg, 0x80A0U);
    EXPECT_EQ(parent.received[0].lParam, 0x80A0);
    EXPECT_EQ(parent.received[0].linkText, "receiver=Bob&programID=P1") << "not the text of the later link";
    EXPECT_EQ(parent.received[1].msg, 0x80A2U);
    EXPECT_EQ(parent.received[1].linkText, "receiver=Kim");
    EXPECT_TRUE(host.received.empty());
}

// Only the finished load reaches the parent, as one message with wParam 1. Navigate returns false
// for a file address, and clicks on file and unknown schemes are cancelled, so the view keeps the
// single load it started with.
TEST_F(WebPanelTest, LoadsAreReportedAndOnlyTheCommitGoesOnToTheParent)
{
    platform::FakeWebView& view = MakePanel();
    ASSERT_TRUE(panel->Navigate("http://127.0.0.1:18080/page/home.html"));
    ASSERT_TRUE(view.FinishLoad("OBK 코뿔소"));
    platform.loop.RunUntilIdle();
    EXPECT_EQ(parent.Messages(), std::vector<std::uint32_t>{0x8085});
    EXPECT_EQ(parent.received[0].wParam, 1U);

    EXPECT_FALSE(panel->Navigate("file:///etc/passwd"));
    EXPECT_FALSE(view.Click("file:///etc/passwd"));
    EXPECT_FALSE(view.Click("foo://x"));
    EXPECT_EQ(view.Loads().size(), 1U);
}

// Of the three play and size links and the chat request, exactly one message reaches the parent;
// the rest stay with the panel.
TEST_F(WebPanelTest, PlayLinksAndChatRequestsEndAtThePanel)
{
    platform::FakeWebView& view = MakePanel();
    view.Click("app://playstart/");
    view.Click("app://playstop/");
    view.Click("app://sizeFull/");
    view.RequestFromPage("sendChatMsg", "javascript:sendChatMsg(\"a\",\"/sp/a\")");
    platform.loop.RunUntilIdle();
    EXPECT_EQ(parent.Messages(), std::vector<std::uint32_t>{0x806F});
}

// Each link carries a page address after its question mark. The popup's style is that address's
// app parameter as written, case kept, and its title is pop_title when given, otherwise a fixed
// title for the link's kind; an empty pop_title counts as none. The owner is the panel's own
// window, not the host.
TEST_F(WebPanelTest, PopupLinksOpenAPopupOverThePanel)
{
    platform::FakeWebView& view = MakePanel();
    view.Click("app://mymsg/read?http://127.0.0.1:18080/memo/read.html?id=3&app=PopB");
    view.Click("app://popup?http://127.0.0.1:18080/p.html?app=popC&pop_title=");
    // This title arrives percent-encoded from the engine and must be decoded and converted before
    // it matches.
    view.Click(platform::WebAddressFromEngine("app://popup?http://127.0.0.1:18080/p.html?app=PopD&pop_title=%ED%8C%9D%EC%97%85"));
    view.Click("app://friend/inv?http://127.0.0.1:18080/f.html?app=PopA");
    platform.loop.RunUntilIdle();

    ASSERT_EQ(popups.opened.size(), 4U);
    EXPECT_EQ(popups.opened[0].owner, panel->Handle());
    EXPECT_EQ(popups.opened[0].style, "PopB");
    // Titles are compared in CP949, the encoding the popup receives.
    EXPECT_EQ(popups.opened[0].title, util::Cp949::FromUtf8Lossy("받은 쪽지"));
    EXPECT_EQ(popups.opened[0].address, "http://127.0.0.1:18080/memo/read.html?id=3&app=PopB");
    EXPECT_EQ(popups.opened[1].style, "popC");
    EXPECT_EQ(popups.opened[1].title, util::Cp949::FromUtf8Lossy("코뿔소"));
    EXPECT_EQ(popups.opened[2].title, util::Cp949::FromUtf8Lossy("팝업"));
    EXPECT_EQ(popups.opened[3].title, util::Cp949::FromUtf8Lossy("친구 검색"));

    // Only the received memo's popup asks the parent for a reload when it has closed; no link went on.
    ASSERT_EQ(parent.received.size(), 1U);
    EXPECT_EQ(parent.received[0].msg, 0x809AU);
    EXPECT_EQ(parent.received[0].wParam, 1U);
    EXPECT_EQ(parent.received[0].lParam, 0x809A);
}

// Unlike the other links, ok is handled inside Click: the check runs before the loop has run. It
// sends the same message number as the memo popup's reload, but with wParam 0 and the link's query
// as text.
TEST_F(WebPanelTest, ThePagesOkRunsAtOnceWithItsText)
{
    platform::FakeWebView& view = MakePanel();
    view.Click("app://ok?refresh=yes");
    ASSERT_EQ(parent.received.size(), 1U) << "handled before the link returned";
    EXPECT_EQ(parent.received[0].msg, 0x809AU);
    EXPECT_EQ(parent.received[0].wParam, 0U);
    EXPECT_EQ(parent.received[0].linkText, "refresh=yes");
}

// A CTonletWeb made directly, with the chat request names passed in the view's options. Only
// requests under one of those names reach the parent, so the body under makeDumb is ignored while
// the same body under makeAllDumb goes through.
TEST_F(WebPanelTest, ChatRequestsComeOnlyUnderTheirOwnNames)
{
    CTonletWeb web(parentWindow->Handle());
    platform::WebViewOptions options;
    options.requestNames = {std::begin(CTonletWeb::kChatRequestNames), std::end(CTonletWeb::kChatRequestNames)};
    ASSERT_TRUE(web.Create(hostWindow->Handle(), {}, options));
    auto& view = *platform.web.Views().back();
    // The body keeps its percent escapes and escaped quotes, and the parent gets it unchanged.
    view.RequestFromPage("sendChatMsg", "javascript:sendChatMsg(\"50%25 \\\"x\\\"\",\"/sp/50%25\")");
    view.RequestFromPage("makeDumb", "javascript:makeAllDumb()");
    view.RequestFromPage("sendMemo", "app://mymsg/write?receiver=x");
    view.RequestFromPage("other", "javascript:addFriend(\"a&b\")");
    view.RequestFromPage("makeAllDumb", "javascript:makeAllDumb()");
    platform.loop.RunUntilIdle();
    ASSERT_EQ(parent.received.size(), 2U);
    EXPECT_EQ(parent.received[0].msg, 0x80DCU);
    EXPECT_EQ(parent.received[0].linkText, "javascript:sendChatMsg(\"50%25 \\\"x\\\"\",\"/sp/50%25\")");
    EXPECT_EQ(parent.received[1].msg, 0x80D7U);

    // A view without names hears nothing from its page.
    CTonletWeb plain(parentWindow->Handle());
    // Empty options give the view no request names, so its page request is dropped and the count
    // stays at two.
    ASSERT_TRUE(plain.Create(hostWindow->Handle(), {}, {}));
    platform.web.Views().back()->RequestFromPage("sendChatMsg", "javascript:sendChatMsg(\"a\",\"/sp/a\")");
    platform.loop.RunUntilIdle();
    EXPECT_EQ(parent.received.size(), 2U);
}

// Only the http address is handed to the desktop browser, exactly as given with nothing added. The
// app link and the file address are dropped, and no new window sends the parent anything.
TEST_F(WebPanelTest, NewWindowsGoToTheDesktopBrowserOnlyForWebPagesAndWithoutTheSession)
{
    platform::FakeWebView& view = MakePanel();
    view.OpenNewWindow("http://127.0.0.1:18080/ad/pop.html");
    view.OpenNewWindow("app://mymsg/write?receiver=x");
    view.OpenNewWindow("file:///etc/passwd");
    platform.loop.RunUntilIdle();
    EXPECT_EQ(platform.urlOpener.Opened(), std::vector<std::string>{"http://127.0.0.1:18080/ad/pop.html"});
    EXPECT_TRUE(parent.received.empty());
}

// An error title makes a title-check message with wParam 1. After Refresh, the service page's
// title gives wParam 0, and the error count goes back to zero.
TEST_F(WebPanelTest, TheTitleCheckReportsPagesThatAreNotTheServices)
{
    platform::FakeWebView& view = MakePanel();
    panel->SetTitleCheck(true);
    panel->Navigate("http://127.0.0.1:18080/page/tabmenu.html");
    view.FinishLoad("Internet Explorer cannot display the page");
    panel->Refresh();
    view.FinishLoad("OBK 탭 메뉴");
    platform.loop.RunUntilIdle();
    EXPECT_EQ(panel->Web()->ErrorTitles(), 0) << "reset by the reload";
    std::vector<platform::WParam> checks;
    // Other messages, such as the load report, reach the parent too, so only the title-check ones
    // are kept, in order.
    for (const Received& r : parent.received) {
        if (r.msg == 0x8089) {
            checks.push_back(r.wParam);
        }
    }
    EXPECT_EQ(checks, (std::vector<platform::WParam>{1, 0}));
}

}  // namespace
