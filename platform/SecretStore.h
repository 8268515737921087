#pragma once

#include <optional>
#include <string>

namespace platform {

// Secrets of the user (the remembered password), kept by the desktop's keyring, never in a file of ours.
// Names and secrets are CP949.
class SecretStore {
public:
    virtual ~SecretStore() = default;
    // False when no keyring answers; then nothing is stored and nothing is found.
    virtual bool IsAvailable() = 0;
    virtual bool Store(const std::string& name, const std::string& secret) = 0;
    virtual std::optional<std::string> Lookup(const std::string& name) = 0;
    virtual bool Clear(const std::string& name) = 0;
};

}  // namespace platform
