#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <vector>

#include "Lib/socket/CApiBaseSock.h"
#include "Lib/socket/CApiPlexerClient.h"
#include "Lib/socket/CApiUdpSetting.h"
#include "Lib/socket/CApiUdpSockCtrl.h"
#include "Lib/util/CApiString.h"

class CApiSettingRegistry;
class CApiUdpEventRelay;

// A UDP control with one socket of its own on its plexer: plain unicast, a member of a multicast group, or a sender
// to groups, as its multicast parameters say. Every datagram it receives (up to enDatagramSize bytes) goes to the
// client as one event 10. Everything runs on the plexer's thread.
class CApiUdpManager : public CApiUdpSockCtrl, public CApiPlexerClient {
public:
    // Every IPv4 datagram fits.
    enum { enDatagramSize = 65536 };

    // The relay must outlive the manager; the registry, when given, serves Attach without a setting.
    explicit CApiUdpManager(CApiUdpEventRelay& clsRelay, CApiSettingRegistry* pRegistry = nullptr);
    // On the plexer's thread, or once the plexer has shut down.
    ~CApiUdpManager() override;
    CApiUdpManager(const CApiUdpManager&) = delete;
    CApiUdpManager& operator=(const CApiUdpManager&) = delete;

    int SendOne(const CApiIpPort& clsAddr, const void* pData, int nSize) override;
    int SendMany(const std::vector<CApiIpPort>& vecAddr, const void* pData, int nSize) override;
    bool AttachSocket(int hSocket, CApiSockUni& clsReg) override;
    bool IsAliveSock() const override;
    bool SetLive(const CApiMcastParam& clsParam) override;
    int SetClose() override;
    // Nothing to name: this control has no stub. clsReg is none.
    bool GetOneStubHandle(CApiSockUni& clsReg) override;
    void SetCtrlID(int nCtrlId) override;
    // Registers with the plexer under nCtrlId and, when the setting says so, opens the socket at once. False
    // (and nothing left registered) without a setting or when that socket cannot be opened.
    bool Attach(int nCtrlId, CApiBaseMplexer* pPlexer, int nSettingId, const CApiUdpSetting* pSetting) override;
    int GetPlexerKind() const override;

    // The local address of the interface that multicast goes through: members join there and senders send from
    // there. Empty, the default, leaves the choice to the system's routes. Applies to sockets opened afterwards.
    void SetMcastInterface(const char* pIp);

    void OnAccept(const CApiSockUni& clsUni) override;
    int OnSockEvent(int nCode, const CApiSockUni& clsUni) override;
    // Closes the socket, returns the setting to its defaults and reports the control closed (3).
    void OnClose() override;
    void OnTimer(int nTimerId) override;
    void OnCheck() override;
    void OnMessage(CApiPlexerItem* pItem) override;
    void Trace(int nIndex, CApiString* pStr) override;

    int GetCtrlID() const { return m_nCtrlID; }
    // The registration of the open socket, or none.
    CApiSockUni GetSockUni() const;

private:
    bool OpenSocket();
    bool ApplyMode(const char* pMgrName);
    void CloseSocket();

    CApiUdpEventRelay& m_clsRelay;
    CApiSettingRegistry* m_pRegistry;
    int m_nCtrlID = 0;
    CApiBaseMplexer* m_pPlexer = nullptr;
    CApiUdpSetting m_clsUdpSet;
    int m_nPlexerKind = 0;
    CApiString m_strMcastIf;

    CApiBaseSock m_clsSock;
    std::int32_t m_uSockUnique = -1;
    // Registered for reads.
    bool m_bReadOpOn = false;
    // The group joined, left again before the socket closes.
    bool m_bJoined = false;
    ip_mreq m_clsMembership{};
};
