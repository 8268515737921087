#pragma once

#include <cstdint>

#include "Lib/common/CApiEventTypes.h"

class CApiPlexerItem;
class CApiSerial;
class CApiString;

// Carries a control's events to its client: every event is one record, written with the serializer into a fresh
// buffer and handed to the client's callback with its type. Handles and link objects travel as int64. Everything
// runs on the thread of the control's plexer, so the client's callback does too.
class CApiEventRelay : public CApiEventTypes {
public:
    // The text buffer the client may fill in answer to a trace event.
    enum { enTraceBufSize = 16384 };

    virtual ~CApiEventRelay() = default;

    // {control id, timer id}; the client's answer.
    int OnTimer(int nCtrlId, int nTimerId);
    // {control id}.
    void OnCheck(int nCtrlId);
    void OnClosed(int nCtrlId);
    // {enMessRecord, control id, the item's record} or {enMessAddress, control id, the item's address}; the
    // client's answer.
    int OnMessage(int nCtrlId, CApiPlexerItem* pItem);
    // {control id, buffer address, buffer size}: what the client writes into the buffer, when it answers non-zero,
    // is appended to the text (or, without one, goes to the trace buffer).
    void OnTrace(int nCtrlId, CApiString* pStr);

protected:
    CApiEventRelay() = default;
    CApiEventRelay(const CApiEventRelay&) = delete;
    CApiEventRelay& operator=(const CApiEventRelay&) = delete;

    // Calls the client with one record; 0 without a callback. nOut is what the client wrote through its out
    // pointer, 0 when it wrote nothing.
    virtual int CallClient(std::int32_t nType, const CApiSerial& clsRecord, std::int64_t& nOut) = 0;
    // The same for the events whose out value means nothing.
    int Deliver(std::int32_t nType, const CApiSerial& clsRecord);
    static std::int64_t AsHandle(const void* p);
};
