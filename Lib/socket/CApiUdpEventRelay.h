#pragma once

#include <cstdint>

#include "Lib/socket/CApiEventRelay.h"

class CApiIpPort;
class CApiSockUni;

// The client's callback for a UDP control: (user object, event type, record bytes, record length) → answer.
using ApiUdpEventFunc = int (*)(void* pUserObj, std::int32_t nType, const std::uint8_t* pRecord, std::int32_t nLength);

// The events of a UDP control: those of every control, and the datagrams it receives.
class CApiUdpEventRelay : public CApiEventRelay {
public:
    CApiUdpEventRelay(ApiUdpEventFunc hUdpEvent, void* pUserObj) : m_hUdpEvent(hUdpEvent), m_pUserObj(pUserObj) {}

    // {control id, the source (sender's address, the socket's registration, int32 -1), the datagram as a memory
    // block}.
    void OnDatagram(int nCtrlId, const CApiIpPort& clsFrom, const CApiSockUni& clsSock, const void* pData, int nSize);

protected:
    int CallClient(std::int32_t nType, const CApiSerial& clsRecord, std::int64_t& nOut) override;

private:
    ApiUdpEventFunc m_hUdpEvent;
    void* m_pUserObj;
};
