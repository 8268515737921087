/*
 * Implements the byte stream on one growable buffer and one cursor. Writes append through
 * WriteRaw, which moves the cursor to the end after each call, so a stream that was just written
 * is read only after Rewind. Reads first check the bytes that remain. Fixed-size reads go through
 * ReadRaw and TakeFixed; strings and length-prefixed blocks go through FailLength. Each shortage
 * sets the error flag, which the variable-length reads test before doing anything. ReserveHead,
 * SetHeader and PutIntAt let a caller fill in a header or a count after the body has been written.
 */
#include "Lib/util/CApiSerial.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "Lib/util/ApiCommon.h"

CApiSerial::CApiSerial() = default;

void CApiSerial::Init()
{
    m_clsMem.Clear();
    m_nPos = 0;
    m_bError = false;
    m_nUnused = -1;
}

// Unlike Init, this keeps the error flag, so a failure seen earlier stays visible.
void CApiSerial::Reset()
{
    m_clsMem.Clear();
    m_nPos = 0;
}

void CApiSerial::AttachMem(CApiMemItem& clsMem)
{
    m_clsMem.Attach(clsMem);
    // The cursor goes to the end, as after a write, so reading the taken bytes needs Rewind first.
    m_nPos = m_clsMem.GetSize();
}

void CApiSerial::SetBuffer(const void* pData, int nSize)
{
    if (nSize > 0) {
        // Appends after any bytes already held and leaves the cursor where it was.
        m_clsMem.Append(pData, nSize);
    }
}

void CApiSerial::Rewind()
{
    m_nPos = 0;
}

void CApiSerial::Copy(const CApiSerial& other)
{
    if (this == &other) {
        return;
    }
    m_clsMem.Clear();
    m_clsMem.Append(other.GetData(), other.GetSize());
    // The cursor is copied too, but the error flag is not.
    m_nPos = other.m_nPos;
}

void CApiSerial::ReserveHead(int nSize)
{
    m_clsMem.Clear();
    // The buffer is already empty here, so a failed allocation leaves an empty stream with the
    // cursor at 0.
    if (!API_ASSERT(nSize >= 0) || !m_clsMem.Alloc(nSize)) {
        m_nPos = 0;
        return;
    }
    if (nSize > 0) {
        std::memset(m_clsMem.GetData(), 0, static_cast<size_t>(nSize));
    }
    m_nPos = nSize;
}

void CApiSerial::SetHeader(const void* pSrc, int nHeaderSize)
{
    if (!API_ASSERT(nHeaderSize >= 0) || !API_ASSERT(m_clsMem.GetSize() >= nHeaderSize)) {
        return;
    }
    if (nHeaderSize > 0) {
        std::memcpy(m_clsMem.GetData(), pSrc, static_cast<size_t>(nHeaderSize));
    }
    // The cursor stops just past the header, so a read started now skips it. Writes still append
    // at the end, because WriteRaw moves the cursor there.
    m_nPos = nHeaderSize;
}

void CApiSerial::PutIntAt(int nPos, std::int32_t nValue)
{
    // The bound is written as nPos <= size - 4, not nPos + 4 <= size, so a large nPos cannot
    // overflow. The int must lie wholly inside bytes already written.
    if (!API_ASSERT(nPos >= 0) || !API_ASSERT_TEXT(nPos <= m_clsMem.GetSize() - static_cast<int>(sizeof(std::int32_t)),
                                                   "m_clsMem.GetSize() >= (nPos + (int)sizeof(int) )")) {
        return;
    }
    const auto v = static_cast<std::uint32_t>(nValue);
    std::uint8_t* p = m_clsMem.GetData() + nPos;
    // Big-endian like WriteInt, so 0x01020304 becomes 01 02 03 04. The cursor is left at nPos, not
    // after the four bytes.
    p[0] = static_cast<std::uint8_t>(v >> 24);
    p[1] = static_cast<std::uint8_t>(v >> 16);
    p[2] = static_cast<std::uint8_t>(v >> 8);
    p[3] = static_cast<std::uint8_t>(v);
    m_nPos = nPos;
}

