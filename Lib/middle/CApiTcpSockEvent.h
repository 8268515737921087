#pragma once

#include <cstdint>

#include "Lib/middle/CApiSockEvent.h"

class CApiSerial;

// The object the program registers a TCP control with (CApiMidProxyInst::AddTcpSockEvent): the events of every
// control, and those of the control's connections. A connection is named by its handle when it is offered and by
// the program's link object from then on.
class CApiTcpSockEvent : public CApiSockEvent {
public:
    // A connection was accepted. The link the object writes through ppLink is what the connection is known by from
    // now on; leaving it 0 refuses the connection, which the module then closes.
    virtual void OnAccept(int nCtrlID, void* hConn, void** ppLink, const char* pPeerIp);
    // One complete packet, header included, ready to be read from its start.
    virtual void OnPacket(int nCtrlID, void* pLink, CApiSerial& clsPacket);
    // The connection has closed; its handle is no longer valid.
    virtual void OnSockClose(int nCtrlID, void* pLink);
    virtual void OnConnect(int nCtrlID, void* pLink);

    // The module's TCP event callback: pClient is the CApiTcpSockEvent the control was registered with. Answers
    // the handler's result for timers and messages, the trace copy's result for a trace, 1 for the other events
    // and 0 for a type it does not know or a record cut short.
    static int OnModuleEvent(void* pClient, std::int32_t nType, const std::uint8_t* pRecord, std::int32_t nLength,
                             std::int64_t* pOut);

private:
    int Deliver(int nType, CApiSerial& clsRecord, std::int64_t* pOut);
};
