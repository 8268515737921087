#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "program/LibQx/Qxclient/CMeadowTalkEvents.h"
#include "program/Tonlet/chat/ChatLink.h"

// The chat service's notification link as the main window sees it: connected to a server of the descriptor's
// lists with the listener's session, its events turned into the main window's messages.
class MeadowTalkLink : public ChatLink, public CMeadowTalkEvents {
public:
    static constexpr std::uint32_t kMsgLinkClosed = 0x80D4;
    static constexpr std::uint32_t kMsgLoginAccepted = 0x80D5;
    static constexpr std::uint32_t kMsgDuplicateLogin = 0x80D8;
    static constexpr std::uint32_t kMsgGiftArrived = 0x80E7;
    static constexpr int kFirstNotification = 1611;

    bool OnMainWindowMessage(std::uint32_t msg, platform::WParam wParam, platform::LParam lParam) override;
    void AttachChat(platform::WindowHandle window) override;
    void DetachChat() override;
    bool IsChatConnected() const override;
    int ServerListSize(bool mainList) const override;
    void ConnectChat(bool mainList) override;
    void ReleaseChatWindows() override;

    void OnLoginAccepted() override;
    void OnNotifyLinkClosed() override;
    void OnDuplicateLogin() override;
    void OnNotification(int innerId, const std::vector<std::string>& texts) override;

private:
    platform::WindowHandle m_mainWindow = 0;
};
