#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Lib/chat/ChatMessage.h"
#include "Lib/chat/ServerEntry.h"
#include "Lib/chat/UserRecord.h"

// Notification link, server to client: the answer to MtLoginReq. The client copies the record and echoes it in its
// later logins.
class MtLoginAck : public ChatMessage {
public:
    static constexpr std::int16_t kId = 1502;

    std::int16_t Id() const override { return kId; }
    // result, record, servers (int32 count, then the entries; at most ChatWire::enMaxServers are read), spareInt1,
    // spareInt2, spareText1, spareText2.
    void SerializeBody(bool bWrite, CApiSerial& clsSerial) override;
    void Reset() override;

    // 0 accepted, anything else refused. A fresh (or truncated) answer holds -1, so it never reads as accepted.
    std::int32_t result = -1;
    UserRecord record;
    std::vector<ServerEntry> servers;
    std::int32_t spareInt1 = 0;
    std::int32_t spareInt2 = 0;
    std::string spareText1;
    std::string spareText2;

private:
    void SerializeServers(bool bWrite, CApiSerial& clsSerial);
};
