/*
 * Test helpers for threaded networking code. ThreadAsserts collects assert conditions through a
 * global hook while it exists. ThreadCtrlClient turns TCP and UDP relay records into ThreadEvent
 * values, stamps each with the calling thread, and keeps them under a mutex for later queries.
 * ThreadOuter owns a CApiMiddleInstImple wired to those callbacks and to its own message and start
 * handlers, and can post closures to a plexer and wait for them. ThreadPacket and ThreadReadPacket
 * build and check framed packets whose bytes follow a pattern derived from the sequence number.
 */
#include "tests/Lib/thread/support/ThreadTestKit.h"

#include <algorithm>
#include <chrono>

#include "Lib/common/CApiIpPort.h"
#include "Lib/common/CApiSockHead.h"
#include "Lib/common/CApiSockUni.h"
#include "Lib/socket/CApiEventRelay.h"
#include "Lib/util/ApiCommon.h"
#include "Lib/util/CApiSerial.h"
#include "Lib/util/CApiString.h"

// Only the condition text is kept; file and line are ignored. The hook can fire on any thread,
// hence the lock.
ThreadAsserts::ThreadAsserts()
{
    ApiSetAssertHook([this](const char*, int, const char* pCondition) {
        std::lock_guard lock(m_mtx);
        m_vecConditions.emplace_back(pCondition);
    });
}

ThreadAsserts::~ThreadAsserts()
{
    // Clearing the hook stops the lambda that captured this from running after the object is gone.
    ApiSetAssertHook(nullptr);
}

bool ThreadAsserts::Saw(const std::string& strCondition) const
{
    std::lock_guard lock(m_mtx);
    // Uses exact string equality, so a condition must match its recorded text character for
    // character.
    return std::find(m_vecConditions.begin(), m_vecConditions.end(), strCondition) != m_vecConditions.end();
}

std::vector<std::string> ThreadAsserts::All() const
{
    std::lock_guard lock(m_mtx);
    // Returns a copy, so callers can iterate without holding the lock.
    return m_vecConditions;
}

