#pragma once

#include <memory>
#include <string>

namespace platform {

// A client of the peer-to-peer streaming network: given a source address it receives that stream and serves it
// to the local player from a relay on 127.0.0.1. It runs its own networking; every call returns at once.
class PeerClient {
public:
    // The client's states as the program reads them; other values count as not streaming.
    enum State { kIdle = 0, kStarting = 1, kTrouble = 2, kStreaming = 3, kIdleAgain = 5 };

    virtual ~PeerClient() = default;
    // Starts receiving from the source, ending whatever was received before; a source whose path begins with
    // "/stop" only ends it. The answer is the state the client took the request in: 1 when it is still busy
    // with an earlier start and the caller should wait for it to become idle.
    virtual int Start(const std::string& source) = 0;
    virtual int State() const = 0;
    // The port of the relay on 127.0.0.1 while one is open, else 0.
    virtual int RelayPort() const = 0;
};

class PeerClientSystem {
public:
    virtual ~PeerClientSystem() = default;
    // A new client, or nothing when the client is not installed on this desktop.
    virtual std::unique_ptr<PeerClient> CreateClient() = 0;
};

}  // namespace platform
