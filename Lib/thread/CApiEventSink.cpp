/*
 * Turns the five event records that every control sends through its relay back into calls on a
 * sink. Each record holds the control id plus type-specific fields, and the int returned is what
 * the relay hands back to the control.
 */
#include "Lib/thread/CApiEventSink.h"

#include "Lib/socket/CApiEventRelay.h"
#include "Lib/util/CApiSerial.h"

int CApiEventSink::DecodeCommon(std::int32_t nType, CApiSerial& clsRecord, bool& bKnown)
{
    // True for every type matched below, even when its record is then refused with 0; only the
    // default case clears it.
    bKnown = true;
    std::int32_t nCtrlId = 0;
    switch (nType) {
    case CApiEventRelay::enEventTimer: {
        std::int32_t nTimerId = 0;
        clsRecord.ReadInt(nCtrlId).ReadInt(nTimerId);
        // A timer record holds the control id, then the timer id; the sink's answer goes back
        // unchanged.
        return OnSinkTimer(nCtrlId, nTimerId);
    }
    case CApiEventRelay::enEventCheck:
        clsRecord.ReadInt(nCtrlId);
        OnSinkCheck(nCtrlId);
        return 1;
    case CApiEventRelay::enEventClosed:
        clsRecord.ReadInt(nCtrlId);
        OnSinkClosed(nCtrlId);
        return 1;
    case CApiEventRelay::enEventMessage: {
        std::int32_t nKind = 0;
        std::int64_t nItem = 0;
        // A message record holds the kind first, then the control id. Only the address kind
        // carries an in-process item, so any other kind is answered with 0 and nothing is passed
        // on.
        clsRecord.ReadInt(nKind).ReadInt(nCtrlId);
        if (nKind != CApiEventRelay::enMessAddress) {
            return 0;
        }
        clsRecord.ReadInt64(nItem);
        if (clsRecord.IsError()) {
            return 0;
        }
        // The item's address travels as an int64 so that the record has the same layout on 32- and
        // 64-bit builds.
        OnSinkMessage(nCtrlId, reinterpret_cast<CApiPlexerItem*>(static_cast<std::uintptr_t>(nItem)));
        return 1;
    }
    case CApiEventRelay::enEventTrace: {
        std::int64_t nBuffer = 0;
        std::int32_t nSize = 0;
        clsRecord.ReadInt(nCtrlId).ReadInt64(nBuffer).ReadInt(nSize);
        // A trace record holds the control id, then the buffer's address and its size. A failed
        // read, a zero address or a size of 0 or less gets 0 and never reaches the sink.
        if (clsRecord.IsError() || nBuffer == 0 || nSize <= 0) {
            return 0;
        }
        return OnSinkTrace(nCtrlId, reinterpret_cast<char*>(static_cast<std::uintptr_t>(nBuffer)), nSize) ? 1 : 0;
    }
    default:
        bKnown = false;
        return 0;
    }
}
