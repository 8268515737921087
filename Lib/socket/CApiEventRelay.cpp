/*
 * Turns each plexer event into one serialized record and hands it through Deliver to the
 * subclass's CallClient, which drops the client's out value. Message events carry either the
 * item's own record or only its address as an int64 handle. Trace events lend the client a zeroed
 * local buffer by address, then copy what it wrote into the given text or, without one, into the
 * global trace line by line.
 */
#include "Lib/socket/CApiEventRelay.h"

#include <cstdint>
#include <string_view>
#include <vector>

#include "Lib/socket/CApiPlexerItem.h"
#include "Lib/util/ApiCommon.h"
#include "Lib/util/CApiSerial.h"
#include "Lib/util/CApiString.h"

namespace {

// The trace buffer refuses long texts, so the client's text goes there a line at a time.
void AppendTrace(CApiString* pStr, std::string_view strText)
{
    // With a target string the whole text is appended in one piece; only the global trace is fed
    // per line.
    if (pStr != nullptr) {
        pStr->Append(strText.data(), static_cast<int>(strText.size()));
        return;
    }
    while (!strText.empty()) {
        const size_t nEnd = strText.find('\n');
        // Each line keeps its newline: "a\nb" goes out as "a\n" and then "b", the last piece
        // taking the rest when no newline follows.
        const std::string_view strLine = strText.substr(0, nEnd == std::string_view::npos ? nEnd : nEnd + 1);
        ApiTraceGlobal(std::string(strLine).c_str());
        strText.remove_prefix(strLine.size());
    }
}

}  // namespace

int CApiEventRelay::Deliver(std::int32_t nType, const CApiSerial& clsRecord)
{
    std::int64_t nOut = 0;
    return CallClient(nType, clsRecord, nOut);
}

std::int64_t CApiEventRelay::AsHandle(const void* p)
{
    // The pointer's bits pass through uintptr_t, so the client can hand the same number back as
    // the same address.
    return static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(p));
}

int CApiEventRelay::OnTimer(int nCtrlId, int nTimerId)
{
    CApiSerial clsRecord;
    clsRecord.WriteInt(nCtrlId).WriteInt(nTimerId);
    return Deliver(enEventTimer, clsRecord);
}

void CApiEventRelay::OnCheck(int nCtrlId)
{
    CApiSerial clsRecord;
    clsRecord.WriteInt(nCtrlId);
    Deliver(enEventCheck, clsRecord);
}

void CApiEventRelay::OnClosed(int nCtrlId)
{
    CApiSerial clsRecord;
    clsRecord.WriteInt(nCtrlId);
    Deliver(enEventClosed, clsRecord);
}

int CApiEventRelay::OnMessage(int nCtrlId, CApiPlexerItem* pItem)
{
    if (!API_ASSERT(pItem != NULL)) {
        return 0;
    }
    CApiSerial clsRecord;
    // An item with a record crosses as bytes; an item without one crosses only as its address,
    // which means something only inside this process.
    if (CApiSerialObj* pRecord = pItem->GetRecord()) {
        clsRecord.WriteInt(enMessRecord).WriteInt(nCtrlId).WriteObj(*pRecord);
    } else {
        clsRecord.WriteInt(enMessAddress).WriteInt(nCtrlId).WriteInt64(AsHandle(pItem));
    }
    return Deliver(enEventMessage, clsRecord);
}

void CApiEventRelay::OnTrace(int nCtrlId, CApiString* pStr)
{
    // The buffer lives only for this call, so the address handed out is good only until Deliver
    // returns; the zero fill terminates any shorter text the client writes.
    std::vector<char> vecText(enTraceBufSize, '\0');
    CApiSerial clsRecord;
    clsRecord.WriteInt(nCtrlId).WriteInt64(AsHandle(vecText.data())).WriteInt(enTraceBufSize);
    // A zero answer means the client wrote nothing worth keeping, so nothing is appended.
    if (Deliver(enEventTrace, clsRecord) == 0) {
        return;
    }
    // The client may have filled the buffer to its end without a terminator.
    vecText.back() = '\0';
    AppendTrace(pStr, vecText.data());
}
