#pragma once

#include <optional>
#include <string>

#include "platform/relay/RelayOptions.h"
#include "platform/relay/RelayServer.h"
#include "platform/relay/SourceFetch.h"
#include "platform/relay/StreamRing.h"

namespace platform {

// One source relayed to the player: the ring between the thread that receives the source and the server
// that hands it out. Its destruction ends both and joins their threads.
class RelaySession {
public:
    // Opens the relay; receiving waits for Receive, so that the port can be known before the first bytes.
    explicit RelaySession(const RelayOptions& options);
    ~RelaySession();
    RelaySession(const RelaySession&) = delete;
    RelaySession& operator=(const RelaySession&) = delete;

    // The relay's port on 127.0.0.1, or 0 when it could not open.
    int Port() const { return m_server.Port(); }
    // Starts receiving the source, once; the state changes go to report, from the receiving thread.
    void Receive(std::string source, SourceFetch::Report report);

private:
    const RelayOptions m_options;
    StreamRing m_ring;
    RelayServer m_server;
    std::optional<SourceFetch> m_fetch;
};

}  // namespace platform
