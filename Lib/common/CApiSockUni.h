#pragma once

#include <cstdint>

#include "Lib/util/CApiSerialObj.h"

class CApiSerial;
class CApiString;

// Names one socket registration on a plexer: the handle alone is not enough, because the system reuses a closed
// handle at once while events for the old registration may still be on their way. -1/-1 names none.
class CApiSockUni : public CApiSerialObj {
public:
    CApiSockUni() = default;
    CApiSockUni(int hSock, std::int32_t uSockUnique) : m_hSock(hSock), m_uSockUnique(uSockUnique) {}

    bool operator==(const CApiSockUni& other) const
    {
        return m_hSock == other.m_hSock && m_uSockUnique == other.m_uSockUnique;
    }
    bool IsNone() const { return m_hSock == -1 && m_uSockUnique == -1; }

    // The handle, then the unique index, each as an int32.
    void Serialize(bool bWrite, CApiSerial& clsSerial) override;
    void Trace(CApiString* pStr) override;

    int m_hSock = -1;
    std::int32_t m_uSockUnique = -1;
};
