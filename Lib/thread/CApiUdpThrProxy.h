#pragma once

#include <cstdint>
#include <vector>

#include "Lib/common/CApiSockUni.h"
#include "Lib/socket/CApiPlexerClient.h"
#include "Lib/socket/CApiUdpSockCtrl.h"
#include "Lib/thread/CApiMessLocalPool.h"

class CApiBaseInstImple;
class CApiProxyMessItem;
class CApiUdpEventRelay;

// A UDP control on the client's plexer whose socket lives on the plexer of its stub (CApiUdpThrStub). Datagrams
// come to the client as events of this control, on its own thread; sends and socket changes are posted to the
// stub. The stub reports its socket (its server number, whether it is open, its registration) whenever it
// changes, so the answers here are as of the stub's last report.
class CApiUdpThrProxy : public CApiUdpSockCtrl, public CApiPlexerClient {
public:
    // The relay must outlive the control.
    CApiUdpThrProxy(CApiUdpEventRelay& clsRelay, CApiBaseInstImple& clsInst);
    ~CApiUdpThrProxy() override;
    CApiUdpThrProxy(const CApiUdpThrProxy&) = delete;
    CApiUdpThrProxy& operator=(const CApiUdpThrProxy&) = delete;

    // Posts the datagram to the stub: its size, or -1 when the stub cannot take it yet.
    int SendOne(const CApiIpPort& clsAddr, const void* pData, int nSize) override;
    // The count of addresses the datagram was posted for.
    int SendMany(const std::vector<CApiIpPort>& vecAddr, const void* pData, int nSize) override;
    // Hands the socket to the stub; its registration comes with the stub's next report (clsReg is none now).
    bool AttachSocket(int hSocket, CApiSockUni& clsReg) override;
    bool IsAliveSock() const override;
    // Asks the stub to open its socket; whether one was open at its last report.
    bool SetLive(const CApiMcastParam& clsParam) override;
    // Asks the stub to close its socket; 1 when one was open at its last report.
    int SetClose() override;
    // The registration of the one stub's socket; false, reported, unless exactly one stub has reported.
    bool GetOneStubHandle(CApiSockUni& clsReg) override;
    void SetCtrlID(int nCtrlId) override;
    // Takes the proxy registration of this control on this plexer, joins the plexer and asks the stubs to report.
    bool Attach(int nCtrlId, CApiBaseMplexer* pPlexer, int nSettingId, const CApiUdpSetting* pSetting) override;
    int GetPlexerKind() const override;

    void OnAccept(const CApiSockUni& clsUni) override;
    int OnSockEvent(int nCode, const CApiSockUni& clsUni) override;
    void OnClose() override;
    void OnTimer(int nTimerId) override;
    void OnCheck() override;
    // Reports and datagrams from the stub; any other item goes to the client (4).
    void OnMessage(CApiPlexerItem* pItem) override;
    void Trace(int nIndex, CApiString* pStr) override;

private:
    struct SStubHandle {
        std::int32_t m_nServerNo;
        CApiSockUni m_clsReg;
        bool m_bAlive;
    };

    bool StubReady();
    CApiItemPtr<CApiProxyMessItem> NewCommand(std::int32_t nCommand, std::int32_t nStubID);
    bool Post(CApiItemPtr<CApiProxyMessItem> pCmd);
    void OnSync(CApiProxyMessItem& clsCmd);
    void OnDatagram(CApiProxyMessItem& clsCmd);

    CApiUdpEventRelay& m_clsRelay;
    CApiBaseInstImple& m_clsInst;
    int m_nCtrlID = 0;
    CApiBaseMplexer* m_pPlexer = nullptr;
    std::int32_t m_nPlexerID = -1;
    int m_nPlexerKind = 0;
    CApiMessLocalPool m_clsMessLocalPool;
    bool m_bAllStubStarted = false;
    std::vector<std::int32_t> m_vecStubs;
    std::vector<SStubHandle> m_clsStubHandleAr;
};
