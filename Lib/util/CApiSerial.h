#pragma once

#include <cstdint>

#include "Lib/util/CApiMemItem.h"
#include "Lib/util/CApiSerialObj.h"
#include "Lib/util/CApiString.h"

// Turns records into bytes and back: big-endian numbers, NUL-terminated strings, length-prefixed blocks. Writes
// append at the end; reads advance a cursor. A read that runs out of bytes sets a sticky error flag; while it is
// set, string and block reads do nothing. Fixed-size reads that lack bytes read 0 and set the flag as well, so a
// loop driven by a hostile count ends; they never read outside the buffer.
class CApiSerial {
public:
    CApiSerial();
    CApiSerial(const CApiSerial&) = delete;
    CApiSerial& operator=(const CApiSerial&) = delete;

    void Init();
    void Reset();
    void AttachMem(CApiMemItem& clsMem);
    void SetBuffer(const void* pData, int nSize);
    void Rewind();
    int GetSize() const { return m_clsMem.GetSize(); }
    const std::uint8_t* GetData() const { return m_clsMem.GetData(); }
    int GetLeft() const { return m_clsMem.GetSize() - m_nPos; }
    int GetPos() const { return m_nPos; }
    bool IsError() const { return m_bError; }
    // Marks the bytes as unusable, for a record that found a field it cannot accept (a count beyond the data).
    void SetError() { m_bError = true; }
    void Copy(const CApiSerial& other);
    // Leaves n zero bytes for a header that SetHeader fills in later.
    void ReserveHead(int nSize);
    void SetHeader(const void* pSrc, int nHeaderSize);
    void PutIntAt(int nPos, std::int32_t nValue);
    CApiMemItem& Mem() { return m_clsMem; }

    CApiSerial& WriteRaw(const void* pData, int nSize);
    CApiSerial& WriteInt(std::int32_t nValue);
    CApiSerial& WriteShort(std::int16_t nValue);
    CApiSerial& WriteByte(std::uint8_t nValue);
    CApiSerial& WriteInt64(std::int64_t nValue);
    CApiSerial& WriteString(const char* pText);
    CApiSerial& WriteString(const CApiString& str) { return WriteString(str.GetData()); }
    CApiSerial& WriteMem(const CApiSerial& clsOther);
    CApiSerial& WriteMem(const CApiMemItem& clsMem);
    CApiSerial& WriteObj(CApiSerialObj& clsObj);

    CApiSerial& ReadRaw(void* pData, int nSize);
    CApiSerial& ReadInt(std::int32_t& nValue);
    CApiSerial& ReadUInt(std::uint32_t& nValue);
    CApiSerial& ReadShort(std::int16_t& nValue);
    CApiSerial& ReadByte(std::uint8_t& nValue);
    CApiSerial& ReadInt64(std::int64_t& nValue);
    CApiSerial& ReadString(CApiString& str);
    CApiSerial& ReadMem(CApiSerial& clsTarget);
    CApiSerial& ReadObj(CApiSerialObj& clsObj);

    // A text field of a fixed size: a text that would not fit (capacity - 1 characters or more) reads as empty;
    // a failed read leaves the field unchanged.
    CApiSerial& ReadFixedString(char* pField, int nCapacity);

private:
    // Fails the read (error flag, log) when fewer than nSize bytes are left.
    bool TakeFixed(int nSize);
    void FailLength(int nSize);

    CApiMemItem m_clsMem;
    int m_nPos = 0;
    bool m_bError = false;
    std::int32_t m_nUnused = -1;
};
