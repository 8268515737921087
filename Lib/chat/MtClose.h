#pragma once

#include <cstdint>

#include "Lib/chat/ChatMessage.h"

// Either link, server to client: the server is closing this link.
class MtClose : public ChatMessage {
public:
    static constexpr std::int16_t kId = 1507;

    std::int16_t Id() const override { return kId; }
    // spareInt1 (not used).
    void SerializeBody(bool bWrite, CApiSerial& clsSerial) override;
    void Reset() override;

    std::int32_t spareInt1 = 0;
};