// Checks fnDone before the deadline, so a predicate that is already true succeeds even when nMaxMs
// is zero. Otherwise it polls about once per millisecond.
bool ThreadWaitFor(const std::function<bool()>& fnDone, int nMaxMs)
{
    const auto tEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(nMaxMs);
    while (!fnDone()) {
        if (std::chrono::steady_clock::now() >= tEnd) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Every record starts with the ctrl int. Accept adds a 64-bit handle and an IP string, packet adds
// a handle and a memory block, and connected or closed add only a handle. Other types carry just
// ctrl.
int ThreadCtrlClient::OnTcpEvent(void* pUserObj, std::int32_t nType, const std::uint8_t* pRecord, std::int32_t nLength,
                                 std::int64_t* pOut)
{
    auto* pClient = static_cast<ThreadCtrlClient*>(pUserObj);
    CApiSerial clsRecord;
    clsRecord.SetBuffer(pRecord, nLength);
    ThreadEvent clsEvent;
    clsEvent.nType = nType;
    clsRecord.ReadInt(clsEvent.nCtrl);
    switch (nType) {
    case CApiEventRelay::enEventAccept: {
        CApiString strIp;
        clsRecord.ReadInt64(clsEvent.nHandle).ReadString(strIp);
        clsEvent.strIp = strIp.GetData();
        break;
    }
    case CApiEventRelay::enEventPacket: {
        CApiSerial clsPacket;
        clsRecord.ReadInt64(clsEvent.nHandle).ReadMem(clsPacket);
        clsEvent.vecData.assign(clsPacket.GetData(), clsPacket.GetData() + clsPacket.GetSize());
        break;
    }
    case CApiEventRelay::enEventConnClosed:
    case CApiEventRelay::enEventConnected:
        clsRecord.ReadInt64(clsEvent.nHandle);
        break;
    default:
        break;
    }
    // A malformed record returns 0 without being recorded, so tests never see it.
    if (clsRecord.IsError()) {
        return 0;
    }
    // For accept, the hook's answer goes into *pOut and 1 is returned. Other types return the
    // answer narrowed to int.
    const std::int64_t nAnswer = pClient->Record(std::move(clsEvent));
    if (nType == CApiEventRelay::enEventAccept) {
        *pOut = nAnswer;
        return 1;
    }
    return static_cast<int>(nAnswer);
}

// Only datagram records carry more than ctrl: the sender address, the socket object, one skipped
// int, and the payload.
int ThreadCtrlClient::OnUdpEvent(void* pUserObj, std::int32_t nType, const std::uint8_t* pRecord, std::int32_t nLength)
{
    auto* pClient = static_cast<ThreadCtrlClient*>(pUserObj);
    CApiSerial clsRecord;
    clsRecord.SetBuffer(pRecord, nLength);
    ThreadEvent clsEvent;
    clsEvent.nType = nType;
    clsRecord.ReadInt(clsEvent.nCtrl);
    if (nType == CApiEventRelay::enEventDatagram) {
        CApiIpPort clsFrom;
        CApiSockUni clsSock;
        // Read only to move past its field so the payload read lines up.
        std::int32_t nUnused = 0;
        CApiSerial clsData;
        clsRecord.ReadObj(clsFrom).ReadObj(clsSock).ReadInt(nUnused).ReadMem(clsData);
        clsEvent.strIp = clsFrom.m_strIP.GetData();
        clsEvent.nPort = clsFrom.m_nPort;
        clsEvent.nHandle = clsSock.m_hSock;
        clsEvent.vecData.assign(clsData.GetData(), clsData.GetData() + clsData.GetSize());
    }
    if (clsRecord.IsError()) {
        return 0;
    }
    return static_cast<int>(pClient->Record(std::move(clsEvent)));
}

int ThreadCtrlClient::Count(int nType) const
{
    std::lock_guard lock(m_mtx);
    return static_cast<int>(std::count_if(m_vecEvents.begin(), m_vecEvents.end(),
                                          [nType](const ThreadEvent& clsEvent) { return clsEvent.nType == nType; }));
}

// Matches on both type and handle, so events for other connections of the same type are not
// counted.
int ThreadCtrlClient::Count(int nType, std::int64_t nHandle) const
{
    std::lock_guard lock(m_mtx);
    return static_cast<int>(std::count_if(m_vecEvents.begin(), m_vecEvents.end(), [&](const ThreadEvent& clsEvent) {
        return clsEvent.nType == nType && clsEvent.nHandle == nHandle;
    }));
}

std::vector<ThreadEvent> ThreadCtrlClient::OfType(int nType) const
{
    std::lock_guard lock(m_mtx);
    std::vector<ThreadEvent> vecEvents;
    for (const ThreadEvent& clsEvent : m_vecEvents) {
        if (clsEvent.nType == nType) {
            vecEvents.push_back(clsEvent);
        }
    }
    return vecEvents;
}

// Keeps only types numbered at or above enEventPacket, in arrival order, giving the sequence of
// those events on one handle.
std::vector<int> ThreadCtrlClient::TypesOf(std::int64_t nHandle) const
{
    std::lock_guard lock(m_mtx);
    std::vector<int> vecTypes;
    for (const ThreadEvent& clsEvent : m_vecEvents) {
        if (clsEvent.nHandle == nHandle && clsEvent.nType >= CApiEventRelay::enEventPacket) {
            vecTypes.push_back(clsEvent.nType);
        }
    }
    return vecTypes;
}

// Lists distinct thread ids in first-seen order. For example, events on threads A, B, A give [A,
// B].
std::vector<std::thread::id> ThreadCtrlClient::Threads() const
{
    std::lock_guard lock(m_mtx);
    std::vector<std::thread::id> vecThreads;
    for (const ThreadEvent& clsEvent : m_vecEvents) {
        if (std::find(vecThreads.begin(), vecThreads.end(), clsEvent.idThread) == vecThreads.end()) {
            vecThreads.push_back(clsEvent.idThread);
        }
    }
    return vecThreads;
}

void ThreadCtrlClient::SetHook(std::function<std::int64_t(const ThreadEvent&)> fnEvent)
{
    std::lock_guard lock(m_mtx);
    m_fnEvent = std::move(fnEvent);
}

// The event is stored and the hook copied under the lock, but the hook runs outside it. That way a
// hook which queries this object does not re-enter the lock. With no hook set, the answer is 0.
std::int64_t ThreadCtrlClient::Record(ThreadEvent clsEvent)
{
    clsEvent.idThread = std::this_thread::get_id();
    std::function<std::int64_t(const ThreadEvent&)> fnEvent;
    {
        std::lock_guard lock(m_mtx);
        m_vecEvents.push_back(clsEvent);
        fnEvent = m_fnEvent;
    }
    return fnEvent ? fnEvent(clsEvent) : 0;
}

// Passes this as the user object for all four callbacks, so it must outlive m_pInst.
ThreadOuter::ThreadOuter()
    : m_pInst(std::make_unique<CApiMiddleInstImple>(this, &ThreadCtrlClient::OnTcpEvent, &ThreadCtrlClient::OnUdpEvent,
                                                    &OnMess, &OnStarted))
{
}

ThreadOuter::~ThreadOuter()
{
    // Everything stops while this object still answers the callbacks.
    m_pInst.reset();
}

int ThreadOuter::Post(std::int32_t nPlexerID, std::function<void()> fnWork)
{
    // The closure moves to the heap and ownership passes to the posted call. The trampoline
    // rewraps it in a unique_ptr, so it is deleted after it runs.
    auto pWork = std::make_unique<std::function<void()>>(std::move(fnWork));
    const ApiLocalCallFunc pfnCall = [](void*, void* pUser) {
        const std::unique_ptr<std::function<void()>> pOwned(static_cast<std::function<void()>*>(pUser));
        (*pOwned)();
    };
    return m_pInst->PostLocalCall(nPlexerID, 0, 0, 0, pWork.release(), pfnCall);
}

// The flag is shared so the closure can still set it safely if the wait times out and Run returns
// first. Returns whether the work finished in time.
bool ThreadOuter::Run(std::int32_t nPlexerID, std::function<void()> fnWork)
{
    auto pDone = std::make_shared<std::atomic<bool>>(false);
    Post(nPlexerID, [fnWork = std::move(fnWork), pDone] {
        fnWork();
        *pDone = true;
    });
    return ThreadWaitFor([&] { return pDone->load(); });
}

int ThreadOuter::StartedCount() const
{
    std::lock_guard lock(m_mtx);
    return static_cast<int>(m_mapStarted.size());
}

std::thread::id ThreadOuter::StartedThread(std::int32_t nPlexerID) const
{
    std::lock_guard lock(m_mtx);
    const auto it = m_mapStarted.find(nPlexerID);
    // A plexer that never reported a start yields a default-constructed id.
    return it != m_mapStarted.end() ? it->second : std::thread::id();
}

std::vector<ThreadOuter::Message> ThreadOuter::Messages() const
{
    std::lock_guard lock(m_mtx);
    return m_vecMessages;
}

// The record holds the destination plexer, three skipped ints, the message id, and a memory block.
// Bad records return 0 and are not stored.
int ThreadOuter::OnMess(void* pOuter, std::int32_t nPlexerID, const std::uint8_t* pRecord, std::int32_t nLength)
{
    auto* pSelf = static_cast<ThreadOuter*>(pOuter);
    CApiSerial clsRecord;
    clsRecord.SetBuffer(pRecord, nLength);
    Message clsMessage;
    std::int32_t nIgnored = 0;
    CApiSerial clsData;
    clsRecord.ReadInt(clsMessage.nDestPlexer).ReadInt(nIgnored).ReadInt(nIgnored).ReadInt(nIgnored);
    clsRecord.ReadInt(clsMessage.nMessID).ReadMem(clsData);
    if (clsRecord.IsError()) {
        return 0;
    }
    clsMessage.nPlexerID = nPlexerID;
    // Copies the bytes by length, so embedded zero bytes survive in the string.
    clsMessage.strData.assign(reinterpret_cast<const char*>(clsData.GetData()), static_cast<size_t>(clsData.GetSize()));
    clsMessage.idThread = std::this_thread::get_id();
    std::lock_guard lock(pSelf->m_mtx);
    pSelf->m_vecMessages.push_back(clsMessage);
    return 1;
}

int ThreadOuter::OnStarted(void* pOuter, std::int32_t nStarted, std::int32_t nPlexerID)
{
    auto* pSelf = static_cast<ThreadOuter*>(pOuter);
    // Only nStarted equal to 1 is recorded. Other values return 0.
    if (nStarted != 1) {
        return 0;
    }
    // fnStarted runs before the thread is stored, so StartedThread for this plexer can still be
    // empty while it runs. A repeated start overwrites the earlier thread id.
    if (pSelf->fnStarted) {
        pSelf->fnStarted(nPlexerID);
    }
    std::lock_guard lock(pSelf->m_mtx);
    pSelf->m_mapStarted[nPlexerID] = std::this_thread::get_id();
    return 1;
}

// The payload is link, seq, size, then size bytes valued (seq*31+index) mod 256. For example, seq
// 2 and size 3 give bytes 62, 63, 64.
std::vector<std::uint8_t> ThreadPacket(std::int32_t nLink, std::int32_t nSeq, int nSize)
{
    CApiSerial clsPayload;
    clsPayload.WriteInt(nLink).WriteInt(nSeq).WriteInt(nSize);
    for (int nIndex = 0; nIndex < nSize; ++nIndex) {
        clsPayload.WriteByte(static_cast<std::uint8_t>(nSeq * 31 + nIndex));
    }
    CApiSerial clsPacket;
    CApiSockHead::MakePacket(clsPacket, 7, 0, clsPayload.GetData(), clsPayload.GetSize(), false);
    return std::vector<std::uint8_t>(clsPacket.GetData(), clsPacket.GetData() + clsPacket.GetSize());
}

bool ThreadReadPacket(const std::vector<std::uint8_t>& vecPacket, std::int32_t& nLink, std::int32_t& nSeq)
{
    if (vecPacket.size() < CApiSockHead::enHeadSize) {
        return false;
    }
    const CApiSockHead clsHead(vecPacket.data());
    const std::uint8_t* pPayload = vecPacket.data() + CApiSockHead::enHeadSize;
    const size_t nPayload = vecPacket.size() - CApiSockHead::enHeadSize;
    // Rejects a bad header, a total size that differs from the buffer length, or payload that
    // fails the header's data check.
    if (!clsHead.IsValid() || clsHead.GetTotalSize() != vecPacket.size() || !clsHead.IsDataValid(pPayload, nPayload)) {
        return false;
    }
    CApiSerial clsPayload;
    clsPayload.SetBuffer(pPayload, static_cast<int>(nPayload));
    std::int32_t nSize = 0;
    clsPayload.ReadInt(nLink).ReadInt(nSeq).ReadInt(nSize);
    // Requiring nSize to equal the bytes left rejects both truncated payloads and trailing bytes.
    if (clsPayload.IsError() || nSize != clsPayload.GetLeft()) {
        return false;
    }
    for (int nIndex = 0; nIndex < nSize; ++nIndex) {
        // Offset 12 skips the three leading int fields written by ThreadPacket.
        if (pPayload[12 + nIndex] != static_cast<std::uint8_t>(nSeq * 31 + nIndex)) {
            return false;
        }
    }
    return true;
}
