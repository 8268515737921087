#pragma once

#include <cstddef>
#include <cstdint>

class CApiSerial;

// The 28 bytes in front of every packet on a framed TCP connection, kept as they appear on the wire:
//   0 marker 0xFF | 1 compressed flag | 2 check B (BE) | 4 check A (BE) | 6 message type (BE) |
//   8 data check (LE) | 12 total size (BE) | 16 user value (BE) | 20, 24 reserved 0.
// The checks guard against a stream that lost its framing, not against a peer that lies.
class CApiSockHead {
public:
    enum { enHeadSize = 28 };
    enum : std::uint8_t { enMarker = 0xFF, enFlagPlain = 0, enFlagCompressed = 1 };
    // Link packets: the receiving connection answers or swallows them; they never reach the application, except
    // the echo answer.
    enum : std::uint16_t { enTypeEcho = 0xFFFC, enTypeEchoAnswer = 0xFFFD, enTypePing = 0xFFFE, enTypePingAnswer = 0xFFFF };
    // A payload of this many bytes or fewer goes plain even when compression is asked for.
    enum { enMaxPlainPayload = 256 };

    CApiSockHead();
    // Takes the header bytes as they were received.
    explicit CApiSockHead(const std::uint8_t* pBytes);

    // Fills every field for the payload exactly as it goes on the wire (the deflated bytes when byFlag is
    // enFlagCompressed), then both checks.
    void Build(std::uint16_t uType, std::int32_t nUser, std::uint8_t byFlag, const std::uint8_t* pPayload, int nSize);

    const std::uint8_t* GetBytes() const { return m_abyHead; }
    std::uint8_t GetFlag() const { return m_abyHead[1]; }
    // Only the value 1 means compressed; any other flag is taken as plain.
    bool IsCompressed() const { return m_abyHead[1] == enFlagCompressed; }
    std::uint16_t GetCheckB() const { return ReadBE16(2); }
    std::uint16_t GetCheckA() const { return ReadBE16(4); }
    std::uint16_t GetType() const { return ReadBE16(6); }
    std::uint32_t GetDataCheck() const;
    // As sent by the peer: unsigned, and not yet checked against anything.
    std::uint32_t GetTotalSize() const { return ReadBE32(12); }
    std::int32_t GetUser() const { return static_cast<std::int32_t>(ReadBE32(16)); }

    // Both header checks match; the marker is not part of the decision.
    bool IsValid() const;
    bool IsDataValid(const std::uint8_t* pPayload, std::size_t nSize) const;

    // The sum of the little-endian 16-bit words of the 28 bytes, leaving out the two check fields.
    static std::uint16_t ComputeCheckA(const std::uint8_t* pHead);
    static std::uint16_t CheckBFor(std::uint16_t uCheckA) { return uCheckA ^ 0xF0F0; }
    static std::uint32_t ComputeDataCheck(const std::uint8_t* pPayload, std::size_t nSize);

    // clsPacket holds enHeadSize reserved bytes (ReserveHead) and the payload behind them; fills the header in
    // place. With bCompress a payload above enMaxPlainPayload is replaced by its zlib stream and flagged; when
    // deflating fails the packet goes plain. False (reported) when the packet is shorter than a header or too
    // large to describe.
    static bool FinishPacket(CApiSerial& clsPacket, std::uint16_t uType, std::int32_t nUser, bool bCompress);
    // The whole packet for a payload, replacing what clsPacket held.
    static bool MakePacket(CApiSerial& clsPacket, std::uint16_t uType, std::int32_t nUser, const void* pPayload, int nSize,
                           bool bCompress);

private:
    std::uint16_t ReadBE16(int nOffset) const;
    std::uint32_t ReadBE32(int nOffset) const;
    void WriteBE16(int nOffset, std::uint16_t uValue);
    void WriteBE32(int nOffset, std::uint32_t uValue);

    std::uint8_t m_abyHead[enHeadSize];
};
