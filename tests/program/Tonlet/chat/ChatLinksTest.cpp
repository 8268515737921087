// The notification link of the logged-in program against a scripted chat server on loopback: the login with the
// web session, the pushes, and the end that a login elsewhere brings.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <glib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <vector>

#include "Lib/chat/ChatPacket.h"
#include "Lib/chat/MtAdminCommand.h"
#include "Lib/chat/MtChatLine.h"
#include "Lib/chat/MtChatSend.h"
#include "Lib/chat/MtClose.h"
#include "Lib/chat/MtMemberNotify.h"
#include "Lib/chat/MtRoomLoginAck.h"
#include "Lib/chat/MtRoomLoginReq.h"
#include "Lib/chat/MtRoomText.h"
#include "program/LibQx/Qxclient/CMeadowRoomEvents.h"
#include "Lib/chat/MtDuplicateLogin.h"
#include "Lib/chat/MtLoginAck.h"
#include "Lib/chat/MtLoginReq.h"
#include "Lib/chat/MtMemoArrived.h"
#include "Lib/chat/MtNotifyEnvelope.h"
#include "Lib/chat/MtReloginAck.h"
#include "Lib/chat/MtReloginReq.h"
#include "Lib/util/CApiSerial.h"
#include "program/LibQx/Qxclient/CMeadowTalkService.h"
#include "tests/program/Tonlet/PlaybackFixture.h"

namespace {

using namespace std::chrono_literals;

// One listening socket on 127.0.0.1 and the one connection the program makes to it.
class ScriptedServer {
public:
    // Binds to port 0 on loopback, so the system picks a free port that the constructor then reads
    // back.
    ScriptedServer()
    {
        // The listening socket is non-blocking, so accept4 in Receive returns at once when no
        // connection is waiting and the loop keeps pumping the program.
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // getsockname takes the buffer size in length and writes back the size it filled.
        socklen_t length = sizeof address;
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_listen, 4);
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length);
        // The port comes back in network byte order and is turned into host order for Port().
        m_port = ntohs(address.sin_port);
    }
    ~ScriptedServer()
    {
        // m_conn stays -1 until Receive has accepted a connection, and Drop sets it back to -1, so
        // only a live connection is closed here.
        if (m_conn >= 0) {
            ::close(m_conn);
        }
        ::close(m_listen);
    }
    int Port() const { return m_port; }

    // Runs the program's loop until a whole packet has come; its bytes, header included.
    std::vector<std::uint8_t> Receive(const std::function<void()>& pump)
    {
        // Bytes gather across rounds until the length in the header is reached.
        std::vector<std::uint8_t> bytes;
        // At most 2000 rounds with a 1 ms sleep each, so a silent program makes Receive give up
        // after about two seconds plus pumping time.
        for (int i = 0; i < 2000; ++i) {
            pump();
            if (m_conn < 0) {
                // With nothing pending, accept4 returns -1, m_conn stays negative, and the next
                // round tries again; after an accept, reading starts only on the following round.
                m_conn = ::accept4(m_listen, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
                g_usleep(1000);
                continue;
            }
            std::uint8_t chunk[4096];
            // MSG_DONTWAIT makes an empty socket return -1 at once; -1 and 0 add nothing, and the
            // round sleeps and retries.
            const ssize_t got = ::recv(m_conn, chunk, sizeof chunk, MSG_DONTWAIT);
            if (got > 0) {
                bytes.insert(bytes.end(), chunk, chunk + got);
            }
            if (bytes.size() >= 16) {
                // Bytes 12 to 15 hold the whole packet length in big-endian order, header
                // included; for example 00 00 00 2C gives 44, and the packet is complete once 44
                // bytes have come.
                const std::uint32_t total = (bytes[12] << 24) | (bytes[13] << 16) | (bytes[14] << 8) | bytes[15];
                if (bytes.size() >= total) {
                    // Everything read so far is returned, which may reach past the first packet if
                    // more came in the same chunk.
                    return bytes;
                }
            }
            g_usleep(1000);
        }
        // On timeout the bytes read so far are returned, possibly none; the full-room test checks
        // for that.
        return bytes;
    }
    // The server drops the connection; the next Receive waits for a new one.
    void Drop()
    {
        ::close(m_conn);
        m_conn = -1;
    }
    // Packets from the server carry kNoSeat in the header; a send that writes fewer bytes than the
    // packet fails the test.
    void Send(ChatMessage& message)
    {
        CApiSerial packet;
        ChatPacket::Build(packet, message, ChatPacket::kNoSeat);
        ASSERT_EQ(::send(m_conn, packet.GetData(), static_cast<std::size_t>(packet.GetSize()), 0), packet.GetSize());
    }

private:
    int m_listen = -1;
    // -1 means no connection is open; Receive accepts one and Drop closes it.
    int m_conn = -1;
    int m_port = 0;
};

