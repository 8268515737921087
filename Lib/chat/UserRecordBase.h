#pragma once

#include <cstdint>
#include <string>

#include "Lib/chat/ChatExtra.h"
#include "Lib/util/CApiSerialObj.h"

// The first level of the user record every login carries: the id, three numbers and an extra that the client
// copies from the server's answer and echoes in its later logins.
class UserRecordBase : public CApiSerialObj {
public:
    // id (at most 31 bytes: a longer one is written and read as ""), a, b, c, extra.
    void Serialize(bool bWrite, CApiSerial& clsSerial) override;

    std::string id;
    std::int32_t a = 0;
    std::int32_t b = 0;
    std::int32_t c = 0;
    ChatExtra extra;
};
