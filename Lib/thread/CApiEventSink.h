#pragma once

#include <cstdint>

class CApiPlexerItem;
class CApiSerial;

// The library's own client of a control: it takes the control's event records from the relay and turns them back
// into calls. This part knows the events every control has; the TCP and UDP sinks add their own.
class CApiEventSink {
public:
    virtual ~CApiEventSink() = default;

    // A client timer; the answer goes back to the control. Sinks that set no timers of their own answer 0.
    virtual int OnSinkTimer(int /*nCtrlId*/, int /*nTimerId*/) { return 0; }
    virtual void OnSinkCheck(int /*nCtrlId*/) {}
    // The plexer has shut down: the control's sockets are gone, without events of their own.
    virtual void OnSinkClosed(int nCtrlId) = 0;
    // An item posted to the control that only this process knows (items that carry a record are meant for
    // clients outside the library, and are not passed on). The plexer releases it afterwards.
    virtual void OnSinkMessage(int nCtrlId, CApiPlexerItem* pItem) = 0;
    // Writes the sink's trace lines into the buffer, NUL-terminated; true when it wrote any.
    virtual bool OnSinkTrace(int nCtrlId, char* pBuffer, int nSize) = 0;

protected:
    CApiEventSink() = default;
    CApiEventSink(const CApiEventSink&) = delete;
    CApiEventSink& operator=(const CApiEventSink&) = delete;

    // Events 1 to 5 from their record: bKnown tells whether the type was one of them; the answer for the relay.
    int DecodeCommon(std::int32_t nType, CApiSerial& clsRecord, bool& bKnown);
};
