#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "service/chat/FloodGate.h"

namespace obk {

// One chat room of the room server: its members by seat, whether its chat is frozen, who is muted until when,
// and who administers it. Ids are compared without regard to case, as the client compares them. Used on the
// server's plexer thread only.
class ChatRoom {
public:
    using Clock = std::chrono::steady_clock;

    struct Member {
        std::int64_t token = 0;  // the member's connection
        void* conn = nullptr;
        std::string userId;
        std::string displayName;  // CP949, from the store
        bool administrator = false;
        FloodGate gate;
    };

    struct Limits {
        int capacity = 200;
        FloodGate::Rate lineRate;
    };

    ChatRoom(std::vector<std::string> administrators, Limits limits);

    bool IsAdministrator(const std::string& userId) const;
    bool Full() const;
    int HeadCount() const { return static_cast<int>(m_members.size()); }

    // Seats a member; seats start at 1 and are not given twice in a run of the server.
    int Enter(std::int64_t token, void* conn, const std::string& userId, const std::string& displayName,
              Clock::time_point now);
    // The member who held the seat, now gone; empty for a seat nobody holds.
    std::optional<Member> Leave(int seat);
    // nullptr for a seat nobody holds.
    Member* At(int seat);
    // The seat of the member with this id, or 0.
    int SeatOf(const std::string& userId) const;

    bool Frozen() const { return m_frozen; }
    void SetFrozen(bool frozen) { m_frozen = frozen; }
    void Mute(const std::string& userId, Clock::time_point until);
    bool IsMuted(const std::string& userId, Clock::time_point now) const;

    // The connections of every member but the one on the seat given (0 leaves nobody out).
    std::vector<void*> Connections(int exceptSeat = 0) const;

private:
    std::vector<std::string> m_administrators;
    Limits m_limits;
    std::map<int, Member> m_members;
    int m_nextSeat = 1;
    bool m_frozen = false;
    // Lower-cased id → the end of the mute.
    std::map<std::string, Clock::time_point> m_muted;
};

}  // namespace obk
