#pragma once

#include <optional>
#include <string>

#include "platform/SecretStore.h"

namespace platform {

// The desktop keyring reached over the freedesktop Secret Service (GNOME Keyring, KWallet, KeePassXC).
// Every call blocks until the service answers; a locked keyring may make the desktop ask the user to unlock it.
class LibsecretStore : public SecretStore {
public:
    LibsecretStore() = default;
    LibsecretStore(const LibsecretStore&) = delete;
    LibsecretStore& operator=(const LibsecretStore&) = delete;

    // Asks the session bus once and keeps the answer for the life of the object. Without a session bus
    // address it is false at once, so that a headless start never waits for a bus to be launched.
    bool IsAvailable() override;
    bool Store(const std::string& name, const std::string& secret) override;
    std::optional<std::string> Lookup(const std::string& name) override;
    bool Clear(const std::string& name) override;

private:
    std::optional<bool> m_available;
};

}  // namespace platform
