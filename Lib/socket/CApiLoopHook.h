#pragma once

#include <functional>

// Ties a plexer that has no thread of its own to an event loop that someone else runs, the user-interface
// thread's above all: the loop watches the plexer's descriptor and keeps its clock.
class CApiLoopHook {
public:
    // bClock is true when a clock period has passed since the last call that had it.
    using Dispatch = std::function<void(bool bClock)>;

    virtual ~CApiLoopHook() = default;

    // From the loop's thread: calls fnDispatch on that thread whenever nFd is readable or a clock period of
    // nClockPeriodMs has passed. One attachment at a time.
    virtual bool Attach(int nFd, int nClockPeriodMs, Dispatch fnDispatch) = 0;
    // Safe from inside the dispatch; no call comes afterwards.
    virtual void Detach() = 0;
};
