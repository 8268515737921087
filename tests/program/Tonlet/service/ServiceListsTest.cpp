/*
 * Checks the list queries of the service classes against answers set on the fake HTTP client under
 * descriptor keys. Each list is read line by line, skipping comments and lines with too few
 * fields. A failed fetch returns false and keeps the list already held. The fixture sets a user id
 * and a session key whose / and + appear percent-encoded in the queries.
 */
#include <functional>
#include <vector>

#include "program/Tonlet/service/BroadcastPlan.h"
#include "program/Tonlet/service/MemberCounts.h"
#include "program/Tonlet/service/ProgramTables.h"
#include "program/Tonlet/service/ServiceDescriptor.h"
#include "program/Tonlet/service/ServiceLists.h"
#include "program/Tonlet/service/TabMenuSchedule.h"
#include "tests/program/Tonlet/ServiceQueriesFixture.h"

namespace {

class ServiceListsTest : public ServiceQueriesFixture {
protected:
    // K1/+ shows up as K1%2F%2B in every query checked below.
    ServiceListsTest()
    {
        g_userId = "lark";
        g_sessionKey = "K1/+";
    }

    const platform::HttpRequest& LastRequest() const { return platform.http.Requests().back().request; }
};

TEST_F(ServiceListsTest, ChatRoomsAreReadPerRadioChannelUpToTheirCount)
{
    // Lines before the first section are ignored. Within a section, lines before its count= line
    // are ignored, and count= limits how many following lines are read, refused ones included.
    // With count=2, p1 is taken, p2 has too few fields but still uses the second place, and p3 is
    // left out. A sixth field such as extra is dropped.
    Answer("mtalk.channelurl", "room;before;the;first;section\n"
                               "[PulseFM]\n"
                               "p0;Before the count;w;10.0.0.1;7000\n"
                               "count=2\n"
                               "p1;Pulse One;http://w/1;10.0.0.1;7000;extra\n"
                               "p2;too;few;fields\n"
                               "p3;Past the count;w;10.0.0.1;7000\n"
                               "[ZIZArede]\n"
                               "count=1\n"
                               "z1;Not a radio channel;w;10.0.0.9;7000\n"
                               "[larkfm]\n"
                               "count=2147483647\n"
                               "l1;Lark One;;10.0.0.2;7001\n"
                               "//l2;Comment;w;10.0.0.2;7001\n"
                               "l3;Lark Three;w;10.0.0.2;7001\n");
    ASSERT_TRUE(g_serviceLists.FetchChatChannels(session.get()));
    using Rooms = std::vector<ServiceLists::ChatChannel>;
    EXPECT_EQ(g_serviceLists.ChatChannels("PulseFM"),
              (Rooms{{"PulseFM", {"p1", "Pulse One", "http://w/1", "10.0.0.1", "7000"}}}));
    // Channel names match regardless of case and each room keeps the section name as written.
    // count=2147483647 reads every room below it; the // line is skipped and an empty web field
    // stays empty.
    EXPECT_EQ(g_serviceLists.ChatChannels("LARKFM"),
              (Rooms{{"larkfm", {"l1", "Lark One", "", "10.0.0.2", "7001"}},
                     {"larkfm", {"l3", "Lark Three", "w", "10.0.0.2", "7001"}}}));
    // ZIZArede is not a radio channel, so its room is not kept.
    EXPECT_EQ(g_serviceLists.ChatChannels("ZIZArede"), Rooms{});
}

TEST_F(ServiceListsTest, ListsKeepTheLinesWithEnoughFields)
{
    // Forbidden words lose comments, empty lines, tags and trailing blanks but keep leading
    // spaces. The three-field admin line, the one-field program line and the two-field head-count
    // line are dropped. A program keeps two fields, a head count three.
    Answer("mymsg.blackwordlisturl", "bad  \n//comment\n\n<b>worse</b>\t\n  spaced word \n");
    Answer("mtalk.adminlisturl", "k1;x;2;id1;id2\nk2;x;0\n");
    Answer("myvelo.mypgmlisturl", "k1;Name One;extra\nk2\n");
    Answer("mtalk.mancounturl", "k1;12;x\nk2;3\n");
    ASSERT_TRUE(g_serviceLists.FetchForbiddenWords(session.get()));
    ASSERT_TRUE(g_serviceLists.FetchChatAdmins(session.get()));
    ASSERT_TRUE(g_serviceLists.FetchMyPrograms(session.get()));
    ASSERT_TRUE(g_serviceLists.FetchHeadCounts(session.get()));

    EXPECT_EQ(g_serviceLists.ForbiddenWords(), (std::vector<std::string>{"bad", "worse", "  spaced word"}));
    EXPECT_EQ(g_serviceLists.ForbiddenWordsAddress(), g_descriptor.Get("mymsg.blackwordlisturl"));
    EXPECT_EQ(g_serviceLists.ChatAdmins(), (std::vector<std::vector<std::string>>{{"k1", "x", "2", "id1", "id2"}}));
    EXPECT_EQ(g_serviceLists.MyPrograms(), (std::vector<ServiceLists::MyProgram>{{"k1", "Name One"}}));
    EXPECT_EQ(g_serviceLists.HeadCounts(), (std::vector<ServiceLists::HeadCount>{{"k1", "12", "x"}}));

    // Requests follow the fetch order above, so index 2 is the my-programs query: its own
    // userid=lark followed by the session query, which repeats userid.
    EXPECT_EQ(platform.http.RequestedUrls()[2],
              g_descriptor.Get("myvelo.mypgmlisturl") + "?userid=lark&uid=lark&otpkey=K1%2F%2B&userid=lark");
}

TEST_F(ServiceListsTest, AListThatCannotBeReadKeepsTheOneHeldBefore)
{
    // A local list read from balloonurl with five fields per line.
    TimedList balloons("balloonurl", TimedList::Form::FiveFields);
    struct Case {
        const char* key;
        std::string body;
        std::function<bool()> fetch;
        std::function<std::size_t()> size;
    };
    const Case cases[] = {
        {"programurl", "[LarkFM]\n[PulseFM]\n",
         [&] { return g_broadcastPlan.FetchBroadcastPlan(session.get()); },
         [] { return g_broadcastPlan.Channels().size(); }},
        {"pgmtableurl", "[PulseFM]\n1000;P4;Pulse\n",
         [&] { return g_programTables.FetchProgramTables(session.get()); },
         [] { return g_programTables.Table("PulseFM", 0).size(); }},
        {"mtalk.channelurl", "[LarkFM]\ncount=1\nl1;Lark;w;s;1\n",
         [&] { return g_serviceLists.FetchChatChannels(session.get()); },
         [] { return g_serviceLists.ChatChannels("LarkFM").size(); }},
        {"mymsg.blackwordlisturl", "bad\n", [&] { return g_serviceLists.FetchForbiddenWords(session.get()); },
         [] { return g_serviceLists.ForbiddenWords().size(); }},
        {"mtalk.adminlisturl", "k;x;1;id\n", [&] { return g_serviceLists.FetchChatAdmins(session.get()); },
         [] { return g_serviceLists.ChatAdmins().size(); }},
        {"myvelo.mypgmlisturl", "k;name\n", [&] { return g_serviceLists.FetchMyPrograms(session.get()); },
         [] { return g_serviceLists.MyPrograms().size(); }},
        {"mtalk.mancounturl", "k;1;x\n", [&] { return g_serviceLists.FetchHeadCounts(session.get()); },
         [] { return g_serviceLists.HeadCounts().size(); }},
        {"tabmenuscheduleurl", "20260302;20260302;tab;link\n",
         [&] { return g_tabMenuSchedule.FetchTabMenuSchedule(session.get(), {}); },
         [] { return g_tabMenuSchedule.Entries().size(); }},
        {"balloonurl", "20080301;20080331;0900;text;link\n",
         [&] { return balloons.Fetch(session.get()) == TimedList::FetchResult::Fetched; },
         [&] { return balloons.Entries().size(); }},
    };
    // Each case first reads a good answer so a non-empty list is held. A 404 and an unreachable
    // host must then both return false and leave that size unchanged.
    for (const Case& c : cases) {
        Answer(c.key, c.body);
        ASSERT_TRUE(c.fetch()) << c.key;
        const std::size_t held = c.size();
        ASSERT_GT(held, 0u) << c.key;
        Answer(c.key, "", 404);
        EXPECT_FALSE(c.fetch()) << c.key << " error page";
        Unreachable(c.key);
        EXPECT_FALSE(c.fetch()) << c.key << " unreachable";
        EXPECT_EQ(c.size(), held) << c.key;
    }
    // The forbidden-word case above left one word, which a null session must not clear.
    EXPECT_FALSE(g_serviceLists.FetchForbiddenWords(nullptr));
    EXPECT_EQ(g_serviceLists.ForbiddenWords().size(), 1u);
}

TEST_F(ServiceListsTest, CountsAreReadForTheListenerWithTheSession)
{
    const std::string query = "uid=lark&otpkey=K1%2F%2B&userid=lark";
    using Query = bool (MemberCounts::*)(platform::HttpSession*);
    using Count = int (MemberCounts::*)() const;
    // Member pointers let one loop drive each count through its query and its getter.
    struct Case {
        const char* key;
        Query query;
        Count count;
        std::string answer;
        int status;
        bool read;
        int value;
        std::string body;
    };
    // Cases run in order, so the unreadable "seven" and the 500 answer return false and expect the
    // value read just before them (7, then 12). The kiwi query sends userid=lark ahead of the
    // session query; the new-message query sends the session query alone.
    const Case cases[] = {
        {"mymsg.newcounturl", &MemberCounts::QueryNewMessageCount, &MemberCounts::NewMessageCount,
         "tonlet.newmsgcount=7\n", 200, true, 7, query},
        {"mymsg.newcounturl", &MemberCounts::QueryNewMessageCount, &MemberCounts::NewMessageCount,
         "tonlet.newmsgcount=seven\n", 200, false, 7, query},
        {"kiwi.counturl", &MemberCounts::QueryKiwiCount, &MemberCounts::KiwiCount, "<p>tonlet.kiwicount=12</p>\n", 200,
         true, 12, "userid=lark&" + query},
        {"kiwi.counturl", &MemberCounts::QueryKiwiCount, &MemberCounts::KiwiCount, "tonlet.kiwicount=30\n", 500,
         false, 12, "userid=lark&" + query},
    };
    for (const Case& c : cases) {
        Answer(c.key, c.answer, c.status);
        EXPECT_EQ((g_memberCounts.*c.query)(session.get()), c.read) << c.answer;
        EXPECT_EQ((g_memberCounts.*c.count)(), c.value) << c.answer;
        EXPECT_EQ(LastRequest().url, g_descriptor.Get(c.key));
        EXPECT_EQ(LastRequest().formBody, c.body) << c.answer;
    }

    // With no kiwi.counturl the query fails before any request is sent.
    g_descriptor.Set("kiwi.counturl", "");
    const std::size_t sent = platform.http.Requests().size();
    EXPECT_FALSE(g_memberCounts.QueryKiwiCount(session.get()));
    EXPECT_EQ(platform.http.Requests().size(), sent);
}

}  // namespace
