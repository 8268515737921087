#pragma once

#include <cstdint>

#include "Lib/util/CApiSerialObj.h"

class CApiSerial;
class CApiString;

// Where a message item goes or comes from: a plexer and one of its registered clients, client 0 being the
// plexer's owner.
class CApiMessAddr : public CApiSerialObj {
public:
    CApiMessAddr() = default;
    CApiMessAddr(std::int32_t nPlexerID, std::int32_t nClientID) : m_nPlexerID(nPlexerID), m_nClientID(nClientID) {}

    bool operator==(const CApiMessAddr& other) const
    {
        return m_nPlexerID == other.m_nPlexerID && m_nClientID == other.m_nClientID;
    }

    // The plexer id, then the client id, each as an int32.
    void Serialize(bool bWrite, CApiSerial& clsSerial) override;
    void Trace(CApiString* pStr) override;

    std::int32_t m_nPlexerID = -1;
    std::int32_t m_nClientID = 0;
};
