/*
 * Runs a threaded plexer held by a unique_ptr that calls Release on it, starting it with the hub
 * as owner and waiting up to ten seconds for the hub to report its port. Stop moves the plexer out
 * under the mutex so later posts find nothing, posts the farewell, waits up to three seconds for
 * the drain, then releases the plexer.
 */
#include "service/chat/HubThread.h"

#include <chrono>
#include <cstdint>
#include <utility>

#include "Lib/socket/CApiPlexerItem.h"
#include "Lib/socket/CApiThrMplexer.h"
#include "service/chat/ChatHubSignals.h"

namespace obk {

namespace {

constexpr std::uint32_t kPlexerId = 1;
constexpr std::chrono::seconds kStartLimit {10};
// Long enough for clients on this machine to read their MtClose; a client that does not read is not waited for.
constexpr std::chrono::seconds kFarewellLimit {3};

}  // namespace

void HubThread::PlexerRelease::operator()(CApiThrMplexer* plexer) const
{
    plexer->Release();
}

HubThread::HubThread() = default;

HubThread::~HubThread() = default;

bool HubThread::Start(CApiPlexerOwner& hub, ChatHubSignals& signals)
{
    Plexer plexer(new CApiThrMplexer);
    // On either failure below, the local pointer releases the plexer on return, so nothing stays
    // running and the members stay unset.
    if (!plexer->Start(kPlexerId, 0, &hub)) {
        return false;
    }
    const int port = signals.WaitListening(kStartLimit);
    if (port == 0) {
        return false;
    }
    std::lock_guard lock(m_mutex);
    m_plexer = std::move(plexer);
    m_signals = &signals;
    m_port = port;
    return true;
}

void HubThread::Stop(CApiPlexerItem* farewell)
{
    Plexer plexer;
    {
        std::lock_guard lock(m_mutex);
        plexer = std::move(m_plexer);
        m_port = 0;
    }
    if (!plexer) {
        farewell->Release();
        return;
    }
    if (plexer->PostItem(farewell) == 1) {
        m_signals->WaitDrained(kFarewellLimit);
    }
}

bool HubThread::Post(CApiPlexerItem* item)
{
    std::lock_guard lock(m_mutex);
    if (!m_plexer) {
        item->Release();
        return false;
    }
    return m_plexer->PostItem(item) == 1;
}

}  // namespace obk
