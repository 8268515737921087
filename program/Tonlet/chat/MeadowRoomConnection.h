#pragma once

#include "program/Tonlet/chat/RoomConnection.h"

class CMeadowRoomLink;

// The room link of the chat service as the chat window's stay uses it.
class MeadowRoomConnection : public RoomConnection {
public:
    explicit MeadowRoomConnection(CMeadowRoomLink& link) : m_link(link) {}

    int Seat() const override;
    void EnterRoom(const std::string& roomKey, const std::string& address, int port) override;
    void SendToRoom(ChatMessage& message) override;

private:
    CMeadowRoomLink& m_link;
};
