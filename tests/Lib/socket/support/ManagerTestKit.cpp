/*
 * Supports the manager tests with three parts. ManagerClient decodes relayed event records into a
 * ManagerEvent list, and ManagerRig steps a fake clock through the plexer hook. The remaining
 * helpers send, read and inspect framed packets on raw descriptors. OnTcpEvent and OnUdpEvent both
 * go through Handle, which decodes by event type, checks the record was consumed exactly, appends
 * the event and asks fnAnswer for the reply. Count, Last and OfType query the list afterwards.
 */
#include "tests/Lib/socket/support/ManagerTestKit.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>

#include "Lib/common/CApiIpPort.h"
#include "Lib/common/CApiSockHead.h"
#include "Lib/common/CApiSockUni.h"
#include "Lib/util/CApiSerial.h"
#include "Lib/util/CApiString.h"

namespace {

constexpr int kWaitMs = 5000;

std::vector<std::uint8_t> Rest(CApiSerial& clsRecord)
{
    // Takes every unread byte, so it must be the last read of a record.
    std::vector<std::uint8_t> vecRest(static_cast<size_t>(clsRecord.GetLeft()));
    clsRecord.ReadRaw(vecRest.data(), clsRecord.GetLeft());
    return vecRest;
}

std::vector<std::uint8_t> ReadBlock(CApiSerial& clsRecord)
{
    CApiSerial clsBlock;
    clsRecord.ReadMem(clsBlock);
    return {clsBlock.GetData(), clsBlock.GetData() + clsBlock.GetSize()};
}

// Reads exactly nSize bytes within the wait; false on EOF, error or timeout.
bool ReadExactly(int hFd, std::uint8_t* pTo, size_t nSize)
{
    // Each chunk gets its own kWaitMs wait, and EAGAIN or EINTR simply retries, so the total time
    // can exceed one wait.
    while (nSize > 0) {
        pollfd clsPoll{hFd, POLLIN, 0};
        if (poll(&clsPoll, 1, kWaitMs) <= 0) {
            return false;
        }
        const ssize_t nRead = recv(hFd, pTo, nSize, MSG_DONTWAIT);
        if (nRead > 0) {
            pTo += nRead;
            nSize -= static_cast<size_t>(nRead);
        } else if (nRead == 0 || (errno != EAGAIN && errno != EINTR)) {
            return false;
        }
    }
    return true;
}

}  // namespace

int ManagerClient::Count(int nType) const
{
    return static_cast<int>(
        std::count_if(events.begin(), events.end(), [&](const ManagerEvent& clsEvent) { return clsEvent.nType == nType; }));
}

int ManagerClient::Count(int nType, std::int64_t nHandle) const
{
    return static_cast<int>(std::count_if(events.begin(), events.end(), [&](const ManagerEvent& clsEvent) {
        return clsEvent.nType == nType && clsEvent.nHandle == nHandle;
    }));
}

std::vector<int> ManagerClient::Types() const
{
    std::vector<int> vecTypes;
    for (const ManagerEvent& clsEvent : events) {
        vecTypes.push_back(clsEvent.nType);
    }
    return vecTypes;
}

const ManagerEvent* ManagerClient::Last(int nType) const
{
    // Searching from the back means the newest event of the type wins. The pointer stays valid
    // only until events grows.
    for (auto it = events.rbegin(); it != events.rend(); ++it) {
        if (it->nType == nType) {
            return &*it;
        }
    }
    return nullptr;
}

std::vector<ManagerEvent> ManagerClient::OfType(int nType) const
{
    std::vector<ManagerEvent> vecOfType;
    std::copy_if(events.begin(), events.end(), std::back_inserter(vecOfType),
                 [&](const ManagerEvent& clsEvent) { return clsEvent.nType == nType; });
    return vecOfType;
}

int ManagerClient::OnTcpEvent(void* pUserObj, std::int32_t nType, const std::uint8_t* pRecord, std::int32_t nLength,
                              std::int64_t* pOut)
{
    // The out value must arrive zeroed. Only accept events write it, with the full 64-bit answer,
    // and return 0; every other type returns the answer cut to int.
    EXPECT_NE(pOut, nullptr);
    EXPECT_EQ(*pOut, 0);
    const std::int64_t nAnswer = static_cast<ManagerClient*>(pUserObj)->Handle(nType, pRecord, nLength);
    if (nType == CApiEventRelay::enEventAccept) {
        *pOut = nAnswer;
        return 0;
    }
    return static_cast<int>(nAnswer);
}