CApiSerial& CApiSerial::WriteRaw(const void* pData, int nSize)
{
    if (nSize > 0) {
        m_clsMem.Append(pData, nSize);
    }
    // Set even when nothing was appended, so after any write the cursor sits at the end.
    m_nPos = m_clsMem.GetSize();
    return *this;
}

CApiSerial& CApiSerial::WriteInt(std::int32_t nValue)
{
    const auto v = static_cast<std::uint32_t>(nValue);
    // Most significant byte first, so -2 is written as FF FF FF FE.
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                                   static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
    return WriteRaw(bytes, 4);
}

CApiSerial& CApiSerial::WriteShort(std::int16_t nValue)
{
    const auto v = static_cast<std::uint16_t>(nValue);
    const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
    return WriteRaw(bytes, 2);
}

CApiSerial& CApiSerial::WriteByte(std::uint8_t nValue)
{
    return WriteRaw(&nValue, 1);
}

CApiSerial& CApiSerial::WriteInt64(std::int64_t nValue)
{
    const auto v = static_cast<std::uint64_t>(nValue);
    // The high half goes first, which is the order ReadInt64 reads back.
    WriteInt(static_cast<std::int32_t>(static_cast<std::uint32_t>(v >> 32)));
    return WriteInt(static_cast<std::int32_t>(static_cast<std::uint32_t>(v)));
}

CApiSerial& CApiSerial::WriteString(const char* pText)
{
    // A null text is written as an empty string, that is, a single NUL byte.
    const char* text = pText != nullptr ? pText : "";
    const size_t length = std::strlen(text);
    // Keeps length + 1, the text with its NUL, inside an int.
    if (!API_ASSERT(length < static_cast<size_t>(INT_MAX))) {
        return *this;
    }
    return WriteRaw(text, static_cast<int>(length) + 1);
}

CApiSerial& CApiSerial::WriteMem(const CApiSerial& clsOther)
{
    return WriteMem(clsOther.m_clsMem);
}

CApiSerial& CApiSerial::WriteMem(const CApiMemItem& clsMem)
{
    // An int32 length followed by the bytes, the layout ReadMem expects.
    WriteInt(clsMem.GetSize());
    return WriteRaw(clsMem.GetData(), clsMem.GetSize());
}

CApiSerial& CApiSerial::WriteObj(CApiSerialObj& clsObj)
{
    clsObj.Serialize(true, *this);
    return *this;
}

bool CApiSerial::TakeFixed(int nSize)
{
    const int nLeft = GetLeft();
    if (!API_ASSERT(nSize <= nLeft)) {
        m_bError = true;
        return false;
    }
    return true;
}

void CApiSerial::FailLength(int nSize)
{
    g_ApiAssert(__FILE__, __LINE__, "FALSE");
    char sizes[64];
    std::snprintf(sizes, sizeof sizes, "nSize = %d nLeft = %d", nSize, GetLeft());
    g_ApiAssert(sizes, __LINE__, "nSize <= nLeft");
    m_bError = true;
}

CApiSerial& CApiSerial::ReadRaw(void* pData, int nSize)
{
    if (nSize <= 0) {
        return *this;
    }
    // The error flag is not tested here, so after an earlier failure a fixed-size read still
    // succeeds while bytes remain.
    if (!TakeFixed(nSize)) {
        // The cursor stays put. The zeroed target is why ReadInt and the other number reads yield
        // 0.
        std::memset(pData, 0, static_cast<size_t>(nSize));
        return *this;
    }
    std::memcpy(pData, m_clsMem.GetData() + m_nPos, static_cast<size_t>(nSize));
    m_nPos += nSize;
    return *this;
}

