/*
 * Packs each connection event into a serial record and hands it to the client's callback: the
 * control id, then the handle or link written as a 64-bit value, then the event's own fields.
 * Accept reads the client's link object back through CallClient; the other events go through
 * Deliver.
 */
#include "Lib/socket/CApiTcpEventRelay.h"

#include "Lib/util/ApiCommon.h"
#include "Lib/util/CApiSerial.h"

void* CApiTcpEventRelay::OnAccept(int nCtrlId, const void* hConn, const char* pPeerIp)
{
    CApiSerial clsRecord;
    // A null peer address is written as an empty string.
    clsRecord.WriteInt(nCtrlId).WriteInt64(AsHandle(hConn)).WriteString(pPeerIp != nullptr ? pPeerIp : "");
    std::int64_t nLink = 0;
    CallClient(enEventAccept, clsRecord, nLink);
    // An out value of 0 comes back as nullptr, the client's refusal.
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(nLink));
}

void CApiTcpEventRelay::OnPacket(int nCtrlId, void* pLinkObj, const CApiSerial& clsPacket)
{
    CApiSerial clsRecord;
    clsRecord.WriteInt(nCtrlId).WriteInt64(AsHandle(pLinkObj)).WriteMem(clsPacket);
    Deliver(enEventPacket, clsRecord);
}

void CApiTcpEventRelay::OnConnClosed(int nCtrlId, void* pLinkObj)
{
    CApiSerial clsRecord;
    clsRecord.WriteInt(nCtrlId).WriteInt64(AsHandle(pLinkObj));
    Deliver(enEventConnClosed, clsRecord);
}

void CApiTcpEventRelay::OnConnected(int nCtrlId, void* pLinkObj)
{
    CApiSerial clsRecord;
    clsRecord.WriteInt(nCtrlId).WriteInt64(AsHandle(pLinkObj));
    Deliver(enEventConnected, clsRecord);
}

int CApiTcpEventRelay::CallClient(std::int32_t nType, const CApiSerial& clsRecord, std::int64_t& nOut)
{
    // Cleared before the check, so a missing callback reads as a refusal on accept.
    nOut = 0;
    if (!API_ASSERT(m_hTcpEvent != NULL)) {
        return 0;
    }
    return m_hTcpEvent(m_pUserObj, nType, clsRecord.GetData(), clsRecord.GetSize(), &nOut);
}
