#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "Lib/common/CApiTcpSetting.h"
#include "Lib/socket/CApiPlexerClient.h"
#include "Lib/socket/CApiSock.h"
#include "Lib/socket/CApiTcpSockCtrl.h"
#include "Lib/util/CApiBaseHash.h"
#include "Lib/util/CApiIndexPool.h"

class CApiSerial;
class CApiSettingRegistry;
class CApiTcpEventRelay;

// A TCP control whose connections live on its own plexer: outgoing connects, adopted sockets, and the connections
// of an optional listener. Its client hears of every connection through the event relay: connected (9), packets
// (7) and, exactly once, closed (8), whichever side or rule ends it. Keep-alive, send retries and timeouts run in
// rounds on plexer timers, each round taking one of m_nTimerUnit slices of the connections.
//
// A connection handle is the address of the connection's object. Every call checks it against the pool before
// reading it, and a connection stays in the pool for enDeleteDelay ms after its close, so a handle the client
// still holds then names a closed connection (refused quietly) rather than someone else's.
//
// Everything runs on the plexer's thread. A call made from inside one of a connection's events that would close
// that connection is carried out once the event has returned, so the client never sees a connection vanish
// under its own callback.
class CApiSockManager : public CApiTcpSockCtrl, public CApiPlexerClient {
public:
    enum : std::int32_t { enTimerCloseTest = 10, enTimerPingTest = 11, enTimerPending = 12 };
    enum : std::int32_t { enDeleteDelay = 10000 };

    // The relay must outlive the manager; the registry, when given, serves Attach without a setting.
    explicit CApiSockManager(CApiTcpEventRelay& clsRelay, CApiSettingRegistry* pRegistry = nullptr);
    // On the plexer's thread, or once the plexer has shut down: a manager still attached leaves its plexer,
    // closing its connections without events.
    ~CApiSockManager() override;
    CApiSockManager(const CApiSockManager&) = delete;
    CApiSockManager& operator=(const CApiSockManager&) = delete;

    void SetCtrlID(int nCtrlId) override;
    // Registers with the plexer under nCtrlId, starts the three round timers and, when the setting has a listen
    // port, the listener. False (and nothing left registered) without a setting or when the listener cannot be
    // opened.
    bool Attach(int nCtrlId, CApiBaseMplexer* pPlexer, int nSettingId, const CApiTcpSetting* pSetting) override;
    bool GetPeerName(void* hConn, CApiString& strIp) override;
    void* AttachConnected(void* pLinkObj, int hSocket, const CApiLinkParam& clsParam) override;
    void* Connect(void* pLinkObj, const char* pIp, int nPort, const CApiLinkParam& clsParam) override;
    int CloseSock(void* hConn) override;
    int Shutdown(void* hConn) override;
    bool SendOne(void* hConn, const void* pPacket, int nSize, bool bQueueOnly) override;
    int SendMany(void* const* phConn, int nCount, const void* pPacket, int nSize, bool bQueueOnly) override;
    int GetPlexerKind() const override;

    void OnAccept(const CApiSockUni& clsUni) override;
    int OnSockEvent(int nCode, const CApiSockUni& clsUni) override;
    // Drops every connection without its close event, then reports the control closed (3).
    void OnClose() override;
    // Timers 10, 11 and 12 run the close-test, ping-test and pending-write rounds; any other id goes to the
    // client (1).
    void OnTimer(int nTimerId) override;
    // Returns the connections closed more than enDeleteDelay ms ago to the pool, then reports the check (2).
    void OnCheck() override;
    void OnMessage(CApiPlexerItem* pItem) override;
    void Trace(int nIndex, CApiString* pStr) override;

    int GetCtrlID() const { return m_nCtrlID; }
    // Open connections, those closed but not yet returned to the pool left out.
    int GetConnCount() const;

private:
    // Socket handle → connection; the bucket of handle h among N is (h / N + h mod N) mod N.
    class CSockHash : public CApiBaseHash {
    protected:
        int Hash(std::int64_t nKey) const override;
        int Compare(std::int64_t nKey1, std::int64_t nKey2) const override;
    };
    class CDeliveryScope;
    enum class ERound { Close, Ping, Pending };

    bool IsRunning() const { return m_pPlexer != nullptr && m_pSockMem != nullptr; }
    // The open connection a handle names: nullptr, reported, for one the pool did not hand out; nullptr, quietly,
    // for one closed already.
    CApiSock* FindConn(void* hConn) const;
    CApiSock* FindBySocket(int hSock) const;
    // Takes a connection object for a socket of this manager: a stale entry under the same handle is closed first
    // (the system has reused the number), then the object enters the hash. nullptr when no object can be had.
    CApiSock* TakeConn(int hSock, const char* pStaleTrace);
    void DropStale(CApiSock* pOld, const char* pStaleTrace);
    void ProcessPackets(CApiSock* pSock);
    // Ends a connection: its close event (when it has a link), its registration into the quarantine, its socket,
    // and the object onto the deletion list. Nothing for one closed already.
    void CloseConn(CApiSock* pSock);
    // Closes now, or once the connection's current event has returned.
    void CloseOrDefer(CApiSock* pSock);
    void CloseIfFailed(CApiSock* pSock);
    bool IsInDelivery(const CApiSock* pSock) const;
    void RunRound(ERound eRound, std::int32_t& nPosition);
    // Leaves the plexer: timers, the registration and every connection (without events) go.
    void Detach();
    void DropAll();
    // Gives back an object that never held its socket, together with its hash entry.
    void ReleaseConn(CApiSock* pSock, int hSock);

    CApiTcpEventRelay& m_clsRelay;
    CApiSettingRegistry* m_pRegistry;
    int m_nCtrlID = 0;
    CApiBaseMplexer* m_pPlexer = nullptr;
    CApiTcpSetting m_clsSetting;
    int m_nPlexerKind = 0;

    std::unique_ptr<CApiIndexPool<CApiSock>> m_pSockMem;
    std::unique_ptr<CSockHash> m_pSockHash;
    // Closed connections, oldest first, until they go back to the pool.
    std::deque<CApiSock*> m_pSockGarbage;
    std::int32_t m_nCloseTestIndex = 0;
    std::int32_t m_nPingTestIndex = 0;
    std::int32_t m_nWritePendingIndex = 0;
    // Class indexes of the connections whose events are being delivered, innermost last: a client's callback
    // may act on another connection, whose events then nest inside.
    std::vector<std::int32_t> m_vecProcessing;
};
