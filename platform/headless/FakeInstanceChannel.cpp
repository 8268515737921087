/*
 * Records every request sent and returns the peer's answer, or false without a peer; the timeout
 * is ignored, and Deliver drops requests unless listening.
 */
#include "platform/headless/FakeInstanceChannel.h"

namespace platform {

bool FakeInstanceChannel::Listen(RequestHandler handler)
{
    m_handler = std::move(handler);
    return true;
}

bool FakeInstanceChannel::SendRequest(const std::string& request, std::uint32_t)
{
    m_sent.push_back(request);
    return m_peer ? m_peer(request) : false;
}

void FakeInstanceChannel::Deliver(const std::string& request)
{
    if (m_handler) {
        m_handler(request);
    }
}

}  // namespace platform
