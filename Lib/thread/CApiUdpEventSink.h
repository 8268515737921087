#pragma once

#include <cstdint>

#include "Lib/socket/CApiUdpEventRelay.h"
#include "Lib/thread/CApiEventSink.h"

class CApiIpPort;
class CApiSockUni;

// The library's own client of a UDP control, such as a UDP stub over its UDP manager.
class CApiUdpEventSink : public CApiEventSink {
public:
    CApiUdpEventSink() : m_clsRelay(&OnUdpEvent, this) {}

    CApiUdpEventRelay& GetRelay() { return m_clsRelay; }

    // One datagram, its sender and the registration of the socket it came in on.
    virtual void OnSinkDatagram(int nCtrlId, const CApiIpPort& clsFrom, const CApiSockUni& clsSock,
                                const std::uint8_t* pData, int nSize) = 0;

private:
    static int OnUdpEvent(void* pUserObj, std::int32_t nType, const std::uint8_t* pRecord, std::int32_t nLength);

    CApiUdpEventRelay m_clsRelay;
};
