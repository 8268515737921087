/*
 * Holds one host and the service's ports and builds the http, https, head-count and chat addresses
 * from them.
 */
#include "service/server/ServiceAddresses.h"

#include <arpa/inet.h>

namespace obk {

ServiceAddresses::ServiceAddresses(std::string host, int httpPort, int httpsPort, int chatPort, int headCountPort)
    : m_host(std::move(host)),
      m_httpPort(httpPort),
      m_httpsPort(httpsPort),
      m_chatPort(chatPort),
      m_headCountPort(headCountPort)
{
}

bool ServiceAddresses::IsLoopbackHost(const std::string& host)
{
    in_addr address {};
    return ::inet_pton(AF_INET, host.c_str(), &address) == 1 && (ntohl(address.s_addr) >> 24) == 127;
}

std::string ServiceAddresses::Http(std::string_view path) const
{
    return "http://" + m_host + ":" + std::to_string(m_httpPort) + std::string(path);
}

std::string ServiceAddresses::Https(std::string_view path) const
{
    return "https://" + m_host + ":" + std::to_string(m_httpsPort) + std::string(path);
}

std::string ServiceAddresses::HeadCount(std::string_view path) const
{
    // The head-count list is served over plain http on its own port.
    return "http://" + m_host + ":" + std::to_string(m_headCountPort) + std::string(path);
}

std::string ServiceAddresses::ChatServer() const
{
    // Host and port only, with no scheme, since the chat server is not addressed as a URL.
    return m_host + ":" + std::to_string(m_chatPort);
}

}  // namespace obk
