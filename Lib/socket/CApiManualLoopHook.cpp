/*
 * Drives the hook from the calling thread: Attach stores the descriptor, the period and the
 * dispatch, and RunUntil polls the descriptor no longer than the nearer of the next clock and the
 * end of the run. Call runs the dispatch under a flag that makes nested runs and ticks only wait.
 * TickClock forces a clock dispatch and restarts the period.
 */
#include "Lib/socket/CApiManualLoopHook.h"

#include <poll.h>

#include <algorithm>
#include <thread>

#include "Lib/util/ApiCommon.h"

namespace {

// How often a run that may not dispatch looks at its condition again.
constexpr std::chrono::milliseconds kIdleSlice(5);

}  // namespace

bool CApiManualLoopHook::Attach(int nFd, int nClockPeriodMs, Dispatch fnDispatch)
{
    if (!API_ASSERT(m_nFd < 0) || !API_ASSERT(nFd >= 0 && nClockPeriodMs > 0)) {
        return false;
    }
    m_nFd = nFd;
    m_clsClockPeriod = std::chrono::milliseconds(nClockPeriodMs);
    m_tNextClock = std::chrono::steady_clock::now() + m_clsClockPeriod;
    m_fnDispatch = std::move(fnDispatch);
    return true;
}

void CApiManualLoopHook::Detach()
{
    m_nFd = -1;
    m_fnDispatch = nullptr;
}

void CApiManualLoopHook::PumpFor(int nMs)
{
    // The condition is never true, so the run lasts exactly nMs and then returns false.
    RunUntil([] { return false; }, nMs);
}

bool CApiManualLoopHook::RunUntil(const std::function<bool()>& fnDone, int nMaxMs)
{
    const auto tEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(nMaxMs);
    for (;;) {
        // Checked before the deadline, so a condition that is already true answers true even when
        // nMaxMs is 0.
        if (fnDone()) {
            return true;
        }
        const auto tNow = std::chrono::steady_clock::now();
        if (tNow >= tEnd) {
            return false;
        }
        if (!IsAttached() || m_bInDispatch) {
            // Detached or inside a dispatch, the run sleeps in slices of at most 5 ms and never
            // past its end.
            std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(kIdleSlice, tEnd - tNow));
            continue;
        }
        const auto tWake = std::min(tEnd, m_tNextClock);
        const int nWaitMs =
            tWake > tNow ? static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(tWake - tNow).count()) : 0;
        pollfd clsPoll{m_nFd, POLLIN, 0};
        const bool bReadable = poll(&clsPoll, 1, nWaitMs) > 0;
        // A clock that falls due during a wakeup by input is dispatched together with it, with
        // bClock true.
        const bool bClock = std::chrono::steady_clock::now() >= m_tNextClock;
        if (bClock) {
            m_tNextClock = std::chrono::steady_clock::now() + m_clsClockPeriod;
        }
        if (bReadable || bClock) {
            Call(bClock);
        }
    }
}

void CApiManualLoopHook::TickClock()
{
    if (!IsAttached() || m_bInDispatch) {
        return;
    }
    m_tNextClock = std::chrono::steady_clock::now() + m_clsClockPeriod;
    Call(true);
}

void CApiManualLoopHook::Call(bool bClock)
{
    // A copy: the call may detach the hook.
    const Dispatch fnDispatch = m_fnDispatch;
    m_bInDispatch = true;
    fnDispatch(bClock);
    m_bInDispatch = false;
}
