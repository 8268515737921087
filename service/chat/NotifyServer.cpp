#include "service/chat/NotifyServer.h"

#include "Lib/chat/ChatPacket.h"
#include "Lib/chat/MtFriendAdded.h"
#include "Lib/chat/MtKiwiArrived.h"
#include "Lib/chat/MtMemoArrived.h"
#include "Lib/chat/MtNotifyEnvelope.h"
#include "Lib/chat/MtRoomInvite.h"
#include "Lib/socket/CApiThrMplexer.h"
#include "Lib/util/CApiSerial.h"
#include "service/chat/NotifyHub.h"
#include "service/chat/NotifyOrder.h"

namespace obk {

namespace {

constexpr std::uint32_t kPlexerId = 1;
constexpr std::chrono::seconds kStartLimit {10};
// Long enough for clients on this machine to read their MtClose; a client that does not read is not waited for.
constexpr std::chrono::seconds kFarewellLimit {3};

}  // namespace

void NotifyServer::PlexerRelease::operator()(CApiThrMplexer* plexer) const
{
    plexer->Release();
}

NotifyServer::NotifyServer() = default;

NotifyServer::~NotifyServer()
{
    Stop();
}

bool NotifyServer::Start(const Options& options, ChatIdentity identity)
{
    Stop();
    auto hub = std::make_unique<NotifyHub>(NotifyHub::Setup{options.host, options.port, options.loginLimit},
                                           std::move(identity));
    Plexer plexer(new CApiThrMplexer);
    if (!plexer->Start(kPlexerId, 0, hub.get())) {
        return false;
    }
    const int port = hub->Signals().WaitListening(kStartLimit);
    if (port == 0) {
        plexer.reset();
        return false;
    }
    std::lock_guard lock(m_mutex);
    m_hub = std::move(hub);
    m_plexer = std::move(plexer);
    m_port = port;
    return true;
}

void NotifyServer::Stop()
{
    Plexer plexer;
    {
        std::lock_guard lock(m_mutex);
        plexer = std::move(m_plexer);
        m_port = 0;
    }
    if (!plexer) {
        return;
    }
    if (plexer->PostItem(NotifyOrder::CloseAll(NotifyHub::kControlId)) == 1) {
        m_hub->Signals().WaitDrained(kFarewellLimit);
    }
    // The hub goes after the plexer, whose thread calls it until the plexer has shut down.
    plexer.reset();
    m_hub.reset();
}

bool NotifyServer::PushGift(const std::string& userId, int giftCount)
{
    MtKiwiArrived inner;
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
    std::vector<unsigned char> bytes(packet.GetData(), packet.GetData() + packet.GetSize());
    std::lock_guard lock(m_mutex);
    return m_plexer && m_plexer->PostItem(NotifyOrder::Push(NotifyHub::kControlId, userId, std::move(bytes))) == 1;
}

}  // namespace obk
