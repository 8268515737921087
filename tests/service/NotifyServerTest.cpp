#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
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
#include "service/server/UniqueFd.h"
#include "service/server/UrlCoding.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/DescriptorClient.h"
#include "tests/support/TempDir.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using obk::test::ChildProcess;
using obk::test::DescriptorClient;
using obk::test::TempDir;

constexpr int kWaitMs = 10000;
constexpr std::uint16_t kLoginAck = 1502;
constexpr std::uint16_t kReloginAck = 1504;
constexpr std::uint16_t kClose = 1507;
constexpr std::uint16_t kDuplicate = 1517;
constexpr std::uint16_t kEnvelope = 1600;

// The bytes of the wire, written out by hand here so that a slip shared by the chat library's writer and reader
// cannot hide.
class Wire {
public:
    Wire& Int(std::int32_t value)
    {
        const auto u = static_cast<std::uint32_t>(value);
        bytes.insert(bytes.end(), {static_cast<std::uint8_t>(u >> 24), static_cast<std::uint8_t>(u >> 16),
                                   static_cast<std::uint8_t>(u >> 8), static_cast<std::uint8_t>(u)});
        return *this;
    }
    Wire& Text(const std::string& text)
    {
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.push_back(0);
        return *this;
    }
    Wire& Block(const Bytes& block)
    {
        Int(static_cast<std::int32_t>(block.size()));
        bytes.insert(bytes.end(), block.begin(), block.end());
        return *this;
    }
    // "int32 then memory block" as servers and clients send it.
    Wire& Extra() { return Int(1).Int(0); }
    // An empty key/value list, then an extra.
    Wire& Tail() { return Int(0).Extra(); }

    Bytes bytes;
};

std::uint16_t LittleWord(const Bytes& head, std::size_t at)
{
    return static_cast<std::uint16_t>(head[at] | head[at + 1] << 8);
}

// Header, then payload: marker, flag, check B, check A, type, data check (little-endian), size, user, zeros. A
// claimed size other than 0 stands in the header in place of the true one.
Bytes Framed(std::uint16_t type, const Bytes& payload, std::int32_t user = -1, std::uint32_t claimedSize = 0)
{
    Bytes head(28, 0);
    head[0] = 0xFF;
    head[6] = static_cast<std::uint8_t>(type >> 8);
    head[7] = static_cast<std::uint8_t>(type);
    std::uint32_t check = 0xCDCDCDCD;
    std::size_t at = 0;
    for (; at + 4 <= payload.size(); at += 4) {
        check ^= static_cast<std::uint32_t>(payload[at] | payload[at + 1] << 8 | payload[at + 2] << 16) |
                 static_cast<std::uint32_t>(payload[at + 3]) << 24;
    }
    if (at < payload.size()) {
        std::uint32_t rest = 0;
        for (int shift = 24; at < payload.size(); ++at, shift -= 8) {
            rest |= static_cast<std::uint32_t>(payload[at]) << shift;
        }
        check ^= rest;
    }
    for (int i = 0; i < 4; ++i) {
        head[8 + i] = static_cast<std::uint8_t>(check >> (8 * i));
    }
    const auto total = claimedSize != 0 ? claimedSize : static_cast<std::uint32_t>(payload.size() + 28);
    const auto unsignedUser = static_cast<std::uint32_t>(user);
    for (int i = 0; i < 4; ++i) {
        head[12 + i] = static_cast<std::uint8_t>(total >> (24 - 8 * i));
        head[16 + i] = static_cast<std::uint8_t>(unsignedUser >> (24 - 8 * i));
    }
    std::uint32_t sum = LittleWord(head, 0);
    for (std::size_t word = 6; word < 28; word += 2) {
        sum += LittleWord(head, word);
    }
    const auto checkA = static_cast<std::uint16_t>(sum);
    const auto checkB = static_cast<std::uint16_t>(checkA ^ 0xF0F0);
    head[2] = static_cast<std::uint8_t>(checkB >> 8);
    head[3] = static_cast<std::uint8_t>(checkB);
    head[4] = static_cast<std::uint8_t>(checkA >> 8);
    head[5] = static_cast<std::uint8_t>(checkA);
    head.insert(head.end(), payload.begin(), payload.end());
    return head;
}

std::uint16_t TypeOf(const Bytes& packet)
{
    return packet.size() < 28 ? 0 : static_cast<std::uint16_t>(packet[6] << 8 | packet[7]);
}

Bytes PacketOf(ChatMessage& message)
{
    CApiSerial packet;
    EXPECT_TRUE(ChatPacket::Build(packet, message, ChatPacket::kNoSeat));
    return Bytes(packet.GetData(), packet.GetData() + packet.GetSize());
}

