#include "Lib/socket/CApiWndMplexer.h"

#include <chrono>

#include "Lib/socket/CApiGLibLoopHook.h"
#include "Lib/socket/CApiPlexerItem.h"
#include "Lib/util/ApiCommon.h"

namespace {

constexpr std::chrono::milliseconds kStopWait(5000);

}  // namespace

CApiWndMplexer::CApiWndMplexer() : m_pOwnHook(std::make_unique<CApiGLibLoopHook>()), m_pHook(m_pOwnHook.get()) {}

CApiWndMplexer::CApiWndMplexer(CApiLoopHook& clsHook) : m_pHook(&clsHook) {}

CApiWndMplexer::~CApiWndMplexer()
{
    bool bOwnThread = false;
    {
        std::lock_guard lock(m_mtxState);
        if (!m_bStarted || m_bClosed) {
            return;
        }
        bOwnThread = std::this_thread::get_id() == m_idThread;
    }
    if (bOwnThread) {
        FinishStop();
    } else {
        Stop();
    }
    // Whatever became of the stop, the loop must not call into a destroyed plexer.
    if (m_bAttached) {
        m_pHook->Detach();
    }
}

bool CApiWndMplexer::Start(std::uint32_t uPlexerID, int nReserved, CApiPlexerOwner* pOwner)
{
    (void)nReserved;
    if (!PrepareStart(uPlexerID, pOwner)) {
        return false;
    }
    if (!m_pHook->Attach(Reactor().GetFd(), CApiReactor::enClockPeriod,
                         [this](bool bClock) { OnLoopDispatch(bClock); })) {
        ApiTraceGlobal("CApiWndMplexer Attach failed\r\n");
        for (CApiPlexerItem* pItem : Reactor().CloseQueue()) {
            pItem->Release();
        }
        return false;
    }
    m_bAttached = true;
    {
        std::lock_guard lock(m_mtxState);
        m_idThread = std::this_thread::get_id();
        m_bStarted = true;
    }
    // The owner may stop the plexer from its start notification; the shutdown then follows the start.
    m_bInStart = true;
    BeginPlexer();
    m_bInStart = false;
    if (IsStopPending()) {
        FinishStop();
    }
    return true;
}

bool CApiWndMplexer::Stop()
{
    std::unique_lock lock(m_mtxState);
    if (!m_bStarted || m_bClosed) {
        return true;
    }
    if (std::this_thread::get_id() == m_idThread) {
        lock.unlock();
        // Tearing down under a running callback would pull its clients and sockets from under it.
        if (m_bInStart || Reactor().IsDispatching()) {
            RequestStop();
        } else {
            FinishStop();
        }
        return true;
    }
    lock.unlock();
    // Only the plexer's thread may touch its state: the quit is posted and the loop there shuts it down.
    Reactor().PostQuit();
    lock.lock();
    if (!m_cvClosed.wait_for(lock, kStopWait, [this] { return m_bClosed; })) {
        ApiTraceGlobal("CApiWndMplexer Stop timeout\r\n");
        return false;
    }
    return true;
}

void CApiWndMplexer::OnLoopDispatch(bool bClock)
{
    Reactor().Pump(0);
    if (bClock) {
        Reactor().RunClock();
    }
    if (IsStopPending() && !Reactor().IsDispatching()) {
        FinishStop();
    }
}

void CApiWndMplexer::FinishStop()
{
    if (IsShutDown()) {
        return;
    }
    // Detached first, so that a loop run from inside a client's OnClose cannot dispatch the plexer again.
    m_pHook->Detach();
    m_bAttached = false;
    ShutDown();
    {
        std::lock_guard lock(m_mtxState);
        m_bClosed = true;
    }
    m_cvClosed.notify_all();
}
