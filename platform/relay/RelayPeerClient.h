#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/PeerClient.h"
#include "platform/relay/RelayOptions.h"

namespace platform {

// Relays an http or https source as it is: libcurl receives it and a server on 127.0.0.1 hands it to the
// player. Streams are opened and ended by a supervising thread, so that a call never waits for an old
// stream's connections to close; a stream's reports count only while it is the latest one asked for.
class RelayPeerClient final : public PeerClient {
public:
    explicit RelayPeerClient(RelayOptions options);
    // Ends the stream and joins every thread of the client.
    ~RelayPeerClient() override;
    RelayPeerClient(const RelayPeerClient&) = delete;
    RelayPeerClient& operator=(const RelayPeerClient&) = delete;

    int Start(const std::string& source) override;
    int State() const override;
    int RelayPort() const override;

private:
    void Supervise();
    void Publish(std::uint64_t request, int state);

    const RelayOptions m_options;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    // Counts the requests, so that a stream can tell whether it is still the one asked for.
    std::uint64_t m_request = 0;
    // The source of the latest request, or nothing when it wants no stream.
    std::optional<std::string> m_source;
    bool m_quitting = false;
    int m_state = kIdle;
    int m_port = 0;
    std::thread m_supervisor;
};

}  // namespace platform
