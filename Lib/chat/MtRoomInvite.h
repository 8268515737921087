#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "Lib/chat/ChatMessage.h"

// Inside MtNotifyEnvelope: an invitation to a room. strings[0] is the room key, strings[1] the inviting user's id;
// the others are not used (sent as "").
class MtRoomInvite : public ChatMessage {
public:
    static constexpr std::int16_t kId = 1613;
    enum { enTextCount = 8 };

    std::int16_t Id() const override { return kId; }
    // The texts, then a key/value list (sent empty, read over).
    void SerializeBody(bool bWrite, CApiSerial& clsSerial) override;
    void Reset() override;

    std::array<std::string, enTextCount> strings;
};
