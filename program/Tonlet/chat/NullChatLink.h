#pragma once

#include "program/Tonlet/chat/ChatLink.h"

// Serves the main window until the real one is built: it shows nothing and answers every question with "no".
class NullChatLink : public ChatLink {
public:
    bool OnMainWindowMessage(std::uint32_t, platform::WParam, platform::LParam) override { return false; }
    void AttachChat(platform::WindowHandle) override {}
    void DetachChat() override {}
    bool IsChatConnected() const override { return false; }
    int ServerListSize(bool) const override { return 0; }
    void ConnectChat(bool) override {}
    void ReleaseChatWindows() override {}
};
