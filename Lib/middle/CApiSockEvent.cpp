/*
 * Base for control event objects. The default handlers do nothing and answer 0. DeliverCommon
 * decodes the five common event types from a CApiSerial record into those virtual calls. Handles
 * travel as int64 and are converted through uintptr_t. A derived class calls DeliverCommon first
 * and decodes its own types only when DeliverCommon answers nothing.
 */
#include "Lib/middle/CApiSockEvent.h"

#include <cstdint>
#include <cstring>

#include "Lib/common/CApiEventTypes.h"
#include "Lib/middle/CApiMidMessItem.h"
#include "Lib/util/CApiSerial.h"
#include "Lib/util/CApiString.h"

int CApiSockEvent::OnTimer(int, int)
{
    return 0;
}

void CApiSockEvent::OnCheck(int) {}

void CApiSockEvent::OnClose(int) {}

int CApiSockEvent::OnMessage(int, CApiMidMessItem*, void*)
{
    return 0;
}

void CApiSockEvent::OnTrace(int, CApiString*) {}

void* CApiSockEvent::AsPointer(std::int64_t nHandle)
{
    // Going through uintptr_t makes the integer-to-pointer conversion in each direction well
    // defined.
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(nHandle));
}

std::int64_t CApiSockEvent::AsHandle(const void* p)
{
    return static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(p));
}

std::optional<int> CApiSockEvent::DeliverCommon(int nType, CApiSerial& clsRecord)
{
    std::int32_t nCtrlID = 0;
    switch (nType) {
    case CApiEventTypes::enEventTimer: {
        std::int32_t nTimerID = 0;
        // A timer record is the control id, then the timer id. A short record answers 0 without
        // calling OnTimer.
        clsRecord.ReadInt(nCtrlID).ReadInt(nTimerID);
        return clsRecord.IsError() ? 0 : OnTimer(nCtrlID, nTimerID);
    }
    case CApiEventTypes::enEventCheck:
        clsRecord.ReadInt(nCtrlID);
        if (clsRecord.IsError()) {
            return 0;
        }
        OnCheck(nCtrlID);
        // These handlers return nothing, so a decoded record always answers 1.
        return 1;
    case CApiEventTypes::enEventClosed:
        clsRecord.ReadInt(nCtrlID);
        if (clsRecord.IsError()) {
            return 0;
        }
        OnClose(nCtrlID);
        return 1;
    case CApiEventTypes::enEventMessage:
        return DeliverMessage(clsRecord);
    case CApiEventTypes::enEventTrace:
        return DeliverTrace(clsRecord);
    default:
        // An empty result tells the derived class to try its own types.
        return std::nullopt;
    }
}

int CApiSockEvent::DeliverMessage(CApiSerial& clsRecord)
{
    std::int32_t nForm = 0;
    std::int32_t nCtrlID = 0;
    clsRecord.ReadInt(nForm).ReadInt(nCtrlID);
    // An enMessAddress record carries an int64 address passed as hLocalItem. An enMessRecord
    // record is decoded into a local item that lives only for the call. Any other form answers 0.
    if (nForm == CApiEventTypes::enMessAddress) {
        std::int64_t nItem = 0;
        clsRecord.ReadInt64(nItem);
        return clsRecord.IsError() ? 0 : OnMessage(nCtrlID, nullptr, AsPointer(nItem));
    }
    if (nForm != CApiEventTypes::enMessRecord) {
        return 0;
    }
    CApiMidMessItem clsMess;
    clsRecord.ReadObj(clsMess);
    return clsRecord.IsError() ? 0 : OnMessage(nCtrlID, &clsMess, nullptr);
}

int CApiSockEvent::DeliverTrace(CApiSerial& clsRecord)
{
    std::int32_t nCtrlID = 0;
    std::int64_t nBuffer = 0;
    std::int32_t nSize = 0;
    clsRecord.ReadInt(nCtrlID).ReadInt64(nBuffer).ReadInt(nSize);
    if (clsRecord.IsError()) {
        return 0;
    }
    auto* pBuffer = static_cast<char*>(AsPointer(nBuffer));
    // With no buffer or no room, the handler is called without a text and the event still answers
    // 1.
    if (pBuffer == nullptr || nSize <= 0) {
        OnTrace(nCtrlID, nullptr);
        return 1;
    }
    CApiString strText;
    OnTrace(nCtrlID, &strText);
    // The rule of every trace buffer of the module: the whole text with its terminator, or nothing at all.
    if (strText.GetLength() >= nSize) {
        return 0;
    }
    // Copies length + 1 bytes so the terminator comes along. For example, nSize 100 takes a text
    // of up to 99 characters; one of 100 characters answers 0 above and leaves the buffer
    // untouched.
    std::memcpy(pBuffer, strText.GetData(), static_cast<size_t>(strText.GetLength()) + 1);
    return 1;
}
