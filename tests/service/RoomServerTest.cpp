/*
 * Exercises obk::RoomServer over real TCP connections. A fixture opens a store in a temporary
 * directory, issues session keys for four listeners, and starts a server with two rooms, a
 * capacity of three and a line burst of three that never refills. Tests enter rooms through
 * ChatTestClient and compare each packet received byte for byte with frames built by hand with
 * HandWire, so any change to field order or width in the wire format shows up here. The last three
 * tests start the whole obk::ObkService, or the executable alone in a child process, and check
 * that the room and administrator lists it serves agree with what the room servers accept.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Lib/chat/ChatPacket.h"
#include "Lib/chat/MtAdminCommand.h"
#include "Lib/chat/MtChatLine.h"
#include "Lib/chat/MtChatSend.h"
#include "Lib/chat/MtMemberNotify.h"
#include "Lib/chat/MtRoomLoginAck.h"
#include "Lib/chat/MtRoomLoginReq.h"
#include "Lib/util/CApiSerial.h"
#include "Lib/util/Cp949.h"
#include "service/Service.h"
#include "service/chat/RoomServer.h"
#include "service/pages/programme/ChatRoomPlan.h"
#include "service/server/DataFolder.h"
#include "service/server/ServerClock.h"
#include "service/store/SessionKeys.h"
#include "service/store/Store.h"
#include "tests/support/AnswerLines.h"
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

// Packet types as they stand in the frame header, used with HandWire::Framed to build expected
// packets and with HandWire::TypeOf to classify received ones.
constexpr std::uint16_t kLoginAck = 1506;
constexpr std::uint16_t kClose = 1507;
constexpr std::uint16_t kChatLine = 1509;
constexpr std::uint16_t kMemberNotify = 1510;
constexpr std::uint16_t kAdminCommand = 1518;
// Matches options.capacity in Start, so a fourth listener entering kRoom is refused.
constexpr int kCapacity = 3;
// A seat no member holds, put in a line's header to show that the server ignores the header's
// seat.
constexpr std::int32_t kForgedSeat = 999;

// Expected names are compared in CP949; a failed conversion gives "?", so a test fails on the
// comparison rather than throwing.
std::string Cp949(const char* utf8)
{
    return util::Cp949::FromUtf8(utf8).value_or("?");
}

// displayName and adminFlag are set to values the server must replace; LineAsDelivered expects the
// server's values for those two fields instead.
MtChatSend LineOf(const std::string& markup)
{
    MtChatSend line;
    line.displayName = "whatever the client says";
    line.nickname = "nick";
    line.nickEmoticon = 4;
    line.lineMarkup = markup;
    line.colourName = "blue";
    line.adminFlag = 1;
    return line;
}

// Only op and the target id are set; the target stays empty for room-wide commands such as freeze
// and release.
MtAdminCommand CommandOf(std::int32_t op, const std::string& targetId = "")
{
    MtAdminCommand command;
    command.op = op;
    command.target.id = targetId;
    return command;
}

// The chat line every member receives: the sender as this server knows them, then the ten fields as sent, but
// for the display name and the administrator flag, which are the server's.
Bytes LineAsDelivered(const std::string& id, const std::string& name, bool administrator, const MtChatSend& sent)
{
    HandWire body;
    body.Profile(id, name);
    // The name is written twice, in the profile and in place of the client's displayName;
    // spareInt1 goes through as sent.
    body.Text(name).Text(sent.nickname).Int(sent.nickEmoticon).Text(sent.lineMarkup).Int(sent.spareInt1);
    // The server's administrator flag follows colourName as 1 or 0, then a zero, two empty strings
    // and the tail.
    body.Text(sent.colourName).Int(administrator ? 1 : 0).Int(0).Text("").Text("").Tail();
    return HandWire::Framed(kChatLine, body.bytes);
}

// The tests use kind 1 for an entry and 0 for a departure, with headCount the room's count after
// the change, e.g. 3 members less one leaving gives 2.
Bytes NoticeOf(std::int32_t kind, const std::string& id, const std::string& name, std::int32_t headCount)
{
    HandWire body;
    body.Int(kind).Int(0).Text("").Profile(id, name).Int(headCount).Int(0).Int(0).Text("").Text("").Tail();
    return HandWire::Framed(kMemberNotify, body.bytes);
}

// The target's profile is empty for freeze and release; for a mute it carries the id and name the
// server resolved, not the text the administrator sent.
Bytes CommandAsTold(std::int32_t op, const std::string& id = "", const std::string& name = "")
{
    HandWire body;
    body.Int(op).Profile(id, name).Int(0).Text("").Text("").Tail();
    return HandWire::Framed(kAdminCommand, body.bytes);
}

// Each test gets a fresh store and a running server; members are held in unique_ptrs so a test can
// reset one to make that member leave.
class RoomServerTest : public ::testing::Test {
protected:
    static constexpr const char* kRoom = "MTROOM1";
    static constexpr const char* kOtherRoom = "MTROOM2";

    void SetUp() override
    {
        ASSERT_FALSE(m_dir.Path().empty());
        ASSERT_TRUE(m_store.Open(m_dir.Path() + "/" + obk::Store::kFileName)) << m_store.Error();
        const obk::SessionKeys keys(m_store, obk::ServerClock(""));
        for (const char* user : {"demo", "newbie", "blocked", "leaving"}) {
            // value_or("") turns a failed issue into an empty key, which the next assertion
            // reports by user.
            m_keys[user] = keys.Issue(user).value_or("");
            ASSERT_FALSE(m_keys[user].empty()) << user;
        }
        // Default options; a test that needs others, such as a short login limit, calls Start
        // again.
        Start({});
    }

    void Start(obk::RoomServer::Options options)
    {
        // Stopping first lets a test's own Start replace the server SetUp started.
        m_server.Stop();
        // The administrator is listed in another case than the store's id.
        options.rooms = {{kRoom, {"obkadmin", "Demo"}}, {kOtherRoom, {}}};
        options.capacity = kCapacity;
        // No line comes back into a member's allowance while a test runs: the burst is all there is.
        options.lineRate = {24h, 3};
        // An ASSERT in a helper returns only from the helper; the test is marked failed but its
        // body keeps running.
        ASSERT_TRUE(m_server.Start(options, Identity()));
        ASSERT_GT(m_server.Port(), 0);
    }

    // A fresh ChatIdentity over the fixture's store, so entries are checked against the keys SetUp
    // issued.
    obk::ChatIdentity Identity()
    {
        return obk::ChatIdentity(m_store, obk::SessionKeys(m_store, obk::ServerClock("")));
    }

    // at() throws for any id other than the four users SetUp issues keys to.
    static std::string NameOf(const std::string& user)
    {
        const std::map<std::string, const char*> names = {
            {"demo", "데모청취자"}, {"newbie", "새내기청취자"}, {"blocked", "차단된청취자"}, {"leaving", "떠나는청취자"}};
        return Cp949(names.at(user));
    }

    // text3 holds a value no expected acknowledgement contains; a user with no issued key gets an
    // empty one, since operator[] inserts it.
    MtRoomLoginReq LoginOf(const std::string& user, const std::string& room = kRoom)
    {
        MtRoomLoginReq request;
        request.record.id = user;
        request.record.text3 = "whatever the client says";
        request.record.attempt = 1;
        request.record.sessionKey = m_keys[user];
        request.roomKey = room;
        return request;
    }

    // A connection in the room; its seat goes to *seat when asked for.
    std::unique_ptr<ChatTestClient> Entered(const std::string& user, int* seat = nullptr)
    {
        auto client = std::make_unique<ChatTestClient>(m_server.Port());
        // EXPECT rather than ASSERT, since the helper returns a value; after a failed entry the
        // client is still handed back and the test goes on.
        EXPECT_TRUE(client->Connected());
        MtRoomLoginReq request = LoginOf(user);
        EXPECT_TRUE(client->Send(request));
        MtRoomLoginAck answer;
        EXPECT_TRUE(client->Read(answer)) << user;
        EXPECT_EQ(answer.result, 0) << user;
        if (seat != nullptr) {
            *seat = answer.seat;
        }
        return client;
    }

    TempDir m_dir;
    obk::Store m_store;
    std::map<std::string, std::string> m_keys;
    obk::RoomServer m_server;
};

TEST_F(RoomServerTest, AnEntryIsAnsweredWithItsSeatHeadCountAndTheStoresRecordByteForByte)
{
    // newbie enters first so the answer to demo reports a head count of 2.
    const std::unique_ptr<ChatTestClient> first = Entered("newbie");
    ChatTestClient client(m_server.Port());
    ASSERT_TRUE(client.Connected());
    MtRoomLoginReq request = LoginOf("demo");
    // attempt and unique differ from their defaults so the acknowledgement's echo of them is
    // visible in the bytes.
    request.record.attempt = 5;
    request.record.unique = {1, 2, 3, 4, 5};
    ASSERT_TRUE(client.Send(request));
    const Bytes packet = client.ReadPacket();
    MtRoomLoginAck answer;
    ASSERT_TRUE(ChatPacket::Read(packet.data(), static_cast<int>(packet.size()), answer));
    EXPECT_GE(answer.seat, 1);

    HandWire body;
    // Result 0, the profile from the store rather than from the request, then the attempt and the
    // five unique values echoed.
    body.Int(0).Profile("demo", NameOf("demo")).Int(5).Int(1).Int(2).Int(3).Int(4).Int(5);
    body.Text(m_keys["demo"]).Extra();
    // The seat comes from the parsed answer because the server picks it; the 2 is the head count
    // with newbie already inside.
    body.Int(answer.seat).Text("").Int(2).Text("").Int(0).Int(1).Int(0).Int(0).Text("").Text("").Tail();
    EXPECT_EQ(packet, HandWire::Framed(kLoginAck, body.bytes));
}

TEST_F(RoomServerTest, AnEntryWithoutAValidSessionOrToAnUnknownRoomIsRefusedAndTheConnectionEnds)
{
    struct Case {
        const char* name;
        std::string user;
        std::string key;
        std::string room;
    };
    // A key issued to another member is refused like a made-up one, so keys are bound to their
    // user.
    const Case cases[] = {
        {"a made-up key", "demo", std::string(64, 'a'), kRoom},
        {"another member's key", "demo", m_keys["newbie"], kRoom},
        {"no key", "demo", "", kRoom},
        {"no id", "", m_keys["demo"], kRoom},
        {"an unknown room", "demo", m_keys["demo"], "MTNOSUCH"},
        {"no room", "demo", m_keys["demo"], ""},
    };
    for (const Case& bad : cases) {
        SCOPED_TRACE(bad.name);
        ChatTestClient client(m_server.Port());
        ASSERT_TRUE(client.Connected());
        MtRoomLoginReq request = LoginOf(bad.user, bad.room);
        // Overrides the key LoginOf set, with an empty one in the "no key" case.
        request.record.sessionKey = bad.key;
        ASSERT_TRUE(client.Send(request));
        MtRoomLoginAck answer;
        ASSERT_TRUE(client.Read(answer));
        // Every refusal answers result 1 with seat -1 before the server ends the connection.
        EXPECT_EQ(answer.result, 1);
        EXPECT_EQ(answer.seat, -1);
        EXPECT_TRUE(client.SeesEnd());
    }
}

TEST_F(RoomServerTest, RoomKeysAreMatchedWithoutRegardToCase)
{
    ChatTestClient client(m_server.Port());
    ASSERT_TRUE(client.Connected());
    // "mtRoom1" differs from kRoom only in case.
    MtRoomLoginReq request = LoginOf("demo", "mtRoom1");
    ASSERT_TRUE(client.Send(request));
    MtRoomLoginAck answer;
    ASSERT_TRUE(client.Read(answer));
    EXPECT_EQ(answer.result, 0);
}

TEST_F(RoomServerTest, AFullRoomRefusesWithTwoWhileAnotherRoomStillTakesTheMember)
{
    std::vector<std::unique_ptr<ChatTestClient>> members;
    for (const char* user : {"demo", "newbie", "blocked"}) {
        members.push_back(Entered(user));
    }
    // Drains the entry notices the three members received, so the last check sees only what the
    // refused entry caused.
    for (const auto& member : members) {
        member->Settle();
    }
    ChatTestClient late(m_server.Port());
    ASSERT_TRUE(late.Connected());
    MtRoomLoginReq request = LoginOf("leaving");
    ASSERT_TRUE(late.Send(request));
    MtRoomLoginAck answer;
    ASSERT_TRUE(late.Read(answer));
    // Result 2 marks a full room: kCapacity is three and three members are in.
    EXPECT_EQ(answer.result, 2);
    EXPECT_TRUE(late.SeesEnd());

    ChatTestClient elsewhere(m_server.Port());
    ASSERT_TRUE(elsewhere.Connected());
    MtRoomLoginReq other = LoginOf("leaving", kOtherRoom);
    ASSERT_TRUE(elsewhere.Send(other));
    ASSERT_TRUE(elsewhere.Read(answer));
    EXPECT_EQ(answer.result, 0);
    // Each room keeps its own count: leaving is alone in kOtherRoom.
    EXPECT_EQ(answer.headCount, 1);
    // The refused entry told the full room nothing.
    for (const auto& member : members) {
        EXPECT_TRUE(member->Settle().empty());
    }
}

TEST_F(RoomServerTest, MembersAreToldWhoEntersAndLeavesWithTheHeadCount)
{
    const std::unique_ptr<ChatTestClient> demo = Entered("demo");
    // Not const, so the reset below closes this connection and makes newbie leave.
    auto newbie = Entered("newbie");
    EXPECT_EQ(demo->ReadPacket(), NoticeOf(1, "newbie", NameOf("newbie"), 2));
    const std::unique_ptr<ChatTestClient> blocked = Entered("blocked");
    for (ChatTestClient* member : {demo.get(), newbie.get()}) {
        EXPECT_EQ(member->ReadPacket(), NoticeOf(1, "blocked", NameOf("blocked"), 3));
    }
    // The newcomer is not told of itself.
    EXPECT_TRUE(blocked->Settle().empty());

    // The count other threads read is the one the members were told.
    EXPECT_EQ(m_server.HeadCount(kRoom), 3);

    newbie.reset();
    for (ChatTestClient* member : {demo.get(), blocked.get()}) {
        EXPECT_EQ(member->ReadPacket(), NoticeOf(0, "newbie", NameOf("newbie"), 2));
    }
    EXPECT_EQ(m_server.HeadCount(kRoom), 2);
    // Room lookups ignore case, and an unknown room counts zero like an empty one.
    EXPECT_EQ(m_server.HeadCount("mtroom1"), 2);
    EXPECT_EQ(m_server.HeadCount(kOtherRoom), 0);
    EXPECT_EQ(m_server.HeadCount("MTNOSUCH"), 0);
}

TEST_F(RoomServerTest, ALineGoesToEveryMemberTheSenderIncludedWithTheServersNameFlagAndSeat)
{
    int demoSeat = 0;
    const std::unique_ptr<ChatTestClient> demo = Entered("demo", &demoSeat);
    const std::unique_ptr<ChatTestClient> newbie = Entered("newbie");
    // Drops the notice of newbie's entry so the next packet demo reads is a line.
    demo->ReadPacket();

    struct Case {
        const char* name;
        ChatTestClient* sender;
        std::string id;
        bool administrator;
        std::int32_t headerSeat;
    };
    // Each sender's adminFlag is the opposite of the truth and its header seat is forged or
    // borrowed, so matching the expected bytes shows that name, flag and sender come from the
    // connection alone.
    const Case cases[] = {
        {"a member claiming to administer", newbie.get(), "newbie", false, kForgedSeat},
        {"a member in the administrator's seat", newbie.get(), "newbie", false, demoSeat},
        {"the administrator", demo.get(), "demo", true, demoSeat},
    };
    for (const Case& send : cases) {
        SCOPED_TRACE(send.name);
        MtChatSend line = LineOf(std::string("<b>") + send.name + "</b>");
        line.adminFlag = send.administrator ? 0 : 1;
        ASSERT_TRUE(send.sender->Send(line, send.headerSeat));
        const Bytes expected = LineAsDelivered(send.id, NameOf(send.id), send.administrator, line);
        EXPECT_EQ(demo->ReadPacket(), expected);
        EXPECT_EQ(newbie->ReadPacket(), expected);
    }
}

TEST_F(RoomServerTest, LinesOverTheCapsOrPastTheBurstAreDropped)
{
    const std::unique_ptr<ChatTestClient> newbie = Entered("newbie");
    struct Case {
        const char* name;
        MtChatSend line;
        bool delivered;
    };
    // 4096 bytes of markup is the longest delivered; one byte more is dropped, as is a nickname or
    // a colour name of 65 bytes.
    MtChatSend longest = LineOf(std::string(4096, 'x'));
    MtChatSend tooLong = LineOf(std::string(4097, 'x'));
    MtChatSend longNick = LineOf("hi");
    longNick.nickname = std::string(65, 'n');
    MtChatSend longColour = LineOf("hi");
    longColour.colourName = std::string(65, 'c');
    const Case cases[] = {
        {"markup over 4 KiB", tooLong, false},
        {"a nickname over 64 bytes", longNick, false},
        {"a colour name over 64 bytes", longColour, false},
        {"markup of 4 KiB", longest, true},
    };
    for (Case send : cases) {
        SCOPED_TRACE(send.name);
        ASSERT_TRUE(newbie->Send(send.line, 1));
        const std::vector<Bytes> came = newbie->Settle();
        // The sender receives its own line, so one packet means delivered and none means dropped.
        ASSERT_EQ(came.size(), send.delivered ? 1U : 0U);
    }

    // One line of the burst of three is spent: of five lines at once, two go.
    for (int i = 0; i < 5; ++i) {
        MtChatSend line = LineOf("flood " + std::to_string(i));
        ASSERT_TRUE(newbie->Send(line, 1));
    }
    // The three oversized lines spent nothing, so two of the burst remain: flood 0 and flood 1
    // arrive in order and the other three are dropped, as no allowance returns within a day.
    const std::vector<Bytes> came = newbie->Settle();
    ASSERT_EQ(came.size(), 2U);
    MtChatSend first = LineOf("flood 0");
    MtChatSend second = LineOf("flood 1");
    EXPECT_EQ(came[0], LineAsDelivered("newbie", NameOf("newbie"), false, first));
    EXPECT_EQ(came[1], LineAsDelivered("newbie", NameOf("newbie"), false, second));
}

TEST_F(RoomServerTest, AnAdministratorsFreezeSilencesOthersUntilReleased)
{
    const std::unique_ptr<ChatTestClient> demo = Entered("demo");
    const std::unique_ptr<ChatTestClient> newbie = Entered("newbie");
    demo->ReadPacket();

    MtAdminCommand freeze = CommandOf(MtAdminCommand::enFreeze);
    ASSERT_TRUE(demo->Send(freeze, 1));
    for (ChatTestClient* member : {demo.get(), newbie.get()}) {
        // The freeze goes to every member, the administrator included, with an empty target.
        EXPECT_EQ(member->ReadPacket(), CommandAsTold(MtAdminCommand::enFreeze));
    }
    MtChatSend silenced = LineOf("may I?");
    ASSERT_TRUE(newbie->Send(silenced, 2));
    // Neither side receives anything: a frozen room drops the line without telling the sender.
    EXPECT_TRUE(newbie->Settle().empty());
    EXPECT_TRUE(demo->Settle().empty());

    // A newcomer learns of the freeze from its answer.
    ChatTestClient blocked(m_server.Port());
    MtRoomLoginReq request = LoginOf("blocked");
    ASSERT_TRUE(blocked.Send(request));
    MtRoomLoginAck answer;
    ASSERT_TRUE(blocked.Read(answer));
    EXPECT_EQ(answer.chatAllowed, 0);
    // Drains the notice of blocked's entry from both members.
    demo->ReadPacket();
    newbie->ReadPacket();

    MtChatSend announcement = LineOf("the administrator still speaks");
    // A freeze does not silence an administrator.
    ASSERT_TRUE(demo->Send(announcement, 1));
    const Bytes expected = LineAsDelivered("demo", NameOf("demo"), true, announcement);
    EXPECT_EQ(newbie->ReadPacket(), expected);

    MtAdminCommand release = CommandOf(MtAdminCommand::enRelease);
    ASSERT_TRUE(demo->Send(release, 1));
    EXPECT_EQ(newbie->ReadPacket(), CommandAsTold(MtAdminCommand::enRelease));
    // The very line that was dropped during the freeze now goes through.
    ASSERT_TRUE(newbie->Send(silenced, 2));
    EXPECT_EQ(newbie->ReadPacket(), LineAsDelivered("newbie", NameOf("newbie"), false, silenced));
}

TEST_F(RoomServerTest, CommandsFromMembersWhoDoNotAdministerTheRoomAreDropped)
{
    const std::unique_ptr<ChatTestClient> demo = Entered("demo");
    const std::unique_ptr<ChatTestClient> newbie = Entered("newbie");
    demo->ReadPacket();
    for (const std::int32_t op : {MtAdminCommand::enFreeze, MtAdminCommand::enMute, MtAdminCommand::enRelease}) {
        SCOPED_TRACE(op);
        MtAdminCommand command = CommandOf(op, "demo");
        // The header names the administrator's seat: the connection is what counts.
        ASSERT_TRUE(newbie->Send(command, 1));
        EXPECT_TRUE(newbie->Settle().empty());
        EXPECT_TRUE(demo->Settle().empty());
    }
    // Had the mute of demo taken effect this line would be dropped; a freeze alone would not stop
    // an administrator, so the mute case is the one this checks.
    MtChatSend line = LineOf("not frozen, not muted");
    ASSERT_TRUE(demo->Send(line, 1));
    EXPECT_EQ(demo->ReadPacket(), LineAsDelivered("demo", NameOf("demo"), true, line));
}

TEST_F(RoomServerTest, AMuteSilencesItsTargetAndNamesThemToTheRoom)
{
    const std::unique_ptr<ChatTestClient> demo = Entered("demo");
    const std::unique_ptr<ChatTestClient> newbie = Entered("newbie");
    demo->ReadPacket();

    struct Case {
        const char* name;
        std::string target;
        std::string id;
        bool told;
    };
    // Targets are resolved through the store regardless of case and need not be in the room; an id
    // the store lacks is dropped with no broadcast.
    const Case cases[] = {
        {"a member, in another case", "NEWBIE", "newbie", true},
        {"a listener not in the room", "leaving", "leaving", true},
        {"nobody the service knows", "nobody", "", false},
    };
    for (const Case& mute : cases) {
        SCOPED_TRACE(mute.name);
        MtAdminCommand command = CommandOf(MtAdminCommand::enMute, mute.target);
        ASSERT_TRUE(demo->Send(command, 1));
        const std::vector<Bytes> came = demo->Settle();
        if (mute.told) {
            ASSERT_EQ(came.size(), 1U);
            EXPECT_EQ(came[0], CommandAsTold(MtAdminCommand::enMute, mute.id, NameOf(mute.id)));
            // newbie receives the same bytes the administrator did.
            EXPECT_EQ(newbie->ReadPacket(), came[0]);
        } else {
            EXPECT_TRUE(came.empty());
        }
    }
    MtChatSend muted = LineOf("can you hear me?");
    // newbie, muted by the first case, is silenced: neither side receives the line.
    ASSERT_TRUE(newbie->Send(muted, 2));
    EXPECT_TRUE(newbie->Settle().empty());
    EXPECT_TRUE(demo->Settle().empty());
}

TEST_F(RoomServerTest, TheSameListenerEnteringAgainEndsTheEarlierConnectionQuietly)
{
    const std::unique_ptr<ChatTestClient> demo = Entered("demo");
    const std::unique_ptr<ChatTestClient> earlier = Entered("newbie");
    demo->ReadPacket();
    int seat = 0;
    const std::unique_ptr<ChatTestClient> later = Entered("newbie", &seat);

    // The earlier connection ends with no packet, not even a close.
    EXPECT_TRUE(earlier->ReadPacket().empty());
    EXPECT_TRUE(earlier->SeesEnd());
    // demo sees the departure and then the re-entry, the count going 1 then 2.
    EXPECT_EQ(demo->ReadPacket(), NoticeOf(0, "newbie", NameOf("newbie"), 1));
    EXPECT_EQ(demo->ReadPacket(), NoticeOf(1, "newbie", NameOf("newbie"), 2));
    MtChatSend line = LineOf("back again");
    ASSERT_TRUE(later->Send(line, seat));
    EXPECT_EQ(demo->ReadPacket(), LineAsDelivered("newbie", NameOf("newbie"), false, line));
}

TEST_F(RoomServerTest, HostileInputEndsOnlyItsOwnConnection)
{
    const std::unique_ptr<ChatTestClient> demo = Entered("demo");
    MtRoomLoginReq login = LoginOf("newbie");
    CApiSerial whole;
    ASSERT_TRUE(ChatPacket::Build(whole, login, -1));
    const Bytes loginBytes(whole.GetData(), whole.GetData() + whole.GetSize());
    // The login's bytes past the first 28, reused below as a body under other framings.
    const Bytes body(loginBytes.begin() + 28, loginBytes.end());
    Bytes badCheck = loginBytes;
    // A one-bit change at byte 4 makes the case of a header that does not check.
    badCheck[4] ^= 0x01;
    MtChatSend line = LineOf("hello");
    CApiSerial linePacket;
    ASSERT_TRUE(ChatPacket::Build(linePacket, line, 1));
    const Bytes lineBody(linePacket.GetData() + 28, linePacket.GetData() + linePacket.GetSize());

    struct Case {
        const char* name;
        bool seatedFirst;
        Bytes bytes;
    };
    // Cases with seatedFirst enter as newbie first, so the server must also announce newbie's
    // departure when the hostile input ends the connection.
    const Case cases[] = {
        {"no packet at all", false, Bytes(64, 'G')},
        {"a header that does not check", false, badCheck},
        {"a login cut short", false, HandWire::Framed(1505, Bytes(body.begin(), body.begin() + 20))},
        {"a login whose block runs past its end", false,
         HandWire::Framed(1505, HandWire().Int(2).Int(0).Text("newbie").Int(0).Int(0).Int(0).Int(1).Int(0x7FFFFFFF)
                                    .bytes)},
        {"a line before the login", false, HandWire::Framed(1508, lineBody, 1)},
        {"a packet larger than any line", false, HandWire::Framed(1505, body, -1, 1u << 20)},
        {"a line cut short", true, HandWire::Framed(1508, Bytes(lineBody.begin(), lineBody.begin() + 9), 1)},
        {"a second login", true, loginBytes},
        {"a message of the other link", true, HandWire::Framed(1501, body)},
    };
    for (const Case& hostile : cases) {
        SCOPED_TRACE(hostile.name);
        ChatTestClient client(m_server.Port());
        ASSERT_TRUE(client.Connected());
        if (hostile.seatedFirst) {
            ASSERT_TRUE(client.Send(loginBytes));
            EXPECT_EQ(HandWire::TypeOf(client.ReadPacket()), kLoginAck);
            EXPECT_EQ(demo->ReadPacket(), NoticeOf(1, "newbie", NameOf("newbie"), 2));
        }
        // Send's result is ignored, since the server may close before all bytes are written.
        client.Send(hostile.bytes);
        EXPECT_TRUE(client.SeesEnd());
        if (hostile.seatedFirst) {
            EXPECT_EQ(demo->ReadPacket(), NoticeOf(0, "newbie", NameOf("newbie"), 1));
        }
    }
    // demo's connection outlived every case and can still speak.
    ASSERT_TRUE(demo->Send(line, 1));
    EXPECT_EQ(demo->ReadPacket(), LineAsDelivered("demo", NameOf("demo"), true, line));
}

TEST_F(RoomServerTest, AConnectionThatNeverEntersIsClosed)
{
    obk::RoomServer::Options options;
    // A one-second limit keeps the wait for the close short.
    options.loginLimit = 1s;
    Start(options);
    ChatTestClient silent(m_server.Port());
    ASSERT_TRUE(silent.Connected());
    EXPECT_TRUE(silent.SeesEnd());
}

TEST_F(RoomServerTest, StoppingSaysCloseToEveryConnectionThenEndsIt)
{
    const std::unique_ptr<ChatTestClient> demo = Entered("demo");
    const std::unique_ptr<ChatTestClient> newbie = Entered("newbie");
    ChatTestClient waiting(m_server.Port());
    ASSERT_TRUE(waiting.Connected());
    // The server has taken the waiting connection once a later entry is answered.
    const std::unique_ptr<ChatTestClient> blocked = Entered("blocked");
    // demo was told of two entries and newbie of one, which also shows the server has taken every
    // connection.
    EXPECT_EQ(HandWire::TypeOf(demo->ReadPacket()), kMemberNotify);
    EXPECT_EQ(HandWire::TypeOf(demo->ReadPacket()), kMemberNotify);
    EXPECT_EQ(HandWire::TypeOf(newbie->ReadPacket()), kMemberNotify);
    EXPECT_EQ(m_server.HeadCount(kRoom), 3);
    m_server.Stop();
    // After Stop the port reads 0 and every room's head count 0.
    EXPECT_EQ(m_server.Port(), 0);
    EXPECT_EQ(m_server.HeadCount(kRoom), 0);
    // Members leaving at the shutdown are not announced to one another.
    for (ChatTestClient* client : {demo.get(), newbie.get(), blocked.get(), &waiting}) {
        // Each connection, the one that never entered included, gets only a kClose packet, with no
        // member notice before it.
        EXPECT_EQ(client->ReadPacket(), HandWire::Framed(kClose, HandWire().Int(0).Tail().bytes));
        EXPECT_TRUE(client->SeesEnd());
    }
}

// The rooms as the served room list places them: key → port.
std::map<std::string, int> ListedRooms(const DescriptorClient& client)
{
    std::map<std::string, int> rooms;
    const httplib::Result answer = client.Get(client.Address("mtalk.channelurl"));
    for (const std::string& line : DescriptorClient::Lines(answer).value_or(std::vector<std::string>())) {
        const std::vector<std::string> fields =
            obk::test::AnswerLines::Fields(line).value_or(std::vector<std::string>());
        // Lines without exactly five fields are skipped; field 0 is the room key, field 3 the host
        // and field 4 the port.
        if (fields.size() == 5) {
            EXPECT_EQ(fields[3], "127.0.0.1") << line;
            rooms[fields[0]] = std::stoi(fields[4]);
        }
    }
    return rooms;
}

std::string SessionOf(const DescriptorClient& client, const std::string& user, const std::string& password)
{
    // Logs in through the web login form; the key is the last answer line after its 14-character
    // prefix "tonlet.otpkey=".
    const httplib::Result answer = client.PostForm(client.Address("loginurl"), "uid=" + user + "&pwd=" + password);
    const std::optional<std::vector<std::string>> lines = DescriptorClient::Lines(answer);
    if (!lines || lines->empty() || lines->back().rfind("tonlet.otpkey=", 0) != 0) {
        // Any other answer fails the test and yields an empty key, which the later entries then
        // see refused.
        ADD_FAILURE() << "no web login for " << user;
        return "";
    }
    return lines->back().substr(14);
}

// Enters a room on a fresh connection and returns the result code, or -1 when sending or reading
// fails.
std::int32_t EntryResult(int port, const std::string& user, const std::string& key, const std::string& room)
{
    ChatTestClient client(port);
    MtRoomLoginReq request;
    request.record.id = user;
    request.record.sessionKey = key;
    request.roomKey = room;
    MtRoomLoginAck answer;
    return client.Send(request) && client.Read(answer) ? answer.result : -1;
}

TEST(RoomServersOfTheService, TheRoomListNamesTheBoundPortOfTheServerHoldingEachRoom)
{
    TempDir dir;
    obk::ServiceConfig config;
    config.dataDir = dir.Path() + "/data";
    config.httpPort = 0;
    config.httpsPort = 0;
    // Ports of 0 let each server bind any free port; RoomPorts reports the ones bound.
    config.roomPorts = {0, 0};
    obk::ObkService service;
    ASSERT_TRUE(service.Start(config)) << service.Error();
    const std::vector<int> ports = service.RoomPorts();
    ASSERT_EQ(ports.size(), 2U);
    ASSERT_NE(ports[0], ports[1]);
    const DescriptorClient client(service);
    const std::map<std::string, int> rooms = ListedRooms(client);
    // More than two rooms over two ports, so at least one port holds several.
    ASSERT_GT(rooms.size(), 2U);
    const std::string key = SessionOf(client, "demo", "demo1234");

    std::map<int, int> roomsOnPort;
    for (const auto& [room, port] : rooms) {
        SCOPED_TRACE(room);
        ++roomsOnPort[port];
        const int otherPort = port == ports[0] ? ports[1] : ports[0];
        // Each room is entered on its listed port and refused with 1 on the other, where it is
        // unknown.
        EXPECT_EQ(EntryResult(port, "demo", key, room), 0);
        EXPECT_EQ(EntryResult(otherPort, "demo", key, room), 1);
    }
    // Both servers hold at least one room.
    EXPECT_EQ(roomsOnPort.size(), 2U);
}

TEST(RoomServersOfTheService, TheAdministratorsTheListNamesAreTheRoomsAdministrators)
{
    TempDir dir;
    obk::ServiceConfig config;
    config.dataDir = dir.Path() + "/data";
    config.httpPort = 0;
    config.httpsPort = 0;
    obk::ObkService service;
    ASSERT_TRUE(service.Start(config)) << service.Error();
    const DescriptorClient client(service);
    const std::map<std::string, int> rooms = ListedRooms(client);
    const std::string key = SessionOf(client, "demo", "demo1234");

    std::map<std::string, bool> administers;
    const httplib::Result answer = client.Get(client.Address("mtalk.adminlisturl"));
    for (const std::string& line : DescriptorClient::Lines(answer).value_or(std::vector<std::string>())) {
        const std::vector<std::string> fields =
            obk::test::AnswerLines::Fields(line).value_or(std::vector<std::string>());
        ASSERT_GE(fields.size(), 3U);
        // Fields from index 3 on are taken as the ids of the room's administrators.
        administers[fields[0]] = std::find(fields.begin() + 3, fields.end(), "demo") != fields.end();
    }
    ASSERT_EQ(administers.size(), rooms.size());
    for (const auto& [room, port] : rooms) {
        SCOPED_TRACE(room);
        ChatTestClient demo(port);
        MtRoomLoginReq request;
        request.record.id = "demo";
        request.record.sessionKey = key;
        request.roomKey = room;
        MtRoomLoginAck entered;
        ASSERT_TRUE(demo.Send(request) && demo.Read(entered));
        MtAdminCommand freeze = CommandOf(MtAdminCommand::enFreeze);
        ASSERT_TRUE(demo.Send(freeze, entered.seat));
        // Only an administrator's freeze is echoed back, so one packet means demo administers the
        // room and none means it does not.
        EXPECT_EQ(demo.Settle().size(), administers[room] ? 1U : 0U);
    }
}

TEST(RoomServersOfTheService, TheChatServersRunAloneWithTheirRoomsAndSayCloseWhenStopped)
{
    TempDir dir;
    const std::string data = dir.Path() + "/data";
    std::string key;
    {
        obk::DataFolder folder;
        obk::Store store;
        ASSERT_TRUE(folder.Prepare(data) && store.Open(folder.File(obk::Store::kFileName)));
        key = obk::SessionKeys(store, obk::ServerClock("")).Issue("demo").value_or("");
    }
    ChildProcess alone;
    // Port 0 for each listener lets the child pick; it prints each bound address before "ready".
    ASSERT_TRUE(alone.Start(OBK_SERVICE_EXECUTABLE, {"--chat-only", "--data", data, "--chat-port", "0",
                                                     "--room-port", "0,0", "--headcount-port", "0"}));
    std::vector<int> roomPorts;
    int headCountPort = 0;
    std::optional<std::string> line;
    // Reading stops at "ready" or after six lines, each waited for up to 60 seconds.
    for (int i = 0; i < 6 && line != "ready"; ++i) {
        line = alone.ReadLine(60s);
        ASSERT_TRUE(line);
        if (line->rfind("room 127.0.0.1:", 0) == 0) {
            roomPorts.push_back(std::stoi(line->substr(15)));
        } else if (line->rfind("headcount 127.0.0.1:", 0) == 0) {
            headCountPort = std::stoi(line->substr(20));
        }
    }
    ASSERT_EQ(line, "ready");
    ASSERT_EQ(roomPorts.size(), 2U);
    ASSERT_GT(headCountPort, 0);

    ChatTestClient client(roomPorts[0]);
    MtRoomLoginReq request;
    request.record.id = "demo";
    request.record.sessionKey = key;
    // The first room ChatRoomPlan::Rooms(2) lays out is expected on the first room port.
    request.roomKey = obk::ChatRoomPlan::Rooms(2).at(0).key;
    MtRoomLoginAck answer;
    ASSERT_TRUE(client.Send(request) && client.Read(answer));
    EXPECT_EQ(answer.result, 0);
    // The head-count list runs beside them.
    httplib::Client headCounts("127.0.0.1", headCountPort);
    const httplib::Result list = headCounts.Get("/tonlet/mancount.txt");
    const std::vector<std::string> lines = DescriptorClient::Lines(list).value_or(std::vector<std::string>());
    ASSERT_FALSE(lines.empty());
    // The room just entered heads the list with a count of 1.
    EXPECT_EQ(lines[0].rfind(request.roomKey + ";1;", 0), 0U) << lines[0];

    // SIGTERM must make the child send kClose to the member, end the connection and exit with
    // status 0.
    ASSERT_TRUE(alone.Signal(SIGTERM));
    EXPECT_EQ(HandWire::TypeOf(client.ReadPacket()), kClose);
    EXPECT_TRUE(client.SeesEnd());
    const std::optional<int> status = alone.Wait(60s);
    ASSERT_TRUE(status);
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0);
}

}  // namespace
