#include "platform/relay/RelayPeerClient.h"

#include <memory>
#include <string_view>
#include <utility>

#include "Lib/util/TextCase.h"
#include "platform/relay/RelaySession.h"

namespace platform {
namespace {

enum class Request { End, Fetch, Refuse };

// The path of "scheme://authority/path?query", or of a bare "/path?query".
std::string_view PathOf(std::string_view source)
{
    if (const auto scheme = source.find("://"); scheme != std::string_view::npos) {
        source.remove_prefix(scheme + 3);
        const auto path = source.find_first_of("/?#");
        source = path == std::string_view::npos ? std::string_view() : source.substr(path);
    }
    return source.substr(0, source.find_first_of("?#"));
}

Request Classify(std::string_view source)
{
    if (PathOf(source).starts_with("/stop")) {
        return Request::End;
    }
    if (util::StartsWithNoCase(source, "http://") || util::StartsWithNoCase(source, "https://")) {
        return Request::Fetch;
    }
    return Request::Refuse;
}

}  // namespace

RelayPeerClient::RelayPeerClient(RelayOptions options)
    : m_options(std::move(options)), m_supervisor([this] { Supervise(); })
{
}

RelayPeerClient::~RelayPeerClient()
{
    {
        std::lock_guard lock(m_mutex);
        m_quitting = true;
    }
    m_wake.notify_one();
    m_supervisor.join();
}

int RelayPeerClient::Start(const std::string& source)
{
    const Request request = Classify(source);
    {
        std::lock_guard lock(m_mutex);
        ++m_request;
        m_port = 0;
        switch (request) {
        case Request::End:
            m_source.reset();
            m_state = kIdle;
            break;
        case Request::Fetch:
            m_source = source;
            m_state = kStarting;
            break;
        case Request::Refuse:
            m_source.reset();
            m_state = kTrouble;
            break;
        }
    }
    m_wake.notify_one();
    // The supervisor takes over from any earlier start, so the client is never too busy for a request.
    return kIdle;
}

int RelayPeerClient::State() const
{
    std::lock_guard lock(m_mutex);
    return m_state;
}

int RelayPeerClient::RelayPort() const
{
    std::lock_guard lock(m_mutex);
    return m_port;
}

void RelayPeerClient::Publish(std::uint64_t request, int state)
{
    std::lock_guard lock(m_mutex);
    if (request == m_request) {
        m_state = state;
    }
}

void RelayPeerClient::Supervise()
{
    std::unique_ptr<RelaySession> session;
    std::uint64_t served = 0;
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [&] { return m_quitting || m_request != served; });
        if (m_quitting) {
            break;
        }
        if (session) {
            // Ending a stream may take a moment, and newer requests may come meanwhile: look again after.
            lock.unlock();
            session.reset();
            lock.lock();
            continue;
        }
        served = m_request;
        if (!m_source) {
            continue;
        }
        const std::string source = *m_source;
        lock.unlock();
        session = std::make_unique<RelaySession>(m_options);
        lock.lock();
        // A newer request ends this stream on the next turn, before it has received anything.
        if (served != m_request) {
            continue;
        }
        if (session->Port() == 0) {
            m_state = kTrouble;
            continue;
        }
        // The port is out before the first bytes can be, so that streaming always comes with a port.
        m_port = session->Port();
        lock.unlock();
        session->Receive(source, [this, request = served](int state) { Publish(request, state); });
        lock.lock();
    }
    lock.unlock();
    session.reset();
}

}  // namespace platform
