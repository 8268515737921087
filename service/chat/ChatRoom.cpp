/*
 * Keeps one room's members in a map by seat, each with its own flood gate started when it enters,
 * beside the mute deadlines keyed by lower-cased id and the administrator list. Seats come from a
 * counter that only grows, so a seat once left is not handed out again. The administrator check
 * and SeatOf ignore case.
 */
#include "service/chat/ChatRoom.h"

#include <algorithm>

#include "Lib/util/TextCase.h"

namespace obk {

ChatRoom::ChatRoom(std::vector<std::string> administrators, Limits limits)
    : m_administrators(std::move(administrators)), m_limits(limits)
{
}

bool ChatRoom::IsAdministrator(const std::string& userId) const
{
    return std::any_of(m_administrators.begin(), m_administrators.end(),
                       [&](const std::string& administrator) { return util::EqualsNoCase(administrator, userId); });
}

bool ChatRoom::Full() const
{
    return HeadCount() >= m_limits.capacity;
}

int ChatRoom::Enter(std::int64_t token, void* conn, const std::string& userId, const std::string& displayName,
                    Clock::time_point now)
{
    // The counter is read before it grows, so the first member gets seat 1 and 0 stays free to
    // mean no seat for SeatOf and Connections.
    const int seat = m_nextSeat++;
    m_members.emplace(seat, Member{token, conn, userId, displayName, IsAdministrator(userId),
                                   FloodGate(m_limits.lineRate, now)});
    return seat;
}

std::optional<ChatRoom::Member> ChatRoom::Leave(int seat)
{
    const auto found = m_members.find(seat);
    if (found == m_members.end()) {
        return std::nullopt;
    }
    // The member is moved out before erase, because erasing destroys the map's copy.
    Member member = std::move(found->second);
    m_members.erase(found);
    return member;
}

ChatRoom::Member* ChatRoom::At(int seat)
{
    const auto found = m_members.find(seat);
    return found == m_members.end() ? nullptr : &found->second;
}

int ChatRoom::SeatOf(const std::string& userId) const
{
    for (const auto& [seat, member] : m_members) {
        if (util::EqualsNoCase(member.userId, userId)) {
            return seat;
        }
    }
    return 0;
}

void ChatRoom::Mute(const std::string& userId, Clock::time_point until)
{
    // A repeated mute overwrites the earlier end, even if that end was later.
    m_muted[util::ToLowerAscii(userId)] = until;
}

bool ChatRoom::IsMuted(const std::string& userId, Clock::time_point now) const
{
    const auto found = m_muted.find(util::ToLowerAscii(userId));
    // A mute whose end has passed is ignored here; its entry is never removed.
    return found != m_muted.end() && now < found->second;
}

std::vector<void*> ChatRoom::Connections(int exceptSeat) const
{
    std::vector<void*> connections;
    connections.reserve(m_members.size());
    for (const auto& [seat, member] : m_members) {
        if (seat != exceptSeat) {
            connections.push_back(member.conn);
        }
    }
    return connections;
}

}  // namespace obk
