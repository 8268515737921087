#pragma once

#include <cstdint>
#include <optional>

class CApiMidMessItem;
class CApiSerial;
class CApiString;

// The events every control of the module reports to the object the program registered it with, TCP or UDP. The
// module's event records arrive decoded into these calls, on the thread of the control's plexer. An event the
// object does not take is ignored.
class CApiSockEvent {
public:
    virtual ~CApiSockEvent() = default;

    // A timer the program set with the control id as its target; the answer goes back to the module.
    virtual int OnTimer(int nCtrlID, int nTimerID);
    // Every 5 seconds.
    virtual void OnCheck(int nCtrlID);
    // The plexer has shut down: every connection of the control is gone, without an event of its own.
    virtual void OnClose(int nCtrlID);
    // A message item posted to the control: an application message as its record (pMess), or an item that only
    // has a meaning inside the module, by its address (hLocalItem). Exactly one of the two is set. The answer goes
    // back to the module.
    virtual int OnMessage(int nCtrlID, CApiMidMessItem* pMess, void* hLocalItem);
    // The control is tracing itself: what the object appends to pStr joins the trace. Without a text (nullptr)
    // the object traces into the global trace buffer.
    virtual void OnTrace(int nCtrlID, CApiString* pStr);

protected:
    CApiSockEvent() = default;

    // Delivers an event of the types every control has (1 to 5) and gives the module's answer; nothing for another
    // type. A record that is cut short is not delivered and answered 0.
    std::optional<int> DeliverCommon(int nType, CApiSerial& clsRecord);

    // Handles and link objects travel in the records as int64.
    static void* AsPointer(std::int64_t nHandle);
    static std::int64_t AsHandle(const void* p);

private:
    int DeliverMessage(CApiSerial& clsRecord);
    int DeliverTrace(CApiSerial& clsRecord);
};
