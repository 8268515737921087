/*
 * Tests how chat message bodies are read from bytes, using recorded wire vectors and bytes built
 * by HandEncoder. Each test builds or cuts a body and reads it through ChatPacket into a
 * ChatMessage made from the packet's type. It then checks the return value, WasTruncated and the
 * fields left behind. Several tests write the read message back through CApiSerial and compare the
 * bytes with the input, showing that reading and writing share one layout. Tests that feed broken
 * input hold an AssertCapture for their whole length.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Lib/chat/ChatPacket.h"
#include "Lib/chat/ChatWire.h"
#include "Lib/chat/MtChatSend.h"
#include "Lib/chat/MtClose.h"
#include "Lib/chat/MtFriendAdded.h"
#include "Lib/chat/MtKiwiArrived.h"
#include "Lib/chat/MtLoginAck.h"
#include "Lib/chat/MtLoginReq.h"
#include "Lib/chat/MtMemoArrived.h"
#include "Lib/chat/MtNotifyEnvelope.h"
#include "Lib/chat/MtRoomInvite.h"
#include "Lib/chat/MtRoomLoginAck.h"
#include "Lib/chat/UserRecordBase.h"
#include "Lib/common/CApiSockHead.h"
#include "Lib/util/CApiSerial.h"
#include "tests/Lib/chat/HandEncoder.h"
#include "tests/Lib/util/AssertCapture.h"
#include "tests/vectors/WireVectors.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Vectors that are cut and extended; each must name an id ChatMessage::Create knows, since the
// tests assert a non-null message.
const char* const kVectors[] = {
    "chat.MtLoginReq",   "chat.MtLoginAck",      "chat.MtReloginReq",     "chat.MtRoomLoginReq",
    "chat.MtRoomLoginAck", "chat.MtClose",       "chat.MtChatSend",       "chat.MtChatLine",
    "chat.MtMemberNotify", "chat.MtAdminCommand", "chat.MtDuplicateLogin", "chat.MtNotifyEnvelope",
};

// The body is the recorded packet with its CApiSockHead header skipped, so a vector shorter than
// enHeadSize would make an invalid range.
Bytes BodyOf(const char* vector)
{
    const Bytes& packet = WireVector(vector);
    return {packet.begin() + CApiSockHead::enHeadSize, packet.end()};
}

// A fresh message of the type named in the packet's header; null when Create does not know that
// id.
std::unique_ptr<ChatMessage> MessageOf(const char* vector)
{
    const Bytes& packet = WireVector(vector);
    return ChatMessage::Create(ChatPacket::TypeOf(packet.data(), static_cast<int>(packet.size())));
}

// Reads the body alone, with no header in front; the size is passed as int.
bool ReadBody(const Bytes& body, ChatMessage& message)
{
    return ChatPacket::ReadBody(body.data(), static_cast<int>(body.size()), message);
}

}  // namespace

// Every prefix, from empty to one byte short, must fail and mark the message truncated. The same
// message object is reused throughout, so the final full read must also clear the flag, which
// shows that each read resets that state. A body of n bytes gives n failing reads and one that
// succeeds.
TEST(ChatReaders, EveryCutOfEveryBodyReadsAsTruncatedWithoutHarm)
{
    AssertCapture asserts;
    for (const char* vector : kVectors) {
        SCOPED_TRACE(vector);
        const Bytes body = BodyOf(vector);
        auto message = MessageOf(vector);
        ASSERT_NE(message, nullptr);
        for (size_t length = 0; length < body.size(); ++length) {
            // length stops at size - 1, so the whole body is never one of the cuts.
            const Bytes cut(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(length));
            EXPECT_FALSE(ReadBody(cut, *message)) << length;
            EXPECT_TRUE(message->WasTruncated());
        }
        EXPECT_TRUE(ReadBody(body, *message));
        EXPECT_FALSE(message->WasTruncated());
    }
}

TEST(ChatReaders, FieldsAfterTheCutKeepTheirResetValues)
{
    AssertCapture asserts;
    // The chat line cut inside its markup: the fields before it are read, the markup and everything after it are
    // the values of a fresh message.
    const Bytes line = BodyOf("chat.MtChatSend");
    // The body is searched as text for these two bytes; cutting at markupAt + 3 keeps them and one
    // byte more, so the reader stops inside the markup.
    const auto markupAt = std::string(line.begin(), line.end()).find("\xBE\xC8");
    ASSERT_NE(markupAt, std::string::npos);
    MtChatSend send;
    // Values set before the read, which the failed read must overwrite rather than leave in place.
    send.lineMarkup = "left over";
    send.adminFlag = 1;
    EXPECT_FALSE(ReadBody(Bytes(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(markupAt + 3)), send));
    // nickEmoticon lies before the cut and is read from the vector; every field after it holds a
    // fresh message's value, such as spareInt1 -1.
    EXPECT_EQ(send.nickEmoticon, 4);
    EXPECT_EQ(send.lineMarkup, "");
    EXPECT_EQ(send.spareInt1, -1);
    EXPECT_EQ(send.colourName, "");
    EXPECT_EQ(send.adminFlag, 0);

    // Answers that stop early never read as accepted, and the room answer keeps the client out of the room.
    MtLoginAck login;
    // An empty body leaves result at -1, so an answer that stops before its result never reads as
    // 0.
    EXPECT_FALSE(ReadBody({}, login));
    EXPECT_EQ(login.result, -1);
    const Bytes room = BodyOf("chat.MtRoomLoginAck");
    MtRoomLoginAck answer;
    // Six bytes do not complete the record, so its id and every later field keep their reset
    // values: text1 "CHAT", seat -1 and chatAllowed 1.
    EXPECT_FALSE(ReadBody(Bytes(room.begin(), room.begin() + 6), answer));
    EXPECT_EQ(answer.result, 0);
    EXPECT_EQ(answer.record.id, "");
    EXPECT_EQ(answer.record.text1, "CHAT");
    EXPECT_EQ(answer.seat, -1);
    EXPECT_EQ(answer.chatAllowed, 1);
}

// Five stray bytes after each body must still read successfully. Writing both messages back must
// then give identical bytes, so nothing after the last field reaches any field.
TEST(ChatReaders, TrailingBytesAreHarmless)
{
    for (const char* vector : kVectors) {
        SCOPED_TRACE(vector);
        Bytes body = BodyOf(vector);
        auto plain = MessageOf(vector);
        ASSERT_TRUE(ReadBody(body, *plain));
        body.insert(body.end(), {0xFF, 0x00, 0x12, 0x34, 0x56});
        auto extended = MessageOf(vector);
        EXPECT_TRUE(ReadBody(body, *extended));
        CApiSerial first;
        CApiSerial second;
        first.WriteObj(*plain);
        second.WriteObj(*extended);
        EXPECT_EQ(Bytes(first.GetData(), first.GetData() + first.GetSize()),
                  Bytes(second.GetData(), second.GetData() + second.GetSize()));
    }
}

// Ids up to 31 bytes pass through unchanged. Longer ids are written as an empty string, and on
// reading they come out empty while the stream position stays right.
TEST(ChatReaders, AnIdOfMoreThan31BytesIsWrittenAndReadAsEmpty)
{
    struct Case {
        size_t length;
        bool kept;
    };
    for (const Case c : {Case{0, true}, Case{31, true}, Case{32, false}, Case{200, false}}) {
        SCOPED_TRACE(c.length);
        const std::string id(c.length, 'k');
        const std::string expected = c.kept ? id : "";
        UserRecordBase written;
        written.id = id;
        CApiSerial serial;
        serial.WriteObj(written);
        // The written bytes are read as a C string, so only the text up to the first zero byte is
        // compared; for a length of 0 the expected text is "".
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(serial.GetData())), expected);

        HandEncoder hand;
        // The ints 1, 2 and 3 follow the id, and 3 is expected back below, so the reader must step
        // over all 200 id bytes to reach it.
        hand.Str(id).I32(1).I32(2).I32(3).Extra();
        CApiSerial received;
        received.SetBuffer(hand.Get().data(), static_cast<int>(hand.Get().size()));
        received.Rewind();
        UserRecordBase read;
        read.id = "before";
        received.ReadObj(read);
        EXPECT_FALSE(received.IsError());
        EXPECT_EQ(read.id, expected);
        EXPECT_EQ(read.c, 3) << "the fields after the id are still read";
    }
}

// Each case puts one bad count into a login answer. The read must fail yet keep what came before
// it (result 0, session key "abc") and only fully read servers. A count of 500 with one entry sent
// keeps that entry. Counts above enMaxServers, huge or negative keep none, so the server count is
// checked before any entry is read.
TEST(ChatReaders, HostileCountsEndTheReadAtOnce)
{
    AssertCapture asserts;
    constexpr std::uint32_t kZero[5] = {0, 0, 0, 0, 0};
    struct Case {
        const char* what;
        std::int32_t servers;
        std::int32_t proxies;
        std::int32_t pairs;
        size_t serversRead;
    };
    const Case cases[] = {
        {"server count beyond the cap", ChatWire::enMaxServers + 1, 0, 0, 0},
        {"huge server count", 0x7FFFFFFF, 0, 0, 0},
        {"negative server count", -1, 0, 0, 0},
        {"server count beyond the entries sent", 500, 0, 0, 1},
        {"huge proxy count", 1, 0x7FFFFFFF, 0, 0},
        {"negative key/value count", 1, 0, -5, 1},
        {"huge key/value count", 1, 0, 0x7FFFFFFF, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HandEncoder hand;
        // Result, the member record, and then the server count under test.
        hand.I32(0).Record("user1", "Kim", 1, kZero, "abc").I32(c.servers);
        // One entry follows, whatever the count says.
        hand.Str("srv").I32(1).I32(2).Str("127.0.0.1").I32(22220).Str("").Str("").Extra().I32(0).I32(c.proxies);
        // The fields after the server list, ending with the key/value count; a bad count here
        // still leaves the one server that was read.
        hand.I32(0).I32(0).Str("").Str("").I32(c.pairs).Extra();
        MtLoginAck ack;
        EXPECT_FALSE(ReadBody(hand.Get(), ack));
        EXPECT_EQ(ack.result, 0);
        EXPECT_EQ(ack.record.sessionKey, "abc");
        EXPECT_EQ(ack.servers.size(), c.serversRead);
    }
}

TEST(ChatReaders, TheServerListReadsEveryEntryWithItsProxies)
{
    constexpr std::uint32_t kZero[5] = {0, 0, 0, 0, 0};
    HandEncoder hand;
    hand.I32(0).Record("user1", "Kim", 1, kZero, "abc").I32(2);
    hand.Str("one").I32(1).I32(7).Str("127.0.0.1").I32(22220).Str("d").Str("").Extra().I32(3).I32(1).Str("10.0.0.1").I32(80);
    hand.Str("two").I32(2).I32(7).Str("127.0.0.2").I32(22221).Str("").Str("").Extra().I32(0).I32(0);
    hand.I32(0).I32(0).Str("").Str("").Tail();
    MtLoginAck ack;
    ASSERT_TRUE(ReadBody(hand.Get(), ack));
    ASSERT_EQ(ack.servers.size(), 2u);
    EXPECT_EQ(ack.servers[0].srvName, "one");
    EXPECT_EQ(ack.servers[0].port, 22220);
    EXPECT_EQ(ack.servers[0].data, "d");
    EXPECT_EQ(ack.servers[0].refCount, 3);
    ASSERT_EQ(ack.servers[0].proxyAr.size(), 1u);
    EXPECT_EQ(ack.servers[0].proxyAr[0].first, "10.0.0.1");
    EXPECT_EQ(ack.servers[0].proxyAr[0].second, 80);
    EXPECT_EQ(ack.servers[1].ip, "127.0.0.2");
    EXPECT_TRUE(ack.servers[1].proxyAr.empty());
    CApiSerial again;
    again.WriteObj(ack);
    EXPECT_EQ(Bytes(again.GetData(), again.GetData() + again.GetSize()), hand.Get());
}

// Each push is wrapped, built into a full packet with no seat, and read back. The envelope's inner
// must equal the push's own body: its strings followed by an int 0. The kiwi push has six strings,
// the memo five, and the invite and friend pushes eight each.
TEST(ChatReaders, TheEnvelopeCarriesEachPushAndDecodesItById)
{
    struct Case {
        std::unique_ptr<ChatMessage> push;
        std::vector<std::string> strings;
    };
    auto kiwi = std::make_unique<MtKiwiArrived>();
    kiwi->strings[1] = "2";
    auto memo = std::make_unique<MtMemoArrived>();
    memo->strings[1] = "7";
    auto invite = std::make_unique<MtRoomInvite>();
    invite->strings[0] = "PRG001";
    invite->strings[1] = "lee";
    auto friendAdded = std::make_unique<MtFriendAdded>();
    friendAdded->strings[0] = "PRG002";
    friendAdded->strings[1] = "park";
    Case cases[] = {
        {std::move(kiwi), {"", "2", "", "", "", ""}},
        {std::move(memo), {"", "7", "", "", ""}},
        {std::move(invite), {"PRG001", "lee", "", "", "", "", "", ""}},
        {std::move(friendAdded), {"PRG002", "park", "", "", "", "", "", ""}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.push->Id());
        MtNotifyEnvelope sent;
        sent.Wrap(*c.push);
        CApiSerial packet;
        ASSERT_TRUE(ChatPacket::Build(packet, sent, ChatPacket::kNoSeat));
        MtNotifyEnvelope received;
        ASSERT_TRUE(ChatPacket::Read(packet, received));
        EXPECT_EQ(received.innerId, c.push->Id());
        HandEncoder hand;
        for (const auto& text : c.strings) {
            hand.Str(text);
        }
        hand.I32(0).Tail();
        // inner keeps the raw body bytes in a std::string, so it is compared with the hand-made
        // bytes as a string.
        EXPECT_EQ(received.inner, std::string(hand.Get().begin(), hand.Get().end()));
        auto inner = received.DecodeInner();
        ASSERT_NE(inner, nullptr);
        EXPECT_EQ(inner->Id(), c.push->Id());
        EXPECT_FALSE(inner->WasTruncated());
        CApiSerial again;
        again.WriteObj(*inner);
        EXPECT_EQ(Bytes(again.GetData(), again.GetData() + again.GetSize()), hand.Get());
    }
}

// A wrapped memo must not read into a kiwi message and must leave it untouched. Ids that
// DecodeInner does not accept give null. An inner body cut to two bytes still decodes as a memo,
// marked truncated and with its strings reset.
TEST(ChatReaders, TheEnvelopeIgnoresUnknownOrMismatchedInnerMessages)
{
    AssertCapture asserts;
    MtNotifyEnvelope envelope;
    MtMemoArrived memo;
    memo.strings[1] = "3";
    envelope.Wrap(memo);

    MtKiwiArrived kiwi;
    kiwi.strings[1] = "untouched";
    EXPECT_FALSE(envelope.ReadInner(kiwi));
    EXPECT_EQ(kiwi.strings[1], "untouched");

    // 1501 and 1600 are ids Create makes (see EveryKnownIdMakesItsMessage), yet DecodeInner gives
    // null for them, so it accepts fewer ids than Create.
    for (const std::int32_t id : {0, 1501, 1600, 1610, 1615}) {
        envelope.innerId = id;
        EXPECT_EQ(envelope.DecodeInner(), nullptr) << id;
    }

    envelope.innerId = MtMemoArrived::kId;
    envelope.inner.resize(2);
    auto cut = envelope.DecodeInner();
    ASSERT_NE(cut, nullptr);
    EXPECT_TRUE(cut->WasTruncated());
    EXPECT_EQ(static_cast<MtMemoArrived&>(*cut).strings[1], "");
}

// A login request read into a close message fails and leaves spareInt1 at 9. A packet one byte
// shorter than the header gives -1 for both type and user, null from Decode and false from Read.
TEST(ChatReaders, PacketsOfAnotherTypeOrTooShortAreNotRead)
{
    const Bytes& login = WireVector("chat.MtLoginReq");
    MtClose close;
    close.spareInt1 = 9;
    EXPECT_FALSE(ChatPacket::Read(login.data(), static_cast<int>(login.size()), close));
    EXPECT_EQ(close.spareInt1, 9);

    const Bytes shortPacket(login.begin(), login.begin() + CApiSockHead::enHeadSize - 1);
    EXPECT_EQ(ChatPacket::TypeOf(shortPacket.data(), static_cast<int>(shortPacket.size())), -1);
    EXPECT_EQ(ChatPacket::UserOf(shortPacket.data(), static_cast<int>(shortPacket.size())), -1);
    EXPECT_EQ(ChatPacket::Decode(shortPacket.data(), static_cast<int>(shortPacket.size())), nullptr);
    MtLoginReq request;
    EXPECT_FALSE(ChatPacket::Read(shortPacket.data(), static_cast<int>(shortPacket.size()), request));

    // A header-only ping packet decodes to no chat message.
    const Bytes ping = WireVector("packet.ping.header");
    EXPECT_EQ(ChatPacket::Decode(ping.data(), static_cast<int>(ping.size())), nullptr);
}

TEST(ChatReaders, EveryKnownIdMakesItsMessage)
{
    // The known ids form the runs 1501–1510, 1516–1518, 1600 and 1611–1614; the ids in the second
    // list sit just outside these runs or far from them.
    for (const std::int32_t id :
         {1501, 1502, 1503, 1504, 1505, 1506, 1507, 1508, 1509, 1510, 1516, 1517, 1518, 1600, 1611, 1612, 1613, 1614}) {
        auto message = ChatMessage::Create(id);
        ASSERT_NE(message, nullptr) << id;
        EXPECT_EQ(message->Id(), id);
    }
    for (const std::int32_t id : {-1, 0, 1500, 1511, 1515, 1519, 1601, 1615, 0xFFFE}) {
        EXPECT_EQ(ChatMessage::Create(id), nullptr) << id;
    }
}

// The unique token is five int32 values shown as 40 hex digits, eight per value, and a new record
// shows all zeros. Lowercase input is accepted and returned in upper case. For example, "89abcdef"
// becomes unique[1] = 0x89ABCDEF and "ffffffff" becomes -1. Empty, short, 41-digit or non-hex text
// is refused and keeps the earlier value.
TEST(ChatReaders, TheUniqueTokenHasItsFortyDigitText)
{
    UserRecord record;
    EXPECT_EQ(record.UniqueText(), std::string(40, '0'));
    ASSERT_TRUE(record.SetUniqueText("0123456789abcdefDEADBEEF00000001ffffffff"));
    EXPECT_EQ(record.unique[1], static_cast<std::int32_t>(0x89ABCDEF));
    EXPECT_EQ(record.unique[4], -1);
    EXPECT_EQ(record.UniqueText(), "0123456789ABCDEFDEADBEEF00000001FFFFFFFF");
    for (const char* bad : {"", "0123", "0123456789ABCDEFDEADBEEF00000001FFFFFFFF0", "0123456789ABCDEFDEADBEEF00000001FFFFFFFG"}) {
        EXPECT_FALSE(record.SetUniqueText(bad)) << bad;
        EXPECT_EQ(record.UniqueText(), "0123456789ABCDEFDEADBEEF00000001FFFFFFFF");
    }
}
