#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "Lib/chat/ChatExtra.h"
#include "Lib/chat/UserRecordProfile.h"

// The whole user record of the login messages: the second level, then the login attempt, the 160-bit token the
// server handed out, the web session key and a third extra. The session key is a secret: never log this record.
class UserRecord : public UserRecordProfile {
public:
    enum { enUniqueWords = 5, enUniqueTextLength = 40 };

    // The second level, then attempt, the five words of unique, sessionKey, extra3.
    void Serialize(bool bWrite, CApiSerial& clsSerial) override;

    // unique as 40 upper-case hex digits, eight a word.
    std::string UniqueText() const;
    // Takes 40 hex digits (either case); false, leaving unique alone, for anything else.
    bool SetUniqueText(const std::string& text);

    // Logins sent on this link kind since the start; the first is 1.
    std::int32_t attempt = 0;
    std::array<std::int32_t, enUniqueWords> unique{};
    std::string sessionKey;
    ChatExtra extra3;
};
