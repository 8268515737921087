/*
 * Turns a module record into a call on the registered handler. The static callback wraps the raw
 * bytes in a serial reader and passes them to Deliver. Events shared with TCP are answered by
 * DeliverCommon, and only a datagram record is unpacked any further.
 */
#include "Lib/middle/CApiUdpSockEvent.h"

#include "Lib/common/CApiEventTypes.h"
#include "Lib/middle/CApiMidUdpSource.h"
#include "Lib/util/ApiCommon.h"
#include "Lib/util/CApiSerial.h"

// Does nothing unless a subclass overrides it.
void CApiUdpSockEvent::OnDatagram(int, CApiMidUdpSource&, CApiSerial&) {}

int CApiUdpSockEvent::OnModuleEvent(void* pClient, std::int32_t nType, const std::uint8_t* pRecord,
                                    std::int32_t nLength)
{
    if (!API_ASSERT(pClient != NULL)) {
        return 0;
    }
    CApiSerial clsRecord;
    clsRecord.SetBuffer(pRecord, nLength);
    return static_cast<CApiUdpSockEvent*>(pClient)->Deliver(nType, clsRecord);
}

int CApiUdpSockEvent::Deliver(int nType, CApiSerial& clsRecord)
{
    if (const std::optional<int> nAnswer = DeliverCommon(nType, clsRecord)) {
        return *nAnswer;
    }
    if (nType != CApiEventTypes::enEventDatagram) {
        return 0;
    }
    std::int32_t nCtrlID = 0;
    CApiMidUdpSource clsFrom;
    CApiSerial clsData;
    // Read in this order: control id, source, payload. A short record sets the reader's error
    // flag, which is checked once after the whole chain.
    clsRecord.ReadInt(nCtrlID).ReadObj(clsFrom).ReadMem(clsData);
    if (clsRecord.IsError()) {
        return 0;
    }
    clsData.Rewind();
    OnDatagram(nCtrlID, clsFrom, clsData);
    return 1;
}
