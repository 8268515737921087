/*
 * Passes one start result and one drained flag from the plexer thread to waiting threads, using a
 * mutex and a condition variable.
 */
#include "service/chat/ChatHubSignals.h"

namespace obk {

int ChatHubSignals::WaitListening(std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_mutex);
    // The predicate counts a signal sent before the wait began. The state never returns to
    // Pending, so later waits return at once.
    m_changed.wait_for(lock, limit, [this] { return m_start != Start::Pending; });
    return m_start == Start::Listening ? m_port : 0;
}

bool ChatHubSignals::WaitDrained(std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, limit, [this] { return m_drained; });
}

void ChatHubSignals::Listening(int port)
{
    SetStart(Start::Listening, port);
}

void ChatHubSignals::Failed()
{
    SetStart(Start::Failed, 0);
}

void ChatHubSignals::Drained()
{
    std::lock_guard lock(m_mutex);
    // The flag is never cleared, so every later WaitDrained returns true at once.
    m_drained = true;
    m_changed.notify_all();
}

void ChatHubSignals::SetStart(Start start, int port)
{
    std::lock_guard lock(m_mutex);
    m_start = start;
    m_port = port;
    m_changed.notify_all();
}

}  // namespace obk
