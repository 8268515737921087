#include "platform/relay/RelaySession.h"

#include <utility>

namespace platform {

RelaySession::RelaySession(const RelayOptions& options)
    : m_options(options), m_ring(options.ringBytes, options.joinBacklogBytes), m_server(m_ring, options)
{
}

RelaySession::~RelaySession()
{
    // Closing first releases the players being served, which the server's end waits for.
    m_ring.Close();
}

void RelaySession::Receive(std::string source, SourceFetch::Report report)
{
    if (!m_fetch) {
        m_fetch.emplace(std::move(source), m_options, m_ring, std::move(report));
    }
}

}  // namespace platform
