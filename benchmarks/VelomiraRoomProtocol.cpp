/*
 * Speaks the chat packet wire for RoomLoad. The greeting is a room login request with the client's
 * id and key, each line is a chat send carrying the text, and received bytes are split into
 * packets by the total size in their 28-byte header. A login answer records the client's seat,
 * which later lines are built with.
 */
#include "benchmarks/VelomiraRoomProtocol.h"

#include <cstdint>

#include "Lib/chat/ChatPacket.h"
#include "Lib/chat/MtChatLine.h"
#include "Lib/chat/MtChatSend.h"
#include "Lib/chat/MtRoomLoginAck.h"
#include "Lib/chat/MtRoomLoginReq.h"
#include "Lib/util/CApiSerial.h"

namespace {

constexpr std::size_t kHeaderBytes = 28;

std::string PacketOf(ChatMessage& message, std::int32_t user)
{
    CApiSerial packet;
    if (!ChatPacket::Build(packet, message, user)) {
        // An empty string means Build failed; Send then queues nothing.
        return {};
    }
    return std::string(reinterpret_cast<const char*>(packet.GetData()), static_cast<std::size_t>(packet.GetSize()));
}

// The header's total size, big-endian at offset 12.
std::size_t TotalOf(const std::string& received, std::size_t at)
{
    std::size_t total = 0;
    for (std::size_t i = 12; i < 16; ++i) {
        // E.g. bytes 00 00 01 2C at offsets 12 to 15 give 300.
        total = total << 8 | static_cast<unsigned char>(received[at + i]);
    }
    return total;
}

}  // namespace

VelomiraRoomProtocol::VelomiraRoomProtocol(std::string roomKey, std::vector<std::string> userIds,
                                           std::vector<std::string> keys)
    : m_roomKey(std::move(roomKey)), m_userIds(std::move(userIds)), m_keys(std::move(keys)),
      m_seats(m_userIds.size(), -1)
{
}

std::string VelomiraRoomProtocol::Greeting(int client)
{
    MtRoomLoginReq request;
    request.record.id = m_userIds[client];
    request.record.attempt = 1;
    request.record.sessionKey = m_keys[client];
    request.roomKey = m_roomKey;
    return PacketOf(request, ChatPacket::kNoSeat);
}

std::string VelomiraRoomProtocol::LineOf(int client, const std::string& text)
{
    MtChatSend line;
    line.nickname = m_userIds[client];
    line.lineMarkup = text;
    line.colourName = "black";
    // Until the login answer arrives, the seat is -1.
    return PacketOf(line, m_seats[client]);
}

void VelomiraRoomProtocol::Consume(int client, std::string& received, std::vector<Event>& events)
{
    std::size_t at = 0;
    while (received.size() - at >= kHeaderBytes) {
        const std::size_t total = TotalOf(received, at);
        // A total below the header size, or a packet whose bytes have not all arrived, stops the
        // loop; what remains is kept for the next call.
        if (total < kHeaderBytes || received.size() - at < total) {
            break;
        }
        const auto* packet = reinterpret_cast<const std::uint8_t*>(received.data() + at);
        const int size = static_cast<int>(total);
        at += total;
        MtChatLine line;
        MtRoomLoginAck answer;
        // Each packet is tried as a chat line first, then as a login answer, and other packets are
        // skipped; a line whose text ParseText rejects yields no event.
        if (ChatPacket::Read(packet, size, line)) {
            Event event;
            if (ParseText(line.line.lineMarkup, event.sentAt, event.sender)) {
                events.push_back(event);
            }
        } else if (ChatPacket::Read(packet, size, answer)) {
            m_seats[client] = answer.seat;
            Event event;
            event.kind = answer.result == MtRoomLoginAck::enEntered ? Event::Kind::Entered : Event::Kind::Refused;
            events.push_back(event);
        }
    }
    received.erase(0, at);
}
