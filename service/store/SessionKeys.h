#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "service/server/ServerClock.h"

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace obk {

class Store;

// The session keys ("otpkey") that the login hands out and every request acting for a member must carry. A key
// is random, known to the store by its hash only, and lives for a fixed time on the service's clock, so a test
// that pins "now" decides when keys expire. A member holds one key at a time: logging in again retires the
// earlier one.
class SessionKeys {
public:
    static constexpr std::chrono::hours kLifetime {12};

    SessionKeys(Store& store, ServerClock clock);

    // Empty when no key could be made or kept.
    std::optional<std::string> Issue(std::string_view userId) const;
    // The member a request acts for: its one "otpkey" is current, and it names the key's owner in "uid" or
    // "userid", and names nobody else in either.
    std::optional<std::string> MemberOf(const httplib::Request& request) const;
    // The member a key belongs to while it is current; for the chat servers, whose logins carry the key.
    std::optional<std::string> Owner(std::string_view key) const;
    void Revoke(std::string_view key) const;

    // The answer to a request that MemberOf refuses: forbidden, with nothing for the client to take as a value.
    static void Refuse(httplib::Response& response);

private:
    // Empty for an empty key, which is never a session key.
    static std::optional<std::string> Hash(std::string_view key);

    Store& m_store;
    ServerClock m_clock;
};

}  // namespace obk
