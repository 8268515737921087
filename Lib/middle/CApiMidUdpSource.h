#pragma once

#include <cstdint>

#include "Lib/common/CApiIpPort.h"
#include "Lib/common/CApiSockUni.h"
#include "Lib/util/CApiSerialObj.h"

// Names the far end of a datagram: the sender's address, the registration of the socket it came in on, and a
// reserved -1. A received datagram carries one; the same record addresses a datagram to send.
class CApiMidUdpSource : public CApiSerialObj {
public:
    CApiMidUdpSource() = default;
    CApiMidUdpSource(const char* pIP, std::int32_t nPort) : m_clsAddr(pIP, nPort) {}

    // The address, the registration, then the reserved int32.
    void Serialize(bool bWrite, CApiSerial& clsSerial) override;

    CApiIpPort m_clsAddr;
    CApiSockUni m_clsSock;
    std::int32_t m_nReserved = -1;
};
