#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The newest bytes of one live stream, written by the thread that receives it and read by the threads that
// serve it. Positions count every byte the stream ever carried, so a reader can tell what it has missed.
class StreamRing {
public:
    StreamRing(std::size_t capacity, std::size_t joinBacklog);
    StreamRing(const StreamRing&) = delete;
    StreamRing& operator=(const StreamRing&) = delete;

    // The source answered; readers waiting for the stream are let in with its content type.
    void Begin(std::string contentType);
    void Append(std::string_view bytes);
    // The stream is over: every wait ends, readers stop even with bytes left (ending must not wait for a slow
    // player) and nothing more is taken.
    void Close();

    // The stream's content type once it has begun, or nothing when it closed first.
    std::optional<std::string> WaitForBegin();
    // Where a reader that joins now starts: the join backlog before the newest byte.
    std::uint64_t JoinPosition() const;
    // Waits for bytes after the position and copies at most `limit` of them into `out`, moving the position
    // past them; a position the ring no longer holds first moves to where a new reader would join. False
    // once the stream is closed.
    bool Read(std::uint64_t& position, std::string& out, std::size_t limit);

private:
    std::uint64_t JoinPositionLocked() const;

    const std::size_t m_joinBacklog;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<char> m_bytes;
    std::uint64_t m_end = 0;
    std::optional<std::string> m_contentType;
    bool m_closed = false;
};

}  // namespace platform
