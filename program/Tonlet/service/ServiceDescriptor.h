#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>

#include "platform/Platform.h"

// Every address the program talks to and a few tuning values, each with a built-in default, replaced by the
// lines of the service descriptor page read at start. Also the two lists of real-time chat servers.
class ServiceDescriptor {
public:
    static constexpr int kMaxServers = 20;
    static constexpr int kDefaultServerPort = 22220;
    static constexpr size_t kMaxHostBytes = 79;

    struct ServerEntry {
        std::string host;
        int port = 0;
    };
    struct ServerList {
        std::array<ServerEntry, kMaxServers> entries;  // index 0 holds server 1
        int count = 0;
    };

    ServiceDescriptor();

    // The value of a key (keys ignore case); "" for a key the descriptor does not know.
    const std::string& Get(const std::string& key) const;
    // Replaces a known key's value (the login answer replaces "logintype"); false for an unknown key.
    bool Set(const std::string& key, const std::string& value);

    // Reads the descriptor page; the defaults stay for whatever it does not say, and for everything when the
    // answer is not a success (an error page is no descriptor).
    void Fetch(platform::HttpSession* session, const std::string& address);
    // One line of the page; 1 when it set a value.
    int ParseDescriptorLine(const std::string& line);

    const ServerList& MainServers() const { return m_mainServers; }
    const ServerList& SubServers() const { return m_subServers; }

    // Whether an address belongs to the service: its host is the host of the descriptor page or of one of the
    // descriptor's addresses. Only such addresses get the listener's session.
    bool IsServiceAddress(const std::string& url) const;

private:
    bool ParseServerEntry(const std::string& lowerKey, const std::string& value, ServerList& list);

    std::map<std::string, std::string> m_values;  // by lower-case key
    ServerList m_mainServers;
    ServerList m_subServers;
    std::string m_descriptorHost;
};
