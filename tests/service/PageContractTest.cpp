#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Lib/util/Util.h"
#include "program/Tonlet/web/LinkRouter.h"
#include "service/Service.h"
#include "service/server/UrlCoding.h"
#include "tests/support/AnswerLines.h"
#include "tests/support/DescriptorClient.h"
#include "tests/support/TempDir.h"

// The pages the program's browser views show, as the program reaches them: every "app://" link on them must be
// one the program acts on, carrying what its handler reads, and every page they lead to must be served.
namespace {

using obk::test::AnswerLines;
using obk::test::DescriptorClient;
using obk::test::TempDir;

constexpr const char* kPinnedNow = "20270315093000";
// The whole site is a few hundred pages; more means the crawl is going round in circles.
constexpr std::size_t kMostPages = 1000;

// Links whose parameters are the whole address of the page a popup window opens.
const std::set<std::string, std::less<>> kPopupRows = {
    "app://mymsg/read",   "app://mymsg/sread",      "app://mypgm/reg",        "app://mypgm/del",
    "app://friend/list",  "app://friend/add",       "app://friend/req",       "app://friend/del",
    "app://friend/inv",   "app://friend/sel",       "app://mykiwi/use",       "app://mykiwi/exchangef",
    "app://mykiwi/exchangeg", "app://popup",
};
const std::set<std::string, std::less<>> kTabRows = {"app://tab/mutable/", "app://tab/meadow/", "app://tab/weblink/"};
const std::set<std::string, std::less<>> kMediaRows = {"app://content/aod", "app://content/vod"};
const std::set<std::string, std::less<>> kMemoWindowRows = {"app://mymsg/write", "app://mymsg/reply"};

// The descriptor's pages that the stand-in serves today; the others may still answer 404 until they are built.
const std::set<std::string, std::less<>> kServedKeys = {
    "textad1",        "textad2",        "tabmenupageurl", "mtalk.introurl", "velomiratoday",   "viewradiourl",
    "viewtvurl",      "titleurl",       "agreementurl",   "infourl",        "registerurl",     "findaccurl",
    "linkboxurl",     "aboutprogramurl", "mainhomeurl",   "channelurl.1",   "channelurl.2",    "search.keyurl",
    "search.url",     "testpopadurl",
};

std::string HtmlUnescape(std::string text)
{
    static const std::pair<const char*, const char*> kEntities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"},
    };
    for (const auto& [entity, character] : kEntities) {
        for (std::size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1)) {
            text.replace(at, std::string_view(entity).size(), character);
        }
    }
    return text;
}

// The values of the href, src and action attributes, unescaped.
std::vector<std::string> LinkAttributes(const std::string& html)
{
    static const std::regex kAttribute(R"re(\b(?:href|src|action)\s*=\s*"([^"]*)")re", std::regex::icase);
    std::vector<std::string> values;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), kAttribute); it != std::sregex_iterator(); ++it) {
        values.push_back(HtmlUnescape((*it)[1].str()));
    }
    return values;
}

std::string TitleOf(const std::string& html)
{
    const std::size_t open = html.find("<title>");
    const std::size_t close = html.find("</title>");
    return open == std::string::npos || close == std::string::npos || close < open
               ? std::string()
               : html.substr(open + 7, close - open - 7);
}

bool IsHtmlPath(const std::string& address)
{
    const std::string path = address.substr(0, address.find('?'));
    return path.size() > 5 && path.compare(path.size() - 5, 5, ".html") == 0;
}

class PageContractTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_dir.Path().empty());
        obk::ServiceConfig config;
        config.dataDir = m_dir.Path() + "/data";
        config.httpPort = 0;
        config.httpsPort = 0;
        config.serverTime = kPinnedNow;
        ASSERT_TRUE(m_service.Start(config)) << m_service.Error();
        m_client = std::make_unique<DescriptorClient>(m_service);
        m_httpBase = "http://127.0.0.1:" + std::to_string(m_service.HttpPort());
        m_httpsBase = "https://127.0.0.1:" + std::to_string(m_service.HttpsPort());
        for (const std::string& line : Lines(m_service.HttpDescriptorAddress())) {
            const std::size_t equals = line.find('=');
            ASSERT_TRUE(line.rfind("tonlet.", 0) == 0 && equals != std::string::npos) << line;
            m_descriptor[line.substr(7, equals - 7)] = util::Cp949::ToUtf8Lossy(line.substr(equals + 1));
        }
        m_session = LogIn("demo", "demo1234");
        ASSERT_FALSE(m_session.empty());
    }

    // The session query the program appends to every page of the service, for the member.
    std::string LogIn(const std::string& userId, const std::string& password) const
    {
        const std::optional<std::vector<std::string>> lines = DescriptorClient::Lines(
            m_client->PostForm(m_descriptor.at("loginurl"), "uid=" + userId + "&pwd=" + password));
        if (!lines || lines->empty() || lines->back().rfind("tonlet.otpkey=", 0) != 0) {
            ADD_FAILURE() << "no login for " << userId;
            return "";
        }
        return "otpkey=" + lines->back().substr(14) + "&uid=" + userId + "&userid=" + userId;
    }

    std::vector<std::string> Lines(const std::string& address) const
    {
        const httplib::Result answer = m_client->Get(address);
        EXPECT_TRUE(answer && answer->status == 200) << address;
        return DescriptorClient::Lines(answer).value_or(std::vector<std::string>());
    }

    static std::string With(const std::string& address, const std::string& query)
    {
        return query.empty() ? address : address + (address.find('?') == std::string::npos ? "?" : "&") + query;
    }

    // The absolute address of a link on a page of the service when it leads to the service; empty otherwise.
    std::string OnService(const std::string& link, const std::string& page) const
    {
        for (const std::string& base : {m_httpBase, m_httpsBase}) {
            if (link.rfind(base + "/", 0) == 0) {
                return link;
            }
        }
        if (link.rfind("/", 0) == 0 && link.rfind("//", 0) != 0) {
            return (page.rfind(m_httpsBase, 0) == 0 ? m_httpsBase : m_httpBase) + link;
        }
        return "";
    }

    bool OnHttpHost(const std::string& address) const { return address.rfind(m_httpBase + "/", 0) == 0; }

    // Checks one app:// link against the program's link table; the pages it leads to are queued.
    void CheckAppLink(const std::string& link, const std::string& page)
    {
        SCOPED_TRACE(link + " on " + page);
        const LinkRouter::Route route = LinkRouter::Match(link);
        ASSERT_TRUE(route.IsLink());
        ASSERT_NE(route.Message(), 0U) << "no row of the program's table takes the link";
        const std::string row = route.row->prefix;
        const std::string& parameters = route.parameters;
        if (kPopupRows.count(row) != 0) {
            EXPECT_TRUE(OnHttpHost(parameters)) << parameters;
            EXPECT_NE(parameters.find("app=Pop"), std::string::npos) << parameters;
            Queue(parameters);
        } else if (kTabRows.count(row) != 0) {
            static const std::regex kTabId("tabid=ID_T_Menu[0-9][0-9]&.*");
            EXPECT_TRUE(std::regex_match(parameters, kTabId)) << parameters;
            if (row == "app://tab/weblink/") {
                const std::string target = parameters.substr(parameters.find('&') + 1);
                EXPECT_TRUE(OnHttpHost(target)) << target;
                Queue(target);
            }
        } else if (kMediaRows.count(row) != 0) {
            EXPECT_TRUE(OnHttpHost(parameters)) << parameters;
            Queue(parameters);
        } else if (kMemoWindowRows.count(row) != 0) {
            EXPECT_NE(parameters.find("receiver="), std::string::npos) << parameters;
        }
    }

    void Queue(const std::string& address)
    {
        if (m_seen.insert(address).second) {
            m_queue.push_back(address);
        }
    }

    // Fetches the page with the session as the program's views do and checks it; false when it is not served.
    bool Visit(const std::string& address, bool mayBeMissing = false)
    {
        SCOPED_TRACE(address);
        const httplib::Result answer = m_client->Get(With(address, m_session));
        if (!answer) {
            ADD_FAILURE() << "no answer";
            return false;
        }
        if (mayBeMissing && answer->status == 404) {
            return false;
        }
        EXPECT_EQ(answer->status, 200);
        EXPECT_EQ(answer->get_header_value("Referrer-Policy"), "no-referrer");
        const std::string type = answer->get_header_value("Content-Type");
        if (type != "text/html; charset=utf-8") {
            EXPECT_TRUE(type == "text/css; charset=utf-8" || type == "text/javascript; charset=utf-8") << type;
            return true;
        }
        const std::string& html = answer->body;
        EXPECT_NE(TitleOf(html).find("OBK"), std::string::npos) << TitleOf(html);
        EXPECT_NE(html.find("<meta http-equiv=\"Content-Security-Policy\" content=\"script-src 'self'\">"),
                  std::string::npos);
        static const std::regex kInlineScript(R"re(<script(?![^>]*\bsrc=)[^>]*>)re", std::regex::icase);
        EXPECT_FALSE(std::regex_search(html, kInlineScript));
        for (const std::string& link : LinkAttributes(html)) {
            if (link.rfind("app://", 0) == 0 || link.rfind("APP://", 0) == 0) {
                CheckAppLink(link, address);
            } else if (const std::string target = OnService(link, address); !target.empty()) {
                Queue(target);
            }
        }
        return true;
    }

    // The pages the views open first: the descriptor's pages, the tab menu's items, every programme's pages.
    void QueueStartPages()
    {
        const std::string programmeId = "LK102";
        const std::map<std::string, std::string> queries = {
            {"tabmenupageurl", "rvalue=1&tabid=ID_T_Menu02&skinid=skin1"},
            {"titleurl", "ProgId=" + programmeId + "&chnid=L&rvalue=1"},
        };
        for (const auto& [key, value] : m_descriptor) {
            const std::string address = OnService(value, "");
            if (address.empty() || !IsHtmlPath(address)) {
                continue;
            }
            const auto query = queries.find(key);
            const std::string page = With(address, query == queries.end() ? "" : query->second);
            SCOPED_TRACE(key);
            m_seen.insert(page);
            const bool served = Visit(page, kServedKeys.count(key) == 0);
            EXPECT_TRUE(served || kServedKeys.count(key) == 0);
        }
        for (const std::string& line : Lines(m_descriptor.at("tabmenuurl"))) {
            const std::vector<std::string> fields = AnswerLines::Fields(line).value_or(std::vector<std::string>(3));
            ASSERT_EQ(fields.size(), 3U) << line;
            if (fields[2].rfind("app://", 0) == 0) {
                CheckAppLink(fields[2], "the tab menu list");
            } else {
                EXPECT_TRUE(OnHttpHost(fields[2])) << fields[2];
                Queue(fields[2]);
            }
        }
        std::set<std::string> programmes;
        for (const std::string& line : Lines(m_descriptor.at("programurl"))) {
            const std::vector<std::string> fields = AnswerLines::Fields(line).value_or(std::vector<std::string>());
            if (fields.size() >= 12 && programmes.insert(fields[3]).second) {
                Queue(fields[9] + "&tabid=ID_T_Menu01&view=playlist");
                Queue(fields[9] + "&tabid=ID_T_Menu02&view=board");
                Queue(fields[10]);
                Queue(fields[11]);
            }
        }
        EXPECT_EQ(programmes.count(programmeId), 1U);
    }

    TempDir m_dir;
    obk::ObkService m_service;
    std::unique_ptr<DescriptorClient> m_client;
    std::map<std::string, std::string> m_descriptor;
    std::string m_httpBase;
    std::string m_httpsBase;
    std::string m_session;
    std::set<std::string> m_seen;
    std::deque<std::string> m_queue;
};

