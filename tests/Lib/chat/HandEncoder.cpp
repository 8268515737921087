/*
 * Writes chat bytes by hand: numbers as four big-endian bytes, texts as their bytes plus a zero,
 * blocks as a length then the bytes, and profiles and records as fixed runs of these. Packet
 * prepends a 28-byte header computed from its own copy of the header rules rather than the
 * project's code.
 */
#include "tests/Lib/chat/HandEncoder.h"

// Two's complement, high byte first: -1 gives FF FF FF FF, and 4 gives 00 00 00 04.
HandEncoder& HandEncoder::I32(std::int32_t value)
{
    const auto v = static_cast<std::uint32_t>(value);
    for (int shift = 24; shift >= 0; shift -= 8) {
        m_bytes.push_back(static_cast<std::uint8_t>(v >> shift));
    }
    return *this;
}

// No length prefix; the reader finds the end at the zero byte, so "" is the single byte 00.
HandEncoder& HandEncoder::Str(const std::string& text)
{
    m_bytes.insert(m_bytes.end(), text.begin(), text.end());
    m_bytes.push_back(0);
    return *this;
}

HandEncoder& HandEncoder::Mem(const Bytes& bytes)
{
    I32(static_cast<std::int32_t>(bytes.size()));
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    return *this;
}

HandEncoder& HandEncoder::Extra()
{
    return I32(1).Mem({});
}

HandEncoder& HandEncoder::Tail()
{
    return I32(0).Extra();
}

HandEncoder& HandEncoder::Profile(const std::string& id, const std::string& name)
{
    return Str(id).I32(0).I32(0).I32(0).Extra().Str("CHAT").Str("NICK").Str(name).I32(0).Extra();
}

HandEncoder& HandEncoder::Record(const std::string& id, const std::string& name, std::int32_t attempt,
                                 const std::uint32_t (&unique)[5], const std::string& key)
{
    Profile(id, name).I32(attempt);
    for (const std::uint32_t word : unique) {
        I32(static_cast<std::int32_t>(word));
    }
    return Str(key).Extra();
}

HandEncoder::Bytes HandEncoder::Packet(std::uint16_t type, std::int32_t user, const Bytes& body)
{
    // Layout: 0xFF at byte 0, byte 1 left 0, check B at 2, check A at 4, type at 6, data check at
    // 8 (little-endian), total size at 12, user at 16, bytes 20 to 27 zero.
    Bytes head(28, 0);
    auto putBE = [&head](size_t at, std::uint32_t value, int width) {
        for (int i = 0; i < width; ++i) {
            head[at + i] = static_cast<std::uint8_t>(value >> (8 * (width - 1 - i)));
        }
    };
    head[0] = 0xFF;
    putBE(6, type, 2);
    // Whole four-byte words are XORed in little-endian; up to three leftover bytes are placed high
    // byte first. So {01} gives 0xCDCDCDCD ^ 0x01000000 = 0xCCCDCDCD, and {01 02 03 04} gives
    // 0xCDCDCDCD ^ 0x04030201 = 0xC9CECFCC.
    std::uint32_t dataCheck = 0xCDCDCDCD;
    size_t i = 0;
    for (; i + 4 <= body.size(); i += 4) {
        dataCheck ^= body[i] | (body[i + 1] << 8) | (body[i + 2] << 16) | (static_cast<std::uint32_t>(body[i + 3]) << 24);
    }
    std::uint8_t rest[3] = {0, 0, 0};
    for (size_t k = 0; i + k < body.size(); ++k) {
        rest[k] = body[i + k];
    }
    // With no leftover bytes rest stays zero and this XOR changes nothing.
    dataCheck ^= (static_cast<std::uint32_t>(rest[0]) << 24) | (rest[1] << 16) | (rest[2] << 8);
    for (int k = 0; k < 4; ++k) {
        head[8 + k] = static_cast<std::uint8_t>(dataCheck >> (8 * k));
    }
    putBE(12, static_cast<std::uint32_t>(body.size() + 28), 4);
    putBE(16, static_cast<std::uint32_t>(user), 4);
    // Sums bytes 0 and 1 and the 16-bit little-endian pairs from byte 6 on, skipping the check
    // fields at 2 to 5, so it must run after every other field is written. A marker-only header
    // sums to 0x00FF, giving check A 0x00FF and check B 0xF00F.
    std::uint32_t checkA = head[0] | (head[1] << 8);
    for (size_t at = 6; at < 28; at += 2) {
        checkA += head[at] | (head[at + 1] << 8);
    }
    checkA &= 0xFFFF;
    putBE(4, checkA, 2);
    putBE(2, checkA ^ 0xF0F0, 2);
    head.insert(head.end(), body.begin(), body.end());
    return head;
}
