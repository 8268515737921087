/*
 * Owns a room server's pieces in order: the head-counts, then the hub built from the Options, then
 * the thread that drives it. Start builds the hub and runs the thread; Stop ends the thread before
 * freeing the hub, then clears the counts.
 */
#include "service/chat/RoomServer.h"

#include "service/chat/RoomFarewell.h"
#include "service/chat/RoomHub.h"

namespace obk {

namespace {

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

RoomServer::RoomServer() = default;

RoomServer::~RoomServer()
{
    Stop();
}

bool RoomServer::Start(const Options& options, ChatIdentity identity)
{
    // Stopping first means a second Start replaces the running server instead of leaving two
    // threads.
    Stop();
    m_hub = std::make_unique<RoomHub>(SetupOf(options), std::move(identity), m_headCounts);
    if (!m_thread.Start(*m_hub, m_hub->Signals())) {
        m_hub.reset();
        return false;
    }
    return true;
}

void RoomServer::Stop()
{
    // The farewell order goes to the thread's Stop; the hub is freed only after that, since the
    // thread calls into the hub until it ends.
    m_thread.Stop(new RoomFarewell(RoomHub::kControlId));
    m_hub.reset();
    // Members whose links had not closed by the end of the thread are gone all the same.
    m_headCounts.Clear();
}

}  // namespace obk
