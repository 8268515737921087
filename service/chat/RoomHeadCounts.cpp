/*
 * Keeps each room's head-count in one map under one mutex, keyed by the room key in upper case so
 * that lookups ignore case.
 */
#include "service/chat/RoomHeadCounts.h"

#include "Lib/util/TextCase.h"

namespace obk {

void RoomHeadCounts::Set(const std::string& roomKey, int headCount)
{
    // The key is upper-cased before taking the lock, so only the map write happens while it is
    // held.
    const std::string key = util::ToUpperAscii(roomKey);
    std::lock_guard lock(m_mutex);
    m_counts[key] = headCount;
}

int RoomHeadCounts::Of(const std::string& roomKey) const
{
    const std::string key = util::ToUpperAscii(roomKey);
    std::lock_guard lock(m_mutex);
    const auto found = m_counts.find(key);
    return found == m_counts.end() ? 0 : found->second;
}

void RoomHeadCounts::Clear()
{
    std::lock_guard lock(m_mutex);
    m_counts.clear();
}

}  // namespace obk
