/*
 * Builds and checks the 28-byte packet header and wraps a payload into a framed packet. Build
 * fills every field, then check A over the other words, then check B from check A. A receiver
 * wraps the raw bytes, calls IsValid, and then calls IsDataValid over the payload. FinishPacket
 * and MakePacket work on a CApiSerial whose first 28 bytes are reserved for the header. They
 * deflate the payload, when asked, before the header is built, so the header describes the bytes
 * actually sent.
 */
#include "Lib/common/CApiSockHead.h"

#include <cstring>

#include "Lib/util/ApiCommon.h"
#include "Lib/util/CApiMemItem.h"
#include "Lib/util/CApiSerial.h"

namespace {

constexpr std::uint32_t kDataCheckSeed = 0xCDCDCDCD;

}  // namespace

CApiSockHead::CApiSockHead()
{
    // A zeroed header fails IsValid, because its check A of 0 would need check B 0xF0F0.
    std::memset(m_abyHead, 0, sizeof m_abyHead);
}

CApiSockHead::CApiSockHead(const std::uint8_t* pBytes)
{
    // pBytes must hold at least 28 bytes. They are copied, so the caller's buffer may change
    // afterwards.
    std::memcpy(m_abyHead, pBytes, sizeof m_abyHead);
}

std::uint16_t CApiSockHead::ReadBE16(int nOffset) const
{
    // Big-endian: bytes 00 1C at the offset read as 28.
    return static_cast<std::uint16_t>((m_abyHead[nOffset] << 8) | m_abyHead[nOffset + 1]);
}

std::uint32_t CApiSockHead::ReadBE32(int nOffset) const
{
    return (static_cast<std::uint32_t>(m_abyHead[nOffset]) << 24) | (static_cast<std::uint32_t>(m_abyHead[nOffset + 1]) << 16) |
           (static_cast<std::uint32_t>(m_abyHead[nOffset + 2]) << 8) | m_abyHead[nOffset + 3];
}

void CApiSockHead::WriteBE16(int nOffset, std::uint16_t uValue)
{
    m_abyHead[nOffset] = static_cast<std::uint8_t>(uValue >> 8);
    m_abyHead[nOffset + 1] = static_cast<std::uint8_t>(uValue);
}

void CApiSockHead::WriteBE32(int nOffset, std::uint32_t uValue)
{
    m_abyHead[nOffset] = static_cast<std::uint8_t>(uValue >> 24);
    m_abyHead[nOffset + 1] = static_cast<std::uint8_t>(uValue >> 16);
    m_abyHead[nOffset + 2] = static_cast<std::uint8_t>(uValue >> 8);
    m_abyHead[nOffset + 3] = static_cast<std::uint8_t>(uValue);
}

std::uint32_t CApiSockHead::GetDataCheck() const
{
    // Little-endian, the reverse of the other multi-byte fields: bytes 01 02 03 04 read as
    // 0x04030201.
    return m_abyHead[8] | (static_cast<std::uint32_t>(m_abyHead[9]) << 8) | (static_cast<std::uint32_t>(m_abyHead[10]) << 16) |
           (static_cast<std::uint32_t>(m_abyHead[11]) << 24);
}

void CApiSockHead::Build(std::uint16_t uType, std::int32_t nUser, std::uint8_t byFlag, const std::uint8_t* pPayload, int nSize)
{
    // Zeroing first keeps the reserved bytes 20..27 at 0 whatever the object held before, and
    // check A sums those reserved words too.
    std::memset(m_abyHead, 0, sizeof m_abyHead);
    // A negative size is treated as an empty payload.
    const std::size_t nPayload = nSize > 0 ? static_cast<std::size_t>(nSize) : 0;
    m_abyHead[0] = enMarker;
    m_abyHead[1] = byFlag;
    WriteBE16(6, uType);
    // The one field the peer reads least significant byte first.
    const std::uint32_t uDataCheck = ComputeDataCheck(pPayload, nPayload);
    m_abyHead[8] = static_cast<std::uint8_t>(uDataCheck);
    m_abyHead[9] = static_cast<std::uint8_t>(uDataCheck >> 8);
    m_abyHead[10] = static_cast<std::uint8_t>(uDataCheck >> 16);
    m_abyHead[11] = static_cast<std::uint8_t>(uDataCheck >> 24);
    // The total counts the header too, so a 100-byte payload gives 128.
    WriteBE32(12, static_cast<std::uint32_t>(nPayload + enHeadSize));
    WriteBE32(16, static_cast<std::uint32_t>(nUser));
    // Check A is computed only after every other field is in place, since it sums them, and check
    // B is derived from it last. A check A of 0x1234 gives check B 0x1234 ^ 0xF0F0 = 0xE2C4.
    const std::uint16_t uCheckA = ComputeCheckA(m_abyHead);
    WriteBE16(4, uCheckA);
    WriteBE16(2, CheckBFor(uCheckA));
}

