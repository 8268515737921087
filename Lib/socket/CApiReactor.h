#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <unordered_map>

class CApiPlexerItem;

// The event source of one plexer, on epoll: socket readiness reported as Windows' asynchronous socket
// notifications (so the plexer's dispatch reads as it always has), items posted from any thread, a quit request
// and the plexer's clock. Everything except PostItem and PostQuit belongs to the plexer's thread.
//
// Registrations are one-shot: after a readiness report has been dispatched the registration listens again only
// when every event of the report was taken by a handler. Windows announces new input only after the owner has
// read, and a level-triggered descriptor that nobody reads would otherwise spin the thread.
class CApiReactor {
public:
    // The notification word in the low 16 bits of an event; the high 16 bits carry the Windows Sockets error code.
    enum : std::uint32_t {
        enFdRead = 0x01,
        enFdWrite = 0x02,
        enFdAccept = 0x08,
        enFdConnect = 0x10,
        enFdClose = 0x20,
    };
    // What a registration asks to hear, with the same bits.
    enum : std::uint32_t {
        enWantRead = enFdRead,
        enWantAccept = enFdAccept,
        enWantConnect = enFdConnect,
        enWantClose = enFdClose,
    };
    // A little above the plexer's 100 ms rule: a clock that ran at exactly 100 ms would find every other run too
    // early by a millisecond and skip it.
    enum : int { enClockPeriod = 110 };

    // The plexer's side of the dispatch.
    class CSink {
    public:
        virtual void OnReactorClock() = 0;
        virtual void OnReactorItem(CApiPlexerItem* pItem) = 0;
        // True when a handler took the event.
        virtual bool OnReactorSock(int hSock, int nUnique, std::uint32_t uEvent) = 0;
        virtual void OnReactorQuit() = 0;

    protected:
        ~CSink() = default;
    };

    CApiReactor() = default;
    // Releases the items still queued.
    ~CApiReactor();
    CApiReactor(const CApiReactor&) = delete;
    CApiReactor& operator=(const CApiReactor&) = delete;

    // Allowed once; opens the queue.
    bool Init(CSink* pSink);
    bool IsInited() const { return m_hEpoll >= 0; }
    // The epoll descriptor: readable while something waits to be dispatched, so an outer loop can watch it.
    int GetFd() const { return m_hEpoll; }

    // A handle has one registration at a time; a new one for the same handle replaces the old.
    bool Register(int hSock, int nUnique, std::uint32_t uWant);
    // Only the registration named; false when the handle is registered under another unique index.
    bool Unregister(int hSock, int nUnique);
    bool IsRegistered(int hSock, int nUnique) const;

    // Any thread. False once the queue is closed: the item then still belongs to the caller.
    bool PostItem(CApiPlexerItem* pItem);
    // Any thread. The sink hears OnReactorQuit on the plexer's thread.
    bool PostQuit();
    // Refuses every later post and hands back the items still queued, in order.
    std::deque<CApiPlexerItem*> CloseQueue();

    // Waits up to nTimeoutMs (-1: without limit) for readiness and dispatches what is ready; the count of
    // readiness reports. A call from inside a dispatch returns 0 at once.
    int Pump(int nTimeoutMs);
    // Runs the clock now; nothing from inside a dispatch.
    void RunClock();
    // One turn of a loop that is the thread's only one: waits until readiness or the clock's time, dispatches,
    // and runs the clock when its period has passed.
    void RunOnce();
    bool IsDispatching() const { return m_bDispatching; }

private:
    struct SReg {
        int nUnique = -1;
        std::uint32_t uWant = 0;
        bool bConnecting = false;
    };

    void DrainQueue();
    void DispatchReady(int hSock, int nUnique, std::uint32_t uEvents);
    bool Arm(int nOp, int hSock, const SReg& clsReg);

    CSink* m_pSink = nullptr;
    int m_hEpoll = -1;
    int m_hWake = -1;
    std::unordered_map<int, SReg> m_mapReg;
    bool m_bDispatching = false;
    std::chrono::steady_clock::time_point m_tNextClock;

    std::mutex m_mtxQueue;
    std::deque<CApiPlexerItem*> m_queItems;
    bool m_bQueueOpen = false;
    bool m_bQuitPosted = false;
};
