#include "Lib/socket/CApiThrMplexer.h"

#include <chrono>
#include <system_error>

#include "Lib/util/ApiCommon.h"

namespace {

constexpr std::chrono::milliseconds kStopWait(5000);

}  // namespace

bool CApiThrMplexer::Start(std::uint32_t uPlexerID, int nReserved, CApiPlexerOwner* pOwner)
{
    (void)nReserved;
    if (!PrepareStart(uPlexerID, pOwner)) {
        return false;
    }
    // Held until the thread id is stored: the new thread's first step takes the lock, and so sees it.
    std::lock_guard lock(m_mtxLife);
    try {
        m_clsThread = std::thread(&CApiThrMplexer::ThreadMain, this);
    } catch (const std::system_error&) {
        return API_ASSERT(false);
    }
    m_idThread = m_clsThread.get_id();
    m_bStarted = true;
    return true;
}

bool CApiThrMplexer::Stop()
{
    std::unique_lock lock(m_mtxLife);
    if (!m_bStarted || m_bThreadDone) {
        return true;
    }
    if (std::this_thread::get_id() == m_idThread) {
        lock.unlock();
        // Waiting here would wait for this very call to return.
        RequestStop();
        return true;
    }
    if (m_bHung) {
        return false;
    }
    lock.unlock();
    Reactor().PostQuit();
    lock.lock();
    if (!m_cvDone.wait_for(lock, kStopWait, [this] { return m_bThreadDone; })) {
        // A callback hangs. The thread may still come back and use every part of the plexer, so the object
        // stays as it is and the thread is left to finish on its own.
        ApiTraceGlobal("CApiThrMplexer Stop timeout\r\n");
        m_bHung = true;
        if (m_clsThread.joinable()) {
            m_clsThread.detach();
        }
        return false;
    }
    std::thread clsThread = std::move(m_clsThread);
    lock.unlock();
    if (clsThread.joinable()) {
        clsThread.join();
    }
    return true;
}

void CApiThrMplexer::Release()
{
    if (IsOwnThread()) {
        RequestStop();
    } else {
        Stop();
    }
    std::unique_lock lock(m_mtxLife);
    if (m_bStarted && !m_bThreadDone) {
        m_bReleased = true;
        return;
    }
    std::thread clsThread = std::move(m_clsThread);
    lock.unlock();
    if (clsThread.joinable()) {
        clsThread.join();
    }
    delete this;
}

bool CApiThrMplexer::IsOwnThread() const
{
    std::lock_guard lock(m_mtxLife);
    return m_bStarted && std::this_thread::get_id() == m_idThread;
}

void CApiThrMplexer::ThreadMain()
{
    {
        std::lock_guard lock(m_mtxLife);
    }
    BeginPlexer();
    while (!IsStopPending()) {
        Reactor().RunOnce();
    }
    ShutDown();
    std::unique_lock lock(m_mtxLife);
    m_bThreadDone = true;
    m_cvDone.notify_all();
    if (!m_bReleased) {
        return;
    }
    // Released while this thread was busy: nobody else will touch the object again.
    if (m_clsThread.joinable()) {
        m_clsThread.detach();
    }
    lock.unlock();
    delete this;
}
