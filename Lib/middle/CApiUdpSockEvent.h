#pragma once

#include <cstdint>

#include "Lib/middle/CApiSockEvent.h"

class CApiMidUdpSource;
class CApiSerial;

// The object the program registers a UDP control with (CApiMidProxyInst::AddUdpSockEvent): the events of every
// control, and the datagrams the control receives.
class CApiUdpSockEvent : public CApiSockEvent {
public:
    // One datagram, ready to be read from its start, and where it came from.
    virtual void OnDatagram(int nCtrlID, CApiMidUdpSource& clsFrom, CApiSerial& clsData);

    // The module's UDP event callback: pClient is the CApiUdpSockEvent the control was registered with. Answers as
    // the TCP callback does: the handler's result for timers and messages, the trace copy's result for a trace, 1
    // for the other events, 0 for a type it does not know or a record cut short.
    static int OnModuleEvent(void* pClient, std::int32_t nType, const std::uint8_t* pRecord, std::int32_t nLength);

private:
    int Deliver(int nType, CApiSerial& clsRecord);
};
