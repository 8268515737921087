#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "Lib/chat/ChatMessage.h"

// Inside MtNotifyEnvelope: gifts arrived. strings[1] is the number of gifts, as text; the others are not used.
class MtKiwiArrived : public ChatMessage {
public:
    static constexpr std::int16_t kId = 1611;
    enum { enTextCount = 6 };

    std::int16_t Id() const override { return kId; }
    // The texts, then a key/value list (sent empty, read over).
    void SerializeBody(bool bWrite, CApiSerial& clsSerial) override;
    void Reset() override;

    std::array<std::string, enTextCount> strings;
};
