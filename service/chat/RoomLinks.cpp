/*
 * Tracks each room-server connection under a token, from Waiting after accept to Seated after a
 * room login and then Closing. RoomHub reads and changes the table through Seat and MarkClosing,
 * and picks overdue or still-open links through WaitingSince and Open.
 */
#include "service/chat/RoomLinks.h"

namespace obk {

std::int64_t RoomLinks::Add(void* conn, Clock::time_point now)
{
    // Tokens start at 1 and only grow, so a removed token is never handed out again.
    const std::int64_t token = m_next++;
    m_links[token] = Link{conn, now, State::Waiting, {}, 0};
    return token;
}

RoomLinks::Link* RoomLinks::Find(std::int64_t token)
{
    const auto found = m_links.find(token);
    return found == m_links.end() ? nullptr : &found->second;
}

void RoomLinks::Remove(std::int64_t token)
{
    m_links.erase(token);
}

void RoomLinks::Seat(std::int64_t token, const std::string& roomKey, int seat)
{
    if (Link* link = Find(token)) {
        link->state = State::Seated;
        link->roomKey = roomKey;
        link->seat = seat;
    }
}

void RoomLinks::MarkClosing(std::int64_t token)
{
    if (Link* link = Find(token)) {
        link->state = State::Closing;
        // A closing link keeps its room key, but its seat is cleared.
        link->seat = 0;
    }
}

std::vector<std::int64_t> RoomLinks::WaitingSince(Clock::time_point acceptedBy) const
{
    std::vector<std::int64_t> tokens;
    for (const auto& [token, link] : m_links) {
        // The <= test means a link accepted exactly at the cutoff counts as overdue.
        if (link.state == State::Waiting && link.acceptedAt <= acceptedBy) {
            tokens.push_back(token);
        }
    }
    return tokens;
}

std::vector<std::int64_t> RoomLinks::Open() const
{
    std::vector<std::int64_t> tokens;
    for (const auto& [token, link] : m_links) {
        if (link.state != State::Closing) {
            tokens.push_back(token);
        }
    }
    return tokens;
}

}  // namespace obk