int ManagerClient::OnUdpEvent(void* pUserObj, std::int32_t nType, const std::uint8_t* pRecord, std::int32_t nLength)
{
    return static_cast<int>(static_cast<ManagerClient*>(pUserObj)->Handle(nType, pRecord, nLength));
}

std::int64_t ManagerClient::Handle(int nType, const std::uint8_t* pRecord, int nLength)
{
    CApiSerial clsRecord;
    clsRecord.SetBuffer(pRecord, nLength);
    clsRecord.Rewind();
    ManagerEvent clsEvent;
    clsEvent.nType = nType;
    std::int32_t nValue = 0;
    switch (nType) {
    case CApiEventRelay::enEventTimer:
        clsRecord.ReadInt(clsEvent.nCtrl).ReadInt(clsEvent.nValue);
        break;
    case CApiEventRelay::enEventCheck:
    case CApiEventRelay::enEventClosed:
        clsRecord.ReadInt(clsEvent.nCtrl);
        break;
    case CApiEventRelay::enEventMessage:
        clsRecord.ReadInt(clsEvent.nValue).ReadInt(clsEvent.nCtrl);
        // An address message carries a 64-bit handle in place of data, while other messages keep
        // all remaining bytes.
        if (clsEvent.nValue == CApiEventRelay::enMessAddress) {
            clsRecord.ReadInt64(clsEvent.nHandle);
        } else {
            clsEvent.vecData = Rest(clsRecord);
        }
        break;
    case CApiEventRelay::enEventTrace:
        clsRecord.ReadInt(clsEvent.nCtrl).ReadInt64(clsEvent.nHandle).ReadInt(clsEvent.nValue);
        break;
    case CApiEventRelay::enEventAccept: {
        CApiString strIp;
        clsRecord.ReadInt(clsEvent.nCtrl).ReadInt64(clsEvent.nHandle).ReadString(strIp);
        clsEvent.strIp = strIp.GetData();
        break;
    }
    case CApiEventRelay::enEventPacket:
        clsRecord.ReadInt(clsEvent.nCtrl).ReadInt64(clsEvent.nHandle);
        clsEvent.vecData = ReadBlock(clsRecord);
        break;
    case CApiEventRelay::enEventConnClosed:
    case CApiEventRelay::enEventConnected:
        clsRecord.ReadInt(clsEvent.nCtrl).ReadInt64(clsEvent.nHandle);
        break;
    case CApiEventRelay::enEventDatagram: {
        CApiIpPort clsFrom;
        CApiSockUni clsSock;
        // The record holds the sender, the socket, an int the test expects to be -1, and the
        // payload block.
        clsRecord.ReadInt(clsEvent.nCtrl).ReadObj(clsFrom).ReadObj(clsSock).ReadInt(nValue);
        EXPECT_EQ(nValue, -1);
        clsEvent.strIp = clsFrom.m_strIP.GetData();
        clsEvent.nPort = clsFrom.m_nPort;
        clsEvent.hSock = clsSock.m_hSock;
        clsEvent.nUnique = clsSock.m_uSockUnique;
        clsEvent.vecData = ReadBlock(clsRecord);
        break;
    }
    default:
        // An unknown type fails the test and answers 0 without being recorded.
        ADD_FAILURE() << "event type " << nType;
        return 0;
    }
    // A read error or a leftover byte means the layout decoded here differs from the one the relay
    // wrote.
    EXPECT_FALSE(clsRecord.IsError()) << "event " << nType;
    EXPECT_EQ(clsRecord.GetLeft(), 0) << "event " << nType;
    // Depth is 1 for a top-level event and grows when an event arrives while fnAnswer for another
    // is still running.
    clsEvent.nDepth = ++m_nDepth;
    events.push_back(clsEvent);
    // A copy: the callback may add events, which moves the vector.
    const std::int64_t nAnswer = fnAnswer ? fnAnswer(ManagerEvent(events.back())) : 0;
    --m_nDepth;
    return nAnswer;
}

ManagerRig::ManagerRig(std::uint32_t uStart) : tick(uStart)
{
    EXPECT_TRUE(plexer.Start(1, 0, &owner));
}

