#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace obk {

// The connections of a room server, each under a token of its own (never 0), with the room and seat of those
// that have entered a room. Used on the server's plexer thread only.
class RoomLinks {
public:
    using Clock = std::chrono::steady_clock;

    enum class State {
        Waiting,  // accepted, no room login yet
        Seated,   // in a room
        Closing,  // answered for the last time; its close is on its way
    };

    struct Link {
        void* conn = nullptr;
        Clock::time_point acceptedAt;
        State state = State::Waiting;
        std::string roomKey;
        int seat = 0;
    };

    // The token of a new waiting link.
    std::int64_t Add(void* conn, Clock::time_point now);
    // nullptr for a token that names no link.
    Link* Find(std::int64_t token);
    void Remove(std::int64_t token);

    void Seat(std::int64_t token, const std::string& roomKey, int seat);
    // The link is no longer in its room; it stays until its close.
    void MarkClosing(std::int64_t token);

    // Links still waiting for a login that were accepted at or before the time given.
    std::vector<std::int64_t> WaitingSince(Clock::time_point acceptedBy) const;
    // Every link that is not closing already.
    std::vector<std::int64_t> Open() const;
    bool Empty() const { return m_links.empty(); }

private:
    std::int64_t m_next = 1;
    std::map<std::int64_t, Link> m_links;
};

}  // namespace obk