// What the chat window would be told.
class RecordingRoom : public CMeadowRoomEvents {
public:
    void OnRoomLoginAnswer(const MtRoomLoginAck& answer) override { results.push_back(answer.result); }
    void OnChatLine(const MtChatLine& line) override { lines.push_back(line.line.lineMarkup); }
    void OnMemberNotify(const MtMemberNotify& notice) override { members.push_back(notice.member.text3); }
    void OnRoomText(const MtRoomText&) override {}
    void OnAdminCommand(const MtAdminCommand& command) override { commands.push_back(command.op); }
    void OnRoomClosed() override { ++closed; }

    // The result code of each room-login answer, in the order the answers came.
    std::vector<int> results;
    std::vector<std::string> lines;
    std::vector<std::string> members;
    std::vector<int> commands;
    // Counts calls to OnRoomClosed, so a second close shows up as 2.
    int closed = 0;
};

class ChatLinksTest : public PlaybackFixture {
protected:
    void Pump()
    {
        // A non-blocking iteration returns FALSE once nothing was dispatched, so this drains every
        // ready glib source before the platform loop runs.
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        platform.loop.RunUntilIdle();
    }
    template <typename Condition>
    bool PumpUntil(Condition done)
    {
        // The condition is checked before each round; the final done() tells the caller whether it
        // came true or the rounds ran out.
        for (int i = 0; i < 2000 && !done(); ++i) {
            Pump();
            g_usleep(1000);
        }
        return done();
    }

    ScriptedServer server;
};

