#pragma once

#include <cstdint>
#include <string>

#include "Lib/chat/ChatMessage.h"
#include "Lib/chat/UserRecord.h"

// Room link, server to client: the answer to MtRoomLoginReq.
class MtRoomLoginAck : public ChatMessage {
public:
    static constexpr std::int16_t kId = 1506;

    std::int16_t Id() const override { return kId; }
    // result, record, seat, spareText1, headCount, spareText2, spareInt1, chatAllowed, spareInt2, spareInt3,
    // spareText3, spareText4.
    void SerializeBody(bool bWrite, CApiSerial& clsSerial) override;
    void Reset() override;

    enum : std::int32_t { enEntered = 0, enRoomFull = 2 };

    // enEntered, enRoomFull, anything else failed; -1 until read.
    std::int32_t result = -1;
    UserRecord record;
    // The seat the client then puts in the header of its room messages; -1 while not in the room.
    std::int32_t seat = -1;
    std::string spareText1;
    std::int32_t headCount = 0;
    std::string spareText2;
    std::int32_t spareInt1 = 0;
    // 0 while the room is frozen.
    std::int32_t chatAllowed = 1;
    std::int32_t spareInt2 = 0;
    std::int32_t spareInt3 = 0;
    std::string spareText3;
    std::string spareText4;
};
