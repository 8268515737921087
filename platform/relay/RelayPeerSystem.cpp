/*
 * Makes the relay backend only after libcurl's process-wide setup has succeeded, and builds each
 * client from the options it keeps.
 */
#include "platform/relay/RelayPeerSystem.h"

#include <curl/curl.h>

#include <mutex>
#include <utility>

#include "platform/relay/RelayPeerClient.h"

namespace platform {

std::unique_ptr<RelayPeerSystem> RelayPeerSystem::Create(RelayOptions options)
{
    static std::once_flag once;
    static bool ready = false;
    // The setup runs once per process; a failure is remembered, so every later Create returns null
    // without trying again.
    std::call_once(once, [] { ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    return ready ? std::unique_ptr<RelayPeerSystem>(new RelayPeerSystem(std::move(options))) : nullptr;
}

RelayPeerSystem::RelayPeerSystem(RelayOptions options) : m_options(std::move(options)) {}

std::unique_ptr<PeerClient> RelayPeerSystem::CreateClient()
{
    return std::make_unique<RelayPeerClient>(m_options);
}

}  // namespace platform
