#pragma once

#include <functional>
#include <vector>

#include "platform/InstanceChannel.h"

namespace platform {

class FakeInstanceChannel : public InstanceChannel {
public:
    bool Listen(RequestHandler handler) override;
    void StopListening() override { m_handler = nullptr; }
    bool SendRequest(const std::string& request, std::uint32_t timeoutMs) override;

    bool IsListening() const { return static_cast<bool>(m_handler); }
    // A request from another instance arriving at this one.
    void Deliver(const std::string& request);
    const std::vector<std::string>& SentRequests() const { return m_sent; }
    // What the imagined other instance does with a request we send; without it nobody answers.
    void OnSend(std::function<bool(const std::string&)> peer) { m_peer = std::move(peer); }

private:
    RequestHandler m_handler;
    std::vector<std::string> m_sent;
    std::function<bool(const std::string&)> m_peer;
};

}  // namespace platform
