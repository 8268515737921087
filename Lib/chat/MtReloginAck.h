#pragma once

#include <cstdint>
#include <string>

#include "Lib/chat/ChatMessage.h"
#include "Lib/chat/UserRecord.h"

// Notification link, server to client: the answer to MtReloginReq.
class MtReloginAck : public ChatMessage {
public:
    static constexpr std::int16_t kId = 1504;

    std::int16_t Id() const override { return kId; }
    // result, record, spareInt1, spareInt2, spareText1, spareText2.
    void SerializeBody(bool bWrite, CApiSerial& clsSerial) override;
    void Reset() override;

    // 0 accepted, anything else refused; -1 until read.
    std::int32_t result = -1;
    UserRecord record;
    std::int32_t spareInt1 = 0;
    std::int32_t spareInt2 = 0;
    std::string spareText1;
    std::string spareText2;
};
