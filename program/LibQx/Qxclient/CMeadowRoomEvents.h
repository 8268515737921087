#pragma once

class MtAdminCommand;
class MtChatLine;
class MtMemberNotify;
class MtRoomLoginAck;
class MtRoomText;

// What the room link tells the chat window. Every call comes on the user-interface thread; a message is valid only
// during its call.
class CMeadowRoomEvents {
public:
    virtual ~CMeadowRoomEvents() = default;

    // The room login was answered; the link has taken the seat (0), closed itself for good (2, the room is full)
    // or closed the connection (any other result) already.
    virtual void OnRoomLoginAnswer(const MtRoomLoginAck& answer) = 0;
    virtual void OnChatLine(const MtChatLine& line) = 0;
    virtual void OnMemberNotify(const MtMemberNotify& notice) = 0;
    virtual void OnRoomText(const MtRoomText& text) = 0;
    virtual void OnAdminCommand(const MtAdminCommand& command) = 0;
    // The server closed the room's link.
    virtual void OnRoomClosed() = 0;
};
