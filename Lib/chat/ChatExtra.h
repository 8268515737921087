#pragma once

#include <cstdint>
#include <string>

class CApiSerial;

// An "int32 then memory block" field. The records keep what a server sent and echo it in later logins; a fresh
// one goes out as 1 and an empty block.
class ChatExtra {
public:
    void Serialize(bool bWrite, CApiSerial& clsSerial);

    bool operator==(const ChatExtra& other) const = default;

    std::int32_t number = 1;
    // The block's bytes, kept as received.
    std::string block;
};
