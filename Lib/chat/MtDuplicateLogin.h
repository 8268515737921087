#pragma once

#include <cstdint>

#include "Lib/chat/ChatMessage.h"

// Notification link, server to client: the same listener logged in elsewhere; this client logs out and does not
// reconnect. The body is the tail alone.
class MtDuplicateLogin : public ChatMessage {
public:
    static constexpr std::int16_t kId = 1517;

    std::int16_t Id() const override { return kId; }
    // Nothing: the message is its tail.
    void SerializeBody(bool bWrite, CApiSerial& clsSerial) override;
    void Reset() override;
};