TEST_F(ChatLinksTest, TheLinkLogsInWithTheWebSessionAndEndsOnALoginElsewhere)
{
    // One parsed entry points the notification link at this test's loopback server.
    ASSERT_EQ(g_descriptor.ParseDescriptorLine("tonlet.velomira.1=127.0.0.1:" + std::to_string(server.Port())), 1);
    g_userName = "demo";
    Start();
    ASSERT_TRUE(g_loggedIn);
    ASSERT_NE(g_meadowTalk, nullptr);

    const std::vector<std::uint8_t> request = server.Receive([this] { Pump(); });
    ASSERT_EQ(ChatPacket::TypeOf(request.data(), static_cast<int>(request.size())), MtLoginReq::kId);
    // -1 in the header user field: a login request carries no seat.
    EXPECT_EQ(ChatPacket::UserOf(request.data(), static_cast<int>(request.size())), -1);
    MtLoginReq login;
    ASSERT_TRUE(ChatPacket::Read(request.data(), static_cast<int>(request.size()), login));
    EXPECT_EQ(login.kind, 2);
    EXPECT_EQ(login.record.id, "demo");
    EXPECT_EQ(login.record.text1, "CHAT");
    EXPECT_EQ(login.record.text2, "NICK");
    EXPECT_EQ(login.record.sessionKey, "S1");
    EXPECT_EQ(login.record.attempt, 1);

    MtLoginAck accepted;
    accepted.result = 0;
    // Echoing the request's record, with text3 and unique added, lets the relogin below be checked
    // for carrying the server's values.
    accepted.record = login.record;
    accepted.record.text3 = "데모";
    accepted.record.unique = {1, 2, 3, 4, 5};
    server.Send(accepted);
    EXPECT_TRUE(PumpUntil([] { return g_meadowTalk->IsLinked(); }));
    EXPECT_EQ(g_meadowTalk->NotifyLink().Item().m_bLoggedIn, true);

    // A dropped link comes back to the same server with a relogin that echoes the server's record.
    g_meadowTalk->SetReconnectPeriod(100);
    // Closing the server side ends the link, and the program reconnects to the same port.
    server.Drop();
    const std::vector<std::uint8_t> again = server.Receive([this] { Pump(); });
    ASSERT_EQ(ChatPacket::TypeOf(again.data(), static_cast<int>(again.size())), MtReloginReq::kId);
    MtReloginReq relogin;
    ASSERT_TRUE(ChatPacket::Read(again.data(), static_cast<int>(again.size()), relogin));
    EXPECT_EQ(relogin.record.unique, (std::array<std::int32_t, 5>{1, 2, 3, 4, 5}));
    EXPECT_EQ(relogin.record.text3, "데모");
    // The attempt count rises from 1 to 2 with the second connection.
    EXPECT_EQ(relogin.record.attempt, 2);
    MtReloginAck reaccepted;
    reaccepted.result = 0;
    server.Send(reaccepted);
    EXPECT_TRUE(PumpUntil([] { return g_meadowTalk->IsLinked(); }));

    // A push arrives as the main window's memo message (the balloons show it).
    MtMemoArrived memo;
    memo.strings[1] = "3";
    MtNotifyEnvelope envelope;
    envelope.Wrap(memo);
    server.Send(envelope);
    // One Pump delivers the wrapped memo; nothing about it is asserted here.
    Pump();

    // The same listener logged in elsewhere: the link ends, the listener is told and logged out, and nothing
    // reconnects.
    MtDuplicateLogin duplicate;
    server.Send(duplicate);
    // After the duplicate login the program logs out, so g_loggedIn turning false ends the wait.
    EXPECT_TRUE(PumpUntil([] { return !g_loggedIn; }));
    EXPECT_FALSE(g_meadowTalk->IsLinked());
    EXPECT_EQ(g_meadowTalk->NotifyLink().Item().m_nSockState, CQxLoginLinkItem::enStateClosed);
}

