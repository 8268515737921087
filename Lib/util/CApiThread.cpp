/*
 * Runs Run on a std::thread and signals its end through a promise, so Wait can give up after a
 * time instead of blocking in join.
 */
#include "Lib/util/CApiThread.h"

#include <chrono>

#include "Lib/util/ApiCommon.h"

CApiThread::~CApiThread()
{
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

bool CApiThread::Start()
{
    if (!API_ASSERT(!m_thread.joinable())) {
        return false;
    }
    // The promise moves into the thread and is set after Run returns; m_done lets Wait poll for
    // that.
    std::promise<void> done;
    m_done = done.get_future();
    try {
        m_thread = std::thread([this, done = std::move(done)]() mutable {
            Run();
            done.set_value();
        });
    } catch (const std::system_error&) {
        // std::thread throws system_error when no thread can be made.
        return API_ASSERT(false);
    }
    m_id = m_thread.get_id();
    return true;
}

bool CApiThread::Wait(std::uint32_t ms)
{
    if (!m_thread.joinable()) {
        return true;
    }
    // On a timeout the thread stays joinable, so Wait can be called again.
    if (m_done.wait_for(std::chrono::milliseconds(ms)) != std::future_status::ready) {
        return false;
    }
    m_thread.join();
    return true;
}
