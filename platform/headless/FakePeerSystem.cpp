/*
 * Every call counts toward CreateCalls, but clients are made and counted only while installed;
 * otherwise the call returns null.
 */
#include "platform/headless/FakePeerSystem.h"

#include "platform/headless/FakePeerClient.h"

namespace platform {

std::unique_ptr<PeerClient> FakePeerSystem::CreateClient()
{
    ++m_createCalls;
    if (!m_installed) {
        return nullptr;
    }
    ++m_clientsMade;
    return std::make_unique<FakePeerClient>(*this);
}

}  // namespace platform
