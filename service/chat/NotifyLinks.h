#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace obk {

// The connections of the notification server, each under a token of its own (never 0), with the one live link
// each logged-in user has. Used on the server's plexer thread only.
class NotifyLinks {
public:
    using Clock = std::chrono::steady_clock;

    enum class State {
        Waiting,  // accepted, no login yet
        Live,     // logged in: pushes reach it
        Closing,  // answered for the last time; its close is on its way
    };

    struct Link {
        void* conn = nullptr;
        Clock::time_point acceptedAt;
        State state = State::Waiting;
        std::string userId;
    };

    // The token of a new waiting link.
    std::int64_t Add(void* conn, Clock::time_point now);
    // nullptr for a token that names no link.
    Link* Find(std::int64_t token);
    void Remove(std::int64_t token);

    // Makes the link its user's live link; the token of the live link it takes the place of, or 0.
    std::int64_t MakeLive(std::int64_t token, const std::string& userId);
    // The link no longer counts as live; it stays until its close.
    void MarkClosing(std::int64_t token);

    // The user's live link, or nullptr.
    Link* LiveOf(const std::string& userId);
    // Links still waiting for a login that were accepted at or before the time given.
    std::vector<std::int64_t> WaitingSince(Clock::time_point acceptedBy) const;
    // Every link that is not closing already.
    std::vector<std::int64_t> Open() const;
    bool Empty() const { return m_links.empty(); }

private:
    void Unbind(std::int64_t token, const Link& link);

    std::int64_t m_next = 1;
    std::map<std::int64_t, Link> m_links;
    std::map<std::string, std::int64_t> m_liveByUser;
};

}  // namespace obk
