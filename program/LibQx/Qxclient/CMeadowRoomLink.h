#pragma once

#include <string>

#include "Lib/chat/UserRecord.h"
#include "program/LibQx/Qxclient/CQxChatLink.h"

class CMeadowRoomEvents;

// The room link: one connection to the server of the chat room the listener is in, logged in with the listener's
// own record and the room key. It counts as in the room while its seat is 0 or more. A dropped link comes back
// every 100 seconds while the chat window is attached and the program did not close it itself.
class CMeadowRoomLink : public CQxChatLink {
public:
    static constexpr int kCtrlId = 11;
    static constexpr int kNoSeat = -1;

    // The listener's own record, which the notification link keeps up to date.
    explicit CMeadowRoomLink(const UserRecord& ownRecord);
    ~CMeadowRoomLink() override;

    // The chat window: its events go there while it is attached.
    void Attach(CMeadowRoomEvents* events);
    // Closes the link for good: the chat window is gone, or the room was left.
    void Detach();
    // A new chat window starts with no room.
    void ResetRoom();
    void EnterRoom(const std::string& roomKey, const std::string& address, int port);
    // Sends with the seat when in a room; otherwise drops the message (false).
    bool SendToRoom(ChatMessage& message);
    void SetReconnectAllowed(bool allowed) { m_reconnectAllowed = allowed; }
    // Closes and stops reconnecting.
    void Stop();

    int Seat() const { return m_seat; }
    const std::string& RoomKey() const { return m_roomKey; }
    bool IsStopped() const { return m_stopped; }

    void OnConnect(int nCtrlID, void* pLink) override;
    void OnPacket(int nCtrlID, void* pLink, CApiSerial& clsPacket) override;
    void OnSockClose(int nCtrlID, void* pLink) override;
    int OnTimer(int nCtrlID, int nTimerID) override;

private:
    void ConnectRoom();
    void OnLoginAnswer(const CApiSerial& clsPacket);

    const UserRecord& m_ownRecord;
    CMeadowRoomEvents* m_events = nullptr;
    std::string m_roomKey;
    int m_seat = kNoSeat;
    bool m_stopped = false;
    bool m_reconnectAllowed = false;
    // Room logins sent since the start.
    int m_logins = 0;
};
