#pragma once

#include <cstdint>
#include <memory>

#include "Lib/socket/CApiTcpSockCtrl.h"
#include "Lib/thread/CApiMessLocalPool.h"
#include "Lib/thread/CApiTcpEventSink.h"
#include "Lib/thread/CApiThrStubItem.h"
#include "Lib/util/CApiIndexPool.h"

class CApiBaseInstImple;
class CApiBaseMplexer;
class CApiProxyMessItem;
class CApiSerial;

// One stub of a thread proxy (CApiThrProxyManager): on its own plexer it runs the sockets of the proxy's
// connections that fall to it, through a socket manager (proxy mode 2) or a batching one (CApiProxyManager, any
// higher mode), and answers the proxy's commands. Each connection is a stub item, whose address is its link with
// the socket manager; the proxy names it by its id.
//
// Whatever the proxy cannot be told (its plexer has stopped) ends the connection it is about.
class CApiThrStubManager : public CApiTcpEventSink {
public:
    // nProxyID is the plexer of the proxy; nSettingId names the setting of the stub registration.
    CApiThrStubManager(CApiBaseInstImple& clsInst, std::int32_t nProxyID, int nCtrlId, int nProxyMod,
                       std::int32_t nSettingId);
    // On the stub's plexer thread, or once it has shut down.
    ~CApiThrStubManager() override;
    CApiThrStubManager(const CApiThrStubManager&) = delete;
    CApiThrStubManager& operator=(const CApiThrStubManager&) = delete;

    // On the stub's plexer thread: its socket manager joins the plexer with the stub registration of the control
    // on it.
    bool Attach(CApiBaseMplexer* pPlexer);
    // Open connections.
    int GetConnCount() const;

    void OnSinkClosed(int nCtrlId) override;
    void OnSinkMessage(int nCtrlId, CApiPlexerItem* pItem) override;
    bool OnSinkTrace(int nCtrlId, char* pBuffer, int nSize) override;
    void* OnSinkAccept(int nCtrlId, void* hConn, const char* pPeerIp) override;
    void OnSinkPacket(int nCtrlId, void* pLinkObj, const std::uint8_t* pPacket, int nSize,
                      std::int32_t nBatchCount) override;
    void OnSinkConnClosed(int nCtrlId, void* pLinkObj) override;
    void OnSinkConnected(int nCtrlId, void* pLinkObj) override;

private:
    CApiThrStubItem* NewItem(std::int32_t nState, const CApiThrItemId& clsProxyItem);
    // The stub item a link from the socket manager names.
    CApiThrStubItem* FromLink(void* pLinkObj) const;
    // The open stub item an id from the proxy names, or nullptr.
    CApiThrStubItem* FindById(const CApiThrItemId& clsId) const;
    void ReleaseItem(CApiThrStubItem* pItem);
    // Closes the item's connection without a word to the proxy.
    void CloseQuietly(CApiThrStubItem* pItem);

    CApiItemPtr<CApiProxyMessItem> NewCommand(std::int32_t nCommand);
    bool Post(CApiItemPtr<CApiProxyMessItem> pCmd);
    bool PostPacket(CApiThrStubItem* pItem, const std::uint8_t* pPacket, int nSize, std::int32_t nBatchCount);
    void PostClosed(const CApiThrItemId& clsProxyItem);

    void OnCmdConnect(CApiProxyMessItem& clsCmd);
    void OnCmdAcceptAns(CApiProxyMessItem& clsCmd);
    void OnCmdSend(CApiProxyMessItem& clsCmd);
    void OnCmdSendMany(CApiProxyMessItem& clsCmd);
    void OnCmdClose(CApiProxyMessItem& clsCmd);
    void OnCmdShutdown(CApiProxyMessItem& clsCmd);
    void OnCmdAdopt(CApiProxyMessItem& clsCmd);

    CApiBaseInstImple& m_clsInst;
    const std::int32_t m_nProxyID;
    const int m_nCtrlID;
    const std::int32_t m_nSettingID;
    std::int32_t m_nStubID = -1;
    bool m_bAllProxyStarted = false;
    // A CApiSockManager or a CApiProxyManager.
    std::unique_ptr<CApiTcpSockCtrl> m_pCtrl;
    std::unique_ptr<CApiIndexPool<CApiThrStubItem>> m_pItemMem;
    CApiMessLocalPool m_clsMessLocalPool;
};
