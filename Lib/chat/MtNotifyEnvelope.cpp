/*
 * Carries a push message inside a memory block. Wrap serializes the inner message, body and tail,
 * into inner and records its id. ReadInner and DecodeInner parse those bytes back through
 * ChatPacket::ReadBody, with no header involved. The envelope's own fields travel as the id, the
 * block, then two spare texts.
 */
#include "Lib/chat/MtNotifyEnvelope.h"

#include "Lib/chat/ChatPacket.h"
#include "Lib/chat/ChatWire.h"
#include "Lib/chat/MtFriendAdded.h"
#include "Lib/chat/MtKiwiArrived.h"
#include "Lib/chat/MtMemoArrived.h"
#include "Lib/chat/MtRoomInvite.h"
#include "Lib/util/CApiSerial.h"

namespace {

bool IsPush(std::int32_t nId)
{
    return nId == MtKiwiArrived::kId || nId == MtMemoArrived::kId || nId == MtRoomInvite::kId ||
           nId == MtFriendAdded::kId;
}

}  // namespace

void MtNotifyEnvelope::SerializeBody(bool bWrite, CApiSerial& clsSerial)
{
    ChatWire::Int(bWrite, clsSerial, innerId);
    ChatWire::Block(bWrite, clsSerial, inner);
    ChatWire::Text(bWrite, clsSerial, spareText1);
    ChatWire::Text(bWrite, clsSerial, spareText2);
}

void MtNotifyEnvelope::Reset()
{
    *this = MtNotifyEnvelope{};
}

void MtNotifyEnvelope::Wrap(ChatMessage& clsInner)
{
    CApiSerial bytes;
    bytes.WriteObj(clsInner);
    innerId = clsInner.Id();
    inner.assign(reinterpret_cast<const char*>(bytes.GetData()), static_cast<size_t>(bytes.GetSize()));
}

bool MtNotifyEnvelope::ReadInner(ChatMessage& clsInner) const
{
    if (innerId != clsInner.Id()) {
        return false;
    }
    // Truncation is not reported here; clsInner.WasTruncated tells.
    ChatPacket::ReadBody(inner.data(), static_cast<int>(inner.size()), clsInner);
    return true;
}

std::unique_ptr<ChatMessage> MtNotifyEnvelope::DecodeInner() const
{
    // Only the four push ids are decoded, so Create has a class for each and never hands nullptr
    // to the dereference below.
    if (!IsPush(innerId)) {
        return nullptr;
    }
    auto message = ChatMessage::Create(innerId);
    ReadInner(*message);
    return message;
}
