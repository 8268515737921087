#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes chat bytes field by field, straight from the encoding rules and without the project's serializer or
// header code, so that a fault shared by both ends of the chat links cannot hide in the tests.
class HandEncoder {
public:
    using Bytes = std::vector<std::uint8_t>;

    HandEncoder& I32(std::int32_t value);
    HandEncoder& Str(const std::string& text);
    HandEncoder& Mem(const Bytes& bytes);
    // "int32 then memory block" as sent: 1 and an empty block.
    HandEncoder& Extra();
    // An empty key/value list and the extra.
    HandEncoder& Tail();
    // The first two levels of a user record with every number 0 and texts "CHAT", "NICK", name.
    HandEncoder& Profile(const std::string& id, const std::string& name);
    // The whole record: the profile, the attempt, the five words, the session key, the extra.
    HandEncoder& Record(const std::string& id, const std::string& name, std::int32_t attempt,
                        const std::uint32_t (&unique)[5], const std::string& key);

    const Bytes& Get() const { return m_bytes; }

    // The 28-byte header worked out from its rules, followed by the body.
    static Bytes Packet(std::uint16_t type, std::int32_t user, const Bytes& body);

private:
    Bytes m_bytes;
};