CApiSerial& CApiSerial::ReadUInt(std::uint32_t& nValue)
{
    std::uint8_t bytes[4];
    ReadRaw(bytes, 4);
    nValue = (static_cast<std::uint32_t>(bytes[0]) << 24) | (static_cast<std::uint32_t>(bytes[1]) << 16) |
             (static_cast<std::uint32_t>(bytes[2]) << 8) | bytes[3];
    return *this;
}

CApiSerial& CApiSerial::ReadInt(std::int32_t& nValue)
{
    std::uint32_t value = 0;
    ReadUInt(value);
    nValue = static_cast<std::int32_t>(value);
    return *this;
}

CApiSerial& CApiSerial::ReadShort(std::int16_t& nValue)
{
    std::uint8_t bytes[2];
    ReadRaw(bytes, 2);
    // The bytes FF FE give 0xFFFE, which the cast turns into -2.
    nValue = static_cast<std::int16_t>((bytes[0] << 8) | bytes[1]);
    return *this;
}

CApiSerial& CApiSerial::ReadByte(std::uint8_t& nValue)
{
    return ReadRaw(&nValue, 1);
}

CApiSerial& CApiSerial::ReadInt64(std::int64_t& nValue)
{
    std::uint32_t high = 0;
    std::uint32_t low = 0;
    ReadUInt(high).ReadUInt(low);
    nValue = static_cast<std::int64_t>((static_cast<std::uint64_t>(high) << 32) | low);
    return *this;
}

CApiSerial& CApiSerial::ReadString(CApiString& str)
{
    if (m_bError) {
        return *this;
    }
    const int nLeft = GetLeft();
    const auto* start = reinterpret_cast<const char*>(m_clsMem.GetData() + m_nPos);
    // memchr looks only at the nLeft bytes that remain, so a missing NUL is detected without
    // scanning past the buffer.
    const void* nul = nLeft > 0 ? std::memchr(start, '\0', static_cast<size_t>(nLeft)) : nullptr;
    if (nul == nullptr) {
        // With no terminator, both the string and the cursor stay as they were.
        FailLength(nLeft);
        return *this;
    }
    const int length = static_cast<int>(static_cast<const char*>(nul) - start);
    str.SetString(start, length);
    // The extra 1 steps over the NUL: "ab" and its NUL move the cursor by 3.
    m_nPos += length + 1;
    return *this;
}

CApiSerial& CApiSerial::ReadMem(CApiSerial& clsTarget)
{
    if (m_bError) {
        return *this;
    }
    const int start = m_nPos;
    std::int32_t nSize = 0;
    ReadInt(nSize);
    if (m_bError) {
        return *this;
    }
    // A negative length would move the cursor backwards; it fails like one that is too long.
    if (nSize < 0 || nSize > GetLeft()) {
        FailLength(nSize);
        // Winds back over the length word too, so the cursor ends where the call found it.
        m_nPos = start;
        return *this;
    }
    // Init clears the target's bytes and its own error flag before the block is copied in.
    clsTarget.Init();
    clsTarget.SetBuffer(m_clsMem.GetData() + m_nPos, nSize);
    // The target's cursor sits at its end, so reading from the target needs Rewind first.
    clsTarget.m_nPos = clsTarget.GetSize();
    m_nPos += nSize;
    return *this;
}

CApiSerial& CApiSerial::ReadObj(CApiSerialObj& clsObj)
{
    clsObj.Serialize(false, *this);
    return *this;
}

CApiSerial& CApiSerial::ReadFixedString(char* pField, int nCapacity)
{
    CApiString text;
    ReadString(text);
    // A failed read leaves the field as it was, like every other variable-length read.
    if (nCapacity <= 0 || m_bError) {
        return *this;
    }
    const int length = text.GetLength();
    // With capacity 8, a 7-character text fits with its NUL and is copied, while an 8-character
    // text leaves an empty field.
    if (length >= nCapacity) {
        pField[0] = '\0';
        return *this;
    }
    std::memcpy(pField, text.GetData(), static_cast<size_t>(length) + 1);
    return *this;
}
