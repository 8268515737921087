/*
 * In-memory secret store keyed by name, whose availability a test can switch off.
 */
#pragma once

#include <map>

#include "platform/SecretStore.h"

namespace platform {

class FakeSecretStore : public SecretStore {
public:
    bool IsAvailable() override { return m_available; }
    bool Store(const std::string& name, const std::string& secret) override;
    std::optional<std::string> Lookup(const std::string& name) override;
    bool Clear(const std::string& name) override;

    void SetAvailable(bool available) { m_available = available; }
    // The stored secrets as they are, readable even while the store reports itself unavailable.
    const std::map<std::string, std::string>& Secrets() const { return m_secrets; }

private:
    bool m_available = true;
    std::map<std::string, std::string> m_secrets;
};

}  // namespace platform