// One TCP connection of a test client, every wait bounded.
class ChatClient {
public:
    explicit ChatClient(int port) : m_fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected = m_fd.Get() >= 0 &&
                      connect(m_fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }

    bool Connected() const { return m_connected; }

    bool Send(const Bytes& bytes)
    {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t sent = send(m_fd.Get(), bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (sent <= 0) {
                return false;
            }
            done += static_cast<std::size_t>(sent);
        }
        return true;
    }

    // One whole packet; empty at the end of the stream or when none comes in time.
    Bytes ReadPacket()
    {
        Bytes packet(28);
        if (!ReadExactly(packet.data(), packet.size())) {
            return {};
        }
        const std::uint32_t total = static_cast<std::uint32_t>(packet[12]) << 24 | packet[13] << 16 |
                                    packet[14] << 8 | packet[15];
        if (total < 28 || total > (1u << 20)) {
            return {};
        }
        packet.resize(total);
        return ReadExactly(packet.data() + 28, total - 28) ? packet : Bytes();
    }

    // The server has ended the connection: nothing more comes, and the stream ends.
    bool SeesEnd()
    {
        std::uint8_t byte = 0;
        return !ReadExactly(&byte, 1) && m_ended;
    }

private:
    bool ReadExactly(std::uint8_t* to, std::size_t size)
    {
        while (size > 0) {
            pollfd ready{m_fd.Get(), POLLIN, 0};
            if (poll(&ready, 1, kWaitMs) <= 0) {
                return false;
            }
            const ssize_t got = recv(m_fd.Get(), to, size, 0);
            if (got <= 0) {
                m_ended = got == 0 || errno == ECONNRESET;
                return false;
            }
            to += got;
            size -= static_cast<std::size_t>(got);
        }
        return true;
    }

    obk::UniqueFd m_fd;
    bool m_connected = false;
    bool m_ended = false;
};

class NotifyServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_dir.Path().empty());
        Start(30s);
    }

    void Start(std::chrono::milliseconds loginLimit)
    {
        m_client.reset();
        m_service.Stop();
        obk::ServiceConfig config;
        config.dataDir = DataDir();
        config.httpPort = 0;
        config.httpsPort = 0;
        config.chatLoginLimit = loginLimit;
        ASSERT_TRUE(m_service.Start(config)) << m_service.Error();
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
        if (!lines || lines->empty() || lines->back().rfind("tonlet.otpkey=", 0) != 0) {
            ADD_FAILURE() << "no web login for " << userId;
            return "";
        }
        return lines->back().substr(14);
    }

    static MtLoginReq LoginOf(const std::string& userId, const std::string& key, const std::string& name = "Kim")
    {
        MtLoginReq request;
        request.record.id = userId;
        request.record.text3 = name;
        request.record.attempt = 1;
        request.record.sessionKey = key;
        return request;
    }

    static MtReloginReq ReloginOf(const UserRecord& record)
    {
        MtReloginReq request;
        request.record = record;
        request.record.attempt = 2;
        return request;
    }

    // A connection logged in as the user; the answer's record goes to *answered when asked for.
    std::unique_ptr<ChatClient> LoggedIn(const std::string& userId, const std::string& key,
                                         UserRecord* answered = nullptr)
    {
        auto client = std::make_unique<ChatClient>(m_service.ChatPort());
        EXPECT_TRUE(client->Connected());
        MtLoginReq request = LoginOf(userId, key);
        EXPECT_TRUE(client->Send(PacketOf(request)));
        MtLoginAck answer;
        const Bytes packet = client->ReadPacket();
        EXPECT_TRUE(ChatPacket::Read(packet.data(), static_cast<int>(packet.size()), answer)) << userId;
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
    ChatClient client(m_service.ChatPort());
    ASSERT_TRUE(client.Connected());
    MtLoginReq request = LoginOf("demo", key, "whatever the client says");
    request.record.attempt = 3;
    ASSERT_TRUE(client.Send(PacketOf(request)));
    const Bytes packet = client.ReadPacket();
    ASSERT_EQ(TypeOf(packet), kLoginAck);

    MtLoginAck answer;
    ASSERT_TRUE(ChatPacket::Read(packet.data(), static_cast<int>(packet.size()), answer));
    ASSERT_FALSE(answer.WasTruncated());
    EXPECT_NE(answer.record.unique, (std::array<std::int32_t, UserRecord::enUniqueWords>{}));

    Wire body;
    body.Int(0).Text("demo").Int(0).Int(0).Int(0).Extra();
    body.Text("CHAT").Text("NICK").Text(util::Cp949::FromUtf8("데모청취자").value_or("?")).Int(0).Extra();
    body.Int(3);
    for (const std::int32_t word : answer.record.unique) {
        body.Int(word);
    }
    body.Text(key).Extra();
    body.Int(0).Int(0).Int(0).Text("").Text("").Tail();
    EXPECT_EQ(packet, Framed(kLoginAck, body.bytes));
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
            ChatClient client(m_service.ChatPort());
            ASSERT_TRUE(client.Connected());
            MtLoginReq login = LoginOf(bad.userId, bad.key);
            MtReloginReq again = ReloginOf(login.record);
            ASSERT_TRUE(client.Send(relogin ? PacketOf(again) : PacketOf(login)));
            const Bytes packet = client.ReadPacket();
            ASSERT_EQ(TypeOf(packet), relogin ? kReloginAck : kLoginAck);
            // The result is the answer's first field, behind the header.
            EXPECT_EQ(Bytes(packet.begin() + 28, packet.begin() + 32), (Bytes{0, 0, 0, 1}));
            EXPECT_TRUE(client.SeesEnd());
        }
    }
}

