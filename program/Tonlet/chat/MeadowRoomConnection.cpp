/*
 * Passes the seat query, room entry and outgoing messages of RoomConnection straight to the chat
 * service's room link, which it refers to but does not own.
 */
#include "program/Tonlet/chat/MeadowRoomConnection.h"

#include "program/LibQx/Qxclient/CMeadowRoomLink.h"

int MeadowRoomConnection::Seat() const
{
    return m_link.Seat();
}

void MeadowRoomConnection::EnterRoom(const std::string& roomKey, const std::string& address, int port)
{
    m_link.EnterRoom(roomKey, address, port);
}

void MeadowRoomConnection::SendToRoom(ChatMessage& message)
{
    m_link.SendToRoom(message);
}
