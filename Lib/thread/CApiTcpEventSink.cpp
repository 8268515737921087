/*
 * Unpacks the records a TCP control sends to its relay and turns each one into a call on the sink.
 * Packet records are checked and handed over in place. Other types go first to the common decoder,
 * then to the accept, connected and closed handlers. The answer is 1 when a record is handled and
 * 0 when it is malformed or unknown.
 */
#include "Lib/thread/CApiTcpEventSink.h"

#include "Lib/util/CApiSerial.h"
#include "Lib/util/CApiString.h"

namespace {

// A packet record: control id, link, then the packet as a memory block.
constexpr int kPacketHead = 4 + 8 + 4;

// Turns a link carried as an int64 back into the pointer it was written from.
void* AsPtr(std::int64_t nValue)
{
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(nValue));
}

}  // namespace

int CApiTcpEventSink::OnTcpEvent(void* pUserObj, std::int32_t nType, const std::uint8_t* pRecord, std::int32_t nLength,
                                 std::int64_t* pOut)
{
    auto* pSink = static_cast<CApiTcpEventSink*>(pUserObj);
    std::int32_t nCtrlId = 0;
    std::int64_t nLink = 0;
    if (nType == CApiEventRelay::enEventPacket) {
        // The packet is read where it lies; only the head of the record goes through the serializer.
        CApiSerial clsHead;
        // A record shorter than the 16-byte head is clipped to its own length, so the reads below
        // fail and the record is dropped.
        clsHead.SetBuffer(pRecord, nLength < kPacketHead ? nLength : kPacketHead);
        std::int32_t nSize = 0;
        clsHead.ReadInt(nCtrlId).ReadInt64(nLink).ReadInt(nSize);
        // The size field must cover exactly the rest of the record: for example, a 116-byte record
        // must declare 100.
        if (clsHead.IsError() || nSize != nLength - kPacketHead) {
            return 0;
        }
        pSink->OnSinkPacket(nCtrlId, AsPtr(nLink), pRecord + kPacketHead, nSize, -1);
        return 1;
    }
    CApiSerial clsRecord;
    clsRecord.SetBuffer(pRecord, nLength);
    bool bKnown = false;
    const int nAnswer = pSink->DecodeCommon(nType, clsRecord, bKnown);
    if (bKnown) {
        return nAnswer;
    }
    switch (nType) {
    case CApiEventRelay::enEventAccept: {
        CApiString strIp;
        // The link the sink returns for the accepted connection goes back to the control through
        // pOut as an int64.
        clsRecord.ReadInt(nCtrlId).ReadInt64(nLink).ReadString(strIp);
        if (clsRecord.IsError()) {
            return 0;
        }
        *pOut = static_cast<std::int64_t>(
            reinterpret_cast<std::uintptr_t>(pSink->OnSinkAccept(nCtrlId, AsPtr(nLink), strIp)));
        return 1;
    }
    case CApiEventRelay::enEventConnClosed:
    case CApiEventRelay::enEventConnected:
        clsRecord.ReadInt(nCtrlId).ReadInt64(nLink);
        if (clsRecord.IsError()) {
            return 0;
        }
        if (nType == CApiEventRelay::enEventConnected) {
            pSink->OnSinkConnected(nCtrlId, AsPtr(nLink));
        } else {
            pSink->OnSinkConnClosed(nCtrlId, AsPtr(nLink));
        }
        return 1;
    default:
        return 0;
    }
}
