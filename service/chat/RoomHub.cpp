/*
 * Runs a room server's protocol on top of ListeningHub. Every packet arrives in OnLinkPacket,
 * which hands it to login, chat or admin handling by its type and the link's state, and drops the
 * link for anything else. A login checks the session with ChatIdentity, drops the same user's
 * earlier connection in that room, seats the member in its ChatRoom, records room and seat in the
 * link table from Kept(), and publishes the head-count. Lines and commands are judged by the
 * member the link table names, not by what the packet says. A link ending takes its member out and
 * tells the rest; a sink message starts the farewell.
 */
#include "service/chat/RoomHub.h"

#include "Lib/chat/MtAdminCommand.h"
#include "Lib/chat/MtChatLine.h"
#include "Lib/chat/MtChatSend.h"
#include "Lib/chat/MtMemberNotify.h"
#include "Lib/chat/MtRoomLoginAck.h"
#include "Lib/chat/MtRoomLoginReq.h"
#include "Lib/util/TextCase.h"

namespace obk {

namespace {

// Markup, names and the fixed fields of a line; nothing a client sends this server is larger.
constexpr int kMostPacketBytes = 16 * 1024;
// A busy room sends each member every line; a member who stops reading is let go past this.
constexpr int kMostQueuedBytes = 4 * 1024 * 1024;
// A line over any of these caps is ignored in OnChat, but the link stays open.
constexpr std::size_t kMostMarkupBytes = 4 * 1024;
constexpr std::size_t kMostNameBytes = 64;
// Any other non-zero result is a failed entry to the client.
constexpr std::int32_t kRefused = 1;

// Only the id and the display name, in text3, are filled; every other profile field stays at its
// default.
UserRecordProfile ProfileOf(const std::string& userId, const std::string& displayName)
{
    UserRecordProfile profile;
    profile.id = userId;
    profile.text3 = displayName;
    return profile;
}

bool WithinCaps(const MtChatSend& line)
{
    return line.lineMarkup.size() <= kMostMarkupBytes && line.nickname.size() <= kMostNameBytes &&
           line.colourName.size() <= kMostNameBytes && line.spareText1.size() <= kMostNameBytes &&
           line.spareText2.size() <= kMostNameBytes;
}

}  // namespace

RoomHub::RoomHub(Setup setup, ChatIdentity identity, RoomHeadCounts& headCounts)
    : ListeningHub({setup.host, setup.port, "RoomServer", {kMostPacketBytes, kMostQueuedBytes}, setup.loginLimit}),
      m_setup(std::move(setup)),
      m_identity(std::move(identity)),
      m_headCounts(headCounts)
{
    for (const RoomSetup& room : m_setup.rooms) {
        // try_emplace keeps the first of two setups whose keys differ only in case. Every room
        // gets the same limits.
        m_rooms.try_emplace(util::ToUpperAscii(room.key), room.administrators, m_setup.limits);
    }
}

void RoomHub::OnSinkMessage(int, CApiPlexerItem*)
{
    SayFarewell();
}

void RoomHub::OnLinkPacket(std::int64_t token, const RoomLinks::Link& link, const std::uint8_t* packet, int size)
{
    const std::int32_t type = ChatPacket::TypeOf(packet, size);
    // The state test makes order part of the protocol: a login on a seated link, or a line or
    // command before login, ends the link.
    if (type == MtRoomLoginReq::kId && link.state == RoomLinks::State::Waiting) {
        OnLogin(token, packet, size);
    } else if (type == MtChatSend::kId && link.state == RoomLinks::State::Seated) {
        OnChat(token, packet, size);
    } else if (type == MtAdminCommand::kId && link.state == RoomLinks::State::Seated) {
        OnAdmin(token, packet, size);
    } else {
        // Nothing else belongs on a room link, in this order: whoever sends it is no client of ours.
        Drop(token);
    }
}

// A request that does not read to its end is no login: the link ends without an answer.
void RoomHub::OnLogin(std::int64_t token, const std::uint8_t* packet, int size)
{
    MtRoomLoginReq request;
    if (!ChatPacket::Read(packet, size, request) || request.WasTruncated()) {
        Drop(token);
        return;
    }
    // A failed session check and an unknown room both get kRefused, so the client cannot tell them
    // apart.
    const std::optional<ChatIdentity::Member> member =
        m_identity.Check(request.record.id, request.record.sessionKey);
    ChatRoom* room = RoomOf(request.roomKey);
    if (!member || room == nullptr) {
        Refuse(token, request.record.id, kRefused);
        return;
    }
    // Runs before the Full test, so the user's earlier connection in this room is dropped whether
    // or not this login succeeds.
    Evict(*room, member->userId);
    if (room->Full()) {
        Refuse(token, member->userId, MtRoomLoginAck::enRoomFull);
        return;
    }
    const RoomLinks::Link* link = Kept().Find(token);
    const int seat = room->Enter(token, link->conn, member->userId, member->displayName, ChatRoom::Clock::now());
    // The link stores the key upper-cased, the same form as the keys of m_rooms.
    Kept().Seat(token, util::ToUpperAscii(request.roomKey), seat);
    // The key goes in as the client sent it; RoomHeadCounts upper-cases it, so its case does not
    // matter.
    m_headCounts.Set(request.roomKey, room->HeadCount());

    MtRoomLoginAck answer;
    answer.result = MtRoomLoginAck::enEntered;
    // The request's record is echoed back, but the id and display name are overwritten with what
    // the identity check found.
    answer.record = request.record;
    answer.record.id = member->userId;
    answer.record.text3 = member->displayName;
    answer.seat = seat;
    answer.headCount = room->HeadCount();
    // The flag is set per room: while the room is frozen, administrators are told 0 too, even
    // though OnChat still carries their lines.
    answer.chatAllowed = room->Frozen() ? 0 : 1;
    Send(token, answer);

    MtMemberNotify entered;
    entered.kind = MtMemberNotify::enEntered;
    entered.member = ProfileOf(member->userId, member->displayName);
    entered.headCount = room->HeadCount();
    SendAll(room->Connections(seat), entered);
}

// The seat in the header is the client's word; the line belongs to the member of this connection.
void RoomHub::OnChat(std::int64_t token, const std::uint8_t* packet, int size)
{
    MtChatLine line;
    // Only the inner line is read from the packet; the sender is filled in below from the seated
    // member.
    if (!ChatPacket::Read(packet, size, line.line) || line.line.WasTruncated()) {
        Drop(token);
        return;
    }
    ChatRoom* room = nullptr;
    ChatRoom::Member* member = nullptr;
    // A link whose seat holds no member gets no answer and is not dropped.
    if (!SeatedMember(token, room, member)) {
        return;
    }
    const ChatRoom::Clock::time_point now = ChatRoom::Clock::now();
    // Any of these tests ignores the line silently. Because the gate is tested last, Take is not
    // called for a line that an earlier test has already refused.
    if ((room->Frozen() && !member->administrator) || room->IsMuted(member->userId, now) ||
        !WithinCaps(line.line) || !member->gate.Take(now)) {
        return;
    }
    line.sender = ProfileOf(member->userId, member->displayName);
    // The display name and admin flag come from the server's member and overwrite whatever the
    // client put in the line.
    line.line.displayName = member->displayName;
    line.line.adminFlag = member->administrator ? 1 : 0;
    SendAll(room->Connections(), line);
}

void RoomHub::OnAdmin(std::int64_t token, const std::uint8_t* packet, int size)
{
    MtAdminCommand command;
    if (!ChatPacket::Read(packet, size, command) || command.WasTruncated()) {
        Drop(token);
        return;
    }
    ChatRoom* room = nullptr;
    ChatRoom::Member* member = nullptr;
    // A command from a non-administrator is ignored without ending its link.
    if (!SeatedMember(token, room, member) || !member->administrator) {
        return;
    }
    // A fresh command goes out with only the op and, for a mute, the target resolved here, so
    // nothing else the client sent is passed on.
    MtAdminCommand told;
    told.op = command.op;
    switch (command.op) {
    case MtAdminCommand::enFreeze:
    case MtAdminCommand::enRelease:
        // Freeze and release share one path: the op itself chooses the new frozen state.
        room->SetFrozen(command.op == MtAdminCommand::enFreeze);
        break;
    case MtAdminCommand::enMute:
        // An unknown target ends the command with no broadcast.
        if (!MuteTarget(*room, command.target.id, told.target)) {
            return;
        }
        // The mute runs for m_setup.muteTime from now. SetupOf in RoomServer leaves that field
        // alone, so its 15-minute default applies there.
        room->Mute(told.target.id, ChatRoom::Clock::now() + m_setup.muteTime);
        break;
    // Any other op is ignored and nothing is broadcast.
    default:
        return;
    }
    SendAll(room->Connections(), told);
}

void RoomHub::Refuse(std::int64_t token, const std::string& userId, std::int32_t result)
{
    MtRoomLoginAck answer;
    answer.result = result;
    answer.record.id = userId;
    Send(token, answer);
    Finish(token);
}

void RoomHub::Evict(ChatRoom& room, const std::string& userId)
{
    if (const ChatRoom::Member* earlier = room.At(room.SeatOf(userId))) {
        Drop(earlier->token);
    }
}

void RoomHub::OnLinkEnding(std::int64_t token)
{
    ChatRoom* room = nullptr;
    ChatRoom::Member* member = nullptr;
    // A waiting or already-closing link has no member to take out.
    if (!SeatedMember(token, room, member)) {
        return;
    }
    const RoomLinks::Link* link = Kept().Find(token);
    const std::optional<ChatRoom::Member> gone = room->Leave(link->seat);
    m_headCounts.Set(link->roomKey, room->HeadCount());
    // Marking the link Closing hides it from SeatedMember and from Open, so a second ending of the
    // same token returns early above.
    Kept().MarkClosing(token);
    // While ClosingAll holds, no left notice is sent.
    if (ClosingAll()) {
        return;
    }
    MtMemberNotify left;
    left.kind = MtMemberNotify::enLeft;
    left.member = ProfileOf(gone->userId, gone->displayName);
    left.headCount = room->HeadCount();
    SendAll(room->Connections(), left);
}

bool RoomHub::SeatedMember(std::int64_t token, ChatRoom*& room, ChatRoom::Member*& member)
{
    const RoomLinks::Link* link = Kept().Find(token);
    if (link == nullptr || link->state != RoomLinks::State::Seated) {
        return false;
    }
    // link->roomKey is already upper case; RoomOf upper-cases it again, which changes nothing.
    room = RoomOf(link->roomKey);
    member = room != nullptr ? room->At(link->seat) : nullptr;
    return member != nullptr;
}

// A member of the room is named as the room knows them; anyone else as the store does.
bool RoomHub::MuteTarget(ChatRoom& room, const std::string& userId, UserRecordProfile& target) const
{
    if (const ChatRoom::Member* member = room.At(room.SeatOf(userId))) {
        target.id = member->userId;
        target.text3 = member->displayName;
        return true;
    }
    // A user who is not in the room can still be muted when the identity store knows them; IsMuted
    // then refuses their lines once they enter.
    const std::optional<ChatIdentity::Member> known = m_identity.Find(userId);
    if (!known) {
        return false;
    }
    target.id = known->userId;
    target.text3 = known->displayName;
    return true;
}

ChatRoom* RoomHub::RoomOf(const std::string& key)
{
    const auto found = m_rooms.find(util::ToUpperAscii(key));
    return found == m_rooms.end() ? nullptr : &found->second;
}

// The packet is made once for the whole room.
void RoomHub::SendAll(const std::vector<void*>& connections, ChatMessage& message)
{
    CApiSerial packet;
    // An empty room, or a failed build, sends nothing. kNoSeat goes in the header because one
    // packet serves every receiver.
    if (!connections.empty() && ChatPacket::Build(packet, message, ChatPacket::kNoSeat)) {
        Manager().SendMany(connections.data(), static_cast<int>(connections.size()), packet.GetData(),
                           packet.GetSize(), false);
    }
}

}  // namespace obk
