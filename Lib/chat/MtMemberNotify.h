#pragma once

#include <cstdint>
#include <string>

#include "Lib/chat/ChatMessage.h"
#include "Lib/chat/UserRecordProfile.h"

// Room link, server to client: a member entered or left the room.
class MtMemberNotify : public ChatMessage {
public:
    static constexpr std::int16_t kId = 1510;

    std::int16_t Id() const override { return kId; }
    // kind, spareInt1, spareText1, member (second level, display name in text3), headCount, spareInt2, spareInt3,
    // spareText2, spareText3.
    void SerializeBody(bool bWrite, CApiSerial& clsSerial) override;
    void Reset() override;

    enum : std::int32_t { enLeft = 0, enEntered = 1 };

    std::int32_t kind = enEntered;
    std::int32_t spareInt1 = 0;
    std::string spareText1;
    UserRecordProfile member;
    std::int32_t headCount = 0;
    std::int32_t spareInt2 = 0;
    std::int32_t spareInt3 = 0;
    std::string spareText2;
    std::string spareText3;
};
