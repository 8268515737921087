/*
 * Starts the service, logs members in through the web login to get session keys, and opens
 * notification connections on the chat port with those keys. The tests post to the memo, gift,
 * friend and invite pages, then read the next push on the receiver's connection and check its type
 * and strings. When nothing should arrive, the test sends a marker gift straight through the
 * service and expects it as the very next push, which relies on pushes being delivered in order.
 * Counts and the recorded memo are read back over HTTP after the pushes.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Lib/chat/MtFriendAdded.h"
#include "Lib/chat/MtKiwiArrived.h"
#include "Lib/chat/MtLoginAck.h"
#include "Lib/chat/MtLoginReq.h"
#include "Lib/chat/MtMemoArrived.h"
#include "Lib/chat/MtNotifyEnvelope.h"
#include "Lib/chat/MtRoomInvite.h"
#include "Lib/util/Cp949.h"
#include "service/Service.h"
#include "service/pages/programme/ChatRoomPlan.h"
#include "service/server/UrlCoding.h"
#include "tests/support/ChatTestClient.h"
#include "tests/support/DescriptorClient.h"
#include "tests/support/TempDir.h"

namespace {

using obk::test::ChatTestClient;
using obk::test::DescriptorClient;
using obk::test::TempDir;

// A count no web action reaches in these tests: the push that proves nothing came before it.
constexpr int kMarker = 777;

bool Has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Text that cannot be converted to CP949 is sent as "?", so the request still goes out and the
// content check fails instead of the test aborting.
std::string Cp949Encoded(const std::string& utf8)
{
    return obk::UrlCoding::Encode(util::Cp949::FromUtf8(utf8).value_or("?"));
}

// The web pages that push to other members, driven as the program and its views drive them, with the members'
// notification connections watching what arrives.
class MemberPushTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_dir.Path().empty());
        obk::ServiceConfig config;
        config.dataDir = m_dir.Path() + "/data";
        config.httpPort = 0;
        config.httpsPort = 0;
        // Unlike the page tests, no server time is pinned; nothing here depends on the clock.
        ASSERT_TRUE(m_service.Start(config)) << m_service.Error();
        m_client = std::make_unique<DescriptorClient>(m_service);
        m_demoKey = KeyOf("demo", "demo1234");
        m_demoSession = "otpkey=" + m_demoKey + "&uid=demo&userid=demo";
        // newbie is connected in SetUp, so every test can watch newbie's pushes from its first
        // request on.
        m_newbie = Connected("newbie", KeyOf("newbie", "newbie1234"));
        // The room key is taken from the same plan the service uses, so the room exists on the
        // server.
        m_room = obk::ChatRoomPlan::Rooms(1).front().key;
    }

    std::string KeyOf(const std::string& userId, const std::string& password) const
    {
        const std::vector<std::string> lines =
            DescriptorClient::Lines(m_client->PostForm(m_client->Address("loginurl"),
                                                       "uid=" + userId + "&pwd=" + password))
                .value_or(std::vector<std::string>());
        // The key is the last line of the login answer; 14 is the length of the "tonlet.otpkey="
        // prefix it carries. Each call is a new login, and the tests use the key it returns for
        // that member's later count queries.
        if (lines.empty() || lines.back().rfind("tonlet.otpkey=", 0) != 0) {
            ADD_FAILURE() << "no web login for " << userId;
            return "";
        }
        return lines.back().substr(14);
    }

    // The member's notification connection, logged in with the web session.
    std::unique_ptr<ChatTestClient> Connected(const std::string& userId, const std::string& key) const
    {
        auto client = std::make_unique<ChatTestClient>(m_service.ChatPort());
        EXPECT_TRUE(client->Connected());
        MtLoginReq login;
        login.record.id = userId;
        // The web key serves as the chat session key; a result of 0 means the login was accepted.
        // The client is returned even after failed checks, so its later reads fail on their own.
        login.record.attempt = 1;
        login.record.sessionKey = key;
        EXPECT_TRUE(client->Send(login));
        MtLoginAck answer;
        EXPECT_TRUE(client->Read(answer)) << userId;
        EXPECT_EQ(answer.result, 0) << userId;
        return client;
    }

    // The next push on the connection, read into the inner message; false for another push or none.
    static bool NextPush(ChatTestClient& client, ChatMessage& inner)
    {
        MtNotifyEnvelope envelope;
        // False when nothing can be read or when the envelope holds a different message type than
        // the one asked for.
        return client.Read(envelope) && envelope.ReadInner(inner);
    }

    // Pushes go out in order, so when the marker is the next push, the web requests before it pushed nothing.
    void ExpectNothingPushedTo(ChatTestClient& client, const std::string& userId)
    {
        // The marker goes through the service's own notifier, not through a web page, so it
        // reaches the connection whatever the page requests did.
        ASSERT_TRUE(m_service.Notifications().PushGift(userId, kMarker));
        MtKiwiArrived marker;
        ASSERT_TRUE(NextPush(client, marker));
        // strings[1] of a gift push holds the receiver's count.
        EXPECT_EQ(marker.strings[1], std::to_string(kMarker));
    }

    std::string Count(const std::string& key, const std::string& session) const
    {
        const std::vector<std::string> lines =
            DescriptorClient::Lines(m_client->PostForm(m_client->Address(key), session))
                .value_or(std::vector<std::string>());
        // The first line of the answer, for example "tonlet.kiwicount=12".
        return lines.empty() ? "" : lines.front();
    }

    std::string Page(const httplib::Result& answer) const
    {
        if (!answer) {
            ADD_FAILURE() << "no answer";
            return "";
        }
        EXPECT_EQ(answer->status, 200);
        EXPECT_EQ(answer->get_header_value("Content-Type"), "text/html; charset=utf-8");
        return answer->body;
    }

    TempDir m_dir;
    obk::ObkService m_service;
    std::unique_ptr<DescriptorClient> m_client;
    std::string m_demoKey;
    std::string m_demoSession;
    std::unique_ptr<ChatTestClient> m_newbie;
    std::string m_room;
};

TEST_F(MemberPushTest, AMemoRaisesEveryKnownReceiversCountAndPushesItToTheirConnection)
{
    const std::unique_ptr<ChatTestClient> demo = Connected("demo", m_demoKey);
    const std::string content = "안녕하세요, 오늘 방송 같이 들어요!";
    const std::vector<std::string> lines =
        DescriptorClient::Lines(m_client->PostForm(m_client->Address("mymsg.writeurl"),
                                                   m_demoSession + "&receiver=newbie%3Bnobody%2C+demo&content=" +
                                                       Cp949Encoded(content)))
            .value_or(std::vector<std::string>());
    EXPECT_EQ(lines, std::vector<std::string>{"tonlet.result=ok"});

    // newbie had one new memo and demo two.
    MtMemoArrived arrived;
    ASSERT_TRUE(NextPush(*m_newbie, arrived));
    // After this memo newbie's count is 2 and demo's is 3, and the new-count page agrees for
    // newbie.
    EXPECT_EQ(arrived.strings[1], "2");
    ASSERT_TRUE(NextPush(*demo, arrived));
    EXPECT_EQ(arrived.strings[1], "3");
    // Counts are checked over the web with a fresh login, separately from the pushes.
    EXPECT_EQ(Count("mymsg.newcounturl", "otpkey=" + KeyOf("newbie", "newbie1234") + "&uid=newbie"),
              "tonlet.newmsgcount=2");

    const std::vector<std::string> recorded =
        DescriptorClient::Lines(m_client->Get("http://127.0.0.1:" + std::to_string(m_service.HttpPort()) +
                                              "/obk/recorded/memo"))
            .value_or(std::vector<std::string>());
    // One record line per memo. The receiver is kept as typed and the delivered list holds only
    // the known members, joined by commas.
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0], "userid=demo&receiver=" + obk::UrlCoding::Encode("newbie;nobody, demo") +
                               "&delivered=" + obk::UrlCoding::Encode("newbie,demo") + "&content=" +
                               Cp949Encoded(content));
    // The sender's session key must not appear in the record.
    EXPECT_FALSE(Has(recorded[0], m_demoKey));
}

TEST_F(MemberPushTest, AMemoThatIsRefusedAnswersFailAndPushesNothing)
{
    struct Case {
        const char* name;
        std::string body;
    };
    const Case cases[] = {
        {"no session", "uid=demo&userid=demo&receiver=newbie&content=hi"},
        {"a made-up key", "otpkey=" + std::string(64, 'a') + "&uid=demo&receiver=newbie&content=hi"},
        {"no known receiver", m_demoSession + "&receiver=nobody%2Cghost&content=hi"},
        {"no receiver", m_demoSession + "&receiver=+%3B%2C&content=hi"},
        {"empty content", m_demoSession + "&receiver=newbie&content="},
        {"content over 2000 bytes", m_demoSession + "&receiver=newbie&content=" + std::string(2001, 'x')},
        {"two contents", m_demoSession + "&receiver=newbie&content=a&content=b"},
    };
    for (const Case& refused : cases) {
        SCOPED_TRACE(refused.name);
        const httplib::Result answer = m_client->PostForm(m_client->Address("mymsg.writeurl"), refused.body);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 200);
        const std::vector<std::string> lines = DescriptorClient::Lines(answer).value_or(std::vector<std::string>());
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), "tonlet.result=fail");
        // Checked after each refused memo, so any push from one case would show up before that
        // case's marker.
        ExpectNothingPushedTo(*m_newbie, "newbie");
    }
    // newbie's count stays at the 1 it starts with, so none of the refused memos were stored.
    EXPECT_EQ(Count("mymsg.newcounturl", "otpkey=" + KeyOf("newbie", "newbie1234") + "&uid=newbie"),
              "tonlet.newmsgcount=1");
}

TEST_F(MemberPushTest, AGiftMovesKiwisWhenTheGiverHasThemAndPushesTheReceiversCount)
{
    const std::string give = m_client->Address("kiwi.giveurl");
    const std::string form = Page(m_client->Get(give + "?" + m_demoSession));
    EXPECT_TRUE(Has(form, "<title>")) << form;
    EXPECT_TRUE(Has(form, "OBK"));
    EXPECT_TRUE(Has(form, "<form method=\"post\" action=\"/gift/give.html\">"));
    EXPECT_TRUE(Has(form, "name=\"receiver\""));
    // The amount list runs up to 10 and offers no 11.
    EXPECT_TRUE(Has(form, "<option value=\"10\">"));
    EXPECT_FALSE(Has(form, "<option value=\"11\">"));

    // demo has 12 kiwis, newbie none.
    struct Case {
        const char* name;
        std::string fields;
        std::optional<int> pushed;  // newbie's count when the gift is given
        const char* says;
    };
    // Cases run in order and share demo's balance: 12 minus 5 leaves 7, so 10 is then too many,
    // and the final 7 leaves 0 while newbie's total reaches 5 + 7 = 12.
    const Case cases[] = {
        {"five to newbie", "&receiver=newbie&amount=5", 5, "키위 5개를 선물했습니다"},
        {"more than demo has left", "&receiver=newbie&amount=10", std::nullopt, "키위가 모자랍니다"},
        {"none", "&receiver=newbie&amount=0", std::nullopt, "1개에서 10개까지"},
        {"eleven", "&receiver=newbie&amount=11", std::nullopt, "1개에서 10개까지"},
        {"a word", "&receiver=newbie&amount=five", std::nullopt, "1개에서 10개까지"},
        {"to the giver", "&receiver=demo&amount=1", std::nullopt, "찾을 수 없습니다"},
        {"to nobody", "&receiver=nobody&amount=1", std::nullopt, "찾을 수 없습니다"},
        {"the rest to newbie", "&receiver=newbie&amount=7", 12, "남은 키위는 0개"},
        {"without a session", "&uid=demo&receiver=newbie&amount=1", std::nullopt, "로그인이 필요합니다"},
    };
    for (const Case& gift : cases) {
        SCOPED_TRACE(gift.name);
        // A case that carries its own uid is sent without the session, so it tests the missing
        // login.
        const bool withSession = gift.fields.find("&uid=") == std::string::npos;
        const std::string page = Page(m_client->PostForm(give, (withSession ? m_demoSession : "") + gift.fields));
        EXPECT_TRUE(Has(page, gift.says)) << page;
        if (gift.pushed) {
            MtKiwiArrived arrived;
            ASSERT_TRUE(NextPush(*m_newbie, arrived));
            EXPECT_EQ(arrived.strings[1], std::to_string(*gift.pushed));
        } else {
            ExpectNothingPushedTo(*m_newbie, "newbie");
        }
    }
    // The final balances confirm that only the two accepted gifts moved kiwis.
    EXPECT_EQ(Count("kiwi.counturl", m_demoSession), "tonlet.kiwicount=0");
    EXPECT_EQ(Count("kiwi.counturl", "otpkey=" + KeyOf("newbie", "newbie1234") + "&uid=newbie"),
              "tonlet.kiwicount=12");
}

TEST_F(MemberPushTest, AddingAFriendPushesTheRoomAndTheAdderToAKnownOtherMember)
{
    // The friend page is driven by GET, with the session and all fields in the query string.
    const std::string add = m_client->Address("friend.addfriendurl") + "?" + m_demoSession;
    struct Case {
        const char* name;
        std::string address;
        bool pushed;
        const char* says;
    };
    const Case cases[] = {
        {"newbie in a room", add + "&programID=" + m_room + "&friendID=newbie", true, "친구로 추가했습니다"},
        {"the member itself", add + "&programID=" + m_room + "&friendID=demo", false, "찾을 수 없습니다"},
        {"nobody", add + "&programID=" + m_room + "&friendID=nobody", false, "찾을 수 없습니다"},
        {"a room of no list", add + "&programID=MTNOPE&friendID=newbie", false, "방을 찾을 수 없습니다"},
        {"without a session",
         m_client->Address("friend.addfriendurl") + "?userid=demo&programID=" + m_room + "&friendID=newbie", false,
         "로그인이 필요합니다"},
    };
    for (const Case& adding : cases) {
        SCOPED_TRACE(adding.name);
        const std::string page = Page(m_client->Get(adding.address));
        EXPECT_TRUE(Has(page, adding.says)) << page;
        EXPECT_TRUE(Has(page, "OBK"));
        if (adding.pushed) {
            MtFriendAdded added;
            ASSERT_TRUE(NextPush(*m_newbie, added));
            // strings[0] is the room key and strings[1] the id of the member who added newbie.
            EXPECT_EQ(added.strings[0], m_room);
            EXPECT_EQ(added.strings[1], "demo");
        } else {
            ExpectNothingPushedTo(*m_newbie, "newbie");
        }
    }
}

TEST_F(MemberPushTest, AnInvitationFromTheRoomsFormPushesTheRoomAndTheInviter)
{
    const std::string invite = m_client->Address("onmt.mtinviteurl");
    // The form page is a GET that carries the room key; the form posts to the invite page with the
    // room key as a named field.
    const std::string form = Page(m_client->Get(invite + "?prgID=" + m_room + "&" + m_demoSession));
    EXPECT_TRUE(Has(form, "<form method=\"post\" action=\"/chat/invite.html\">")) << form;
    EXPECT_TRUE(Has(form, "name=\"prgID\" value=\"" + m_room + "\""));
    EXPECT_TRUE(Has(form, "name=\"friendID\""));
    // A room not in the plan is refused already when the form is asked for.
    EXPECT_TRUE(Has(Page(m_client->Get(invite + "?prgID=MTNOPE&" + m_demoSession)), "방을 찾을 수 없습니다"));

    struct Case {
        const char* name;
        std::string body;
        bool pushed;
        const char* says;
    };
    const Case cases[] = {
        {"newbie", m_demoSession + "&prgID=" + m_room + "&friendID=newbie", true, "초대를 보냈습니다"},
        {"nobody", m_demoSession + "&prgID=" + m_room + "&friendID=nobody", false, "찾을 수 없습니다"},
        {"a room of no list", m_demoSession + "&prgID=MTNOPE&friendID=newbie", false, "방을 찾을 수 없습니다"},
        {"without a session", "uid=demo&prgID=" + m_room + "&friendID=newbie", false, "로그인이 필요합니다"},
    };
    for (const Case& inviting : cases) {
        SCOPED_TRACE(inviting.name);
        // The cases post to the same address the form was fetched from, with the form's fields in
        // the body.
        const std::string page = Page(m_client->PostForm(invite, inviting.body));
        EXPECT_TRUE(Has(page, inviting.says)) << page;
        if (inviting.pushed) {
            MtRoomInvite invited;
            ASSERT_TRUE(NextPush(*m_newbie, invited));
            EXPECT_EQ(invited.strings[0], m_room);
            EXPECT_EQ(invited.strings[1], "demo");
        } else {
            ExpectNothingPushedTo(*m_newbie, "newbie");
        }
    }
}

}  // namespace
