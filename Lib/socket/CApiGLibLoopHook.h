#pragma once

#include "Lib/socket/CApiLoopHook.h"

struct _GSource;

// Runs a plexer on a GLib main loop: one source on the thread-default main context of the thread that attaches,
// watching the descriptor and keeping the clock with its ready time. GTK runs that context, so the program needs
// to do nothing for its plexer. GLib does not dispatch a source again while it is dispatching, which is what keeps
// a modal loop inside a plexer callback from re-entering the plexer.
class CApiGLibLoopHook : public CApiLoopHook {
public:
    CApiGLibLoopHook() = default;
    ~CApiGLibLoopHook() override;
    CApiGLibLoopHook(const CApiGLibLoopHook&) = delete;
    CApiGLibLoopHook& operator=(const CApiGLibLoopHook&) = delete;

    bool Attach(int nFd, int nClockPeriodMs, Dispatch fnDispatch) override;
    void Detach() override;

private:
    _GSource* m_pSource = nullptr;
    Dispatch m_fnDispatch;
};