bool CApiSockHead::IsValid() const
{
    const std::uint16_t uCheckA = ComputeCheckA(m_abyHead);
    // Both stored checks are compared against one recomputation, so a changed byte in a check
    // field or elsewhere is caught unless the sum happens to match.
    return GetCheckA() == uCheckA && GetCheckB() == CheckBFor(uCheckA);
}

bool CApiSockHead::IsDataValid(const std::uint8_t* pPayload, std::size_t nSize) const
{
    return ComputeDataCheck(pPayload, nSize) == GetDataCheck();
}

std::uint16_t CApiSockHead::ComputeCheckA(const std::uint8_t* pHead)
{
    std::uint32_t uSum = 0;
    for (int nOffset = 0; nOffset < enHeadSize; nOffset += 2) {
        // Offsets 2 and 4 hold the checks themselves and are skipped. That lets the same sum be
        // taken before they are written and after they are received.
        if (nOffset == 2 || nOffset == 4) {
            continue;
        }
        // Twelve 16-bit words are summed, and the 32-bit total is cut to its low 16 bits on
        // return.
        uSum += pHead[nOffset] | (static_cast<std::uint32_t>(pHead[nOffset + 1]) << 8);
    }
    return static_cast<std::uint16_t>(uSum);
}

std::uint32_t CApiSockHead::ComputeDataCheck(const std::uint8_t* pPayload, std::size_t nSize)
{
    std::uint32_t uCheck = kDataCheckSeed;
    // nWhole rounds down to a multiple of 4, so a 7-byte payload has one whole group and a 3-byte
    // tail.
    const std::size_t nWhole = nSize / 4 * 4;
    for (std::size_t i = 0; i < nWhole; i += 4) {
        uCheck ^= pPayload[i] | (static_cast<std::uint32_t>(pPayload[i + 1]) << 8) |
                  (static_cast<std::uint32_t>(pPayload[i + 2]) << 16) | (static_cast<std::uint32_t>(pPayload[i + 3]) << 24);
    }
    // The tail goes in from the top byte down, unlike the whole groups.
    std::uint32_t uTail = 0;
    // For a 5-byte payload, the group 01 02 03 04 XORs in 0x04030201, then the tail byte 05 enters
    // as 0x05000000. An empty payload returns the seed unchanged.
    for (std::size_t i = nWhole, nShift = 24; i < nSize; ++i, nShift -= 8) {
        uTail |= static_cast<std::uint32_t>(pPayload[i]) << nShift;
    }
    return uCheck ^ uTail;
}

bool CApiSockHead::FinishPacket(CApiSerial& clsPacket, std::uint16_t uType, std::int32_t nUser, bool bCompress)
{
    // The reserved header bytes must already be present, since they are overwritten below.
    if (!API_ASSERT(clsPacket.GetSize() >= enHeadSize)) {
        return false;
    }
    CApiMemItem& clsMem = clsPacket.Mem();
    std::uint8_t byFlag = enFlagPlain;
    const int nPlain = clsMem.GetSize() - enHeadSize;
    // Payloads of 256 bytes or fewer stay plain.
    if (bCompress && nPlain > enMaxPlainPayload) {
        CApiMemItem clsZipped;
        CApiMemItem clsPacked;
        // The zipped payload goes behind a copy of the header bytes in a new buffer, which then
        // replaces the packet's memory. If any step fails, the original bytes and the plain flag
        // stay.
        if (clsZipped.Zip(clsMem.GetData() + enHeadSize, nPlain) && clsPacked.Append(clsMem.GetData(), enHeadSize) &&
            clsPacked.Append(clsZipped.GetData(), clsZipped.GetSize())) {
            clsMem.Attach(clsPacked);
            byFlag = enFlagCompressed;
        }
    }
    // Measured again after a possible replacement, so the size and the data check describe the
    // bytes that will be sent.
    const int nPayload = clsMem.GetSize() - enHeadSize;
    CApiSockHead clsHead;
    clsHead.Build(uType, nUser, byFlag, clsMem.GetData() + enHeadSize, nPayload);
    // Writes the finished header into the reserved bytes in front of the payload.
    clsPacket.SetHeader(clsHead.GetBytes(), enHeadSize);
    return true;
}

bool CApiSockHead::MakePacket(CApiSerial& clsPacket, std::uint16_t uType, std::int32_t nUser, const void* pPayload, int nSize,
                              bool bCompress)
{
    if (!API_ASSERT(nSize >= 0)) {
        return false;
    }
    // Clears clsPacket and reserves the header space, which is the state FinishPacket requires.
    clsPacket.Init();
    clsPacket.ReserveHead(enHeadSize);
    clsPacket.WriteRaw(pPayload, nSize);
    return FinishPacket(clsPacket, uType, nUser, bCompress);
}
