#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "Lib/chat/ChatMessage.h"

// Inside MtNotifyEnvelope: someone added the listener as a friend. strings[0] is the room key, strings[1] the id
// of the user who added; the others are not used (sent as "").
class MtFriendAdded : public ChatMessage {
public:
    static constexpr std::int16_t kId = 1614;
    enum { enTextCount = 8 };

    std::int16_t Id() const override { return kId; }
    // The texts, then a key/value list (sent empty, read over).
    void SerializeBody(bool bWrite, CApiSerial& clsSerial) override;
    void Reset() override;

    std::array<std::string, enTextCount> strings;
};
