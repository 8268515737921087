/*
 * Keeps the newest bytes of one stream in a fixed vector used as a circle: a byte's slot is its
 * position modulo the capacity. m_end counts every byte ever appended. One mutex guards all the
 * state, and one condition variable wakes every waiter on Begin, Append and Close. Each reader
 * keeps its own position, and Read checks it against the window of bytes still held, from m_end
 * minus the capacity up to m_end.
 */
#include "platform/relay/StreamRing.h"

#include <algorithm>
#include <cstring>

namespace platform {

// The backlog is capped at the capacity, so a join position always lies inside the ring. A
// capacity of 0 becomes 1, so the modulo never divides by zero.
StreamRing::StreamRing(std::size_t capacity, std::size_t joinBacklog)
    : m_joinBacklog(std::min(joinBacklog, capacity)), m_bytes(std::max<std::size_t>(capacity, 1))
{
}

void StreamRing::Begin(std::string contentType)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_closed) {
            return;
        }
        m_contentType = std::move(contentType);
    }
    m_changed.notify_all();
}

void StreamRing::Append(std::string_view bytes)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_closed || bytes.empty()) {
            return;
        }
        const std::size_t capacity = m_bytes.size();
        // Only the newest bytes fit; the ones before them count as passed by.
        if (bytes.size() > capacity) {
            // Example: with capacity 10, a 25-byte append first moves m_end forward by 15 and then
            // writes only the last 10 bytes.
            m_end += bytes.size() - capacity;
            bytes.remove_prefix(bytes.size() - capacity);
        }
        const std::size_t at = static_cast<std::size_t>(m_end % capacity);
        const std::size_t first = std::min(bytes.size(), capacity - at);
        std::memcpy(m_bytes.data() + at, bytes.data(), first);
        // This second copy handles the wrap. Example: with capacity 10, at 8 and 5 bytes, 2 bytes
        // go at the end and 3 at the start; when nothing wraps, this copy has length 0.
        std::memcpy(m_bytes.data(), bytes.data() + first, bytes.size() - first);
        m_end += bytes.size();
    }
    m_changed.notify_all();
}

void StreamRing::Close()
{
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
    }
    m_changed.notify_all();
}

std::optional<std::string> StreamRing::WaitForBegin()
{
    std::unique_lock lock(m_mutex);
    // Close ends this wait as well, so a reader never waits for a source that will not begin.
    m_changed.wait(lock, [this] { return m_closed || m_contentType.has_value(); });
    if (m_closed) {
        return std::nullopt;
    }
    return m_contentType;
}

std::uint64_t StreamRing::JoinPosition() const
{
    std::lock_guard lock(m_mutex);
    return JoinPositionLocked();
}

std::uint64_t StreamRing::JoinPositionLocked() const
{
    // This clamps at 0 while fewer bytes than the backlog have arrived.
    return m_end - std::min<std::uint64_t>(m_end, m_joinBacklog);
}

bool StreamRing::Read(std::uint64_t& position, std::string& out, std::size_t limit)
{
    std::unique_lock lock(m_mutex);
    // Close wins even when unread bytes are waiting, as the header requires.
    m_changed.wait(lock, [&] { return m_closed || m_end > position; });
    if (m_closed) {
        return false;
    }
    const std::size_t capacity = m_bytes.size();
    // This is the position of the oldest byte still held, or 0 while the ring has not yet filled.
    const std::uint64_t oldest = m_end - std::min<std::uint64_t>(m_end, capacity);
    // A live listener wants the present: rejoining near the newest byte beats replaying the oldest ones it
    // would soon fall behind again.
    if (position < oldest) {
        position = JoinPositionLocked();
    }
    // After the rejoin the position is at or after oldest, so count never exceeds the capacity and
    // the two copies below stay inside the vector.
    const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(limit, m_end - position));
    const std::size_t at = static_cast<std::size_t>(position % capacity);
    const std::size_t first = std::min(count, capacity - at);
    out.assign(m_bytes.data() + at, first);
    out.append(m_bytes.data(), count - first);
    position += count;
    return true;
}

}  // namespace platform
