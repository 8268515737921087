#pragma once

// Marks a fetch as running for as long as the guard lives. A nested message loop can run a timer that starts the
// same fetch again; that second call sees the mark, is refused and leaves the mark to the first.
class ReentryGuard {
public:
    explicit ReentryGuard(bool& running) : m_running(running), m_entered(!running) { m_running = true; }
    ~ReentryGuard()
    {
        if (m_entered) {
            m_running = false;
        }
    }
    ReentryGuard(const ReentryGuard&) = delete;
    ReentryGuard& operator=(const ReentryGuard&) = delete;

    bool Entered() const { return m_entered; }

private:
    bool& m_running;
    bool m_entered;
};
