#pragma once

#include <cstdint>
#include <string>

// What the room logic asks of the chat window: its two pages, its labels and boxes, its timers and its leaving.
// Texts are CP949.
class RoomPages {
public:
    // A chat line of the room.
    struct Line {
        std::string senderId;
        std::string displayName;
        int nickEmoticon = -1;
        std::string nickname;
        int role = 0;  // -1 the listener's own line, 1 a friend's, 0 anyone else's
        int extra = -1;
        std::string markup;
        std::string colour;
    };

    virtual ~RoomPages() = default;

    // On the notice page for an administrator's line, else on the chat page.
    virtual void SendMsg(const Line& line, bool toNotice) = 0;
    virtual void SendMsgAdmin(const std::string& text, const std::string& colour, int flag,
                              const std::string& roomName) = 0;
    virtual void NoticeMsg(const std::string& text, const std::string& colour, int flag) = 0;
    // On both pages.
    virtual void SetAdmin(int on) = 0;
    virtual void ShowHeadCount(const std::string& text) = 0;
    // The chat's message box, OK only.
    virtual void ShowChatMessage(const std::string& text) = 0;
    // The chat's message box, Yes or No; true for Yes.
    virtual bool AskChat(const std::string& text) = 0;
    // The stay ends: the text is shown and the room left, both once the current message has been handled.
    virtual void EndWithResult(const std::string& text) = 0;
    virtual void Leave() = 0;
    virtual void StartTimer(std::uint32_t id, std::uint32_t ms) = 0;
    virtual void StopTimer(std::uint32_t id) = 0;
    // The room's own list of words that may not be sent; empty for a room without one, which then goes by the
    // program's general list.
    virtual void LoadWordList(const std::string& address) = 0;
    // The mute dialog with the id filled in; true on OK with the id as it was read back.
    virtual bool AskMuteId(std::string& id) = 0;
};
