#pragma once

#include <cstdint>
#include <string>

#include "Lib/chat/ChatExtra.h"
#include "Lib/chat/UserRecordBase.h"

// The second level: the first, then three texts (the client sends "CHAT", "NICK" and the display name), a number
// and a second extra. The room messages carry a member as this level.
class UserRecordProfile : public UserRecordBase {
public:
    // The first level, then text1, text2, text3, d, extra2.
    void Serialize(bool bWrite, CApiSerial& clsSerial) override;

    std::string text1 = "CHAT";
    std::string text2 = "NICK";
    // The display name; the server's copy is the authoritative one.
    std::string text3;
    std::int32_t d = 0;
    ChatExtra extra2;
};
