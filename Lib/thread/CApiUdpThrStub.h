#pragma once

#include <cstdint>

#include "Lib/socket/CApiUdpManager.h"
#include "Lib/thread/CApiMessLocalPool.h"
#include "Lib/thread/CApiUdpEventSink.h"

class CApiBaseInstImple;
class CApiBaseMplexer;
class CApiProxyMessItem;

// The stub of a UDP thread proxy (CApiUdpThrProxy): on its own plexer it runs the proxied control's socket
// through a UDP manager, carries out what the proxy posts, passes every datagram on to the proxy and reports its
// socket after every change, under its server number (its plexer id).
class CApiUdpThrStub : public CApiUdpEventSink {
public:
    CApiUdpThrStub(CApiBaseInstImple& clsInst, std::int32_t nProxyID, int nCtrlId, std::int32_t nSettingId);
    CApiUdpThrStub(const CApiUdpThrStub&) = delete;
    CApiUdpThrStub& operator=(const CApiUdpThrStub&) = delete;

    // On the stub's plexer thread: the UDP manager joins the plexer with the stub registration of the control on
    // it, and the proxy hears of the socket if it has started.
    bool Attach(CApiBaseMplexer* pPlexer);

    void OnSinkClosed(int nCtrlId) override;
    void OnSinkMessage(int nCtrlId, CApiPlexerItem* pItem) override;
    bool OnSinkTrace(int nCtrlId, char* pBuffer, int nSize) override;
    void OnSinkDatagram(int nCtrlId, const CApiIpPort& clsFrom, const CApiSockUni& clsSock, const std::uint8_t* pData,
                        int nSize) override;

private:
    void Sync();
    CApiItemPtr<CApiProxyMessItem> NewCommand(std::int32_t nCommand);
    void OnCmdSendOne(CApiProxyMessItem& clsCmd);
    void OnCmdSendMany(CApiProxyMessItem& clsCmd);
    void OnCmdSetLive(CApiProxyMessItem& clsCmd);
    void OnCmdAttach(CApiProxyMessItem& clsCmd);

    CApiBaseInstImple& m_clsInst;
    const std::int32_t m_nProxyID;
    const int m_nCtrlID;
    const std::int32_t m_nSettingID;
    std::int32_t m_nStubID = -1;
    bool m_bAttached = false;
    CApiMessLocalPool m_clsMessLocalPool;
    CApiUdpManager m_clsUdp;
};
