/*
 * Runs the read and write of every message around the virtual SerializeBody and Reset, and maps a
 * header type to a fresh message. A read first resets the message, then reads its body and the
 * shared tail, and notes whether the serializer's sticky error came up. A write only emits the
 * body and then the tail. Create builds a message only for the ids it has a case for, so a new
 * message type needs its own case there before it can be decoded.
 */
#include "Lib/chat/ChatMessage.h"

#include "Lib/chat/ChatWire.h"
#include "Lib/chat/MtAdminCommand.h"
#include "Lib/chat/MtChatLine.h"
#include "Lib/chat/MtChatSend.h"
#include "Lib/chat/MtClose.h"
#include "Lib/chat/MtDuplicateLogin.h"
#include "Lib/chat/MtFriendAdded.h"
#include "Lib/chat/MtKiwiArrived.h"
#include "Lib/chat/MtLoginAck.h"
#include "Lib/chat/MtLoginReq.h"
#include "Lib/chat/MtMemberNotify.h"
#include "Lib/chat/MtMemoArrived.h"
#include "Lib/chat/MtNotifyEnvelope.h"
#include "Lib/chat/MtReloginAck.h"
#include "Lib/chat/MtReloginReq.h"
#include "Lib/chat/MtRoomInvite.h"
#include "Lib/chat/MtRoomLoginAck.h"
#include "Lib/chat/MtRoomLoginReq.h"
#include "Lib/chat/MtRoomText.h"
#include "Lib/util/CApiSerial.h"

void ChatMessage::Serialize(bool bWrite, CApiSerial& clsSerial)
{
    // Resetting before the read is what leaves the fields past a short body at their fresh values,
    // not at whatever an earlier read left in them.
    if (!bWrite) {
        Reset();
    }
    SerializeBody(bWrite, clsSerial);
    // The tail follows the body here and not inside SerializeBody, which lets MtChatLine embed
    // MtChatSend's body without a second tail.
    ChatWire::Tail(bWrite, clsSerial);
    if (!bWrite) {
        // The error is sticky, so this flag also covers a failure inside the body: a read that
        // ended early anywhere counts as truncated.
        m_bTruncated = clsSerial.IsError();
    }
}

std::unique_ptr<ChatMessage> ChatMessage::Create(std::int32_t nId)
{
    switch (nId) {
    case MtLoginReq::kId: return std::make_unique<MtLoginReq>();
    case MtLoginAck::kId: return std::make_unique<MtLoginAck>();
    case MtReloginReq::kId: return std::make_unique<MtReloginReq>();
    case MtReloginAck::kId: return std::make_unique<MtReloginAck>();
    case MtRoomLoginReq::kId: return std::make_unique<MtRoomLoginReq>();
    case MtRoomLoginAck::kId: return std::make_unique<MtRoomLoginAck>();
    case MtClose::kId: return std::make_unique<MtClose>();
    case MtChatSend::kId: return std::make_unique<MtChatSend>();
    case MtChatLine::kId: return std::make_unique<MtChatLine>();
    case MtMemberNotify::kId: return std::make_unique<MtMemberNotify>();
    case MtRoomText::kId: return std::make_unique<MtRoomText>();
    case MtDuplicateLogin::kId: return std::make_unique<MtDuplicateLogin>();
    case MtAdminCommand::kId: return std::make_unique<MtAdminCommand>();
    case MtNotifyEnvelope::kId: return std::make_unique<MtNotifyEnvelope>();
    case MtKiwiArrived::kId: return std::make_unique<MtKiwiArrived>();
    case MtMemoArrived::kId: return std::make_unique<MtMemoArrived>();
    case MtRoomInvite::kId: return std::make_unique<MtRoomInvite>();
    case MtFriendAdded::kId: return std::make_unique<MtFriendAdded>();
    // An unmatched id yields nullptr. This includes -1 from a packet shorter than a header.
    default: return nullptr;
    }
}
