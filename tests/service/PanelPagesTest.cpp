/*
 * Tests drive a running service over HTTP and check the side panel's HTML pages, their script and
 * style, and the referrer header on every answer. SetUp gives each test a fresh service on a
 * temporary data directory. It asks for port 0 and reads the real ports back afterwards, and it
 * pins the server time, so which programmes have aired, are on air or are still ahead is the same
 * on every run. Member pages are reached with a session query built by SessionOf from a login
 * through the descriptor client. Body fetches a path and checks its status and content type. Most
 * tests walk a table of cases, each under SCOPED_TRACE so a failure names its query.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "service/Service.h"
#include "tests/support/DescriptorClient.h"
#include "tests/support/TempDir.h"

namespace {

using obk::test::DescriptorClient;
using obk::test::TempDir;

// A Monday morning: LK102 (07:00-09:00) has aired, PS203 (09:00-12:00) is on air, PS207 (18:00) is still ahead.
constexpr const char* kPinnedNow = "20270315093000";

// Counts non-overlapping matches, because each search resumes after the end of the last match:
// "aaa" holds "aa" once, not twice.
std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

bool Has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

class PanelPagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Stops before Start if the temporary directory could not be made, so no data directory is
        // built from a bare "/data".
        ASSERT_FALSE(m_dir.Path().empty());
        obk::ServiceConfig config;
        config.dataDir = m_dir.Path() + "/data";
        config.httpPort = 0;
        config.httpsPort = 0;
        // Every page that depends on the time of day is judged against this fixed moment rather
        // than the clock.
        config.serverTime = kPinnedNow;
        ASSERT_TRUE(m_service.Start(config)) << m_service.Error();
        m_client = std::make_unique<DescriptorClient>(m_service);
        // The port is read back after Start, so the same base serves both the requests and the
        // absolute links the pages are expected to contain.
        m_base = "http://127.0.0.1:" + std::to_string(m_service.HttpPort());
    }

    // The session query of a fresh login.
    std::string SessionOf(const std::string& userId, const std::string& password) const
    {
        // A failed post yields no lines through value_or, so it falls into the failure branch
        // below instead of being dereferenced.
        const std::vector<std::string> lines =
            DescriptorClient::Lines(m_client->PostForm(m_client->Address("loginurl"),
                                                       "uid=" + userId + "&pwd=" + password))
                .value_or(std::vector<std::string>());
        // rfind at position 0 is a prefix test: the last answer line must begin with
        // "tonlet.otpkey=".
        if (lines.empty() || lines.back().rfind("tonlet.otpkey=", 0) != 0) {
            ADD_FAILURE() << "no login for " << userId;
            return "";
        }
        // substr(14) skips the 14 characters of "tonlet.otpkey=", keeping only the key; the user
        // id is sent twice, as uid and as userid.
        return "otpkey=" + lines.back().substr(14) + "&uid=" + userId + "&userid=" + userId;
    }

    // The answer at a path of the http server, checked to be there; empty after a failed check.
    std::string Body(const std::string& path, int status = 200, const char* type = "text/html; charset=utf-8") const
    {
        const httplib::Result answer = m_client->Get(m_base + path);
        if (!answer) {
            ADD_FAILURE() << "no answer from " << path;
            return "";
        }
        // These checks are EXPECTs, so on a mismatch the body is still returned and the caller's
        // own checks run; only a missing answer yields an empty string.
        EXPECT_EQ(answer->status, status) << path;
        EXPECT_EQ(answer->get_header_value("Content-Type"), type) << path;
        return answer->body;
    }

    TempDir m_dir;
    obk::ObkService m_service;
    std::unique_ptr<DescriptorClient> m_client;
    std::string m_base;
};

TEST_F(PanelPagesTest, TabMenuPageHighlightsTheNamedTabInTheSkinsColours)
{
    // The opening of each tab anchor in page order, with "&" escaped as "&amp;". The two weblink
    // tabs carry absolute addresses, so they depend on the port read in SetUp.
    const std::string tabs[] = {
        "<a href=\"app://tab/mutable/?tabid=ID_T_Menu01&amp;view=playlist\" data-tab=\"ID_T_Menu01\"",
        "<a href=\"app://tab/mutable/?tabid=ID_T_Menu02&amp;view=board\" data-tab=\"ID_T_Menu02\"",
        "<a href=\"app://tab/meadow/?tabid=ID_T_Menu03&amp;\" data-tab=\"ID_T_Menu03\"",
        "<a href=\"app://tab/weblink/?tabid=ID_T_Menu04&amp;" + m_base + "/tab/memo.html\" data-tab=\"ID_T_Menu04\"",
        "<a href=\"app://tab/weblink/?tabid=ID_T_Menu05&amp;" + m_base + "/tab/gift.html\" data-tab=\"ID_T_Menu05\"",
    };
    struct Case {
        const char* query;
        int highlighted;  // index into tabs; -1 for none
        const char* stripClass;
    };
    // An unknown tab id highlights nothing. The escaped values decode to quote-and-tag text and
    // must not come out as markup. A missing or rejected skin falls back to skin1.
    const Case cases[] = {
        {"rvalue=1&tabid=ID_T_Menu01&skinid=skin1", 0, "tabs skin1"},
        {"rvalue=2&tabid=ID_T_Menu02&skinid=skin4", 1, "tabs skin4"},
        {"rvalue=3&tabid=ID_T_Menu05&skinid=skin3", 4, "tabs skin3"},
        {"rvalue=4&tabid=ID_T_Menu09&skinid=skin2", -1, "tabs skin2"},
        {"tabid=%22%3E%3Cb%3E&skinid=%22%3E%3Cscript%3E", -1, "tabs skin1"},
        {"", -1, "tabs skin1"},
    };
    const std::string address = m_client->Address("tabmenupageurl");
    // The descriptor key must point at the very page this test fetches.
    ASSERT_EQ(address, m_base + "/page/tabmenu.html");
    for (const Case& page : cases) {
        SCOPED_TRACE(page.query);
        const std::string html = Body("/page/tabmenu.html?" + std::string(page.query));
        EXPECT_TRUE(Has(html, "<nav class=\"" + std::string(page.stripClass) + "\">"));
        EXPECT_TRUE(Has(html, "<title>OBK"));
        EXPECT_TRUE(Has(html, "<link rel=\"stylesheet\" href=\"/page/tabmenu.css\">"));
        EXPECT_TRUE(Has(html, "<script src=\"/page/tabmenu.js\"></script>"));
        // Matches the bare "<script>" only, so the page's own "<script src=" tag does not trip it.
        EXPECT_FALSE(Has(html, "<b>") || Has(html, "<script>"));
        // At most one tab is marked, and none when the named tab is not in the strip.
        EXPECT_EQ(Count(html, " class=\"on\""), page.highlighted < 0 ? 0U : 1U);
        std::size_t previous = 0;
        // Each anchor must be present and come after the previous one, which fixes the tab order.
        for (int i = 0; i < static_cast<int>(std::size(tabs)); ++i) {
            const std::size_t at = html.find(tabs[i]);
            ASSERT_NE(at, std::string::npos) << tabs[i];
            EXPECT_LT(previous, at);
            previous = at;
            // Eleven is the length of ` class="on"`. The marker must follow the anchor opening
            // directly, and only on the highlighted tab.
            EXPECT_EQ(html.compare(at + tabs[i].size(), 11, " class=\"on\"") == 0, i == page.highlighted) << tabs[i];
        }
    }
    // The script and stylesheet linked from the page are served with their own content types.
    const std::string script = Body("/page/tabmenu.js", 200, "text/javascript; charset=utf-8");
    EXPECT_TRUE(Has(script, "function highlightTab(id)"));
    EXPECT_TRUE(Has(script, "classList.toggle(\"on\""));
    const std::string style = Body("/page/tabmenu.css", 200, "text/css; charset=utf-8");
    EXPECT_TRUE(Has(style, ".tabs a.on{"));
    EXPECT_TRUE(Has(style, "flex-direction:column")) << "the tabs stand in the side panel's narrow column";
}

TEST_F(PanelPagesTest, ProgrammeTabShowsTheAiringFromTheGridInTheChosenView)
{
    struct Case {
        const char* query;
        const char* title;
        const char* hours;
        const char* state;
        const char* section;
        const char* viewer;  // empty: no visible radio link
        std::size_t songs;
    };
    // At the pinned 09:30, LK102 has aired, PS203 is on air and PS207 is ahead. An unknown view
    // shows the playlist section, and only some cases carry a viewer link.
    const Case cases[] = {
        {"progid=LK102&tabid=ID_T_Menu01&view=playlist", "라크 모닝", "03-15 07:00 ~ 09:00", "지난 방송",
         "<h2>선곡표</h2>", "app://viewer/larkfm?ProgID=VRLK102", 10},
        {"progid=PS203&tabid=ID_T_Menu02&view=board", "음악 캠프", "03-15 09:00 ~ 12:00", "방송 중", "<h2>게시판</h2>",
         "", 0},
        {"progid=PS207&view=playlist", "보이는 라디오 저녁 스튜디오", "03-15 18:00 ~ 20:00", "방송 예정",
         "<h2>선곡표</h2>", "app://viewer/pulsefm?ProgID=VRPS207", 10},
        {"progid=TV303&view=unknown", "보이는 라디오 생중계", "03-15 18:00 ~ 20:00", "방송 예정", "<h2>선곡표</h2>", "",
         10},
    };
    for (const Case& page : cases) {
        SCOPED_TRACE(page.query);
        const std::string html = Body("/program/mutable.html?" + std::string(page.query));
        EXPECT_TRUE(Has(html, "<title>" + std::string(page.title) + " - OBK 코뿔소</title>"));
        EXPECT_TRUE(Has(html, "<h1>" + std::string(page.title) + "</h1>"));
        EXPECT_TRUE(Has(html, std::string(page.hours) + " <span class=\"on\">" + page.state + "</span>"));
        EXPECT_TRUE(Has(html, page.section));
        // The viewer scheme appears exactly when the case names a link, and nowhere otherwise.
        EXPECT_EQ(Has(html, "app://viewer/"), *page.viewer != '\0');
        if (*page.viewer != '\0') {
            EXPECT_TRUE(Has(html, std::string("href=\"") + page.viewer + "\""));
        }
        // A song row is a two-digit hour and minute cell followed by a non-empty title cell;
        // matches are counted over the whole page.
        const std::regex songRow("<tr><td>[0-9]{2}:[0-9]{2}</td><td>[^<]+");
        EXPECT_EQ(static_cast<std::size_t>(std::distance(std::sregex_iterator(html.begin(), html.end(), songRow),
                                                         std::sregex_iterator())),
                  page.songs);
        // The same programme and day give the same page, so a reload shows what the listener saw.
        EXPECT_EQ(Body("/program/mutable.html?" + std::string(page.query)), html);
    }
    // The board view of the on-air programme lists five entries and links to a message for that
    // programme's DJ.
    const std::string board = Body("/program/mutable.html?progid=PS203&view=board");
    EXPECT_EQ(Count(board, "<li><strong>"), 5U);
    EXPECT_TRUE(Has(board, "href=\"app://mymsg/write?receiver=dj_PS203&amp;programID=PS203\""));
    // An unknown id, an empty id and an id holding escaped markup each give a 404 page under three
    // different routes, with the plain site title and no injected tag.
    for (const char* path : {"/program/mutable.html?progid=XX999", "/program/playlist.html?progid=",
                             "/popup/programme.html?progid=%3Cb%3E"}) {
        SCOPED_TRACE(path);
        const std::string missing = Body(path, 404);
        EXPECT_TRUE(Has(missing, "<title>OBK 코뿔소</title>"));
        EXPECT_FALSE(Has(missing, "<b>"));
    }
}

TEST_F(PanelPagesTest, MemberTabsShowWhatTheStoreKeepsForTheSessionsMember)
{
    struct Case {
        const char* userId;
        const char* password;
        std::vector<std::string> memoTab;
        std::size_t newMarks;
        std::vector<std::string> giftTab;
        bool writesToDj;
    };
    // Demo has two new memos and both kiwi rows, and can write to the LK102 DJ. Newbie has one new
    // memo, no gifts and no such link.
    const Case cases[] = {
        {"demo", "demo1234", {"데모청취자님, 새 쪽지가 2통 있습니다."}, 2,
         {"데모청취자님의 키위: <strong>12개</strong>", "<td>8개</td>", "<td>4개</td>"}, true},
        {"newbie", "newbie1234", {"새내기청취자님, 새 쪽지가 1통 있습니다."}, 1,
         {"새내기청취자님의 키위: <strong>0개</strong>", "아직 받은 선물이 없습니다."}, false},
    };
    for (const Case& member : cases) {
        SCOPED_TRACE(member.userId);
        const std::string session = SessionOf(member.userId, member.password);
        const std::string memos = Body("/tab/memo.html?" + session);
        for (const std::string& text : member.memoTab) {
            EXPECT_TRUE(Has(memos, text)) << text;
        }
        // Each new memo is marked by one span, so the marker count equals the number of new memos.
        EXPECT_EQ(Count(memos, "<span class=\"new\">"), member.newMarks);
        // The title "받은 쪽지" in UTF-8.
        EXPECT_TRUE(Has(memos, "href=\"app://mymsg/read?" + m_base + "/memo/read.html?id=1&amp;app=PopB&amp;" +
                                   "pop_title=%EB%B0%9B%EC%9D%80%20%EC%AA%BD%EC%A7%80\""));
        EXPECT_EQ(Has(memos, "href=\"app://mymsg/write?receiver=dj_LK102&amp;programID=LK102\""), member.writesToDj);
        const std::string gifts = Body("/tab/gift.html?" + session);
        for (const std::string& text : member.giftTab) {
            EXPECT_TRUE(Has(gifts, text)) << text;
        }
        // The kiwi link is the same for both members and embeds the absolute popup address.
        EXPECT_TRUE(Has(gifts, "href=\"app://mykiwi/use?" + m_base + "/popup/kiwi.html?app=PopC\""));
        // Memo 1 opens for both members, with a reply link to the LK102 DJ and a link that closes
        // the popup and asks for a refresh.
        const std::string memo = Body("/memo/read.html?id=1&app=PopB&" + session);
        EXPECT_TRUE(Has(memo, "href=\"app://mymsg/reply?receiver=dj_LK102&amp;programID=LK102\""));
        EXPECT_TRUE(Has(memo, "href=\"app://ok?refresh=yes\""));
        // Zero, 4, a non-number, a negative and a very large id are each answered with 404 for
        // both members.
        for (const char* id : {"0", "4", "x", "-1", "99999"}) {
            Body("/memo/read.html?id=" + std::string(id) + "&" + session, 404);
        }
    }
}

TEST_F(PanelPagesTest, ChatIntroListsTheDaysRoomsWithTheOpenOnesMarked)
{
    const std::string html = Body("/chat/intro.html");
    EXPECT_TRUE(Has(html, "<title>OBK 코뿔소 초원톡</title>"));
    // Plain and marked rows are counted together, so the total, written as 12 + 11, holds
    // whichever rooms are open.
    EXPECT_EQ(Count(html, "<tr><td>") + Count(html, "<tr class=\"on\"><td>"), 12U + 11U);
    // At 09:30 the two 09:00 to 12:00 rooms are the only open ones, each marked by its row class
    // and the open label.
    EXPECT_TRUE(Has(html, "<tr class=\"on\"><td>09:00 ~ 12:00</td><td>아름다운 아침</td>"));
    EXPECT_TRUE(Has(html, "<tr class=\"on\"><td>09:00 ~ 12:00</td><td>음악 캠프</td>"));
    EXPECT_EQ(Count(html, "지금 열림"), 2U);
    // A room running past midnight keeps its own day's row and is not open at the pinned time.
    EXPECT_TRUE(Has(html, "<tr><td>22:00 ~ 00:30</td><td>별밤 공개방송</td>"));
}

TEST_F(PanelPagesTest, EveryAnswerForbidsTheReferrer)
{
    // The paths cover the text descriptor, a page, an unknown path, a script and a programme page.
    for (const char* path : {"/tonlet/descriptor.txt", "/page/today.html", "/nothing/here", "/page/tabmenu.js",
                             "/program/mutable.html?progid=LK102"}) {
        SCOPED_TRACE(path);
        // Each path is asked over HTTP and over HTTPS, and the HTTPS port is read from the
        // service.
        for (const std::string& base : {m_base, "https://127.0.0.1:" + std::to_string(m_service.HttpsPort())}) {
            const httplib::Result answer = m_client->Get(base + path);
            ASSERT_TRUE(answer);
            EXPECT_EQ(answer->get_header_value("Referrer-Policy"), "no-referrer");
        }
    }
}

}  // namespace
