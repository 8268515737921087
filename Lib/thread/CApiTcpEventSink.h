#pragma once

#include <cstdint>

#include "Lib/socket/CApiTcpEventRelay.h"
#include "Lib/thread/CApiEventSink.h"

// The library's own client of a TCP control, such as a stub over its socket manager: the control reports to
// GetRelay(), and the events come back here as calls, on the control's plexer thread.
class CApiTcpEventSink : public CApiEventSink {
public:
    CApiTcpEventSink() : m_clsRelay(&OnTcpEvent, this) {}

    // The relay to give the control.
    CApiTcpEventRelay& GetRelay() { return m_clsRelay; }

    // A connection offered by the control's listener: the link to keep it with, or nullptr to refuse it.
    virtual void* OnSinkAccept(int nCtrlId, void* hConn, const char* pPeerIp) = 0;
    // One framed packet, header included. nBatchCount is -1 for a packet as it arrived; a control that gathers
    // packets hands over a packet of type enBatchType holding nBatchCount of them.
    virtual void OnSinkPacket(int nCtrlId, void* pLinkObj, const std::uint8_t* pPacket, int nSize,
                              std::int32_t nBatchCount) = 0;
    virtual void OnSinkConnClosed(int nCtrlId, void* pLinkObj) = 0;
    virtual void OnSinkConnected(int nCtrlId, void* pLinkObj) = 0;

private:
    static int OnTcpEvent(void* pUserObj, std::int32_t nType, const std::uint8_t* pRecord, std::int32_t nLength,
                          std::int64_t* pOut);

    CApiTcpEventRelay m_clsRelay;
};
