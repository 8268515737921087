#pragma once

#include <cstdint>

#include "Lib/socket/CApiEventRelay.h"

// The client's callback for a TCP control: (user object, event type, record bytes, record length, out value) →
// answer. The out value starts at 0; the accept event reads the link object from it.
using ApiTcpEventFunc = int (*)(void* pUserObj, std::int32_t nType, const std::uint8_t* pRecord, std::int32_t nLength,
                                std::int64_t* pOut);

// The events of a TCP control: those of every control, and those of its connections. A connection is named by
// its handle when it is offered, and by the client's link object from then on.
class CApiTcpEventRelay : public CApiEventRelay {
public:
    CApiTcpEventRelay(ApiTcpEventFunc hTcpEvent, void* pUserObj) : m_hTcpEvent(hTcpEvent), m_pUserObj(pUserObj) {}

    // {control id, connection handle, peer ip}: the link object the client keeps the connection with, or nullptr
    // when it refuses it.
    void* OnAccept(int nCtrlId, const void* hConn, const char* pPeerIp);
    // {control id, link, the packet as a memory block}; a framed packet comes with its header.
    void OnPacket(int nCtrlId, void* pLinkObj, const CApiSerial& clsPacket);
    // {control id, link}.
    void OnConnClosed(int nCtrlId, void* pLinkObj);
    void OnConnected(int nCtrlId, void* pLinkObj);

protected:
    int CallClient(std::int32_t nType, const CApiSerial& clsRecord, std::int64_t& nOut) override;

private:
    ApiTcpEventFunc m_hTcpEvent;
    void* m_pUserObj;
};
