#pragma once

#include <cstdint>

#include "Lib/socket/CApiSockManager.h"
#include "Lib/socket/CApiTcpSockCtrl.h"
#include "Lib/thread/CApiTcpEventSink.h"
#include "Lib/util/CApiSerial.h"

class CApiSettingRegistry;

// The socket manager of a stub that gathers what it receives: the packets one connection yields in one event
// are handed on together, as one packet of type enBatchType (user value -1) whose body is their count followed
// by each packet as a memory block, so that a burst crosses to the proxy's thread as one command. A lone packet
// goes on as it came. Every other event goes on unchanged, after whatever was gathered before it.
//
// The gathered packets go on once the plexer's current event is over (through the plexer's thread-local
// message), or earlier when a packet of another connection or a large burst comes.
class CApiProxyManager : public CApiTcpSockCtrl, public CApiTcpEventSink {
public:
    enum : std::uint16_t { enBatchType = 18 };
    // A batch this large goes on at once.
    enum { enMaxBatchSize = 256 * 1024 };

    // The events go to clsOuter, which must outlive this object.
    CApiProxyManager(CApiTcpEventSink& clsOuter, CApiSettingRegistry* pRegistry);
    CApiProxyManager(const CApiProxyManager&) = delete;
    CApiProxyManager& operator=(const CApiProxyManager&) = delete;

    void SetCtrlID(int nCtrlId) override;
    bool Attach(int nCtrlId, CApiBaseMplexer* pPlexer, int nSettingId, const CApiTcpSetting* pSetting) override;
    bool GetPeerName(void* hConn, CApiString& strIp) override;
    void* AttachConnected(void* pLinkObj, int hSocket, const CApiLinkParam& clsParam) override;
    void* Connect(void* pLinkObj, const char* pIp, int nPort, const CApiLinkParam& clsParam) override;
    int CloseSock(void* hConn) override;
    int Shutdown(void* hConn) override;
    bool SendOne(void* hConn, const void* pPacket, int nSize, bool bQueueOnly) override;
    int SendMany(void* const* phConn, int nCount, const void* pPacket, int nSize, bool bQueueOnly) override;
    int GetPlexerKind() const override;

    int OnSinkTimer(int nCtrlId, int nTimerId) override;
    void OnSinkCheck(int nCtrlId) override;
    void OnSinkClosed(int nCtrlId) override;
    void OnSinkMessage(int nCtrlId, CApiPlexerItem* pItem) override;
    bool OnSinkTrace(int nCtrlId, char* pBuffer, int nSize) override;
    void* OnSinkAccept(int nCtrlId, void* hConn, const char* pPeerIp) override;
    void OnSinkPacket(int nCtrlId, void* pLinkObj, const std::uint8_t* pPacket, int nSize,
                      std::int32_t nBatchCount) override;
    void OnSinkConnClosed(int nCtrlId, void* pLinkObj) override;
    void OnSinkConnected(int nCtrlId, void* pLinkObj) override;

private:
    // Asks the plexer for the flush after the current event; false when it cannot be had.
    bool ScheduleFlush();
    void Flush();

    CApiTcpEventSink& m_clsOuter;
    CApiSockManager m_clsSockMgr;
    CApiBaseMplexer* m_pPlexer = nullptr;
    int m_nCtrlID = 0;

    void* m_pBatchLink = nullptr;
    CApiSerial m_clsBatch;
    std::int32_t m_nBatchCount = 0;
    // The thread-local message that will flush the batch, while it is on its way; compared, never read.
    const void* m_pFlushItem = nullptr;
};
