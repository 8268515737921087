/*
 * OnModuleEvent is the static entry point for the module's TCP callbacks. It wraps the raw record
 * in a CApiSerial and dispatches to the registered object's Deliver. Deliver tries the common
 * event types first, then decodes the accept, packet, close and connect records. The default
 * handlers do nothing, so a subclass overrides only the events it needs.
 */
#include "Lib/middle/CApiTcpSockEvent.h"

#include "Lib/common/CApiEventTypes.h"
#include "Lib/util/ApiCommon.h"
#include "Lib/util/CApiSerial.h"
#include "Lib/util/CApiString.h"

void CApiTcpSockEvent::OnAccept(int, void*, void**, const char*) {}

void CApiTcpSockEvent::OnPacket(int, void*, CApiSerial&) {}

void CApiTcpSockEvent::OnSockClose(int, void*) {}

void CApiTcpSockEvent::OnConnect(int, void*) {}

int CApiTcpSockEvent::OnModuleEvent(void* pClient, std::int32_t nType, const std::uint8_t* pRecord,
                                    std::int32_t nLength, std::int64_t* pOut)
{
    if (!API_ASSERT(pClient != NULL)) {
        return 0;
    }
    CApiSerial clsRecord;
    clsRecord.SetBuffer(pRecord, nLength);
    // Casting back is sound only because AddTcpSockEvent passed a CApiTcpSockEvent* converted to
    // void*.
    return static_cast<CApiTcpSockEvent*>(pClient)->Deliver(nType, clsRecord, pOut);
}

int CApiTcpSockEvent::Deliver(int nType, CApiSerial& clsRecord, std::int64_t* pOut)
{
    // A non-empty result means a common type was handled, and its answer, even 0, is returned as
    // it is.
    if (const std::optional<int> nAnswer = DeliverCommon(nType, clsRecord)) {
        return *nAnswer;
    }
    std::int32_t nCtrlID = 0;
    std::int64_t nHandle = 0;
    switch (nType) {
    case CApiEventTypes::enEventAccept: {
        CApiString strPeerIp;
        clsRecord.ReadInt(nCtrlID).ReadInt64(nHandle).ReadString(strPeerIp);
        if (clsRecord.IsError()) {
            return 0;
        }
        // pLink starts null, so a handler that writes nothing hands back 0. The link is returned
        // as int64 only when the module supplied pOut.
        void* pLink = nullptr;
        OnAccept(nCtrlID, AsPointer(nHandle), &pLink, strPeerIp.GetData());
        if (pOut != nullptr) {
            *pOut = AsHandle(pLink);
        }
        return 1;
    }
    case CApiEventTypes::enEventPacket: {
        CApiSerial clsPacket;
        clsRecord.ReadInt(nCtrlID).ReadInt64(nHandle).ReadMem(clsPacket);
        if (clsRecord.IsError()) {
            return 0;
        }
        // The packet is read out as a block into its own serial, then rewound so the handler reads
        // it from the start.
        clsPacket.Rewind();
        OnPacket(nCtrlID, AsPointer(nHandle), clsPacket);
        return 1;
    }
    case CApiEventTypes::enEventConnClosed:
    case CApiEventTypes::enEventConnected:
        // Closed and connected records share the same layout, control id then int64 handle, so
        // they are decoded once and then split.
        clsRecord.ReadInt(nCtrlID).ReadInt64(nHandle);
        if (clsRecord.IsError()) {
            return 0;
        }
        if (nType == CApiEventTypes::enEventConnClosed) {
            OnSockClose(nCtrlID, AsPointer(nHandle));
        } else {
            OnConnect(nCtrlID, AsPointer(nHandle));
        }
        return 1;
    default:
        // A type neither common nor TCP answers 0.
        return 0;
    }
}
