#pragma once

#include <cstdint>
#include <string>

#include "Lib/chat/ChatMessage.h"
#include "Lib/chat/UserRecord.h"

// Room link, client to server, user value -1: entering the room of roomKey with the own record.
class MtRoomLoginReq : public ChatMessage {
public:
    static constexpr std::int16_t kId = 1505;

    std::int16_t Id() const override { return kId; }
    // kind, spareInt1, record, roomKey, spareInt2, spareInt3, spareInt4, spareText1, spareText2.
    void SerializeBody(bool bWrite, CApiSerial& clsSerial) override;
    void Reset() override;

    std::int32_t kind = 2;
    std::int32_t spareInt1 = 0;
    UserRecord record;
    std::string roomKey;
    std::int32_t spareInt2 = 0;
    std::int32_t spareInt3 = 0;
    std::int32_t spareInt4 = 0;
    std::string spareText1;
    std::string spareText2;
};