TEST_F(ChatLinksTest, TheRoomLinkEntersWithTheRoomKeyAndSendsWithItsSeat)
{
    // The server pick fills the listener's record; no notification server answers here.
    ASSERT_EQ(g_descriptor.ParseDescriptorLine("tonlet.velomira.1=127.0.0.1:1"), 1);
    Start();
    ASSERT_NE(g_meadowTalk, nullptr);
    CMeadowRoomLink& room = g_meadowTalk->RoomLink();
    RecordingRoom events;
    room.Attach(&events);
    room.ResetRoom();
    // The room link connects straight to the given host and port, not through the descriptor.
    room.EnterRoom("MT1", "127.0.0.1", server.Port());

    const std::vector<std::uint8_t> request = server.Receive([this] { Pump(); });
    ASSERT_EQ(ChatPacket::TypeOf(request.data(), static_cast<int>(request.size())), MtRoomLoginReq::kId);
    // Before the room answers, the login request carries no seat.
    EXPECT_EQ(ChatPacket::UserOf(request.data(), static_cast<int>(request.size())), -1);
    MtRoomLoginReq login;
    ASSERT_TRUE(ChatPacket::Read(request.data(), static_cast<int>(request.size()), login));
    EXPECT_EQ(login.roomKey, "MT1");
    EXPECT_EQ(login.record.sessionKey, "S1");
    EXPECT_EQ(login.record.attempt, 1);

    MtRoomLoginAck entered;
    entered.result = 0;
    entered.seat = 3;
    entered.headCount = 5;
    server.Send(entered);
    ASSERT_TRUE(PumpUntil([&] { return !events.results.empty(); }));
    EXPECT_EQ(events.results, std::vector<int>{0});
    // The seat in the login answer becomes the link's seat.
    EXPECT_EQ(room.Seat(), 3);

    // A line goes out with the seat in the header.
    MtChatSend send;
    send.lineMarkup = "안녕";
    ASSERT_TRUE(room.SendToRoom(send));
    const std::vector<std::uint8_t> sent = server.Receive([this] { Pump(); });
    ASSERT_EQ(ChatPacket::TypeOf(sent.data(), static_cast<int>(sent.size())), MtChatSend::kId);
    // The header user field carries the seat, 3, from the room login answer.
    EXPECT_EQ(ChatPacket::UserOf(sent.data(), static_cast<int>(sent.size())), 3);

    // What the room sends reaches the chat window.
    MtChatLine line;
    line.line.lineMarkup = "반가워요";
    server.Send(line);
    MtMemberNotify member;
    member.member.text3 = "김";
    server.Send(member);
    MtAdminCommand freeze;
    freeze.op = MtAdminCommand::enFreeze;
    server.Send(freeze);
    MtClose close;
    // The four packets go out without pumping; one TCP stream keeps their order, so once the close
    // has been seen the three before it have been handled.
    server.Send(close);
    ASSERT_TRUE(PumpUntil([&] { return events.closed == 1; }));
    EXPECT_EQ(events.lines, std::vector<std::string>{"반가워요"});
    EXPECT_EQ(events.members, std::vector<std::string>{"김"});
    // 1 is the value enFreeze is recorded as.
    EXPECT_EQ(events.commands, std::vector<int>{1});
    // Closing the room clears the seat back to -1.
    EXPECT_EQ(room.Seat(), -1);
    EXPECT_FALSE(room.SendToRoom(send)) << "out of the room nothing is sent";
    room.Detach();
}

TEST_F(ChatLinksTest, AFullRoomStopsTheRoomLinkForGood)
{
    // Start runs with the fixture's default descriptor; only the room link is used.
    Start();
    CMeadowRoomLink& room = g_meadowTalk->RoomLink();
    RecordingRoom events;
    room.Attach(&events);
    room.EnterRoom("MT1", "127.0.0.1", server.Port());
    ASSERT_FALSE(server.Receive([this] { Pump(); }).empty());
    MtRoomLoginAck full;
    full.result = MtRoomLoginAck::enRoomFull;
    server.Send(full);
    ASSERT_TRUE(PumpUntil([&] { return !events.results.empty(); }));
    // The full-room answer arrives as result code 2.
    EXPECT_EQ(events.results, std::vector<int>{2});
    EXPECT_TRUE(room.IsStopped());
    EXPECT_EQ(room.Seat(), -1);
    room.Detach();
}

TEST(ServerPickTest, APickNeverTakesTheLastServerAgainUnlessItIsTheOnlyOne)
{
    // Traced: PickIndex(1,0) returns 0 without drawing; PickIndex(2,0) draws 0,0,0 (the last pick)
    // and then 1; PickIndex(3,1) draws 1 and then 2; PickIndex(3,-1) wraps to draws[0], 0.
    std::vector<int> draws = {0, 0, 0, 1, 1, 2};
    std::size_t next = 0;
    // Draws wrap around modulo the list size, so the fourth call starts the list again.
    const CMeadowTalkService::RandomBelow random = [&](int) { return draws[next++ % draws.size()]; };
    EXPECT_EQ(CMeadowTalkService::PickIndex(1, 0, random), 0) << "one server: no draw";
    EXPECT_EQ(next, 0U);
    EXPECT_EQ(CMeadowTalkService::PickIndex(2, 0, random), 1) << "drawn again while it is the last one";
    EXPECT_EQ(CMeadowTalkService::PickIndex(3, 1, random), 2);
    EXPECT_EQ(CMeadowTalkService::PickIndex(3, -1, random), 0) << "nothing picked yet";
}

}  // namespace
