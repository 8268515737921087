#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace obk {

// How a chat server's plexer thread tells the thread that started it that it listens (or cannot), and that every
// link has closed after the shutdown's farewell.
class ChatHubSignals {
public:
    // Any thread: the bound port once the plexer listens, 0 when it could not, after at most the time given
    // (0 then too).
    int WaitListening(std::chrono::milliseconds limit);
    // Any thread: true once every link has closed after the farewell, within the time given.
    bool WaitDrained(std::chrono::milliseconds limit);

    void Listening(int port);
    void Failed();
    void Drained();

private:
    enum class Start { Pending, Listening, Failed };

    void SetStart(Start start, int port);

    std::mutex m_mutex;
    std::condition_variable m_changed;
    Start m_start = Start::Pending;
    int m_port = 0;
    bool m_drained = false;
};

}  // namespace obk
