#pragma once

#include <cstdint>

#include "Lib/util/CApiMemItem.h"

// Collects the routing keys a record hands over (one or two of its id texts): at most enCount, each kept in a
// zero-filled block of the size the record gives.
class CApiThrIoKeys {
public:
    enum { enCount = 4 };
    // The mode once a key is held.
    enum : std::int32_t { enModeKeys = 2 };

    CApiThrIoKeys() = default;
    CApiThrIoKeys(const CApiThrIoKeys&) = delete;
    CApiThrIoKeys& operator=(const CApiThrIoKeys&) = delete;

    // Keeps the text trimmed and cut to at most nSize - 1 bytes, without splitting a double-byte character. False
    // (reported) when every slot is taken or nSize is not positive.
    bool AddKey(const char* pText, int nSize);

    std::int32_t GetMode() const { return m_nMode; }
    int GetCount() const { return m_nCount; }
    // The key in slot nIndex, or nullptr for a slot that holds none.
    const char* GetKey(int nIndex) const;

private:
    std::int32_t m_nMode = 0;
    int m_nCount = 0;
    CApiMemItem m_aclsKey[enCount];
};
