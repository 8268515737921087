/*
 * Runs the notification link's login and push handling. ConnectTo sets the server and connects.
 * OnConnect then sends a login, or a relogin carrying the server's record when the link already
 * logged in on that server. OnPacket dispatches by packet type: login and relogin answers either
 * mark the link linked or close it through Refused, a duplicate-login notice closes it, and an
 * envelope's push reaches the events as texts. OnTimer reconnects a closed link while reconnecting
 * is allowed. Events are skipped when none are attached.
 */
#include "program/LibQx/Qxclient/CQxLoginWnd.h"

#include <vector>

#include "Lib/chat/ChatPacket.h"
#include "Lib/chat/MtClose.h"
#include "Lib/chat/MtDuplicateLogin.h"
#include "Lib/chat/MtFriendAdded.h"
#include "Lib/chat/MtKiwiArrived.h"
#include "Lib/chat/MtLoginAck.h"
#include "Lib/chat/MtLoginReq.h"
#include "Lib/chat/MtMemoArrived.h"
#include "Lib/chat/MtNotifyEnvelope.h"
#include "Lib/chat/MtReloginAck.h"
#include "Lib/chat/MtReloginReq.h"
#include "Lib/chat/MtRoomInvite.h"
#include "Lib/util/ApiCommon.h"
#include "Lib/util/CApiSerial.h"
#include "program/LibQx/Qxclient/CMeadowTalkEvents.h"

namespace {

template <typename Push>
std::vector<std::string> TextsOf(const Push& push)
{
    // Copies a push's strings into a vector, whatever container the push keeps them in.
    return {push.strings.begin(), push.strings.end()};
}

}  // namespace

CQxLoginWnd::CQxLoginWnd() : CQxChatLink(kCtrlId)
{
}

CQxLoginWnd::~CQxLoginWnd() = default;

void CQxLoginWnd::ConnectTo(const std::string& address, int port)
{
    // A fresh pick allows reconnecting again after CloseLinks and forgets any earlier login, so
    // the first message to the new server is a full login.
    m_reconnectAllowed = true;
    m_pLinkItem->m_bLoggedIn = false;
    // Counts 1 for this connect. The timer adds one per retry, and an accepted login resets it to
    // 0.
    m_pLinkItem->m_nAttempts = 1;
    m_pLinkItem->m_strAddress = address;
    m_pLinkItem->m_nPort = port;
    Connect();
}

void CQxLoginWnd::OnConnect(int, void*)
{
    // The state is TryConnect only when Connect got a handle.
    API_ASSERT(m_pLinkItem->m_nSockState == CQxLoginLinkItem::enStateTryConnect);
    SendLogin();
}

// A link that logged in on this server before logs in again with the record the server gave it.
void CQxLoginWnd::SendLogin()
{
    // Every login or relogin carries a rising count: 1 for the first after start, 2 for the next,
    // including retries after a drop.
    m_record.attempt = ++m_logins;
    m_pLinkItem->m_nSockState = CQxLoginLinkItem::enStateLoginSent;
    if (m_pLinkItem->m_bLoggedIn) {
        MtReloginReq relogin;
        relogin.record = m_record;
        Send(relogin, ChatPacket::kNoSeat);
    } else {
        MtLoginReq login;
        login.record = m_record;
        Send(login, ChatPacket::kNoSeat);
    }
}

void CQxLoginWnd::OnPacket(int, void*, CApiSerial& clsPacket)
{
    // Packet types not listed are ignored.
    switch (ChatPacket::TypeOf(clsPacket)) {
    case MtLoginAck::kId:
        OnLoginAnswer(clsPacket);
        break;
    case MtReloginAck::kId:
        OnReloginAnswer(clsPacket);
        break;
    case MtClose::kId:
        Refused();
        break;
    case MtDuplicateLogin::kId:
        // The link closes before the window hears of it. Reconnecting stays allowed, so the timer
        // may bring the link back.
        Close();
        if (m_events != nullptr) {
            m_events->OnDuplicateLogin();
        }
        break;
    case MtNotifyEnvelope::kId:
        OnEnvelope(clsPacket);
        break;
    default:
        break;
    }
}

void CQxLoginWnd::OnLoginAnswer(CApiSerial& clsPacket)
{
    MtLoginAck answer;
    ChatPacket::Read(clsPacket, answer);
    // Any nonzero result is a refusal.
    if (answer.result != 0) {
        Refused();
        return;
    }
    // The server's record replaces ours, and a relogin after a drop sends it back.
    m_record = answer.record;
    m_pLinkItem->m_bLoggedIn = true;
    m_pLinkItem->m_nAttempts = 0;
    m_pLinkItem->m_nSockState = CQxLoginLinkItem::enStateLinked;
    if (m_events != nullptr) {
        m_events->OnLoginAccepted();
    }
}

void CQxLoginWnd::OnReloginAnswer(CApiSerial& clsPacket)
{
    MtReloginAck answer;
    ChatPacket::Read(clsPacket, answer);
    if (answer.result != 0) {
        Refused();
        return;
    }
    // An accepted relogin keeps the record and raises no event, since the first acceptance was
    // already reported.
    m_pLinkItem->m_nSockState = CQxLoginLinkItem::enStateLinked;
}

void CQxLoginWnd::OnEnvelope(CApiSerial& clsPacket)
{
    MtNotifyEnvelope envelope;
    ChatPacket::Read(clsPacket, envelope);
    // Without attached events, the push is dropped after reading.
    if (m_events == nullptr) {
        return;
    }
    MtKiwiArrived gift;
    MtMemoArrived memo;
    MtRoomInvite invite;
    MtFriendAdded friendAdded;
    // The inner message is tried as each push type in turn, and the first that reads wins. An
    // envelope holding none of the four raises nothing.
    if (envelope.ReadInner(gift)) {
        m_events->OnNotification(MtKiwiArrived::kId, TextsOf(gift));
    } else if (envelope.ReadInner(memo)) {
        m_events->OnNotification(MtMemoArrived::kId, TextsOf(memo));
    } else if (envelope.ReadInner(invite)) {
        m_events->OnNotification(MtRoomInvite::kId, TextsOf(invite));
    } else if (envelope.ReadInner(friendAdded)) {
        m_events->OnNotification(MtFriendAdded::kId, TextsOf(friendAdded));
    }
}

void CQxLoginWnd::Refused()
{
    // The reconnect permission is left as it was, so a refused link that may reconnect is tried
    // again on the next tick, with a relogin if it had logged in.
    Close();
    if (m_events != nullptr) {
        m_events->OnNotifyLinkClosed();
    }
}

// A dropped link comes back to the server it had, every tick, for as long as the listener is logged in.
int CQxLoginWnd::OnTimer(int, int nTimerID)
{
    // The timer ticks whatever the state; links that are connecting, logging in or linked are left
    // alone.
    if (nTimerID == kReconnectTimer && m_reconnectAllowed &&
        m_pLinkItem->m_nSockState == CQxLoginLinkItem::enStateClosed) {
        ++m_pLinkItem->m_nAttempts;
        Connect();
    }
    return 1;
}
