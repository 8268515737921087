#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_set>
#include <vector>

#include "Lib/common/CApiTcpSetting.h"
#include "Lib/socket/CApiPlexerClient.h"
#include "Lib/socket/CApiTcpSockCtrl.h"
#include "Lib/thread/CApiMessLocalPool.h"
#include "Lib/thread/CApiThrProxyItem.h"
#include "Lib/util/CApiIndexPool.h"

class CApiBaseInstImple;
class CApiProxyMessItem;
class CApiSerial;
class CApiTcpEventRelay;

// A TCP control on the client's plexer whose sockets live on the plexers of its stubs (CApiThrStubManager), one
// stub per server-table entry of the control. The client uses it like a direct control and hears the same events
// on its own thread; behind it every connection is a proxy item here and a stub item on one stub, chosen in turn,
// and the two sides talk only through posted proxy commands.
//
// Sends made before a connection is ready are queued and forwarded in order once it is. A connection closed
// before its stub has named its item is remembered in the peer-close list, and the stub's item is closed as soon
// as its answer comes. A connection a stub cannot open, or a socket it cannot adopt, ends with the close event.
//
// When its own setting has a listen port the control listens on its plexer and hands every connection its client
// keeps to the next stub, so that one port is served by every stub's thread; a stub whose setting has a listen
// port listens itself, and offers what it accepts to the client through the proxy.
//
// A connection handle is the address of the proxy item. It is checked against the pool before it is read, and a
// closed item waits enDeleteDelay ms before it serves another connection.
class CApiThrProxyManager : public CApiTcpSockCtrl, public CApiPlexerClient {
public:
    enum : std::int32_t { enDeleteDelay = 10000 };

    // The relay must outlive the control.
    CApiThrProxyManager(CApiTcpEventRelay& clsRelay, CApiBaseInstImple& clsInst);
    // On the plexer's thread, or once the plexer has shut down.
    ~CApiThrProxyManager() override;
    CApiThrProxyManager(const CApiThrProxyManager&) = delete;
    CApiThrProxyManager& operator=(const CApiThrProxyManager&) = delete;

    void SetCtrlID(int nCtrlId) override;
    // Takes the proxy registration of this control on this plexer (with its setting, unless one is given), joins
    // the plexer and opens the listener the setting asks for.
    bool Attach(int nCtrlId, CApiBaseMplexer* pPlexer, int nSettingId, const CApiTcpSetting* pSetting) override;
    bool GetPeerName(void* hConn, CApiString& strIp) override;
    // Hands the socket to the next stub; nullptr, with the socket closed, until every stub has started.
    void* AttachConnected(void* pLinkObj, int hSocket, const CApiLinkParam& clsParam) override;
    // Asks the next stub to connect; nullptr until every stub has started.
    void* Connect(void* pLinkObj, const char* pIp, int nPort, const CApiLinkParam& clsParam) override;
    int CloseSock(void* hConn) override;
    int Shutdown(void* hConn) override;
    bool SendOne(void* hConn, const void* pPacket, int nSize, bool bQueueOnly) override;
    int SendMany(void* const* phConn, int nCount, const void* pPacket, int nSize, bool bQueueOnly) override;
    int GetPlexerKind() const override;

    void OnAccept(const CApiSockUni& clsUni) override;
    int OnSockEvent(int nCode, const CApiSockUni& clsUni) override;
    // Asks the stubs to close what they still run for this control, then reports the control closed (3).
    void OnClose() override;
    void OnTimer(int nTimerId) override;
    void OnCheck() override;
    // Proxy commands from the stubs; any other item goes to the client (4).
    void OnMessage(CApiPlexerItem* pItem) override;
    void Trace(int nIndex, CApiString* pStr) override;

private:
    class CDeliveryScope;

    bool IsRunning() const { return m_pPlexer != nullptr && m_pProxyMem != nullptr; }
    bool AllStubStarted();
    std::int32_t NextStub();
    CApiThrProxyItem* NewItem(void* pLinkObj, std::int32_t nStubID);
    // The open connection a client handle names; nullptr, reported, for one the pool did not hand out.
    CApiThrProxyItem* FindConn(void* hConn) const;
    // The open connection an id from a stub names, or nullptr.
    CApiThrProxyItem* FindById(const CApiThrItemId& clsId) const;
    CApiItemPtr<CApiProxyMessItem> NewCommand(std::int32_t nCommand, std::int32_t nStubID);
    bool Post(CApiItemPtr<CApiProxyMessItem> pCmd);
    bool PostSend(CApiThrProxyItem* pItem, bool bQueueOnly, const void* pPacket, int nSize);
    bool PostToItem(CApiThrProxyItem* pItem, std::int32_t nCommand);
    // Hands a connected socket to the item's stub; false (the socket closed) when it cannot be posted.
    bool PostAdopt(CApiThrProxyItem* pItem, int hSocket, std::int32_t nRawMode);
    void ForwardQueued(CApiThrProxyItem* pItem);

    void OnCmdPacket(CApiProxyMessItem& clsCmd);
    void OnCmdAccepted(CApiProxyMessItem& clsCmd);
    void OnCmdClosed(CApiProxyMessItem& clsCmd);
    void OnCmdConnectAns(CApiProxyMessItem& clsCmd);
    void OnCmdConnected(CApiProxyMessItem& clsCmd);
    void OnCmdAdoptAns(CApiProxyMessItem& clsCmd);
    // The item a stub's answer to a connect or an adoption is for, once the answer is taken in; nullptr when the
    // item is gone (the stub is told), not waiting for it, or closed because the stub failed.
    CApiThrProxyItem* TakeStubAnswer(std::int32_t nResult, const CApiThrItemId& clsProxyItem,
                                     const CApiThrItemId& clsStubItem, const CApiMessAddr& clsStub);
    // The answer to a connect or an adopt for an item that was closed meanwhile (or is gone): the stub's item is
    // closed when the proxy item is on the peer-close list.
    void AnswerForGone(const CApiThrItemId& clsProxyItem, std::int32_t nResult, const CApiThrItemId& clsStubItem,
                       std::int32_t nStubID);

    // Ends a connection: the close event when it has a link, the stub told when bTellStub, and the item to the
    // garbage list. Nothing for one closed already.
    void CloseItem(CApiThrProxyItem* pItem, bool bTellStub);
    void CloseOrDefer(CApiThrProxyItem* pItem);
    void CloseIfDeferred(CApiThrProxyItem* pItem);
    bool IsInDelivery(const CApiThrProxyItem* pItem) const;
    void Detach();
    void DropAll();

    CApiTcpEventRelay& m_clsRelay;
    CApiBaseInstImple& m_clsInst;
    int m_nCtrlID = 0;
    CApiBaseMplexer* m_pPlexer = nullptr;
    std::int32_t m_nPlexerID = -1;
    int m_nPlexerKind = 0;
    CApiTcpSetting m_clsSetting;
    CApiMessLocalPool m_clsMessLocalPool;

    bool m_bAllStubStarted = false;
    std::vector<std::int32_t> m_vecStubs;
    size_t m_nNextStub = 0;

    std::unique_ptr<CApiIndexPool<CApiThrProxyItem>> m_pProxyMem;
    // Closed items, oldest first, until they go back to the pool.
    std::deque<CApiThrProxyItem*> m_pProxyGarbage;
    // Unique ids of items closed before their stub answered.
    std::unordered_set<std::int64_t> m_pPeerCloseList;
    // Class indexes of the items whose events are being delivered, innermost last.
    std::vector<std::int32_t> m_vecProcessing;
};
