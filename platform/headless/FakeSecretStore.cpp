/*
 * While unavailable, every call fails, but stored secrets are kept and can be read again once the
 * store is available. Clearing a name that was never stored still succeeds.
 */
#include "platform/headless/FakeSecretStore.h"

namespace platform {

bool FakeSecretStore::Store(const std::string& name, const std::string& secret)
{
    if (!m_available) {
        return false;
    }
    m_secrets[name] = secret;
    return true;
}

std::optional<std::string> FakeSecretStore::Lookup(const std::string& name)
{
    const auto found = m_secrets.find(name);
    if (!m_available || found == m_secrets.end()) {
        return std::nullopt;
    }
    return found->second;
}

bool FakeSecretStore::Clear(const std::string& name)
{
    if (!m_available) {
        return false;
    }
    m_secrets.erase(name);
    return true;
}

}  // namespace platform
