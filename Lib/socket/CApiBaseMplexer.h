#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Lib/common/CApiSockUni.h"
#include "Lib/socket/CApiBaseSock.h"
#include "Lib/socket/CApiPlexerHandle.h"
#include "Lib/socket/CApiReactor.h"
#include "Lib/socket/CApiSockGarbageList.h"
#include "Lib/util/CApiBitmap.h"
#include "Lib/util/CApiIndexPool.h"
#include "Lib/util/CApiPtrArray.h"

class CApiPlexerClient;
class CApiPlexerItem;
class CApiPlexerOwner;
class CApiString;

// Called with its argument when the plexer shuts down.
using CApiGarbageFunc = void (*)(void* pArg);

// The event loop of the network library: one thread's socket events, timers and posted items. Every socket,
// client and timer of a plexer belongs to it alone and is touched only on its thread; other threads reach it
// through PostItem and Stop. The concrete plexers say which thread that is.
class CApiBaseMplexer : public CApiPlexerHandle, private CApiReactor::CSink {
public:
    enum : std::int32_t {
        enPlexerKind = 100,
        enListenCount = 8,
        enOwnCheckTimer = 2,
        enOwnCheckInterval = 5000,
        // The clock does nothing when it runs again within this many ms.
        enClockGrain = 100,
        // A quarantined registration is forgotten at the first own check once it is this old.
        enGarbageAge = 180001,
    };

    CApiBaseMplexer() = default;
    CApiBaseMplexer(const CApiBaseMplexer&) = delete;
    CApiBaseMplexer& operator=(const CApiBaseMplexer&) = delete;

    // Everything below runs on the plexer's thread, Start aside. Requests made while the plexer is not running
    // (before its start, while and after it shuts down) are refused with 0 or false.

    // 1 when appended.
    virtual int RegGarbage(int nId, void* pArg, CApiGarbageFunc pfnFunc);
    virtual std::uint32_t GetPlexerID() const;
    virtual CApiPlexerOwner* GetOwner() const;
    // Queues the start of a timer, applied at the end of the next clock run: 1 when queued, 0 when refused.
    // Target 0 is the plexer itself, any other target the client of that id; a target that is not registered
    // when the timer fires is skipped. A timer already running under the same target and id is left as it is.
    virtual int SetTimer(int nTargetId, int nTimerId, int nInterval);
    // Queues the end of a timer, applied like a start.
    virtual int KillTimer(int nTargetId, int nTimerId);
    // Hands over an item delivered once the current event is done; the slot holds one item at a time. The
    // plexer releases the item, a refused one at once.
    virtual int SetThrLocalMess(CApiPlexerItem* pItem);
    // Any thread. True when the plexer runs or is on its way.
    virtual bool Start(std::uint32_t uPlexerID, int nReserved, CApiPlexerOwner* pOwner) = 0;
    // The plexer kind when registered, else 0. A free node of the same id is taken again.
    virtual int RegClient(int nClientId, CApiPlexerClient* pClient);
    // 1 when the client was registered.
    virtual int UnRegClient(int nClientId);
    // Registers the socket in clsUni.m_hSock (made non-blocking and close-on-exec here) for connect, read and
    // close events and starts connecting. On success clsUni.m_uSockUnique names the registration; on failure it is
    // -1 and nothing is registered, and the caller still owns (and closes) the socket.
    virtual bool AsyncConnect(CApiSockUni& clsUni, const sockaddr_in& clsAddr);
    // Registers a connected socket for read and close events, as AsyncConnect does.
    virtual bool RegRead(CApiSockUni& clsUni);
    // Listens on the first free of the 8 listen slots: 1 when listening; the client gets OnAccept.
    virtual int AddListen(int nClientId, const char* pIp, int nPort);
    // Ends a registration before its socket is closed: its unique index is free again and events still on their
    // way for it are absorbed. 0 when it is quarantined already.
    virtual int PutGarbage(const CApiSockUni& clsUni);
    // Registers a datagram socket for read events only.
    virtual bool RegReadOnly(CApiSockUni& clsUni);
    virtual void Trace(CApiString* pStr);
    // Timer 2 is the plexer's own check; other ids of target 0 go to the owner.
    virtual void OnTimer(int nTimerId);
    // A derived plexer's first look at items for client 0; true keeps them from the owner.
    virtual bool OnMessage(CApiPlexerItem* pItem);

    int PostItem(CApiPlexerItem* pItem) final;

