/*
 * Turns each relay record into a call on the sink. Records the common decoder recognizes are
 * answered there. A datagram record is unpacked into its control id, sender, socket registration
 * and payload, then passed to OnSinkDatagram.
 */
#include "Lib/thread/CApiUdpEventSink.h"

#include "Lib/common/CApiIpPort.h"
#include "Lib/common/CApiSockUni.h"
#include "Lib/util/CApiSerial.h"

int CApiUdpEventSink::OnUdpEvent(void* pUserObj, std::int32_t nType, const std::uint8_t* pRecord, std::int32_t nLength)
{
    auto* pSink = static_cast<CApiUdpEventSink*>(pUserObj);
    CApiSerial clsRecord;
    clsRecord.SetBuffer(pRecord, nLength);
    bool bKnown = false;
    const int nAnswer = pSink->DecodeCommon(nType, clsRecord, bKnown);
    if (bKnown || nType != CApiEventRelay::enEventDatagram) {
        return nAnswer;
    }
    std::int32_t nCtrlId = 0;
    std::int32_t nUnused = 0;
    CApiIpPort clsFrom;
    CApiSockUni clsSock;
    CApiSerial clsData;
    // The int between the socket and the payload is read only to keep the reader in step with the
    // record layout.
    clsRecord.ReadInt(nCtrlId).ReadObj(clsFrom).ReadObj(clsSock).ReadInt(nUnused).ReadMem(clsData);
    // A short or malformed record answers 0, and the datagram is dropped.
    if (clsRecord.IsError()) {
        return 0;
    }
    pSink->OnSinkDatagram(nCtrlId, clsFrom, clsSock, clsData.GetData(), clsData.GetSize());
    return 1;
}
