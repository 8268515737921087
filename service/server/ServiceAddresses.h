#pragma once

#include <string>
#include <string_view>

namespace obk {

// The addresses the service hands out. Every one of them points back at this service on the loopback host,
// so a client fed by it never reaches beyond the machine.
class ServiceAddresses {
public:
    // The head-count list has a listener of its own, plain http on its own port.
    ServiceAddresses(std::string host, int httpPort, int httpsPort, int chatPort, int headCountPort);

    // True for dotted IPv4 addresses in 127.0.0.0/8. Host names are refused, as they may resolve elsewhere.
    static bool IsLoopbackHost(const std::string& host);

    const std::string& Host() const { return m_host; }
    int HttpPort() const { return m_httpPort; }
    int HttpsPort() const { return m_httpsPort; }

    std::string Http(std::string_view path) const;
    std::string Https(std::string_view path) const;
    std::string HeadCount(std::string_view path) const;
    // "host:port" of the chat servers, as the client's server lists read it.
    std::string ChatServer() const;

private:
    std::string m_host;
    int m_httpPort;
    int m_httpsPort;
    int m_chatPort;
    int m_headCountPort;
};

}  // namespace obk
