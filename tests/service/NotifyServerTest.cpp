/*
 * Exercises the chat notification server that ObkService starts beside its web service.
 * Connections on the chat port log in with a web session key got through the login form, and the
 * service pushes gifts, memos, invitations and friend notices to the member's live connection.
 * Packets are built with ChatPacket and compared against bytes laid out by hand with HandWire, so
 * the tests pin the wire format as well as the parsed values. The fixture can restart the service
 * on the same data directory with a chosen limit for connections that never log in. The last test
 * runs the chat server alone as a child process on that store.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <sys/wait.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Lib/chat/ChatPacket.h"
#include "Lib/chat/MtLoginAck.h"
#include "Lib/chat/MtLoginReq.h"
#include "Lib/chat/MtReloginAck.h"
#include "Lib/chat/MtReloginReq.h"
#include "Lib/util/CApiSerial.h"
#include "Lib/util/Util.h"
#include "service/Service.h"
#include "service/server/UrlCoding.h"
#include "tests/support/ChatTestClient.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/DescriptorClient.h"
#include "tests/support/HandWire.h"
#include "tests/support/TempDir.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using obk::test::ChatTestClient;
using obk::test::ChildProcess;
using obk::test::DescriptorClient;
using obk::test::HandWire;
using obk::test::TempDir;

// Message types the tests read from a packet's header; each push arrives in a kEnvelope packet
// that carries its own inner type.
constexpr std::uint16_t kLoginAck = 1502;
constexpr std::uint16_t kReloginAck = 1504;
constexpr std::uint16_t kClose = 1507;
constexpr std::uint16_t kDuplicate = 1517;
constexpr std::uint16_t kEnvelope = 1600;

Bytes PacketOf(ChatMessage& message)
{
    // Serialises one message into a framed packet with no seat; a failed build is reported, and
    // whatever bytes were written are still returned.
    CApiSerial packet;
    EXPECT_TRUE(ChatPacket::Build(packet, message, ChatPacket::kNoSeat));
    return Bytes(packet.GetData(), packet.GetData() + packet.GetSize());
}

class NotifyServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_dir.Path().empty());
        Start(30s);
    }

    void Start(std::chrono::milliseconds loginLimit)
    {
        // The client is dropped and the service stopped before the new start, so each start binds
        // fresh ports on the same data directory.
        m_client.reset();
        m_service.Stop();
        obk::ServiceConfig config;
        config.dataDir = DataDir();
        config.httpPort = 0;
        config.httpsPort = 0;
        // The limit on how long a connection may stay open without logging in; SetUp uses 30
        // seconds, and one test shortens it to 1.
        config.chatLoginLimit = loginLimit;
        ASSERT_TRUE(m_service.Start(config)) << m_service.Error();
        // The HTTP and HTTPS ports are left to the service, but the chat port must come out
        // positive.
        ASSERT_GT(m_service.ChatPort(), 0);
        m_client = std::make_unique<DescriptorClient>(m_service);
    }

    std::string DataDir() const { return m_dir.Path() + "/data"; }

    // The session key of a web login, as the program gets it.
    std::string KeyOf(const std::string& userId, const std::string& password) const
    {
        const httplib::Result answer = m_client->PostForm(
            m_client->Address("loginurl"),
            "uid=" + obk::UrlCoding::Encode(userId) + "&pwd=" + obk::UrlCoding::Encode(password));
        const std::optional<std::vector<std::string>> lines = DescriptorClient::Lines(answer);
        // The key line must be the last line; 14 is the length of tonlet.otpkey=.
        if (!lines || lines->empty() || lines->back().rfind("tonlet.otpkey=", 0) != 0) {
            ADD_FAILURE() << "no web login for " << userId;
            return "";
        }
        return lines->back().substr(14);
    }

    static MtLoginReq LoginOf(const std::string& userId, const std::string& key, const std::string& name = "Kim")
    {
        // Fills only the id, key, name field text3 and attempt 1; the server answers with the
        // stored name, not the one sent here.
        MtLoginReq request;
        request.record.id = userId;
        request.record.text3 = name;
        request.record.attempt = 1;
        request.record.sessionKey = key;
        return request;
    }

    static MtReloginReq ReloginOf(const UserRecord& record)
    {
        // A relogin sends a whole record back, with attempt set to 2.
        MtReloginReq request;
        request.record = record;
        request.record.attempt = 2;
        return request;
    }

    // A connection logged in as the user; the answer's record goes to *answered when asked for.
    std::unique_ptr<ChatTestClient> LoggedIn(const std::string& userId, const std::string& key,
                                         UserRecord* answered = nullptr)
    {
        auto client = std::make_unique<ChatTestClient>(m_service.ChatPort());
        EXPECT_TRUE(client->Connected());
        MtLoginReq request = LoginOf(userId, key);
        EXPECT_TRUE(client->Send(PacketOf(request)));
        MtLoginAck answer;
        const Bytes packet = client->ReadPacket();
        EXPECT_TRUE(ChatPacket::Read(packet.data(), static_cast<int>(packet.size()), answer)) << userId;
        // A result of 0 is an accepted login; the connection is returned open so pushes can be
        // read from it.
        EXPECT_EQ(answer.result, 0) << userId;
        if (answered != nullptr) {
            *answered = answer.record;
        }
        return client;
    }

    TempDir m_dir;
    obk::ObkService m_service;
    std::unique_ptr<DescriptorClient> m_client;
};

TEST_F(NotifyServerTest, ALoginWithTheWebSessionIsAnsweredWithTheStoresRecordByteForByte)
{
    const std::string key = KeyOf("demo", "demo1234");
    ChatTestClient client(m_service.ChatPort());
    ASSERT_TRUE(client.Connected());
    MtLoginReq request = LoginOf("demo", key, "whatever the client says");
    // The attempt is echoed in the answer, as the Int(3) below expects.
    request.record.attempt = 3;
    ASSERT_TRUE(client.Send(PacketOf(request)));
    const Bytes packet = client.ReadPacket();
    ASSERT_EQ(HandWire::TypeOf(packet), kLoginAck);

    MtLoginAck answer;
    ASSERT_TRUE(ChatPacket::Read(packet.data(), static_cast<int>(packet.size()), answer));
    ASSERT_FALSE(answer.WasTruncated());
    // The server issues a nonzero unique token, which the expected bytes copy word by word because
    // its value changes with each login.
    EXPECT_NE(answer.record.unique, (std::array<std::int32_t, UserRecord::enUniqueWords>{}));

    HandWire body;
    body.Int(0).Text("demo").Int(0).Int(0).Int(0).Extra();
    // The expected name is the stored display name in CP949, not the text the client sent.
    body.Text("CHAT").Text("NICK").Text(util::Cp949::FromUtf8("데모청취자").value_or("?")).Int(0).Extra();
    body.Int(3);
    for (const std::int32_t word : answer.record.unique) {
        body.Int(word);
    }
    // After the token come the web session key and the trailing zeros and empty texts.
    body.Text(key).Extra();
    body.Int(0).Int(0).Int(0).Text("").Text("").Tail();
    EXPECT_EQ(packet, HandWire::Framed(kLoginAck, body.bytes));
}

TEST_F(NotifyServerTest, ALoginOrReloginWithoutAValidSessionIsRefusedAndTheConnectionEnds)
{
    const std::string demoKey = KeyOf("demo", "demo1234");
    const std::string newbieKey = KeyOf("newbie", "newbie1234");
    struct Case {
        const char* name;
        std::string userId;
        std::string key;
    };
    // Each case fails on the key, the id or the member; the long id is 44 characters.
    const Case cases[] = {
        {"a made-up key", "demo", std::string(64, 'a')},
        {"another member's key", "demo", newbieKey},
        {"no key", "demo", ""},
        {"no id", "", demoKey},
        {"an id longer than the record holds", "demo" + std::string(40, 'x'), demoKey},
        {"an unknown member", "nobody", demoKey},
    };
    for (const Case& bad : cases) {
        for (const bool relogin : {false, true}) {
            SCOPED_TRACE(std::string(bad.name) + (relogin ? ", relogin" : ", login"));
            ChatTestClient client(m_service.ChatPort());
            ASSERT_TRUE(client.Connected());
            MtLoginReq login = LoginOf(bad.userId, bad.key);
            // The relogin carries the same bad record, so each case is tried as a login and as a
            // relogin.
            MtReloginReq again = ReloginOf(login.record);
            ASSERT_TRUE(client.Send(relogin ? PacketOf(again) : PacketOf(login)));
            const Bytes packet = client.ReadPacket();
            ASSERT_EQ(HandWire::TypeOf(packet), relogin ? kReloginAck : kLoginAck);
            // The result is the answer's first field, behind the header.
            EXPECT_EQ(Bytes(packet.begin() + 28, packet.begin() + 32), (Bytes{0, 0, 0, 1}));
            // A refused login also ends the connection.
            EXPECT_TRUE(client.SeesEnd());
        }
    }
}

TEST_F(NotifyServerTest, ASecondLoginOfTheSameMemberEndsTheFirstWithTheDuplicateNotice)
{
    const std::string key = KeyOf("demo", "demo1234");
    // The first connection stays open so it can be seen receiving the duplicate notice.
    const std::unique_ptr<ChatTestClient> first = LoggedIn("demo", key);
    ChatTestClient second(m_service.ChatPort());
    ASSERT_TRUE(second.Connected());
    MtLoginReq login = LoginOf("demo", key);
    ASSERT_TRUE(second.Send(PacketOf(login)));
    EXPECT_EQ(HandWire::TypeOf(second.ReadPacket()), kLoginAck);

    // The notice is the tail alone.
    EXPECT_EQ(first->ReadPacket(), HandWire::Framed(kDuplicate, HandWire().Tail().bytes));
    EXPECT_TRUE(first->SeesEnd());
    // The second connection is the live one now: the push reaches it.
    ASSERT_TRUE(m_service.Notifications().PushMemo("demo", 4));
    EXPECT_EQ(HandWire::TypeOf(second.ReadPacket()), kEnvelope);
}

TEST_F(NotifyServerTest, AReloginWithACurrentSessionIsAcceptedWhateverItsToken)
{
    const std::string key = KeyOf("demo", "demo1234");
    UserRecord issued;
    // The returned connection is dropped at once; the session it used stays current for the
    // relogins below.
    LoggedIn("demo", key, &issued);
    struct Case {
        const char* name;
        std::array<std::int32_t, UserRecord::enUniqueWords> unique;
    };
    // The answer echoes whatever token was sent, including none, while the id, name and key come
    // from the current session.
    const Case cases[] = {
        {"the token this server gave", issued.unique},
        {"a token of an earlier run", {0x12345678, -1, 7, 0, 0x0BADF00D}},
        {"no token", {}},
    };
    std::unique_ptr<ChatTestClient> previous;
    for (const Case& relogin : cases) {
        SCOPED_TRACE(relogin.name);
        auto client = std::make_unique<ChatTestClient>(m_service.ChatPort());
        ASSERT_TRUE(client->Connected());
        UserRecord record = issued;
        record.unique = relogin.unique;
        MtReloginReq request = ReloginOf(record);
        ASSERT_TRUE(client->Send(PacketOf(request)));
        const Bytes packet = client->ReadPacket();
        MtReloginAck answer;
        ASSERT_TRUE(ChatPacket::Read(packet.data(), static_cast<int>(packet.size()), answer));
        EXPECT_EQ(answer.result, 0);
        EXPECT_EQ(answer.record.id, "demo");
        EXPECT_EQ(answer.record.text3, issued.text3);
        EXPECT_EQ(answer.record.unique, relogin.unique);
        EXPECT_EQ(answer.record.sessionKey, key);
        if (previous) {
            // Each accepted relogin displaces the connection before it, which gets the duplicate
            // notice and is closed.
            EXPECT_EQ(HandWire::TypeOf(previous->ReadPacket()), kDuplicate);
            EXPECT_TRUE(previous->SeesEnd());
        }
        previous = std::move(client);
    }
}

TEST_F(NotifyServerTest, AConnectionThatNeverLogsInIsClosed)
{
    // With a one-second limit, a connection that sends nothing is ended by the server.
    Start(1s);
    ChatTestClient silent(m_service.ChatPort());
    ASSERT_TRUE(silent.Connected());
    EXPECT_TRUE(silent.SeesEnd());
}

TEST_F(NotifyServerTest, HostileInputEndsOnlyItsOwnConnection)
{
    const std::string key = KeyOf("demo", "demo1234");
    // This logged-in member must survive every hostile connection below, as the push at the end
    // shows.
    const std::unique_ptr<ChatTestClient> member = LoggedIn("demo", key);

    MtLoginReq login = LoginOf("demo", key);
    const Bytes whole = PacketOf(login);
    // The body is everything after the 28-byte header of a real login packet.
    const Bytes body(whole.begin() + 28, whole.end());
    Bytes badCheck = whole;
    // Flipping one bit inside the header breaks its check while leaving the body intact.
    badCheck[4] ^= 0x01;
    struct Case {
        const char* name;
        Bytes bytes;
    };
    const Case cases[] = {
        {"no packet at all", Bytes(64, 'G')},
        {"a header that does not check", badCheck},
        {"a login cut short", HandWire::Framed(1501, Bytes(body.begin(), body.begin() + 20))},
        {"a login whose block runs past its end",
         HandWire::Framed(1501, HandWire().Int(2).Text("demo").Int(0).Int(0).Int(0).Int(1).Int(0x7FFFFFFF).bytes)},
        {"another message before the login",
         HandWire::Framed(1508, HandWire().Text("a").Text("b").Int(-1).Tail().bytes, 1)},
        {"a packet larger than any login", HandWire::Framed(1501, body, -1, 1u << 20)},
    };
    for (const Case& hostile : cases) {
        SCOPED_TRACE(hostile.name);
        // Each hostile input goes on a fresh connection, which the server must end.
        ChatTestClient client(m_service.ChatPort());
        ASSERT_TRUE(client.Connected());
        client.Send(hostile.bytes);
        EXPECT_TRUE(client.SeesEnd());
    }
    ASSERT_TRUE(m_service.Notifications().PushGift("demo", 9));
    EXPECT_EQ(HandWire::TypeOf(member->ReadPacket()), kEnvelope);
}

TEST_F(NotifyServerTest, PushesReachTheMembersLiveConnectionInTheirEnvelopeAndNobodyElse)
{
    const std::unique_ptr<ChatTestClient> demo = LoggedIn("demo", KeyOf("demo", "demo1234"));
    const std::unique_ptr<ChatTestClient> newbie = LoggedIn("newbie", KeyOf("newbie", "newbie1234"));
    obk::NotifyServer& notify = m_service.Notifications();

    struct Case {
        const char* name;
        bool (*push)(obk::NotifyServer&);
        std::int32_t innerId;
        std::vector<std::string> texts;
    };
    // Each case gives the inner message type and its text fields: the count, or the id and name
    // pushed, followed by empty texts.
    const Case cases[] = {
        {"gifts", [](obk::NotifyServer& n) { return n.PushGift("demo", 3); }, 1611, {"", "3", "", "", "", ""}},
        {"memos", [](obk::NotifyServer& n) { return n.PushMemo("demo", 12); }, 1612, {"", "12", "", "", ""}},
        {"an invitation", [](obk::NotifyServer& n) { return n.PushInvite("demo", "LK0001", "kim"); }, 1613,
         {"LK0001", "kim", "", "", "", "", "", ""}},
        {"a friend", [](obk::NotifyServer& n) { return n.PushFriendAdded("demo", "PF0002", "lee"); }, 1614,
         {"PF0002", "lee", "", "", "", "", "", ""}},
    };
    for (const Case& push : cases) {
        SCOPED_TRACE(push.name);
        ASSERT_TRUE(push.push(notify));
        HandWire inner;
        for (const std::string& text : push.texts) {
            inner.Text(text);
        }
        // The inner message ends with a zero and the tail, then is wrapped as a block after its
        // type, followed by two empty texts and the tail.
        inner.Int(0).Tail();
        HandWire envelope;
        envelope.Int(push.innerId).Block(inner.bytes).Text("").Text("").Tail();
        EXPECT_EQ(demo->ReadPacket(), HandWire::Framed(kEnvelope, envelope.bytes));
    }
    // Pushes go out in order from one thread: the first packet newbie sees is its own.
    ASSERT_TRUE(notify.PushMemo("newbie", 1));
    HandWire inner;
    inner.Text("").Text("1").Text("").Text("").Text("").Int(0).Tail();
    EXPECT_EQ(newbie->ReadPacket(),
              HandWire::Framed(kEnvelope, HandWire().Int(1612).Block(inner.bytes).Text("").Text("").Tail().bytes));
}

TEST_F(NotifyServerTest, StoppingSaysCloseToEveryConnectionThenEndsIt)
{
    const std::unique_ptr<ChatTestClient> member = LoggedIn("demo", KeyOf("demo", "demo1234"));
    ChatTestClient waiting(m_service.ChatPort());
    // This connection never logs in, so the close message is checked for a connection still
    // waiting as well.
    ASSERT_TRUE(waiting.Connected());
    // The server has taken the waiting connection once a later login on another connection is answered.
    LoggedIn("newbie", KeyOf("newbie", "newbie1234"));
    m_service.Stop();
    EXPECT_EQ(m_service.ChatPort(), 0);
    // Once stopped, the chat port reads 0 and pushes fail.
    EXPECT_FALSE(m_service.Notifications().PushMemo("demo", 1));
    for (ChatTestClient* client : {member.get(), &waiting}) {
        // Both connections get a close message carrying 0 and then see the end.
        EXPECT_EQ(client->ReadPacket(), HandWire::Framed(kClose, HandWire().Int(0).Tail().bytes));
        EXPECT_TRUE(client->SeesEnd());
    }
}

TEST_F(NotifyServerTest, TheDescriptorNamesTheBoundPortInBothServerLists)
{
    const std::string expected = "127.0.0.1:" + std::to_string(m_service.ChatPort());
    // Both server lists in the descriptor point at the one chat port bound on the loopback
    // address.
    EXPECT_EQ(m_client->Address("velomira.1"), expected);
    EXPECT_EQ(m_client->Address("subvelomira.1"), expected);
}

TEST_F(NotifyServerTest, TheChatServerRunsAloneOnTheSameStoreAndSaysCloseWhenStopped)
{
    const std::string key = KeyOf("demo", "demo1234");
    ChildProcess alone;
    // Runs the service executable in chat-only mode on the same data directory, with every port 0
    // so it binds its own.
    ASSERT_TRUE(alone.Start(OBK_SERVICE_EXECUTABLE,
                            {"--chat-only", "--data", DataDir(), "--chat-port", "0", "--room-port", "0",
                             "--headcount-port", "0"}));
    // The child prints its chat, room and headcount addresses, then ready, in that order; each
    // read waits up to 60 seconds.
    const std::optional<std::string> chatLine = alone.ReadLine(60s);
    ASSERT_TRUE(chatLine);
    ASSERT_EQ(chatLine->rfind("chat 127.0.0.1:", 0), 0U) << *chatLine;
    const std::optional<std::string> roomLine = alone.ReadLine(60s);
    ASSERT_TRUE(roomLine);
    EXPECT_EQ(roomLine->rfind("room 127.0.0.1:", 0), 0U) << *roomLine;
    const std::optional<std::string> headCountLine = alone.ReadLine(60s);
    ASSERT_TRUE(headCountLine);
    EXPECT_EQ(headCountLine->rfind("headcount 127.0.0.1:", 0), 0U) << *headCountLine;
    EXPECT_EQ(alone.ReadLine(60s), std::optional<std::string>("ready"));
    const int port = std::stoi(chatLine->substr(15));
    // A port other than the fixture's shows the login below reaches the child, which accepts a key
    // issued by the fixture's service.
    ASSERT_NE(port, m_service.ChatPort());

    ChatTestClient client(port);
    ASSERT_TRUE(client.Connected());
    MtLoginReq login = LoginOf("demo", key);
    ASSERT_TRUE(client.Send(PacketOf(login)));
    MtLoginAck answer;
    const Bytes packet = client.ReadPacket();
    ASSERT_TRUE(ChatPacket::Read(packet.data(), static_cast<int>(packet.size()), answer));
    EXPECT_EQ(answer.result, 0);

    // SIGTERM makes the child send close to its connection and then exit with status 0.
    ASSERT_TRUE(alone.Signal(SIGTERM));
    EXPECT_EQ(HandWire::TypeOf(client.ReadPacket()), kClose);
    EXPECT_TRUE(client.SeesEnd());
    const std::optional<int> status = alone.Wait(60s);
    ASSERT_TRUE(status);
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0);
}

}  // namespace
