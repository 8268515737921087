#pragma once

#include <memory>
#include <string>

#include "program/Tonlet/web/MeadowWindows.h"

class CMeadowChatDlg;
class CMeadowIntroDlg;
class CMeadowRoomLink;
class ChatLink;
class RoomConnection;

// The chat's two windows in the side panel: the intro, and the chat window with the room link attached to it
// while it lives.
class MeadowChatWindows : public MeadowWindows {
public:
    explicit MeadowChatWindows(ChatLink& link);
    ~MeadowChatWindows() override;
    MeadowChatWindows(const MeadowChatWindows&) = delete;
    MeadowChatWindows& operator=(const MeadowChatWindows&) = delete;

    void OpenIntro(platform::WindowHandle sidePanel, const platform::Rect& bounds) override;
    void CloseIntroAndChat() override;
    bool HoldsChat() const override { return m_chat != nullptr; }
    bool ShowsIntro() const override { return m_intro != nullptr; }
    void Place(const platform::Rect& bounds) override;
    void EnterRoom(platform::WindowHandle sidePanel, const platform::Rect& bounds, const std::string& request) override;
    void LeaveRoom(platform::WindowHandle sidePanel, const platform::Rect& bounds) override;

    CMeadowChatDlg* Chat() const { return m_chat.get(); }
    CMeadowIntroDlg* Intro() const { return m_intro.get(); }

private:
    bool EnsureChat(platform::WindowHandle sidePanel, const platform::Rect& bounds);
    // False when the chat window is inside one of its boxes and will ask again.
    bool CloseChat();
    void DetachRoomLink();

    ChatLink& m_link;
    // The chat service's room link, attached to the chat window while it lives.
    CMeadowRoomLink* m_roomLink = nullptr;
    std::unique_ptr<RoomConnection> m_connection;
    std::unique_ptr<CMeadowIntroDlg> m_intro;
    std::unique_ptr<CMeadowChatDlg> m_chat;
};
