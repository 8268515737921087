#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace obk {

// The one-time keys that open a live channel. Each is made for one member and one channel and opens a single
// stream request within kLifetime; the player asks for a new one with every play. They live in memory only, so
// a restarted service has none out.
class StreamKeys {
public:
    static constexpr std::chrono::seconds kLifetime {60};
    // Keys out at once; making one more retires the oldest, so a member asking in a loop cannot fill the memory.
    static constexpr std::size_t kMostKeys = 256;

    // Empty when no random key could be made.
    std::optional<std::string> Issue(std::string_view channel, std::string_view userId);
    // The member the key was made for, if it is current and for this channel. A key presented is spent, whatever
    // the answer, so that a key cannot be tried against one channel after another.
    std::optional<std::string> Take(std::string_view key, std::string_view channel);

private:
    using Clock = std::chrono::steady_clock;

    struct Grant {
        std::string channel;
        std::string userId;
        Clock::time_point expires;
    };

    // Under the lock.
    void Prune(Clock::time_point now);

    std::mutex m_mutex;
    std::map<std::string, Grant, std::less<>> m_grants;
};

}  // namespace obk
