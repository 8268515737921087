#pragma once

#include <chrono>
#include <functional>

#include "Lib/socket/CApiLoopHook.h"

// A loop run by hand on the calling thread, for programs (and tests) without a main loop: every run dispatches
// while the descriptor is readable and keeps the clock at its period. Like GLib, it does not dispatch again from
// inside a dispatch: a run started there only waits.
class CApiManualLoopHook : public CApiLoopHook {
public:
    CApiManualLoopHook() = default;
    CApiManualLoopHook(const CApiManualLoopHook&) = delete;
    CApiManualLoopHook& operator=(const CApiManualLoopHook&) = delete;

    bool Attach(int nFd, int nClockPeriodMs, Dispatch fnDispatch) override;
    void Detach() override;
    bool IsAttached() const { return m_nFd >= 0; }

    // Runs the loop for nMs.
    void PumpFor(int nMs);
    // Runs the loop until fnDone answers true or nMaxMs have passed; fnDone's last answer.
    bool RunUntil(const std::function<bool()>& fnDone, int nMaxMs);
    // One dispatch with the clock due, now: with a fake tick, time moves without waiting for the period.
    void TickClock();

private:
    void Call(bool bClock);

    int m_nFd = -1;
    std::chrono::milliseconds m_clsClockPeriod{0};
    std::chrono::steady_clock::time_point m_tNextClock;
    Dispatch m_fnDispatch;
    bool m_bInDispatch = false;
};
