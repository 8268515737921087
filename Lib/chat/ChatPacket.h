#pragma once

#include <cstdint>
#include <memory>

class CApiSerial;
class ChatMessage;

// Whole packets of the chat links: the 28-byte stream header (CApiSockHead) with the message id as its type and
// a user value, then the message. Both the program's links (CApiMidTcpCtrl) and the stand-in's servers (a
// CApiTcpEventSink) receive a packet with its header as it arrived; a compressed one comes already inflated.
class ChatPacket {
public:
    // The user value of the login messages.
    static constexpr std::int32_t kNoSeat = -1;

    // Replaces clsPacket with the whole packet of clsMessage: header (never compressed), body and tail. nUser is
    // -1 for the logins and the seat for MtChatSend and MtAdminCommand from the client. False (reported) when the
    // message is too large to describe.
    static bool Build(CApiSerial& clsPacket, ChatMessage& clsMessage, std::int32_t nUser);

    // The header's message type, or -1 when the packet is shorter than a header.
    static std::int32_t TypeOf(const std::uint8_t* pPacket, int nSize);
    static std::int32_t TypeOf(const CApiSerial& clsPacket);
    // The header's user value, or -1 when the packet is shorter than a header.
    static std::int32_t UserOf(const std::uint8_t* pPacket, int nSize);
    static std::int32_t UserOf(const CApiSerial& clsPacket);

    // Reads the packet's body into clsMessage when the header's type is its id; false, leaving clsMessage alone,
    // for another type or a packet shorter than a header. A short body still reads (ChatMessage::Serialize).
    static bool Read(const std::uint8_t* pPacket, int nSize, ChatMessage& clsMessage);
    static bool Read(const CApiSerial& clsPacket, ChatMessage& clsMessage);
    // The message of the header's type read from the body, or nullptr for a type the chat links do not know.
    static std::unique_ptr<ChatMessage> Decode(const std::uint8_t* pPacket, int nSize);
    static std::unique_ptr<ChatMessage> Decode(const CApiSerial& clsPacket);

    // Reads a body without a header (body and tail) into clsMessage; true when it read to the end of the tail.
    static bool ReadBody(const void* pBody, int nSize, ChatMessage& clsMessage);
};
