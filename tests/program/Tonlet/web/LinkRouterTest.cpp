// The links of the pages: which message each address raises and which parameters it carries, and the addresses
// the views load with the listener's session.
#include <gtest/gtest.h>

#include "platform/headless/HeadlessPlatform.h"
#include "program/Tonlet/app/Tonlet.h"
#include "program/Tonlet/core/LinkTexts.h"
#include "program/Tonlet/service/AnswerText.h"
#include "program/Tonlet/web/CWebPanel.h"
#include "program/Tonlet/web/LinkRouter.h"
#include "program/Tonlet/web/TabMenuReload.h"

namespace {

struct RouteCase {
    const char* address;
    std::uint32_t message;  // 0: cancelled without a message
    bool link;              // false: the address loads
    const char* parameters;
};

TEST(LinkRouterTest, EveryAddressTakesTheFirstRowItStartsWith)
{
    const RouteCase cases[] = {
        {"APP://MYMSG/WRITE?Receiver=Bob&programID=P1", 0x80A0, true, "Receiver=Bob&programID=P1"},
        {"app://mymsg/goto/newXYZ", 0x80A4, true, ""},
        {"app://friend/selected?id1=a&id2=B", 0x80B4, true, "id1=a&id2=B"},
        {"app://friend/sel?x", 0x80B3, true, "x"},
        {"app://mykiwi/used", 0x80B9, true, ""},
        {"app://mykiwi/use?http://h/p?app=PopC", 0x80BE, true, "http://h/p?app=PopC"},
        {"app://mykiwi/goto/used", 0x80BF, true, ""},
        {"app://close", 0, true, ""},
        {"app://close/", 0x820B, true, ""},
        {"app://okay", 0x809A, true, ""},
        {"app://ok?refresh=yes", 0x809A, true, "refresh=yes"},
        {"app://popup?http://h/p?app=PopB&pop_title=%ED%8C%9D", 0x809C, true,
         "http://h/p?app=PopB&pop_title=%ED%8C%9D"},
        {"app://tab/weblink/?tabid=ID_T_Menu04&http://h/p?a=1", 0x8106, true, "tabid=ID_T_Menu04&http://h/p?a=1"},
        {"app://nothing/here?x=1", 0, true, ""},
        {"app://", 0, true, ""},
        {"javascript:sendChatMsg(\"a\",\"/sp/a\")", 0x80DC, true, "javascript:sendChatMsg(\"a\",\"/sp/a\")"},
        {"javascript:makeAllDumb()", 0x80D7, true, "javascript:makeAllDumb()"},
        {"javascript:void(0)", 0, false, ""},
        {"https://x/", 0, false, ""},
        {"http://127.0.0.1/app://mymsg/write", 0, false, ""},
        {"file:///etc/passwd", 0, false, ""},
    };
    for (const RouteCase& c : cases) {
        const LinkRouter::Route route = LinkRouter::Match(c.address);
        // IsLink tells whether the address is handled here rather than loaded, and Message is 0
        // when the link is cancelled without a message.
        EXPECT_EQ(route.IsLink(), c.link) << c.address;
        EXPECT_EQ(route.Message(), c.message) << c.address;
        EXPECT_EQ(route.parameters, c.parameters) << c.address;
    }
}

TEST(LinkRouterTest, TheTableHasItsRowsAndEndsWithTheCatchAll)
{
    const auto table = LinkRouter::Table();
    ASSERT_EQ(table.size(), 53U);
    EXPECT_STREQ(table.back().prefix, "app://");
    EXPECT_EQ(table.back().message, 0U);
    EXPECT_TRUE(LinkRouter::IsSentAtOnce(0x809A));
    EXPECT_FALSE(LinkRouter::IsSentAtOnce(0x809C));
}

TEST(LinkRouterTest, KoreanParametersReachTheQueryReaderAsTheirText)
{
    // What a view reports for an escaped Korean title: CP949 text, while ASCII escapes stay for the reader.
    const std::string reported =
        platform::WebAddressFromEngine("app://popup?http://h/p?app=PopB&pop_title=%ED%8C%9D%EC%97%85%20%26%22");
    const LinkRouter::Route route = LinkRouter::Match(reported);
    std::string title;
    // GetQueryParam returns 1 when it finds the key. The ASCII escapes %20 and %26 reach the
    // reader and decode to a space and an ampersand, while the Korean bytes arrive already
    // converted.
    ASSERT_EQ(GetQueryParam(route.parameters, "pop_title", title), 1);
    EXPECT_EQ(title, util::Cp949::FromUtf8Lossy("팝업 &."));
}

TEST(LinkRouterTest, TicketsCarryEachLinkItsOwnText)
{
    // Globals are reset before and after, so ticket and link-text state does not leak between
    // tests.
    ResetGlobals();
    // Keep stores a text under a non-zero ticket, and Take with that ticket copies the text into
    // g_lastLinkText.
    const platform::WParam first = g_linkTexts.Keep("receiver=a");
    const platform::WParam second = g_linkTexts.Keep("receiver=b");
    EXPECT_NE(first, 0U);
    EXPECT_TRUE(g_linkTexts.Take(first));
    EXPECT_EQ(g_lastLinkText, "receiver=a");
    EXPECT_TRUE(g_linkTexts.Take(second));
    EXPECT_EQ(g_lastLinkText, "receiver=b");
    g_lastLinkText = "set by a handler";
    // Ticket 0 is refused and leaves g_lastLinkText as the handler set it.
    EXPECT_FALSE(g_linkTexts.Take(0));
    EXPECT_EQ(g_lastLinkText, "set by a handler");
    // After kKept more texts are kept, the first ticket no longer resolves.
    for (std::size_t i = 0; i < LinkTexts::kKept; ++i) {
        g_linkTexts.Keep("later");
    }
    EXPECT_FALSE(g_linkTexts.Take(first)) << "a ticket long gone is taken for none";
    ResetGlobals();
}

TEST(LinkRouterTest, PanelsAddTheSessionOnlyForTheServicesOwnAddresses)
{
    ResetGlobals();
    // The textad1 entry puts the service on svc.example, the only host that gets the session
    // below.
    ASSERT_TRUE(g_descriptor.Set("textad1", "http://svc.example/ad"));
    g_userId = "kim lee";
    g_sessionKey = "K&1";
    // A space is escaped as %20 and & as %26. The fields go in the order otpkey, uid, userid, with
    // uid and userid both holding the user id.
    const std::string session = "otpkey=K%261&uid=kim%20lee&userid=kim%20lee";
    // The session joins an existing query with & and goes before a fragment. An address already
    // carrying otpkey, another host and about:blank load unchanged. A file address, an unknown
    // scheme and the empty address give nullopt and load nothing.
    const struct {
        const char* address;
        std::optional<std::string> loaded;
    } cases[] = {
        {"http://svc.example/page.html", "http://svc.example/page.html?" + session},
        {"http://svc.example/page.html?a=1", "http://svc.example/page.html?a=1&" + session},
        {"http://svc.example/page.html?a=1#top", "http://svc.example/page.html?a=1&" + session + "#top"},
        {"http://svc.example/p?otpkey=X", "http://svc.example/p?otpkey=X"},
        {"https://elsewhere.example/p", "https://elsewhere.example/p"},
        {"about:blank", "about:blank"},
        {"file:///etc/passwd", std::nullopt},
        {"foo://x", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CWebPanel::SessionAddress(c.address), c.loaded) << c.address;
    }
    ResetGlobals();
}

TEST(LinkRouterTest, TheTabMenuReloadsAtTheDaysTimes)
{
    // The random seconds are added to the wait unchanged. From 12:00 the next reload is at 19:00,
    // and from 19:00 or 19:30 it is at 08:00 the next day, so a time equal to a reload time waits
    // for the following one. Midnight and 07:00 both wait for 08:00.
    const struct {
        int secondOfDay;
        int random;
        std::int64_t seconds;
    } cases[] = {
        {7 * 3600, 0, 3600},
        {7 * 3600, 599, 3600 + 599},
        {11 * 3600 + 49 * 60 + 30, 0, 60},
        {11 * 3600 + 49 * 60 + 30, 45, 75},
        {12 * 3600, 10, 7 * 3600 + 10},
        {19 * 3600 + 30 * 60, 5, 12 * 3600 + 30 * 60 + 5},
        {19 * 3600, 0, 13 * 3600},
        {0, 0, 8 * 3600},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SecondsUntilTabMenuReload(c.secondOfDay, c.random), c.seconds) << c.secondOfDay;
    }
}

TEST(LinkRouterTest, EngineAddressesBecomeCp949AndBack)
{
    const struct {
        const char* engine;
        const char* reported;  // UTF-8 here, CP949 in the program
    } cases[] = {
        {"app://x?t=%ED%95%9C%EA%B8%80", "app://x?t=한글"},
        {"app://x?t=%EA%B0%80%26%20%3F%22", "app://x?t=가%26%20%3F%22"},
        {"app://x?t=%ed%95%9c", "app://x?t=한"},
        {"app://x?t=%ED%95", "app://x?t=%ED%95"},
        {"app://x?t=%F0%9F%98%80", "app://x?t=%F0%9F%98%80"},
        {"app://x?t=%C3%A9", "app://x?t=%C3%A9"},
        {"app://x?t=%", "app://x?t=%"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::WebAddressFromEngine(c.engine), util::Cp949::FromUtf8Lossy(c.reported)) << c.engine;
    }
    // The reverse direction escapes the CP949 Korean as UTF-8 bytes and leaves the space as it is.
    EXPECT_EQ(platform::WebAddressToEngine(util::Cp949::FromUtf8Lossy("http://h/p?t=한 글")),
              "http://h/p?t=%ED%95%9C %EA%B8%80");
}

}  // namespace
