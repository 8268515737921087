#pragma once

#include <httplib.h>

#include <atomic>
#include <thread>

#include "platform/relay/RelayOptions.h"

namespace platform {

class StreamRing;

// The HTTP server on 127.0.0.1 from which the player reads the stream: every GET, whatever its path, gets
// the ring's bytes from near the newest one on, for as long as the stream lasts.
class RelayServer {
public:
    // Listens on a port the kernel picks; Port() is 0 when no port could be had.
    RelayServer(StreamRing& ring, const RelayOptions& options);
    // The ring must be closed first, or a player being served would keep it waiting.
    ~RelayServer();
    RelayServer(const RelayServer&) = delete;
    RelayServer& operator=(const RelayServer&) = delete;

    int Port() const { return m_port; }

private:
    void Answer(httplib::Response& response);

    StreamRing& m_ring;
    const int m_maxReaders;
    std::atomic<int> m_readers{0};
    std::atomic<bool> m_listenEnded{false};
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_listener;
};

}  // namespace platform
