/*
 * Every client reads and writes the system's shared script and counters; only the relay port is
 * copied at construction, so SetRelayPort reaches only clients made afterwards.
 */
#include "platform/headless/FakePeerClient.h"

#include "platform/headless/FakePeerSystem.h"

namespace platform {

FakePeerClient::FakePeerClient(FakePeerSystem& system) : m_system(system), m_relayPort(system.m_relayPort)
{
    ++m_system.m_clientsAlive;
}

FakePeerClient::~FakePeerClient()
{
    --m_system.m_clientsAlive;
}

int FakePeerClient::Start(const std::string& source)
{
    m_system.m_starts.push_back(source);
    // Any source containing "/stop?" makes the shared state idle.
    if (source.find("/stop?") != std::string::npos) {
        m_system.m_state = kIdle;
        return kIdle;
    }
    return m_system.m_startAnswer;
}

int FakePeerClient::State() const
{
    ++m_system.m_stateReads;
    return m_system.m_state;
}

}  // namespace platform