TEST_F(PageContractTest, EveryLinkOfThePagesTheViewsShowIsOneTheProgramActsOnAndLeadsToAServedPage)
{
    QueueStartPages();
    std::size_t visited = 0;
    while (!m_queue.empty() && visited < kMostPages) {
        const std::string address = m_queue.front();
        m_queue.pop_front();
        Visit(address);
        ++visited;
    }
    EXPECT_TRUE(m_queue.empty()) << "more than " << kMostPages << " pages";
    // The crawl reached what the views lead to: popups, their nested popups and the web link tabs' pages.
    for (const char* path : {"/tab/memo.html", "/tab/gift.html", "/memo/read.html?id=1", "/popup/kiwi.html",
                             "/popup/kiwi-guide.html", "/popup/programme.html?progid=LK102",
                             "/popup/request.html?progid=LK102", "/page/schedule.html", "/page/tabmenu.js",
                             "/page/tabmenu.css"}) {
        const bool reached = std::any_of(m_seen.begin(), m_seen.end(), [this, path](const std::string& seen) {
            return seen.rfind(m_httpBase + path, 0) == 0;
        });
        EXPECT_TRUE(reached) << path;
    }
}

TEST_F(PageContractTest, PagesThatActForAMemberAskToLogInWithoutTheirSession)
{
    const std::string otherMember = LogIn("newbie", "newbie1234");
    const std::string demoKey = m_session.substr(7, m_session.find('&') - 7);
    const std::string sessions[] = {
        "",
        "uid=demo&userid=demo",
        "otpkey=" + std::string(64, 'a') + "&uid=demo&userid=demo",
        "otpkey=" + demoKey + "&uid=newbie&userid=newbie",
        otherMember.substr(0, otherMember.find('&')) + "&uid=demo&userid=demo",
    };
    for (const std::string& page : {m_descriptor.at("infourl"), m_httpBase + "/tab/memo.html",
                                    m_httpBase + "/tab/gift.html", m_httpBase + "/memo/read.html?id=1",
                                    m_httpBase + "/popup/kiwi.html?app=PopC"}) {
        SCOPED_TRACE(page);
        const httplib::Result own = m_client->Get(With(page, m_session));
        ASSERT_TRUE(own);
        EXPECT_EQ(own->status, 200);
        EXPECT_EQ(own->body.find("로그인한 뒤에"), std::string::npos);
        for (const std::string& session : sessions) {
            SCOPED_TRACE(session.substr(0, 20));
            const httplib::Result refused = m_client->Get(With(page, session));
            ASSERT_TRUE(refused);
            EXPECT_EQ(refused->status, 200);
            EXPECT_EQ(refused->get_header_value("Referrer-Policy"), "no-referrer");
            EXPECT_NE(TitleOf(refused->body).find("OBK"), std::string::npos);
            EXPECT_NE(refused->body.find("로그인한 뒤에"), std::string::npos);
            EXPECT_EQ(refused->body.find("데모청취자"), std::string::npos);
            EXPECT_EQ(refused->body.find("app://"), std::string::npos);
        }
    }
}

}  // namespace
