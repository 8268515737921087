/*
 * Wraps one main instance of the bound network module for tests. The constructor creates it with
 * four static callbacks and passes this object as their client or outer pointer. Each callback
 * decodes the module's serialized record into a ModuleEvent and appends it under m_mtx to
 * m_vecEvents; only TCP events first pass through the fnTcp hook. Test threads read that shared
 * list through Events, Count and WaitFor, which wakes on m_cvChanged. RunOn posts a function to a
 * plexer's thread as a local message and blocks until RunCall marks it done.
 */
#include "tests/netmodule/ModuleInstance.h"

#include <chrono>
#include <memory>
#include <utility>

#include "Lib/common/CApiIpPort.h"
#include "Lib/common/CApiSockUni.h"
#include "Lib/util/CApiSerial.h"
#include "Lib/util/CApiString.h"
#include "tests/netmodule/NetModuleSupport.h"

namespace {

// One local call of RunOn; shared, because a call that comes late must not find its waiter gone.
struct SCall {
    std::function<void()> fn;
    std::mutex mtx;
    std::condition_variable cv;
    // Set by RunCall under mtx after fn returns; RunOn's predicate reads it, so a notify that
    // comes before the wait starts is not lost.
    bool bDone = false;
};

// pUser is the heap shared_ptr that RunOn released; the unique_ptr frees that holder when RunCall
// returns, while the SCall lives on as long as either side still references it.
void RunCall(void*, void* pUser)
{
    const std::unique_ptr<std::shared_ptr<SCall>> pHolder(static_cast<std::shared_ptr<SCall>*>(pUser));
    SCall& clsCall = **pHolder;
    clsCall.fn();
    // Taking the lock before setting bDone pairs with the predicate wait: the waiter either sees
    // false and sleeps until notified, or sees true.
    std::lock_guard lock(clsCall.mtx);
    clsCall.bDone = true;
    clsCall.cv.notify_all();
}

std::vector<std::uint8_t> Bytes(const CApiSerial& clsData)
{
    return {clsData.GetData(), clsData.GetData() + clsData.GetSize()};
}

}  // namespace

ModuleInstance::ModuleInstance() : m_api(NetModule())
{
    if (m_api.CreateMainInstance != nullptr) {
        // Because this is passed as the client and outer pointer, each static callback can cast it
        // back to a ModuleInstance.
        m_hInst = m_api.CreateMainInstance(this, &OnTcpEvent, &OnUdpEvent, &OnMessEvent, &OnPlexerStarted);
        m_hProxy = m_api.MainInstGetProxyInst(m_hInst);
    }
}

ModuleInstance::~ModuleInstance()
{
    CloseAndDelete();
}

void ModuleInstance::CloseAndDelete()
{
    // The null check lets the destructor call this again after an explicit CloseAndDelete, and
    // skips an instance that was never created.
    if (m_hInst != nullptr) {
        m_api.BaseInstCloseAll(m_hInst);
        // std::exchange clears m_hInst as the old handle is handed to DeleteMainInstance.
        m_api.DeleteMainInstance(std::exchange(m_hInst, nullptr));
        m_hProxy = nullptr;
    }
}

void* ModuleInstance::AddTcpControl(int nPlexerId, int nCtrlId, int nSettingKey)
{
    // Passing this as the client object routes this control's events to OnTcpEvent.
    return m_api.Proxy_AddTcpSockEvent(m_hProxy, nPlexerId, nCtrlId, this, 0, nSettingKey);
}

void* ModuleInstance::AddUdpControl(int nPlexerId, int nCtrlId, int nSettingKey)
{
    return m_api.Proxy_AddUdpSockEvent(m_hProxy, nPlexerId, nCtrlId, this, 0, nSettingKey, 0);
}

bool ModuleInstance::RunOn(int nPlexerId, std::function<void()> fn)
{
    // The SCall is shared with the posted message so that, after a timeout returns from RunOn, a
    // late RunCall still writes into a live object.
    auto pCall = std::make_shared<SCall>();
    pCall->fn = std::move(fn);
    auto pHolder = std::make_unique<std::shared_ptr<SCall>>(pCall);
    // The call owns the holder from here on: it runs exactly once, wherever it ends up.
    if (m_api.BaseInstPostMessage(m_hInst, nPlexerId, 0, 0, 0, pHolder.release(), &RunCall) == 0) {
        return false;
    }
    std::unique_lock lock(pCall->mtx);
    // Returns false after 10 seconds if bDone is still unset; fn may still run later.
    return pCall->cv.wait_for(lock, std::chrono::seconds(10), [&] { return pCall->bDone; });
}

bool ModuleInstance::WaitFor(const std::function<bool(const std::vector<ModuleEvent>&)>& fnReady, int nSeconds)
{
    std::unique_lock lock(m_mtx);
    // fnReady runs under m_mtx, at the start and after each Record; it must not call Events or
    // Count, which take the same non-recursive mutex.
    return m_cvChanged.wait_for(lock, std::chrono::seconds(nSeconds), [&] { return fnReady(m_vecEvents); });
}

std::vector<ModuleEvent> ModuleInstance::Events() const
{
    std::lock_guard lock(m_mtx);
    return m_vecEvents;
}

