#pragma once

#include <cstdint>

#include "Lib/util/CApiSerialObj.h"

class CApiSerial;
class CApiString;

// What a client says about one connection it opens or hands over: whether the connection carries the packet
// framing.
class CApiLinkParam : public CApiSerialObj {
public:
    CApiLinkParam() = default;
    explicit CApiLinkParam(std::int32_t nRawMode) : m_nRawMode(nRawMode) {}

    // The raw-mode value as an int32, then the reserved int64.
    void Serialize(bool bWrite, CApiSerial& clsSerial) override;
    void Trace(CApiString* pStr) override;

    // Non-zero: the bytes go to and come from the client unframed.
    std::int32_t m_nRawMode = 0;
    // Travels with the record; nothing reads it.
    std::int64_t m_nReserved = 0;
};