TEST_F(NotifyServerTest, ASecondLoginOfTheSameMemberEndsTheFirstWithTheDuplicateNotice)
{
    const std::string key = KeyOf("demo", "demo1234");
    const std::unique_ptr<ChatClient> first = LoggedIn("demo", key);
    ChatClient second(m_service.ChatPort());
    ASSERT_TRUE(second.Connected());
    MtLoginReq login = LoginOf("demo", key);
    ASSERT_TRUE(second.Send(PacketOf(login)));
    EXPECT_EQ(TypeOf(second.ReadPacket()), kLoginAck);

    // The notice is the tail alone.
    EXPECT_EQ(first->ReadPacket(), Framed(kDuplicate, Wire().Tail().bytes));
    EXPECT_TRUE(first->SeesEnd());
    // The second connection is the live one now: the push reaches it.
    ASSERT_TRUE(m_service.Notifications().PushMemo("demo", 4));
    EXPECT_EQ(TypeOf(second.ReadPacket()), kEnvelope);
}

TEST_F(NotifyServerTest, AReloginWithACurrentSessionIsAcceptedWhateverItsToken)
{
    const std::string key = KeyOf("demo", "demo1234");
    UserRecord issued;
    LoggedIn("demo", key, &issued);
    struct Case {
        const char* name;
        std::array<std::int32_t, UserRecord::enUniqueWords> unique;
    };
    const Case cases[] = {
        {"the token this server gave", issued.unique},
        {"a token of an earlier run", {0x12345678, -1, 7, 0, 0x0BADF00D}},
        {"no token", {}},
    };
    std::unique_ptr<ChatClient> previous;
    for (const Case& relogin : cases) {
        SCOPED_TRACE(relogin.name);
        auto client = std::make_unique<ChatClient>(m_service.ChatPort());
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
            EXPECT_EQ(TypeOf(previous->ReadPacket()), kDuplicate);
            EXPECT_TRUE(previous->SeesEnd());
        }
        previous = std::move(client);
    }
}

TEST_F(NotifyServerTest, AConnectionThatNeverLogsInIsClosed)
{
    Start(1s);
    ChatClient silent(m_service.ChatPort());
    ASSERT_TRUE(silent.Connected());
    EXPECT_TRUE(silent.SeesEnd());
}

TEST_F(NotifyServerTest, HostileInputEndsOnlyItsOwnConnection)
{
    const std::string key = KeyOf("demo", "demo1234");
    const std::unique_ptr<ChatClient> member = LoggedIn("demo", key);

    MtLoginReq login = LoginOf("demo", key);
    const Bytes whole = PacketOf(login);
    const Bytes body(whole.begin() + 28, whole.end());
    Bytes badCheck = whole;
    badCheck[4] ^= 0x01;
    struct Case {
        const char* name;
        Bytes bytes;
    };
    const Case cases[] = {
        {"no packet at all", Bytes(64, 'G')},
        {"a header that does not check", badCheck},
        {"a login cut short", Framed(1501, Bytes(body.begin(), body.begin() + 20))},
        {"a login whose block runs past its end",
         Framed(1501, Wire().Int(2).Text("demo").Int(0).Int(0).Int(0).Int(1).Int(0x7FFFFFFF).bytes)},
        {"another message before the login", Framed(1508, Wire().Text("a").Text("b").Int(-1).Tail().bytes, 1)},
        {"a packet larger than any login", Framed(1501, body, -1, 1u << 20)},
    };
    for (const Case& hostile : cases) {
        SCOPED_TRACE(hostile.name);
        ChatClient client(m_service.ChatPort());
        ASSERT_TRUE(client.Connected());
        client.Send(hostile.bytes);
        EXPECT_TRUE(client.SeesEnd());
    }
    ASSERT_TRUE(m_service.Notifications().PushGift("demo", 9));
    EXPECT_EQ(TypeOf(member->ReadPacket()), kEnvelope);
}

