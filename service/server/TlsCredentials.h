#pragma once

#include <string>

#include "service/server/DataFolder.h"

namespace obk {

// The certificate authority a client is told to trust, and the server certificate it signs. Both live in the
// data folder: the authority is made once and then kept, so that a client's trust in it survives restarts;
// the server certificate is renewed whenever it no longer fits the authority, the host or the date.
class TlsCredentials {
public:
    static constexpr const char* kAuthorityFile = "ca.pem";
    static constexpr const char* kAuthorityKeyFile = "ca.key";
    static constexpr const char* kServerFile = "server.pem";
    static constexpr const char* kServerKeyFile = "server.key";

    bool Prepare(const DataFolder& folder, const std::string& host);

    const std::string& AuthorityPath() const { return m_authorityPath; }
    const std::string& ServerPath() const { return m_serverPath; }
    const std::string& ServerKeyPath() const { return m_serverKeyPath; }
    // Set when this start made a new authority, which clients must be told to trust again.
    bool MadeNewAuthority() const { return m_madeNewAuthority; }
    const std::string& Error() const { return m_error; }

private:
    bool Fail(std::string error);

    std::string m_authorityPath;
    std::string m_serverPath;
    std::string m_serverKeyPath;
    bool m_madeNewAuthority = false;
    std::string m_error;
};

}  // namespace obk
