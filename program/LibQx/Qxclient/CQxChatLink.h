#pragma once

#include <memory>
#include <string>

#include "Lib/middle/CApiTcpSockEvent.h"
#include "program/LibQx/Qxclient/CQxLoginLinkItem.h"

class CApiMidPlexer;
class CApiMidTcpCtrl;
class ChatMessage;

// What both chat links share: one connection through a control of the module, its link item, the reconnect timer
// of the network library and the sending of whole messages.
class CQxChatLink : public CApiTcpSockEvent {
public:
    static constexpr int kReconnectTimer = 211;
    static constexpr int kReconnectMs = 100000;

    explicit CQxChatLink(int ctrlId);
    ~CQxChatLink() override;

    // The control the link connects through and the plexer its timer runs on, once the module made them.
    void Bind(CApiMidTcpCtrl* ctrl, CApiMidPlexer* plexer);
    // Every periodMs (at least 50) a dropped link may come back.
    void StartReconnectTimer(int periodMs = kReconnectMs);
    int CtrlId() const { return m_ctrlId; }
    const CQxLoginLinkItem& Item() const { return *m_pLinkItem; }

    // Closes the connection, if there is one.
    void Close();

    void OnSockClose(int nCtrlID, void* pLink) override;

protected:
    // (Re)connects to the item's server, closing the connection it had.
    void Connect();
    // Sends when the link has a connection; false otherwise.
    bool Send(ChatMessage& message, std::int32_t user);

    std::unique_ptr<CQxLoginLinkItem> m_pLinkItem;

private:
    const int m_ctrlId;
    CApiMidTcpCtrl* m_ctrl = nullptr;
    CApiMidPlexer* m_plexer = nullptr;
};
