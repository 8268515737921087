#pragma once

#include <cstdint>
#include <string>

#include "Lib/chat/ChatMessage.h"

// Room link, server to client: two texts the client does not show.
class MtRoomText : public ChatMessage {
public:
    static constexpr std::int16_t kId = 1516;

    std::int16_t Id() const override { return kId; }
    // spareText1, spareText2.
    void SerializeBody(bool bWrite, CApiSerial& clsSerial) override;
    void Reset() override;

    std::string spareText1;
    std::string spareText2;
};
