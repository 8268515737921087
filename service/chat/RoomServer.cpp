#include "service/chat/RoomServer.h"

#include "Lib/socket/CApiThrMplexer.h"
#include "service/chat/RoomFarewell.h"
#include "service/chat/RoomHub.h"

namespace obk {

namespace {

constexpr std::uint32_t kPlexerId = 1;
constexpr std::chrono::seconds kStartLimit {10};
// Long enough for clients on this machine to read their MtClose; a client that does not read is not waited for.
constexpr std::chrono::seconds kFarewellLimit {3};

RoomHub::Setup SetupOf(const RoomServer::Options& options)
{
    RoomHub::Setup setup;
    setup.host = options.host;
    setup.port = options.port;
    for (const RoomServer::Room& room : options.rooms) {
        setup.rooms.push_back({room.key, room.administrators});
    }
    setup.limits = {options.capacity, options.lineRate};
    setup.loginLimit = options.loginLimit;
    return setup;
}

}  // namespace

void RoomServer::PlexerRelease::operator()(CApiThrMplexer* plexer) const
{
    plexer->Release();
}

RoomServer::RoomServer() = default;

RoomServer::~RoomServer()
{
    Stop();
}

bool RoomServer::Start(const Options& options, ChatIdentity identity)
{
    Stop();
    auto hub = std::make_unique<RoomHub>(SetupOf(options), std::move(identity));
    Plexer plexer(new CApiThrMplexer);
    if (!plexer->Start(kPlexerId, 0, hub.get())) {
        return false;
    }
    const int port = hub->Signals().WaitListening(kStartLimit);
    if (port == 0) {
        plexer.reset();
        return false;
    }
    m_hub = std::move(hub);
    m_plexer = std::move(plexer);
    m_port = port;
    return true;
}

void RoomServer::Stop()
{
    Plexer plexer = std::move(m_plexer);
    m_port = 0;
    if (!plexer) {
        return;
    }
    if (plexer->PostItem(new RoomFarewell(RoomHub::kControlId)) == 1) {
        m_hub->Signals().WaitDrained(kFarewellLimit);
    }
    // The hub goes after the plexer, whose thread calls it until the plexer has shut down.
    plexer.reset();
    m_hub.reset();
}

}  // namespace obk
