#pragma once

#include <cstdint>

#include "Lib/chat/ChatMessage.h"
#include "Lib/chat/MtChatSend.h"
#include "Lib/chat/UserRecordProfile.h"

// Room link, server to client: one chat line for every member, the sender included (the client does not echo its
// own lines).
class MtChatLine : public ChatMessage {
public:
    static constexpr std::int16_t kId = 1509;

    std::int16_t Id() const override { return kId; }
    // sender (second level, as the server knows the sender), then the fields of line (MtChatSend's body).
    void SerializeBody(bool bWrite, CApiSerial& clsSerial) override;
    void Reset() override;

    UserRecordProfile sender;
    MtChatSend line;
};
