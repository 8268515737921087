#pragma once

#include <cstdint>
#include <string>

#include "Lib/chat/ChatMessage.h"
#include "Lib/chat/UserRecordProfile.h"

// Room link, both ways: an administrator's command. From the client (user value = the seat) the target carries only
// the id; from the server it carries the id and the display name.
class MtAdminCommand : public ChatMessage {
public:
    static constexpr std::int16_t kId = 1518;

    std::int16_t Id() const override { return kId; }
    // op, target (second level), spareInt1, spareText1, spareText2.
    void SerializeBody(bool bWrite, CApiSerial& clsSerial) override;
    void Reset() override;

    enum : std::int32_t { enFreeze = 1, enRelease = 2, enMute = 3 };

    std::int32_t op = 0;
    UserRecordProfile target;
    std::int32_t spareInt1 = 0;
    std::string spareText1;
    std::string spareText2;
};
