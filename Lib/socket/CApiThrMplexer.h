#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "Lib/socket/CApiBaseMplexer.h"

// A plexer with a thread of its own, which runs its loop from the start to the shutdown.
//
// It ends through Release, never through delete: a callback that hangs keeps the thread, and with it the whole
// object, in use for as long as it hangs. Release then leaves the object to its thread, which frees it if it
// ever finishes.
class CApiThrMplexer : public CApiBaseMplexer {
public:
    // For std::unique_ptr.
    struct CReleaser {
        void operator()(CApiThrMplexer* pPlexer) const { pPlexer->Release(); }
    };

    CApiThrMplexer() = default;

    // Starts the thread; the owner hears OnPlexerStarted on it.
    bool Start(std::uint32_t uPlexerID, int nReserved, CApiPlexerOwner* pOwner) override;
    // From another thread: asks the loop to end and waits for the shutdown, at most 5000 ms; after one such wait
    // has failed the thread is known to hang and later calls do not wait again. From the plexer's own thread: the
    // loop ends once the current callback has returned.
    bool Stop() override;
    // Stops the plexer and frees it, at once or, when its thread is still busy, once the thread has finished.
    void Release();

protected:
    ~CApiThrMplexer() override = default;

private:
    void ThreadMain();
    bool IsOwnThread() const;

    std::thread m_clsThread;
    mutable std::mutex m_mtxLife;
    std::condition_variable m_cvDone;
    std::thread::id m_idThread;
    bool m_bStarted = false;
    bool m_bThreadDone = false;
    bool m_bHung = false;
    bool m_bReleased = false;
};
