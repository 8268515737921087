#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace obk::test {

// The bytes of the chat links' wire, written out by hand so that a slip shared by the chat library's writer and
// reader cannot hide: big-endian integers, texts ended by a NUL, blocks with their length, and the stream header.
class HandWire {
public:
    using Bytes = std::vector<std::uint8_t>;

    HandWire& Int(std::int32_t value);
    HandWire& Text(const std::string& text);
    HandWire& Block(const Bytes& block);
    // "int32 then memory block" as servers and clients send it.
    HandWire& Extra();
    // An empty key/value list, then an extra.
    HandWire& Tail();
    // The second level of a user record: id, three numbers, an extra, "CHAT", "NICK", the display name, a number
    // and a second extra.
    HandWire& Profile(const std::string& id, const std::string& displayName);

    // Header, then payload: marker, flag, check B, check A, type, data check (little-endian), size, user, zeros.
    // A claimed size other than 0 stands in the header in place of the true one.
    static Bytes Framed(std::uint16_t type, const Bytes& payload, std::int32_t user = -1,
                        std::uint32_t claimedSize = 0);
    // The header's type; 0 for less than a header.
    static std::uint16_t TypeOf(const Bytes& packet);

    Bytes bytes;
};

}  // namespace obk::test