    // The port a listen slot is bound to (the one the system chose for port 0), or 0 for a free slot.
    int GetListenPort(int nSlot) const;

protected:
    // Stores who started the plexer and opens its reactor, on the thread that calls Start.
    bool PrepareStart(std::uint32_t uPlexerID, CApiPlexerOwner* pOwner);
    // On the plexer's thread once its loop is ready: the initial state, the own check, the owner's notification.
    void BeginPlexer();
    // On the plexer's thread outside any dispatch; runs once.
    void ShutDown();
    // Asks for ShutDown once the current dispatch is over; a posted quit asks the same.
    void RequestStop() { m_bStopPending = true; }
    bool IsStopPending() const { return m_bStopPending; }
    bool IsShutDown() const { return m_bShutDown; }
    CApiReactor& Reactor() { return m_clsReactor; }

private:
    // Built by a constructor, not by member initialisers: the pool's concept must see the node as
    // default-constructible while the plexer class is still incomplete.
    struct STimerNode {
        STimerNode() : m_nClassIndex(-1), m_nTargetId(0), m_nTimerId(0), m_nInterval(0), m_uLastTick(0), m_nOp(0) {}
        void Reset()
        {
            m_nTargetId = 0;
            m_nTimerId = 0;
            m_nInterval = 0;
            m_uLastTick = 0;
            m_nOp = 0;
        }

        int m_nClassIndex;
        std::int32_t m_nTargetId;
        std::int32_t m_nTimerId;
        std::int32_t m_nInterval;
        std::uint32_t m_uLastTick;
        std::int32_t m_nOp;
    };
    enum : std::int32_t { enTimerAdd = 1, enTimerKill = 2 };

    struct SSockMgrNode {
        std::int32_t m_nClientId;
        CApiPlexerClient* m_pClient;
        bool m_bUsed;
    };

    struct SGarbageFunc {
        int m_nId;
        void* m_pArg;
        CApiGarbageFunc m_pfnFunc;
    };

    struct SListenSlot {
        CApiBaseSock m_clsSock;
        std::int32_t m_nClientId = 0;
        std::int32_t m_uSockUnique = -1;
        std::string m_strIp;
        std::int32_t m_nPort = 0;
        bool m_bUsed = false;
    };

    struct SThrLocalMess {
        CApiPlexerItem* m_pItem = nullptr;
        // True while the slot is empty.
        bool m_bInited = true;
    };

    void OnReactorClock() override;
    void OnReactorItem(CApiPlexerItem* pItem) override;
    bool OnReactorSock(int hSock, int nUnique, std::uint32_t uEvent) override;
    void OnReactorQuit() override;

    void ClockTick();
    void ApplyTimerChanges(std::uint32_t uNow);
    int QueueTimerChange(int nOp, int nTargetId, int nTimerId, int nInterval);
    int FindTimer(int nTargetId, int nTimerId) const;
    bool DispatchSockEvent(const CApiSockUni& clsUni, std::uint32_t uEvent);
    bool DispatchAccept(const CApiSockUni& clsUni);
    void DeliverThrLocalMess();
    CApiPlexerClient* FindClient(int nClientId) const;
    int TakeUnique();
    bool RegSock(CApiSockUni& clsUni, std::uint32_t uWant, const char* pWord);
    void EndReg(const CApiSockUni& clsUni);
    void ReleaseTimers();

    std::uint32_t m_uPlexerID = 0xFFFFFFFFu;
    const std::int32_t m_nPlexerKind = enPlexerKind;
    CApiPlexerOwner* m_pOwner = nullptr;
    CApiIndexPool<STimerNode, 64> m_clsTimerPool;
    std::unique_ptr<CApiPtrArray<STimerNode>> m_pTimerList;
    std::unique_ptr<CApiPtrArray<STimerNode>> m_pTimerMoList;
    std::unique_ptr<CApiBitmap> m_pUniqueGen;
    std::unique_ptr<std::vector<SSockMgrNode>> m_pSockMgrList;
    std::unique_ptr<CApiSockGarbageList> m_pPoolGarbageList;
    std::vector<SGarbageFunc> m_clsGarbageFuncList;
    SListenSlot m_aListen[enListenCount];
    SThrLocalMess m_clsThrLocalMess;
    // Set from construction until the start and again from the shutdown on.
    bool m_bClosing = true;
    std::uint32_t m_uLastCheckTick = 0;

    CApiReactor m_clsReactor;
    bool m_bStopPending = false;
    bool m_bShutDown = false;
};