TEST_F(NotifyServerTest, PushesReachTheMembersLiveConnectionInTheirEnvelopeAndNobodyElse)
{
    const std::unique_ptr<ChatClient> demo = LoggedIn("demo", KeyOf("demo", "demo1234"));
    const std::unique_ptr<ChatClient> newbie = LoggedIn("newbie", KeyOf("newbie", "newbie1234"));
    obk::NotifyServer& notify = m_service.Notifications();

    struct Case {
        const char* name;
        bool (*push)(obk::NotifyServer&);
        std::int32_t innerId;
        std::vector<std::string> texts;
    };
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
        Wire inner;
        for (const std::string& text : push.texts) {
            inner.Text(text);
        }
        inner.Int(0).Tail();
        Wire envelope;
        envelope.Int(push.innerId).Block(inner.bytes).Text("").Text("").Tail();
        EXPECT_EQ(demo->ReadPacket(), Framed(kEnvelope, envelope.bytes));
    }
    // Pushes go out in order from one thread: the first packet newbie sees is its own.
    ASSERT_TRUE(notify.PushMemo("newbie", 1));
    Wire inner;
    inner.Text("").Text("1").Text("").Text("").Text("").Int(0).Tail();
    EXPECT_EQ(newbie->ReadPacket(),
              Framed(kEnvelope, Wire().Int(1612).Block(inner.bytes).Text("").Text("").Tail().bytes));
}

TEST_F(NotifyServerTest, StoppingSaysCloseToEveryConnectionThenEndsIt)
{
    const std::unique_ptr<ChatClient> member = LoggedIn("demo", KeyOf("demo", "demo1234"));
    ChatClient waiting(m_service.ChatPort());
    ASSERT_TRUE(waiting.Connected());
    // The server has taken the waiting connection once a later login on another connection is answered.
    LoggedIn("newbie", KeyOf("newbie", "newbie1234"));
    m_service.Stop();
    EXPECT_EQ(m_service.ChatPort(), 0);
    EXPECT_FALSE(m_service.Notifications().PushMemo("demo", 1));
    for (ChatClient* client : {member.get(), &waiting}) {
        EXPECT_EQ(client->ReadPacket(), Framed(kClose, Wire().Int(0).Tail().bytes));
        EXPECT_TRUE(client->SeesEnd());
    }
}

TEST_F(NotifyServerTest, TheDescriptorNamesTheBoundPortInBothServerLists)
{
    const std::string expected = "127.0.0.1:" + std::to_string(m_service.ChatPort());
    EXPECT_EQ(m_client->Address("velomira.1"), expected);
    EXPECT_EQ(m_client->Address("subvelomira.1"), expected);
}

TEST_F(NotifyServerTest, TheChatServerRunsAloneOnTheSameStoreAndSaysCloseWhenStopped)
{
    const std::string key = KeyOf("demo", "demo1234");
    ChildProcess alone;
    ASSERT_TRUE(alone.Start(OBK_SERVICE_EXECUTABLE,
                            {"--chat-only", "--data", DataDir(), "--chat-port", "0", "--room-port", "0"}));
    const std::optional<std::string> chatLine = alone.ReadLine(60s);
    ASSERT_TRUE(chatLine);
    ASSERT_EQ(chatLine->rfind("chat 127.0.0.1:", 0), 0U) << *chatLine;
    const std::optional<std::string> roomLine = alone.ReadLine(60s);
    ASSERT_TRUE(roomLine);
    EXPECT_EQ(roomLine->rfind("room 127.0.0.1:", 0), 0U) << *roomLine;
    EXPECT_EQ(alone.ReadLine(60s), std::optional<std::string>("ready"));
    const int port = std::stoi(chatLine->substr(15));
    ASSERT_NE(port, m_service.ChatPort());

    ChatClient client(port);
    ASSERT_TRUE(client.Connected());
    MtLoginReq login = LoginOf("demo", key);
    ASSERT_TRUE(client.Send(PacketOf(login)));
    MtLoginAck answer;
    const Bytes packet = client.ReadPacket();
    ASSERT_TRUE(ChatPacket::Read(packet.data(), static_cast<int>(packet.size()), answer));
    EXPECT_EQ(answer.result, 0);

    ASSERT_TRUE(alone.Signal(SIGTERM));
    EXPECT_EQ(TypeOf(client.ReadPacket()), kClose);
    EXPECT_TRUE(client.SeesEnd());
    const std::optional<int> status = alone.Wait(60s);
    ASSERT_TRUE(status);
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0);
}

}  // namespace
