#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/PeerClient.h"

namespace platform {

// Makes fake clients that share one script, so the script survives a client being made anew. Like a desktop
// without the client, it makes none until a test installs it.
class FakePeerSystem : public PeerClientSystem {
public:
    std::unique_ptr<PeerClient> CreateClient() override;

    void SetInstalled(bool installed) { m_installed = installed; }
    void SetState(int state) { m_state = state; }
    // Start answers this, then takes the state a real client would: the stop source makes it idle, any other
    // source leaves the scripted state as it is.
    void SetStartAnswer(int answer) { m_startAnswer = answer; }
    void SetRelayPort(int port) { m_relayPort = port; }

    int CreateCalls() const { return m_createCalls; }
    int ClientsMade() const { return m_clientsMade; }
    int ClientsAlive() const { return m_clientsAlive; }
    // Every source given to a client, in order.
    const std::vector<std::string>& Starts() const { return m_starts; }
    int StateReads() const { return m_stateReads; }

private:
    friend class FakePeerClient;

    bool m_installed = false;
    int m_state = PeerClient::kIdle;
    int m_startAnswer = PeerClient::kIdle;
    int m_relayPort = 4321;
    int m_createCalls = 0;
    int m_clientsMade = 0;
    int m_clientsAlive = 0;
    mutable int m_stateReads = 0;
    std::vector<std::string> m_starts;
};

}  // namespace platform
