#pragma once

#include <memory>
#include <string>

#include "platform/PeerClient.h"

// The peer-to-peer streaming client as the player host uses it: started on a channel's source, it serves the
// stream from a relay on this machine. Every operation on a client that was not created tells the listener so.
class CTAbacastClientX {
public:
    static constexpr const char* kFallbackRelayAddress = "http://127.0.0.1:4001";
    static constexpr int kStopPolls = 41;
    static constexpr int kStopPollMs = 50;

    // The source of a live radio channel (names compared ignoring case), or empty for other channels.
    static std::string SourceFor(const std::string& channel);
    // The address that tells the client to stop.
    static std::string StopAddress();

    // False when the desktop has no such client.
    bool Create();
    void Destroy();
    bool IsCreated() const { return m_client != nullptr; }

    // The state the client took the source in, or -1 without a client.
    int Start(const std::string& source);
    // Tells the client to stop and waits up to about two seconds until it is idle; the last state read.
    int Stop();
    int State();
    std::string RelayAddress();
    const std::string& ClientSource() const { return m_clientSource; }

private:
    void ReportMissing();

    std::unique_ptr<platform::PeerClient> m_client;
    std::string m_clientSource;
};
