#pragma once

#include <cstdint>

#include "netmodule/contract/QxNetModule10.h"

// A plexer of the module, reached through its handle. Its operations belong on the plexer's own thread.
class CApiMidPlexer {
public:
    explicit CApiMidPlexer(void* hPlexer) : m_hPlexer(hPlexer) {}
    virtual ~CApiMidPlexer() = default;
    CApiMidPlexer(const CApiMidPlexer&) = delete;
    CApiMidPlexer& operator=(const CApiMidPlexer&) = delete;

    // pfnFunc(pArgument) runs once the plexer no longer needs the argument.
    virtual int RegGarbage(int nID, void* pArgument, QxGarbageFunc pfnFunc);
    virtual int GetPlexerID();
    // A timer for the client nTargetID (a control id): its ticks reach that control's event object; at least 50 ms.
    virtual int SetTimer(int nTargetID, int nTimerID, int nIntervalMs);
    virtual int KillTimer(int nTargetID, int nTimerID);

    void* GetHandle() const { return m_hPlexer; }

private:
    // Reports a wrapper without a handle; the module is not called then.
    bool HasHandle() const;

    void* const m_hPlexer;
};
