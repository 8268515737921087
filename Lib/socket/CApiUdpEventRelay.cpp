/*
 * Turns the events of a UDP control into serialized records and hands them to a client's callback.
 * OnDatagram packs one received datagram, with the control id and where it came from, into a
 * record and passes it to Deliver. CallClient passes a record's bytes to the callback given at
 * construction, together with the user object given there.
 */
#include "Lib/socket/CApiUdpEventRelay.h"

#include "Lib/common/CApiIpPort.h"
#include "Lib/common/CApiSockUni.h"
#include "Lib/util/ApiCommon.h"
#include "Lib/util/CApiSerial.h"

void CApiUdpEventRelay::OnDatagram(int nCtrlId, const CApiIpPort& clsFrom, const CApiSockUni& clsSock,
                                   const void* pData, int nSize)
{
    if (!API_ASSERT(nSize >= 0)) {
        return;
    }
    // Copies: writing a record takes it by a non-const reference.
    CApiIpPort clsSender = clsFrom;
    CApiSockUni clsReg = clsSock;
    CApiSerial clsRecord;
    // Record layout: control id, then the source as sender address, socket registration and a
    // trailing int -1.
    clsRecord.WriteInt(nCtrlId).WriteObj(clsSender).WriteObj(clsReg).WriteInt(-1);
    // A memory block: its length, then its bytes.
    clsRecord.WriteInt(nSize).WriteRaw(pData, nSize);
    Deliver(enEventDatagram, clsRecord);
}

int CApiUdpEventRelay::CallClient(std::int32_t nType, const CApiSerial& clsRecord, std::int64_t& nOut)
{
    // nOut is only ever zeroed here; the callback's answer comes back solely as the int return.
    nOut = 0;
    if (!API_ASSERT(m_hUdpEvent != NULL)) {
        return 0;
    }
    return m_hUdpEvent(m_pUserObj, nType, clsRecord.GetData(), clsRecord.GetSize());
}
