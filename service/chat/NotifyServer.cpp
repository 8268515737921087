/*
 * Owns a NotifyHub and the HubThread that runs it. Start stops any earlier run, builds a new hub,
 * and drops it again when the thread cannot get it listening. Each push wraps its inner message in
 * an envelope, serializes it on the calling thread and posts the bytes as an order, which the hub
 * sends only to the user's live link. Stop posts the CloseAll farewell and destroys the hub only
 * after the thread has released its plexer.
 */
#include "service/chat/NotifyServer.h"

#include "Lib/chat/ChatPacket.h"
#include "Lib/chat/MtFriendAdded.h"
#include "Lib/chat/MtKiwiArrived.h"
#include "Lib/chat/MtMemoArrived.h"
#include "Lib/chat/MtNotifyEnvelope.h"
#include "Lib/chat/MtRoomInvite.h"
#include "Lib/util/CApiSerial.h"
#include "service/chat/NotifyHub.h"
#include "service/chat/NotifyOrder.h"

namespace obk {

NotifyServer::NotifyServer() = default;

NotifyServer::~NotifyServer()
{
    Stop();
}

bool NotifyServer::Start(const Options& options, ChatIdentity identity)
{
    Stop();
    m_hub = std::make_unique<NotifyHub>(NotifyHub::Setup{options.host, options.port, options.loginLimit},
                                        std::move(identity));
    if (!m_thread.Start(*m_hub, m_hub->Signals())) {
        m_hub.reset();
        return false;
    }
    return true;
}

void NotifyServer::Stop()
{
    m_thread.Stop(NotifyOrder::CloseAll(NotifyHub::kControlId));
    m_hub.reset();
}

bool NotifyServer::PushGift(const std::string& userId, int giftCount)
{
    MtKiwiArrived inner;
    // strings[1] carries the count as decimal text: 3 becomes "3".
    inner.strings[1] = std::to_string(giftCount);
    return Push(userId, inner);
}

bool NotifyServer::PushMemo(const std::string& userId, int newMemoCount)
{
    MtMemoArrived inner;
    inner.strings[1] = std::to_string(newMemoCount);
    return Push(userId, inner);
}

bool NotifyServer::PushInvite(const std::string& userId, const std::string& roomKey, const std::string& fromUserId)
{
    MtRoomInvite inner;
    inner.strings[0] = roomKey;
    inner.strings[1] = fromUserId;
    return Push(userId, inner);
}

bool NotifyServer::PushFriendAdded(const std::string& userId, const std::string& roomKey,
                                   const std::string& fromUserId)
{
    MtFriendAdded inner;
    inner.strings[0] = roomKey;
    inner.strings[1] = fromUserId;
    return Push(userId, inner);
}

bool NotifyServer::Push(const std::string& userId, ChatMessage& inner)
{
    MtNotifyEnvelope envelope;
    envelope.Wrap(inner);
    CApiSerial packet;
    if (!ChatPacket::Build(packet, envelope, ChatPacket::kNoSeat)) {
        return false;
    }
    // The bytes are copied out because the CApiSerial buffer ends with this function, while the
    // order crosses to the plexer thread.
    std::vector<unsigned char> bytes(packet.GetData(), packet.GetData() + packet.GetSize());
    return m_thread.Post(NotifyOrder::Push(NotifyHub::kControlId, userId, std::move(bytes)));
}

}  // namespace obk