bool ManagerRig::RunUntil(const std::function<bool()>& fnDone)
{
    return hook.RunUntil(fnDone, 10000);
}

void ManagerRig::Advance(std::uint32_t nMs, const std::function<bool()>& fnStop, std::uint32_t nStep)
{
    // Moves the fake clock in steps of at most nStep and lets the hook run after each step,
    // checking fnStop first. For nMs 25 and nStep 10 the clock visits +10, +20 and +25. Unsigned
    // arithmetic and the != test survive wraparound: from 0xFFFFFFF0 with nMs 32 the end is 0x10,
    // and uEnd - Now starts at 32.
    const std::uint32_t uEnd = tick.Now() + nMs;
    while (tick.Now() != uEnd && !(fnStop && fnStop())) {
        tick.Set(uEnd - tick.Now() < nStep ? uEnd : tick.Now() + nStep);
        hook.TickClock();
    }
}

long ManagerRig::TraceValue(const std::string& strName, const std::string& strAfter)
{
    CApiString text;
    plexer.Trace(&text);
    const std::string strText(text.View());
    // Searches for "name = " after the first occurrence of strAfter, or from the start when
    // strAfter is empty. It parses the number past the three-character separator and returns -1
    // when either text is missing.
    const size_t nFrom = strAfter.empty() ? 0 : strText.find(strAfter);
    const size_t nAt = nFrom == std::string::npos ? nFrom : strText.find(strName + " = ", nFrom);
    return nAt == std::string::npos ? -1 : std::stol(strText.substr(nAt + strName.size() + 3));
}

std::vector<std::uint8_t> ManagerPacket(std::uint16_t uType, const std::vector<std::uint8_t>& vecPayload,
                                        std::int32_t nUser)
{
    CApiSerial clsPacket;
    EXPECT_TRUE(CApiSockHead::MakePacket(clsPacket, uType, nUser, vecPayload.data(),
                                         static_cast<int>(vecPayload.size()), false));
    return {clsPacket.GetData(), clsPacket.GetData() + clsPacket.GetSize()};
}

bool ManagerSendAll(int hFd, const std::vector<std::uint8_t>& vecBytes)
{
    size_t nDone = 0;
    // An error or a zero-byte send ends with false. MSG_NOSIGNAL keeps a closed peer from raising
    // SIGPIPE.
    while (nDone < vecBytes.size()) {
        const ssize_t nSent = send(hFd, vecBytes.data() + nDone, vecBytes.size() - nDone, MSG_NOSIGNAL);
        if (nSent <= 0) {
            return false;
        }
        nDone += static_cast<size_t>(nSent);
    }
    return true;
}

std::vector<std::uint8_t> ManagerReadPacket(int hFd)
{
    std::vector<std::uint8_t> vecPacket(CApiSockHead::enHeadSize);
    if (!ReadExactly(hFd, vecPacket.data(), vecPacket.size())) {
        return {};
    }
    const std::uint32_t uTotal = CApiSockHead(vecPacket.data()).GetTotalSize();
    // The total size includes the header. A total below the header size or above 16 MiB counts as
    // broken framing and gives an empty vector, as EOF and timeout do.
    if (uTotal < CApiSockHead::enHeadSize || uTotal > (1u << 24)) {
        return {};
    }
    vecPacket.resize(uTotal);
    if (!ReadExactly(hFd, vecPacket.data() + CApiSockHead::enHeadSize, uTotal - CApiSockHead::enHeadSize)) {
        return {};
    }
    return vecPacket;
}

bool ManagerSeesEnd(int hFd)
{
    std::uint8_t aChunk[4096];
    // Reads and discards data until the peer closes or the socket fails, both of which count as
    // the end. It returns false if nothing arrives within one wait.
    for (;;) {
        pollfd clsPoll{hFd, POLLIN, 0};
        if (poll(&clsPoll, 1, kWaitMs) <= 0) {
            return false;
        }
        const ssize_t nRead = recv(hFd, aChunk, sizeof aChunk, MSG_DONTWAIT);
        if (nRead == 0 || (nRead < 0 && errno != EAGAIN && errno != EINTR)) {
            return true;
        }
    }
}

int ManagerPending(int hFd)
{
    int nBytes = 0;
    // FIONREAD gives the number of bytes queued for reading, and -1 comes back when ioctl fails.
    return ioctl(hFd, FIONREAD, &nBytes) == 0 ? nBytes : -1;
}
