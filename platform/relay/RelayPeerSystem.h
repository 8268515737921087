#pragma once

#include <memory>

#include "platform/PeerClient.h"
#include "platform/relay/RelayOptions.h"

namespace platform {

// Makes clients that relay the stream over HTTP.
class RelayPeerSystem final : public PeerClientSystem {
public:
    // Prepares libcurl for the process; null when it cannot be prepared.
    static std::unique_ptr<RelayPeerSystem> Create(RelayOptions options = {});

    std::unique_ptr<PeerClient> CreateClient() override;

private:
    explicit RelayPeerSystem(RelayOptions options);

    RelayOptions m_options;
};

}  // namespace platform
