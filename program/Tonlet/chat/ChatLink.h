#pragma once

#include <cstdint>

#include "platform/Platform.h"

// The real-time chat link as the main window uses it: attached to the main window, connected to a server of
// the main or the second list, and released at the end.
class ChatLink {
public:
    virtual ~ChatLink() = default;

    // A message of the main window that the chat link handles (its notifications); true when it took it.
    virtual bool OnMainWindowMessage(std::uint32_t msg, platform::WParam wParam, platform::LParam lParam) = 0;
    virtual void AttachChat(platform::WindowHandle window) = 0;
    virtual void DetachChat() = 0;
    virtual bool IsChatConnected() const = 0;
    virtual int ServerListSize(bool mainList) const = 0;
    virtual void ConnectChat(bool mainList) = 0;
    virtual void ReleaseChatWindows() = 0;
};
