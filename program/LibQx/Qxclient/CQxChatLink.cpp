/*
 * Holds one chat connection through a control of the network module. Bind supplies the control and
 * plexer. Connect opens a connection to the link item's address and port with framed-packet
 * parameters. Send frames a message with ChatPacket and hands it to the control. Close, or the
 * module's OnSockClose, clears the handle and marks the item closed. The handle in the item is the
 * sign of a live connection, and Send and Close do nothing without it. The reconnect timer is only
 * set here; a derived link's OnTimer handles its ticks.
 */
#include "program/LibQx/Qxclient/CQxChatLink.h"

#include "Lib/chat/ChatMessage.h"
#include "Lib/chat/ChatPacket.h"
#include "Lib/middle/CApiMidPlexer.h"
#include "Lib/middle/CApiMidTcpCtrl.h"
#include "Lib/util/CApiSerial.h"

namespace {

// The module's link parameters for a connection: framed packets (raw mode 0) and the reserved field.
class FramedLink : public CApiSerialObj {
public:
    void Serialize(bool bWrite, CApiSerial& clsSerial) override
    {
        // Reading takes nothing in, so these parameters only go out.
        if (bWrite) {
            clsSerial.WriteInt(0).WriteInt64(0);
        }
    }
};

}  // namespace

// The item is owned here for the link's lifetime; derived links reach it through the protected
// pointer.
CQxChatLink::CQxChatLink(int ctrlId) : m_pLinkItem(std::make_unique<CQxLoginLinkItem>()), m_ctrlId(ctrlId)
{
}

CQxChatLink::~CQxChatLink() = default;

void CQxChatLink::Bind(CApiMidTcpCtrl* ctrl, CApiMidPlexer* plexer)
{
    m_ctrl = ctrl;
    m_plexer = plexer;
}

void CQxChatLink::StartReconnectTimer(int periodMs)
{
    // A timer that runs keeps its first period, so a new period needs a new timer.
    if (m_plexer != nullptr) {
        // Without a bound plexer nothing is set, so a call before Bind has no effect.
        m_plexer->KillTimer(m_ctrlId, kReconnectTimer);
        m_plexer->SetTimer(m_ctrlId, kReconnectTimer, periodMs);
    }
}

void CQxChatLink::Connect()
{
    // Any earlier connection is closed first, so one link never holds two handles.
    Close();
    if (m_ctrl == nullptr) {
        return;
    }
    FramedLink link;
    void* hConn = m_ctrl->Connect(this, m_pLinkItem->m_strAddress.c_str(), m_pLinkItem->m_nPort, link);
    // When the module refuses, the handle stays null. The state stays as Close set it, or as it
    // was for a link that never connected.
    if (hConn != nullptr) {
        m_pLinkItem->m_hConn = hConn;
        m_pLinkItem->m_nSockState = CQxLoginLinkItem::enStateTryConnect;
    }
}

void CQxChatLink::Close()
{
    // Closing a link without a connection does nothing, so Close may be called on any link.
    if (m_pLinkItem->m_hConn == nullptr) {
        return;
    }
    if (m_ctrl != nullptr) {
        m_ctrl->CloseSock(m_pLinkItem->m_hConn);
    }
    m_pLinkItem->m_hConn = nullptr;
    m_pLinkItem->m_nSockState = CQxLoginLinkItem::enStateClosed;
}

bool CQxChatLink::Send(ChatMessage& message, std::int32_t user)
{
    if (m_pLinkItem->m_hConn == nullptr || m_ctrl == nullptr) {
        return false;
    }
    CApiSerial packet;
    // A message that ChatPacket cannot build is dropped with false, before anything reaches the
    // control.
    if (!ChatPacket::Build(packet, message, user)) {
        return false;
    }
    // SendOne's result is not looked at; true only means the packet was handed over.
    m_ctrl->SendOne(m_pLinkItem->m_hConn, packet, 0);
    return true;
}

void CQxChatLink::OnSockClose(int, void*)
{
    // The module closed the socket itself, so only the item is cleared. The Closed state is what
    // the login link's timer looks for before it reconnects.
    m_pLinkItem->m_hConn = nullptr;
    m_pLinkItem->m_nSockState = CQxLoginLinkItem::enStateClosed;
}