int ModuleInstance::Count(int nType) const
{
    std::lock_guard lock(m_mtx);
    int nCount = 0;
    for (const ModuleEvent& clsEvent : m_vecEvents) {
        nCount += clsEvent.nType == nType ? 1 : 0;
    }
    return nCount;
}

void ModuleInstance::Record(ModuleEvent clsEvent)
{
    // The id is taken on the callback's thread, so tests can check which thread delivered the
    // event.
    clsEvent.idThread = std::this_thread::get_id();
    std::lock_guard lock(m_mtx);
    m_vecEvents.push_back(std::move(clsEvent));
    m_cvChanged.notify_all();
}

int ModuleInstance::OnTcpEvent(void* pClient, std::int32_t nType, const std::uint8_t* pRecord, std::int32_t nLength,
                               std::int64_t* pOut)
{
    auto* pSelf = static_cast<ModuleInstance*>(pClient);
    CApiSerial clsRecord;
    clsRecord.SetBuffer(pRecord, nLength);
    ModuleEvent clsEvent;
    clsEvent.nType = nType;
    clsRecord.ReadInt(clsEvent.nId);
    CApiSerial clsData;
    CApiString strIp;
    // Every record starts with the control id. Type 1 adds an int, 6 adds the handle and peer IP,
    // 7 adds the handle and a memory block, and 8 and 9 add only the handle; other types keep just
    // the id.
    switch (nType) {
    case 1:
        clsRecord.ReadInt(clsEvent.nValue);
        break;
    case 6:
        clsRecord.ReadInt64(clsEvent.nHandle).ReadString(strIp);
        clsEvent.strIp = strIp.GetData();
        break;
    case 7:
        clsRecord.ReadInt64(clsEvent.nHandle).ReadMem(clsData);
        clsEvent.vecData = Bytes(clsData);
        break;
    case 8:
    case 9:
        clsRecord.ReadInt64(clsEvent.nHandle);
        break;
    default:
        break;
    }
    // The hook runs before Record, so a WaitFor that sees the event knows the hook has finished.
    const std::int64_t nAnswer = pSelf->fnTcp ? pSelf->fnTcp(clsEvent) : 0;
    // For an accept the answer goes out through pOut and the return is 1; e.g. a hook answering
    // 0x1234 gives *pOut 0x1234. Other types return the answer truncated to int.
    if (nType == 6) {
        *pOut = nAnswer;
    }
    pSelf->Record(std::move(clsEvent));
    return nType == 6 ? 1 : static_cast<int>(nAnswer);
}

int ModuleInstance::OnUdpEvent(void* pClient, std::int32_t nType, const std::uint8_t* pRecord, std::int32_t nLength)
{
    auto* pSelf = static_cast<ModuleInstance*>(pClient);
    CApiSerial clsRecord;
    clsRecord.SetBuffer(pRecord, nLength);
    ModuleEvent clsEvent;
    clsEvent.nType = nType;
    clsRecord.ReadInt(clsEvent.nId);
    // Type 10 reads the sender address, a socket object and an int that is dropped, then the
    // datagram; other types keep only the id.
    if (nType == 10) {
        CApiIpPort clsFrom;
        CApiSockUni clsSock;
        std::int32_t nUnused = 0;
        CApiSerial clsData;
        clsRecord.ReadObj(clsFrom).ReadObj(clsSock).ReadInt(nUnused).ReadMem(clsData);
        clsEvent.strIp = clsFrom.m_strIP.GetData();
        clsEvent.nPort = clsFrom.m_nPort;
        clsEvent.vecData = Bytes(clsData);
    }
    pSelf->Record(std::move(clsEvent));
    return 0;
}

int ModuleInstance::OnMessEvent(void* pOuter, std::int32_t nPlexerId, const std::uint8_t* pRecord,
                                std::int32_t nLength)
{
    auto* pSelf = static_cast<ModuleInstance*>(pOuter);
    CApiSerial clsRecord;
    clsRecord.SetBuffer(pRecord, nLength);
    // The destination and the source, two int32 each, then the message id and the data.
    std::int32_t anAddress[4] = {};
    ModuleEvent clsEvent;
    clsEvent.nType = enMessage;
    clsEvent.nId = nPlexerId;
    CApiSerial clsData;
    // The four address ints are read only to move past them.
    clsRecord.ReadInt(anAddress[0]).ReadInt(anAddress[1]).ReadInt(anAddress[2]).ReadInt(anAddress[3]);
    clsRecord.ReadInt(clsEvent.nValue).ReadMem(clsData);
    clsEvent.vecData = Bytes(clsData);
    pSelf->Record(std::move(clsEvent));
    return 1;
}

int ModuleInstance::OnPlexerStarted(void* pOuter, std::int32_t nStarted, std::int32_t nPlexerId)
{
    auto* pSelf = static_cast<ModuleInstance*>(pOuter);
    // A zero nStarted returns 0 without recording anything.
    if (nStarted == 0) {
        return 0;
    }
    if (pSelf->fnStarted) {
        pSelf->fnStarted(nPlexerId);
    } else {
        pSelf->m_api.Proxy_OnStartProxyThread(pSelf->m_hProxy, nPlexerId);
    }
    // Recorded after the hook or the default attach, so waiting for enStarted means that work is
    // done.
    ModuleEvent clsEvent;
    clsEvent.nType = enStarted;
    clsEvent.nId = nPlexerId;
    pSelf->Record(std::move(clsEvent));
    return 1;
}
