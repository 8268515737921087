#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "Lib/socket/CApiBaseMplexer.h"
#include "Lib/socket/CApiLoopHook.h"

// A plexer without a thread of its own: it runs on the loop of the thread that starts it, the user-interface
// thread's GLib main loop in the program. Its callbacks therefore run between that thread's other work, and a
// callback that opens a modal loop of its own holds the plexer's events back until it returns: the plexer does
// not dispatch inside its own dispatch.
class CApiWndMplexer : public CApiBaseMplexer {
public:
    // Runs on the GLib main context that is the thread default of the thread calling Start.
    CApiWndMplexer();
    // Runs on the loop given, which must outlive the plexer.
    explicit CApiWndMplexer(CApiLoopHook& clsHook);
    // Shuts a running plexer down; meant for its own thread, outside its callbacks.
    ~CApiWndMplexer() override;

    // On the thread whose loop will run the plexer; the owner hears OnPlexerStarted before Start returns.
    bool Start(std::uint32_t uPlexerID, int nReserved, CApiPlexerOwner* pOwner) override;
    // On the plexer's thread inside a callback (or inside the start) the shutdown waits until the outermost
    // dispatch has returned. From another thread it is handed to the plexer's thread, and the call waits for it
    // at most 5000 ms.
    bool Stop() override;

private:
    void OnLoopDispatch(bool bClock);
    void FinishStop();

    std::unique_ptr<CApiLoopHook> m_pOwnHook;
    CApiLoopHook* m_pHook;
    bool m_bInStart = false;
    bool m_bAttached = false;

    std::mutex m_mtxState;
    std::condition_variable m_cvClosed;
    std::thread::id m_idThread;
    bool m_bStarted = false;
    bool m_bClosed = false;
};
