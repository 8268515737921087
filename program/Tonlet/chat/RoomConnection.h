#pragma once

#include <string>

class ChatMessage;

// The room link as the room logic uses it.
class RoomConnection {
public:
    virtual ~RoomConnection() = default;
    // -1 while not in a room.
    virtual int Seat() const = 0;
    virtual void EnterRoom(const std::string& roomKey, const std::string& address, int port) = 0;
    // Dropped unless in a room.
    virtual void SendToRoom(ChatMessage& message) = 0;
};
