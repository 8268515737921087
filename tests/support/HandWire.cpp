/*
 * Builds chat wire bytes by hand. The chained writers append big-endian integers, NUL-ended texts
 * and length-prefixed blocks to bytes, and Framed puts a 28-byte header in front of a payload. The
 * header carries the type, a data check over the payload, and two header checks computed last over
 * the finished header. A test can therefore also claim a false size and still send valid checks.
 * TypeOf reads the type back from bytes 6 and 7.
 */
#include "tests/support/HandWire.h"

namespace obk::test {

namespace {

std::uint16_t LittleWord(const HandWire::Bytes& head, std::size_t at)
{
    // The bytes at at and at + 1 read as a little-endian 16-bit word.
    return static_cast<std::uint16_t>(head[at] | head[at + 1] << 8);
}

std::uint32_t DataCheck(const HandWire::Bytes& payload)
{
    std::uint32_t check = 0xCDCDCDCD;
    std::size_t at = 0;
    // Each whole 4-byte group is read little-endian and XORed in. The 1 to 3 leftover bytes fill
    // from the top, so a tail of 0x01 0x02 gives 0x01020000.
    for (; at + 4 <= payload.size(); at += 4) {
        check ^= static_cast<std::uint32_t>(payload[at] | payload[at + 1] << 8 | payload[at + 2] << 16) |
                 static_cast<std::uint32_t>(payload[at + 3]) << 24;
    }
    std::uint32_t rest = 0;
    for (int shift = 24; at < payload.size(); ++at, shift -= 8) {
        rest |= static_cast<std::uint32_t>(payload[at]) << shift;
    }
    return check ^ rest;
}

}  // namespace

HandWire& HandWire::Int(std::int32_t value)
{
    // The cast keeps the two's complement bits, so -1 writes FF FF FF FF.
    const auto u = static_cast<std::uint32_t>(value);
    bytes.insert(bytes.end(), {static_cast<std::uint8_t>(u >> 24), static_cast<std::uint8_t>(u >> 16),
                               static_cast<std::uint8_t>(u >> 8), static_cast<std::uint8_t>(u)});
    return *this;
}

HandWire& HandWire::Text(const std::string& text)
{
    bytes.insert(bytes.end(), text.begin(), text.end());
    // The NUL ends the text, so an empty text is one zero byte.
    bytes.push_back(0);
    return *this;
}

HandWire& HandWire::Block(const Bytes& block)
{
    Int(static_cast<std::int32_t>(block.size()));
    bytes.insert(bytes.end(), block.begin(), block.end());
    return *this;
}

HandWire& HandWire::Extra()
{
    // The int 1, then an empty memory block written as its length 0 alone.
    return Int(1).Int(0);
}

HandWire& HandWire::Tail()
{
    return Int(0).Extra();
}

HandWire& HandWire::Profile(const std::string& id, const std::string& displayName)
{
    Text(id).Int(0).Int(0).Int(0).Extra();
    return Text("CHAT").Text("NICK").Text(displayName).Int(0).Extra();
}

HandWire::Bytes HandWire::Framed(std::uint16_t type, const Bytes& payload, std::int32_t user,
                                 std::uint32_t claimedSize)
{
    Bytes head(28, 0);
    head[0] = 0xFF;
    head[6] = static_cast<std::uint8_t>(type >> 8);
    head[7] = static_cast<std::uint8_t>(type);
    const std::uint32_t check = DataCheck(payload);
    for (int i = 0; i < 4; ++i) {
        head[8 + i] = static_cast<std::uint8_t>(check >> (8 * i));
    }
    // A 10-byte payload gives a size field of 38 unless a claimed size is given.
    const auto total = claimedSize != 0 ? claimedSize : static_cast<std::uint32_t>(payload.size() + 28);
    const auto unsignedUser = static_cast<std::uint32_t>(user);
    for (int i = 0; i < 4; ++i) {
        // Size and user are big-endian at bytes 12 and 16, unlike the little-endian data check at
        // byte 8.
        head[12 + i] = static_cast<std::uint8_t>(total >> (24 - 8 * i));
        head[16 + i] = static_cast<std::uint8_t>(unsignedUser >> (24 - 8 * i));
    }
    // The sum must come after every other header byte is set, since all of them feed it. It takes
    // the word at bytes 0-1 and each word from byte 6 to 27, skipping bytes 2 to 5 where the
    // checks go, and wraps to 16 bits. Check B is check A XOR 0xF0F0.
    std::uint32_t sum = LittleWord(head, 0);
    for (std::size_t word = 6; word < 28; word += 2) {
        sum += LittleWord(head, word);
    }
    const auto checkA = static_cast<std::uint16_t>(sum);
    const auto checkB = static_cast<std::uint16_t>(checkA ^ 0xF0F0);
    head[2] = static_cast<std::uint8_t>(checkB >> 8);
    head[3] = static_cast<std::uint8_t>(checkB);
    head[4] = static_cast<std::uint8_t>(checkA >> 8);
    head[5] = static_cast<std::uint8_t>(checkA);
    head.insert(head.end(), payload.begin(), payload.end());
    return head;
}

std::uint16_t HandWire::TypeOf(const Bytes& packet)
{
    // A packet shorter than a header gives type 0.
    return packet.size() < 28 ? 0 : static_cast<std::uint16_t>(packet[6] << 8 | packet[7]);
}

}  // namespace obk::test
