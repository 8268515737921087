/*
 * Checks each chat message against a stored wire vector in three ways. The first is the bytes
 * HandEncoder writes field by field and wraps in its own header. The second is the bytes
 * ChatPacket::Build writes for a message set up in code. The third is the message
 * ChatPacket::Decode reads back from the vector. Cases() pairs each vector name with the header's
 * user number, the hand-written body, a factory for the message and a checker that casts the
 * decoded message to its type. The round-trip test also rebuilds each decoded message, so a field
 * the decoder drops or alters changes the bytes, and a first test confirms HandEncoder::Packet
 * alone reproduces two header vectors.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Lib/chat/ChatPacket.h"
#include "Lib/chat/MtAdminCommand.h"
#include "Lib/chat/MtChatLine.h"
#include "Lib/chat/MtChatSend.h"
#include "Lib/chat/MtClose.h"
#include "Lib/chat/MtDuplicateLogin.h"
#include "Lib/chat/MtLoginAck.h"
#include "Lib/chat/MtLoginReq.h"
#include "Lib/chat/MtMemberNotify.h"
#include "Lib/chat/MtMemoArrived.h"
#include "Lib/chat/MtNotifyEnvelope.h"
#include "Lib/chat/MtReloginReq.h"
#include "Lib/chat/MtRoomLoginAck.h"
#include "Lib/chat/MtRoomLoginReq.h"
#include "Lib/util/CApiSerial.h"
#include "tests/Lib/chat/HandEncoder.h"
#include "tests/vectors/WireVectors.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// CP949: 김민수, 민수, 안녕하세요, 이영희.
const std::string kKimMinsu = "\xB1\xE8\xB9\xCE\xBC\xF6";
const std::string kMinsu = "\xB9\xCE\xBC\xF6";
const std::string kHello = "\xBE\xC8\xB3\xE7\xC7\xCF\xBC\xBC\xBF\xE4";
const std::string kLeeYounghee = "\xC0\xCC\xBF\xB5\xC8\xF1";

// Words written for a record that has no unique text set.
constexpr std::uint32_t kNoUnique[5] = {0, 0, 0, 0, 0};
constexpr std::uint32_t kUnique[5] = {0x01234567, 0x89ABCDEF, 0xDEADBEEF, 0x00000001, 0xFFFFFFFF};
// The five words of kUnique as eight upper-case hex digits each, in order, 40 characters in all;
// SetUniqueText must accept this form.
constexpr char kUniqueText[] = "0123456789ABCDEFDEADBEEF00000001FFFFFFFF";

// Sets only the fields the cases vary; text1, text2 and the extras are left as the record starts
// out, and the built bytes only match the vectors if those start as CHAT, NICK and an extra
// numbered 1 with an empty block.
void FillRecord(UserRecord& record, std::int32_t attempt, bool withUnique)
{
    record.id = "user1";
    record.text3 = "Kim";
    record.attempt = attempt;
    record.sessionKey = "abc";
    if (withUnique) {
        ASSERT_TRUE(record.SetUniqueText(kUniqueText));
    }
}

// Covers the fields FillRecord sets plus the values the hand encoder writes for the ones it leaves
// alone.
void ExpectRecord(const UserRecord& record, std::int32_t attempt, const std::string& unique)
{
    EXPECT_EQ(record.id, "user1");
    EXPECT_EQ(record.text1, "CHAT");
    EXPECT_EQ(record.text2, "NICK");
    EXPECT_EQ(record.text3, "Kim");
    EXPECT_EQ(record.attempt, attempt);
    EXPECT_EQ(record.UniqueText(), unique);
    EXPECT_EQ(record.sessionKey, "abc");
    EXPECT_EQ(record.extra.number, 1);
    EXPECT_EQ(record.extra3.block, "");
}

// spareInt1 and adminFlag are not set here; ExpectLine expects -1 and 0 for them, so both come
// from the message's starting values.
void FillLine(MtChatSend& line)
{
    line.displayName = kKimMinsu;
    line.nickname = kMinsu;
    line.nickEmoticon = 4;
    line.lineMarkup = kHello;
    line.colourName = "#FF0000";
}

void ExpectLine(const MtChatSend& line)
{
    EXPECT_EQ(line.displayName, kKimMinsu);
    EXPECT_EQ(line.nickname, kMinsu);
    EXPECT_EQ(line.nickEmoticon, 4);
    EXPECT_EQ(line.lineMarkup, kHello);
    EXPECT_EQ(line.spareInt1, -1);
    EXPECT_EQ(line.colourName, "#FF0000");
    EXPECT_EQ(line.adminFlag, 0);
}

// Appends the chat line in wire order: display name, nickname, emoticon 4, markup, -1, colour, 0,
// then a further 0 and two empty texts. Taken and returned by value so a caller can write a sender
// profile first and the line after it.
HandEncoder HandLine(HandEncoder hand)
{
    hand.Str(kKimMinsu).Str(kMinsu).I32(4).Str(kHello).I32(-1).Str("#FF0000").I32(0).I32(0).Str("").Str("");
    return hand;
}

// One row of the vector table; user is the number carried in the packet header, -1 in most rows
// and 3 for MtChatSend and MtAdminCommand.
struct VectorCase {
    const char* vector;
    std::int32_t user;
    // The body and tail as the hand encoder writes them.
    Bytes hand;
    // The message with its fields set as in the vector.
    std::function<std::unique_ptr<ChatMessage>()> make;
    std::function<void(const ChatMessage&)> expect;
};

// Adapts a typed checker to a decoded ChatMessage; ASSERT_EQ on the id ends the lambda before the
// static_cast when the decoder produced another type, so the cast only runs on a matching message.
template <typename T>
std::function<void(const ChatMessage&)> As(std::function<void(const T&)> check)
{
    return [check](const ChatMessage& message) {
        ASSERT_EQ(message.Id(), T::kId);
        check(static_cast<const T&>(message));
    };
}

std::vector<VectorCase> Cases()
{
    // The inner memo body, built once so the envelope's hand bytes and its checker compare against
    // the same bytes; only the second text is set, to "3".
    HandEncoder memo;
    memo.Str("").Str("3").Str("").Str("").Str("").I32(0).Tail();
    return {
        {"chat.MtLoginReq", -1,
         HandEncoder().I32(2).Record("user1", "Kim", 1, kNoUnique, "abc").Str("").I32(0).I32(0).Str("").Str("").Tail().Get(),
         [] {
             auto m = std::make_unique<MtLoginReq>();
             FillRecord(m->record, 1, false);
             return m;
         },
         As<MtLoginReq>([](const MtLoginReq& m) {
             // kind is never set in the factory; the 2 is the message's starting value and matches
             // the first int of the hand bytes.
             EXPECT_EQ(m.kind, 2);
             // No unique text was set, so the all-zero words come back as forty '0' characters.
             ExpectRecord(m.record, 1, std::string(40, '0'));
         })},
        {"chat.MtLoginAck", -1,
         HandEncoder().I32(0).Record("user1", "Kim", 2, kUnique, "abc").I32(0).I32(0).I32(0).Str("").Str("").Tail().Get(),
         [] {
             auto m = std::make_unique<MtLoginAck>();
             m->result = 0;
             FillRecord(m->record, 2, true);
             return m;
         },
         As<MtLoginAck>([](const MtLoginAck& m) {
             EXPECT_EQ(m.result, 0);
             ExpectRecord(m.record, 2, kUniqueText);
             EXPECT_TRUE(m.servers.empty());
         })},
        {"chat.MtReloginReq", -1,
         HandEncoder().I32(2).I32(0).Record("user1", "Kim", 2, kUnique, "abc").I32(0).I32(0).Str("").Str("").Tail().Get(),
         [] {
             auto m = std::make_unique<MtReloginReq>();
             FillRecord(m->record, 2, true);
             return m;
         },
         As<MtReloginReq>([](const MtReloginReq& m) {
             EXPECT_EQ(m.kind, 2);
             ExpectRecord(m.record, 2, kUniqueText);
         })},
        {"chat.MtRoomLoginReq", -1,
         HandEncoder()
             .I32(2).I32(0).Record("user1", "Kim", 2, kUnique, "abc").Str("PRG001").I32(0).I32(0).I32(0).Str("").Str("")
             .Tail().Get(),
         [] {
             auto m = std::make_unique<MtRoomLoginReq>();
             FillRecord(m->record, 2, true);
             m->roomKey = "PRG001";
             return m;
         },
         As<MtRoomLoginReq>([](const MtRoomLoginReq& m) {
             EXPECT_EQ(m.kind, 2);
             ExpectRecord(m.record, 2, kUniqueText);
             EXPECT_EQ(m.roomKey, "PRG001");
         })},
        {"chat.MtRoomLoginAck", -1,
         HandEncoder()
             .I32(0).Record("user1", "Kim", 2, kUnique, "abc").I32(3).Str("").I32(12).Str("").I32(0).I32(1).I32(0).I32(0)
             .Str("").Str("").Tail().Get(),
         [] {
             auto m = std::make_unique<MtRoomLoginAck>();
             // enEntered must equal 0, the first int of this row's hand bytes.
             m->result = MtRoomLoginAck::enEntered;
             FillRecord(m->record, 2, true);
             m->seat = 3;
             m->headCount = 12;
             return m;
         },
         As<MtRoomLoginAck>([](const MtRoomLoginAck& m) {
             EXPECT_EQ(m.result, 0);
             ExpectRecord(m.record, 2, kUniqueText);
             EXPECT_EQ(m.seat, 3);
             EXPECT_EQ(m.headCount, 12);
             // chatAllowed is not set in the factory; the expected 1 is the starting value and
             // matches the only I32(1) in this row's hand bytes.
             EXPECT_EQ(m.chatAllowed, 1);
         })},
        {"chat.MtClose", -1, HandEncoder().I32(0).Tail().Get(), [] { return std::make_unique<MtClose>(); },
         As<MtClose>([](const MtClose& m) { EXPECT_EQ(m.spareInt1, 0); })},
        {"chat.MtChatSend", 3, HandLine(HandEncoder()).Tail().Get(),
         [] {
             auto m = std::make_unique<MtChatSend>();
             FillLine(*m);
             return m;
         },
         As<MtChatSend>([](const MtChatSend& m) { ExpectLine(m); })},
        {"chat.MtChatLine", -1, HandLine(HandEncoder().Profile("kim", kKimMinsu)).Tail().Get(),
         [] {
             // The sender's profile comes first on the wire, written by Profile, followed by the
             // same line body MtChatSend uses.
             auto m = std::make_unique<MtChatLine>();
             m->sender.id = "kim";
             m->sender.text3 = kKimMinsu;
             FillLine(m->line);
             return m;
         },
         As<MtChatLine>([](const MtChatLine& m) {
             EXPECT_EQ(m.sender.id, "kim");
             EXPECT_EQ(m.sender.text3, kKimMinsu);
             ExpectLine(m.line);
         })},
        {"chat.MtMemberNotify", -1,
         HandEncoder().I32(1).I32(0).Str("").Profile("kim", kKimMinsu).I32(13).I32(0).I32(0).Str("").Str("").Tail().Get(),
         [] {
             auto m = std::make_unique<MtMemberNotify>();
             // This enEntered must equal 1, the first int of the row; it belongs to MtMemberNotify
             // and differs from MtRoomLoginAck::enEntered, which is 0.
             m->kind = MtMemberNotify::enEntered;
             m->member.id = "kim";
             m->member.text3 = kKimMinsu;
             m->headCount = 13;
             return m;
         },
         As<MtMemberNotify>([](const MtMemberNotify& m) {
             EXPECT_EQ(m.kind, 1);
             EXPECT_EQ(m.member.id, "kim");
             EXPECT_EQ(m.member.text3, kKimMinsu);
             EXPECT_EQ(m.headCount, 13);
         })},
        {"chat.MtAdminCommand", 3, HandEncoder().I32(3).Profile("lee", kLeeYounghee).I32(0).Str("").Str("").Tail().Get(),
         [] {
             auto m = std::make_unique<MtAdminCommand>();
             // enMute must equal 3, the first int of the hand bytes, which the target's profile
             // follows.
             m->op = MtAdminCommand::enMute;
             m->target.id = "lee";
             m->target.text3 = kLeeYounghee;
             return m;
         },
         As<MtAdminCommand>([](const MtAdminCommand& m) {
             EXPECT_EQ(m.op, 3);
             EXPECT_EQ(m.target.id, "lee");
             EXPECT_EQ(m.target.text3, kLeeYounghee);
         })},
        {"chat.MtDuplicateLogin", -1, HandEncoder().Tail().Get(), [] { return std::make_unique<MtDuplicateLogin>(); },
         As<MtDuplicateLogin>([](const MtDuplicateLogin&) {})},
        {"chat.MtNotifyEnvelope", -1, HandEncoder().I32(1612).Mem(memo.Get()).Str("").Str("").Tail().Get(),
         [] {
             // The envelope carries the memo as a length-prefixed block of its encoded bytes; Wrap
             // fills innerId and inner from this message.
             MtMemoArrived inner;
             inner.strings[1] = "3";
             auto m = std::make_unique<MtNotifyEnvelope>();
             m->Wrap(inner);
             return m;
         },
         As<MtNotifyEnvelope>([memoBytes = memo.Get()](const MtNotifyEnvelope& m) {
             EXPECT_EQ(m.innerId, MtMemoArrived::kId);
             // inner holds the encoded memo itself, byte for byte the block memo.Get() wrote.
             EXPECT_EQ(m.inner, std::string(memoBytes.begin(), memoBytes.end()));
             MtMemoArrived inner;
             // ReadInner decodes the block back into a memo, which must not report a short read.
             ASSERT_TRUE(m.ReadInner(inner));
             EXPECT_FALSE(inner.WasTruncated());
             EXPECT_EQ(inner.strings[0], "");
             EXPECT_EQ(inner.strings[1], "3");
         })},
    };
}

// Builds the whole packet, header included, and copies out its bytes; a failed Build is recorded
// as a test failure but the bytes are still returned for comparison.
Bytes Built(ChatMessage& message, std::int32_t user)
{
    CApiSerial packet;
    EXPECT_TRUE(ChatPacket::Build(packet, message, user));
    return {packet.GetData(), packet.GetData() + packet.GetSize()};
}

}  // namespace

TEST(ChatVectors, TheHandEncoderMakesTheLinkPacketsOfTheStream)
{
    // Type 0xFFFE with user -1 and no body must give the ping header vector; the second check adds
    // a nonzero user and a body, whose data check and total size depend on the payload.
    EXPECT_EQ(HandEncoder::Packet(0xFFFE, -1, {}), WireVector("packet.ping.header"));
    Bytes user7 = WireVector("packet.app-0102-user7.header");
    const Bytes& payload = WireVector("packet.app-0102-user7.payload");
    user7.insert(user7.end(), payload.begin(), payload.end());
    EXPECT_EQ(HandEncoder::Packet(0x0102, 7, payload), user7);
}

TEST(ChatVectors, EveryMessageEncodesToItsVectorAndDecodesBack)
{
    for (const auto& c : Cases()) {
        SCOPED_TRACE(c.vector);
        const Bytes& vector = WireVector(c.vector);
        auto made = c.make();
        // The id is narrowed to 16 bits because the header holds the type in two bytes.
        EXPECT_EQ(HandEncoder::Packet(static_cast<std::uint16_t>(made->Id()), c.user, c.hand), vector);
        EXPECT_EQ(Built(*made, c.user), vector);

        // TypeOf and UserOf read only the header, so they are checked on the raw vector before any
        // decode.
        EXPECT_EQ(ChatPacket::TypeOf(vector.data(), static_cast<int>(vector.size())), made->Id());
        EXPECT_EQ(ChatPacket::UserOf(vector.data(), static_cast<int>(vector.size())), c.user);
        auto decoded = ChatPacket::Decode(vector.data(), static_cast<int>(vector.size()));
        ASSERT_NE(decoded, nullptr);
        EXPECT_FALSE(decoded->WasTruncated());
        c.expect(*decoded);
        // Nothing read is lost: the decoded message writes the same packet again.
        EXPECT_EQ(Built(*decoded, c.user), vector);
    }
}
