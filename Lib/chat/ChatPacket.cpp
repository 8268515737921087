/*
 * Frames chat messages into packets made of a header and a body, and parses them back. Build
 * writes the message after a reserved header and lets CApiSockHead fill that header in. TypeOf and
 * UserOf only peek at the header. Read, Decode and ReadBody pass the bytes after the header to the
 * message's own Serialize through a fresh CApiSerial.
 */
#include "Lib/chat/ChatPacket.h"

#include "Lib/chat/ChatMessage.h"
#include "Lib/common/CApiSockHead.h"
#include "Lib/util/CApiSerial.h"

bool ChatPacket::Build(CApiSerial& clsPacket, ChatMessage& clsMessage, std::int32_t nUser)
{
    clsPacket.Init();
    // The header space is reserved first so the body lands after it. FinishPacket then fills the
    // header with the message id and nUser.
    clsPacket.ReserveHead(CApiSockHead::enHeadSize);
    clsPacket.WriteObj(clsMessage);
    return CApiSockHead::FinishPacket(clsPacket, static_cast<std::uint16_t>(clsMessage.Id()), nUser, false);
}

std::int32_t ChatPacket::TypeOf(const std::uint8_t* pPacket, int nSize)
{
    if (pPacket == nullptr || nSize < CApiSockHead::enHeadSize) {
        return -1;
    }
    return CApiSockHead(pPacket).GetType();
}

std::int32_t ChatPacket::TypeOf(const CApiSerial& clsPacket)
{
    return TypeOf(clsPacket.GetData(), clsPacket.GetSize());
}

std::int32_t ChatPacket::UserOf(const std::uint8_t* pPacket, int nSize)
{
    if (pPacket == nullptr || nSize < CApiSockHead::enHeadSize) {
        return -1;
    }
    return CApiSockHead(pPacket).GetUser();
}

std::int32_t ChatPacket::UserOf(const CApiSerial& clsPacket)
{
    return UserOf(clsPacket.GetData(), clsPacket.GetSize());
}

bool ChatPacket::Read(const std::uint8_t* pPacket, int nSize, ChatMessage& clsMessage)
{
    // Checking the type first means a packet of another message never touches clsMessage, and -1
    // from a short packet matches no id.
    if (TypeOf(pPacket, nSize) != clsMessage.Id()) {
        return false;
    }
    // ReadBody's answer is dropped: a truncated body still counts as read, and the caller sees it
    // through WasTruncated.
    ReadBody(pPacket + CApiSockHead::enHeadSize, nSize - CApiSockHead::enHeadSize, clsMessage);
    return true;
}

bool ChatPacket::Read(const CApiSerial& clsPacket, ChatMessage& clsMessage)
{
    return Read(clsPacket.GetData(), clsPacket.GetSize(), clsMessage);
}

std::unique_ptr<ChatMessage> ChatPacket::Decode(const std::uint8_t* pPacket, int nSize)
{
    auto message = ChatMessage::Create(TypeOf(pPacket, nSize));
    if (message != nullptr) {
        // Create chose the class from this same type, so Read does not refuse here.
        Read(pPacket, nSize, *message);
    }
    return message;
}

std::unique_ptr<ChatMessage> ChatPacket::Decode(const CApiSerial& clsPacket)
{
    return Decode(clsPacket.GetData(), clsPacket.GetSize());
}

bool ChatPacket::ReadBody(const void* pBody, int nSize, ChatMessage& clsMessage)
{
    CApiSerial body;
    body.SetBuffer(pBody, nSize);
    // Rewind sets the position to the start of the given bytes before ReadObj parses them.
    body.Rewind();
    body.ReadObj(clsMessage);
    return !clsMessage.WasTruncated();
}
