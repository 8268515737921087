#pragma once

#include <cstdint>
#include <future>
#include <thread>

// A thread that runs the object's Run method. The owner waits for it with Wait and must let it end before the
// object goes: the destructor joins it.
class CApiThread {
public:
    CApiThread() = default;
    virtual ~CApiThread();
    CApiThread(const CApiThread&) = delete;
    CApiThread& operator=(const CApiThread&) = delete;

    // False when a thread runs already or none could be made.
    bool Start();
    // True when the thread has ended within the time (it is then joined).
    bool Wait(std::uint32_t ms);
    bool IsRunning() const { return m_thread.joinable(); }
    std::thread::id GetThreadId() const { return m_id; }

protected:
    virtual void Run() = 0;

private:
    std::thread m_thread;
    std::thread::id m_id;
    std::future<void> m_done;
};
