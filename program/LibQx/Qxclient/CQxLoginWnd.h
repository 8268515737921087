#pragma once

#include <memory>
#include <string>

#include "Lib/chat/UserRecord.h"
#include "program/LibQx/Qxclient/CQxChatLink.h"

class CMeadowTalkEvents;

// The notification link: one connection to a main chat server, which logs the listener in with the web session
// and then only receives the server's pushes. A dropped link comes back to the same server every 100 seconds while
// reconnecting is allowed, logging in again with the record the server gave.
class CQxLoginWnd : public CQxChatLink {
public:
    static constexpr int kCtrlId = 10;

    CQxLoginWnd();
    ~CQxLoginWnd() override;

    void SetEvents(CMeadowTalkEvents* events) { m_events = events; }

    // Points the link at a server and connects, as a fresh login.
    void ConnectTo(const std::string& address, int port);
    void SetReconnectAllowed(bool allowed) { m_reconnectAllowed = allowed; }
    bool IsLinked() const { return m_pLinkItem->m_nSockState == CQxLoginLinkItem::enStateLinked; }

    // The listener's own record, sent with every login.
    UserRecord& Record() { return m_record; }

    void OnConnect(int nCtrlID, void* pLink) override;
    void OnPacket(int nCtrlID, void* pLink, CApiSerial& clsPacket) override;
    int OnTimer(int nCtrlID, int nTimerID) override;

private:
    void SendLogin();
    void OnLoginAnswer(CApiSerial& clsBody);
    void OnReloginAnswer(CApiSerial& clsBody);
    void OnEnvelope(CApiSerial& clsBody);
    // Closes and tells the main window the link is gone.
    void Refused();

    UserRecord m_record;
    CMeadowTalkEvents* m_events = nullptr;
    bool m_reconnectAllowed = false;
    // Logins sent on this link since the start.
    int m_logins = 0;
};
