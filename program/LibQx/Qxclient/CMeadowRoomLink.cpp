/*
 * Drives one chat-room connection on top of CQxChatLink. EnterRoom sets the address and room key
 * and connects; OnConnect sends the login with the listener's record; the login answer sets the
 * seat that SendToRoom needs. Incoming packets are decoded by type and passed to the attached
 * CMeadowRoomEvents, but login answers are acted on even with nothing attached. m_stopped and
 * m_reconnectAllowed gate the reconnect timer, and each close path here clears the seat, so
 * sending stops at once.
 */
#include "program/LibQx/Qxclient/CMeadowRoomLink.h"

#include "Lib/chat/ChatPacket.h"
#include "Lib/chat/MtAdminCommand.h"
#include "Lib/chat/MtChatLine.h"
#include "Lib/chat/MtClose.h"
#include "Lib/chat/MtMemberNotify.h"
#include "Lib/chat/MtRoomLoginAck.h"
#include "Lib/chat/MtRoomLoginReq.h"
#include "Lib/chat/MtRoomText.h"
#include "program/LibQx/Qxclient/CMeadowRoomEvents.h"

namespace {

// Decodes the packet into a default-constructed message and returns it by value; the event call
// gets that value.
template <typename Message>
Message ReadMessage(const CApiSerial& clsPacket)
{
    Message message;
    ChatPacket::Read(clsPacket, message);
    return message;
}

}  // namespace

CMeadowRoomLink::CMeadowRoomLink(const UserRecord& ownRecord) : CQxChatLink(kCtrlId), m_ownRecord(ownRecord)
{
}

CMeadowRoomLink::~CMeadowRoomLink() = default;

void CMeadowRoomLink::Attach(CMeadowRoomEvents* events)
{
    m_events = events;
}

void CMeadowRoomLink::Detach()
{
    // Stop sets m_stopped, so the timer does not reconnect after detaching, even with a window
    // attached again, until EnterRoom.
    Stop();
    m_events = nullptr;
}

void CMeadowRoomLink::ResetRoom()
{
    m_roomKey.clear();
    m_seat = kNoSeat;
}

void CMeadowRoomLink::EnterRoom(const std::string& roomKey, const std::string& address, int port)
{
    m_roomKey = roomKey;
    m_pLinkItem->m_strAddress = address;
    m_pLinkItem->m_nPort = port;
    // This undoes an earlier Stop or SetReconnectAllowed(false), so each new room may reconnect.
    m_stopped = false;
    m_reconnectAllowed = true;
    ConnectRoom();
}

void CMeadowRoomLink::ConnectRoom()
{
    // A seat from an earlier login never carries over into a new connection.
    m_seat = kNoSeat;
    Connect();
}

void CMeadowRoomLink::Stop()
{
    m_seat = kNoSeat;
    m_stopped = true;
    Close();
}

bool CMeadowRoomLink::SendToRoom(ChatMessage& message)
{
    // Without a seat, Send is not called at all.
    return m_seat >= 0 && Send(message, m_seat);
}

void CMeadowRoomLink::OnConnect(int, void*)
{
    MtRoomLoginReq login;
    login.record = m_ownRecord;
    // The attempt number counts every login on this link, reconnects included; the first is 1.
    login.record.attempt = ++m_logins;
    login.roomKey = m_roomKey;
    m_pLinkItem->m_nSockState = CQxLoginLinkItem::enStateLoginSent;
    // The login goes without a seat, since the server has not given one yet.
    Send(login, ChatPacket::kNoSeat);
}

void CMeadowRoomLink::OnPacket(int, void*, CApiSerial& clsPacket)
{
    const std::int32_t type = ChatPacket::TypeOf(clsPacket);
    // Login answers are handled before the events check, so the seat and link state follow the
    // answer even with no window attached.
    if (type == MtRoomLoginAck::kId) {
        OnLoginAnswer(clsPacket);
        return;
    }
    if (m_events == nullptr) {
        return;
    }
    switch (type) {
    case MtChatLine::kId:
        m_events->OnChatLine(ReadMessage<MtChatLine>(clsPacket));
        break;
    case MtMemberNotify::kId:
        m_events->OnMemberNotify(ReadMessage<MtMemberNotify>(clsPacket));
        break;
    case MtRoomText::kId:
        m_events->OnRoomText(ReadMessage<MtRoomText>(clsPacket));
        break;
    case MtAdminCommand::kId:
        m_events->OnAdminCommand(ReadMessage<MtAdminCommand>(clsPacket));
        break;
    case MtClose::kId:
        // The seat is cleared before the window hears of the close. m_stopped stays unset, so this
        // close does not by itself stop reconnecting.
        m_seat = kNoSeat;
        Close();
        m_events->OnRoomClosed();
        break;
    default:
        break;
    }
}

// A full room closes the link for good; any other refusal closes the connection and leaves reconnecting to the
// chat window's leaving.
void CMeadowRoomLink::OnLoginAnswer(const CApiSerial& clsPacket)
{
    const auto answer = ReadMessage<MtRoomLoginAck>(clsPacket);
    if (answer.result == MtRoomLoginAck::enEntered) {
        m_seat = answer.seat;
        m_pLinkItem->m_nSockState = CQxLoginLinkItem::enStateLinked;
    } else if (answer.result == MtRoomLoginAck::enRoomFull) {
        // Stop sets m_stopped, so the timer never brings back a link to a full room.
        Stop();
    } else {
        m_seat = kNoSeat;
        // Unlike Stop, this leaves m_stopped unset, so whether the link comes back depends on
        // m_reconnectAllowed and the window.
        Close();
    }
    // The window hears the answer only after the link has acted on it, so Seat and IsStopped
    // already show the result.
    if (m_events != nullptr) {
        m_events->OnRoomLoginAnswer(answer);
    }
}

void CMeadowRoomLink::OnSockClose(int nCtrlID, void* pLink)
{
    CQxChatLink::OnSockClose(nCtrlID, pLink);
    // The base handling runs first, and the seat is then cleared whatever that handling did.
    m_seat = kNoSeat;
}

int CMeadowRoomLink::OnTimer(int, int nTimerID)
{
    // A reconnect needs all of these: the reconnect timer, reconnecting allowed, a window
    // attached, no stop by the program, and a closed socket, so a link that is open or connecting
    // is never doubled.
    if (nTimerID == kReconnectTimer && m_reconnectAllowed && m_events != nullptr && !m_stopped &&
        m_pLinkItem->m_nSockState == CQxLoginLinkItem::enStateClosed) {
        ConnectRoom();
    }
    return 1;
}
