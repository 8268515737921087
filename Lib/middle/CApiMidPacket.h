#pragma once

#include <cstdint>

#include "Lib/util/CApiSerial.h"

// One packet for a framed connection, built in place: the body is written behind room for the 28-byte header,
// and Finish puts the header in front of it. The packet is what CApiMidTcpCtrl::SendOne sends.
class CApiMidPacket {
public:
    CApiMidPacket();
    CApiMidPacket(const CApiMidPacket&) = delete;
    CApiMidPacket& operator=(const CApiMidPacket&) = delete;

    // Where the body goes; write only after what is there.
    CApiSerial& Body() { return m_clsPacket; }
    // The header for the body as it stands: message type, total size, user value, never compressed. False
    // (reported) when the body is too large to describe.
    bool Finish(std::uint16_t uType, std::int32_t nUser);
    const CApiSerial& GetPacket() const { return m_clsPacket; }

private:
    CApiSerial m_clsPacket;
};
