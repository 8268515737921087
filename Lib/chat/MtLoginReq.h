#pragma once

#include <cstdint>
#include <string>

#include "Lib/chat/ChatMessage.h"
#include "Lib/chat/UserRecord.h"

// Notification link, client to server, user value -1: the first login after the listener picked a server.
class MtLoginReq : public ChatMessage {
public:
    static constexpr std::int16_t kId = 1501;

    std::int16_t Id() const override { return kId; }
    // kind, record, spareText1, spareInt1, spareInt2, spareText2, spareText3.
    void SerializeBody(bool bWrite, CApiSerial& clsSerial) override;
    void Reset() override;

    std::int32_t kind = 2;
    UserRecord record;
    std::string spareText1;
    std::int32_t spareInt1 = 0;
    std::int32_t spareInt2 = 0;
    std::string spareText2;
    std::string spareText3;
};
