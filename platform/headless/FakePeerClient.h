#pragma once

#include <string>
#include <vector>

#include "platform/PeerClient.h"

namespace platform {

class FakePeerSystem;

// Receives nothing. A test sets the state it reports and the answer of the next starts, and reads the sources it
// was started with.
class FakePeerClient : public PeerClient {
public:
    explicit FakePeerClient(FakePeerSystem& system);
    ~FakePeerClient() override;
    FakePeerClient(const FakePeerClient&) = delete;
    FakePeerClient& operator=(const FakePeerClient&) = delete;

    int Start(const std::string& source) override;
    int State() const override;
    int RelayPort() const override { return m_relayPort; }

private:
    FakePeerSystem& m_system;
    int m_relayPort;
};

}  // namespace platform
