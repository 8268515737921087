#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Lib/socket/CApiManualLoopHook.h"
#include "Lib/socket/CApiTcpEventRelay.h"
#include "Lib/socket/CApiUdpEventRelay.h"
#include "Lib/socket/CApiWndMplexer.h"
#include "tests/Lib/socket/support/PlexerTestKit.h"

// One event of a control as its client decodes it from the record bytes, with the serializer's reads alone, so
// that the record layout is checked and never taken from the code that writes it.
struct ManagerEvent {
    int nType = 0;
    int nCtrl = 0;
    // The link object, the connection handle (accept), the item or trace buffer address, as the record has it.
    std::int64_t nHandle = 0;
    // Timer id, message kind (1 address, 0 record), trace buffer size.
    int nValue = 0;
    // Accept: the peer's ip. Datagram: the sender's ip.
    std::string strIp;
    int nPort = 0;
    int hSock = -1;
    int nUnique = -1;
    // Packet, datagram, or the rest of a message record.
    std::vector<std::uint8_t> vecData;
    // How many of the client's callbacks were running when this one began, this one included.
    int nDepth = 0;
};

// The client of one or more controls: records every event and lets a test act from inside a callback. The answer
// of a callback is fnAnswer's (0 without one); for an accept it is the link object the client keeps the
// connection with.
class ManagerClient {
public:
    ManagerClient() = default;
    ManagerClient(const ManagerClient&) = delete;
    ManagerClient& operator=(const ManagerClient&) = delete;

    CApiTcpEventRelay& Tcp() { return m_clsTcp; }
    CApiUdpEventRelay& Udp() { return m_clsUdp; }

    int Count(int nType) const;
    int Count(int nType, std::int64_t nHandle) const;
    // The types in order of arrival.
    std::vector<int> Types() const;
    const ManagerEvent* Last(int nType) const;
    std::vector<ManagerEvent> OfType(int nType) const;

    std::function<std::int64_t(const ManagerEvent&)> fnAnswer;
    std::vector<ManagerEvent> events;

private:
    static int OnTcpEvent(void* pUserObj, std::int32_t nType, const std::uint8_t* pRecord, std::int32_t nLength,
                          std::int64_t* pOut);
    static int OnUdpEvent(void* pUserObj, std::int32_t nType, const std::uint8_t* pRecord, std::int32_t nLength);
    std::int64_t Handle(int nType, const std::uint8_t* pRecord, int nLength);

    CApiTcpEventRelay m_clsTcp{&OnTcpEvent, this};
    CApiUdpEventRelay m_clsUdp{&OnUdpEvent, this};
    int m_nDepth = 0;
};

// A window plexer run by hand on the test's thread with a fake tick. Real sockets move when the loop runs
// (RunUntil); time moves only when the test advances it.
class ManagerRig {
public:
    explicit ManagerRig(std::uint32_t uStart = 1000000);

    // Runs the loop until fnDone answers true, at most 10 s.
    bool RunUntil(const std::function<bool()>& fnDone);
    // Moves the fake time on in clock runs of nStep ms (more than the clock's 100 ms grain), ending at
    // now + nMs; stops early when fnStop answers true.
    void Advance(std::uint32_t nMs, const std::function<bool()>& fnStop = nullptr, std::uint32_t nStep = 250);
    // A trace value "name = <n>" of the plexer's trace (its clients' included), the first after the text
    // pAfter; -1 when missing.
    long TraceValue(const std::string& strName, const std::string& strAfter = "");

    PlexerFakeTick tick;
    CApiManualLoopHook hook;
    PlexerLog log;
    PlexerOwner owner{log};
    CApiWndMplexer plexer{hook};
};

// Framed packets and a blocking peer socket for the test's side of a connection.
std::vector<std::uint8_t> ManagerPacket(std::uint16_t uType, const std::vector<std::uint8_t>& vecPayload,
                                        std::int32_t nUser = 7);
bool ManagerSendAll(int hFd, const std::vector<std::uint8_t>& vecBytes);
// Reads one framed packet within 5 s; empty on EOF, timeout or error.
std::vector<std::uint8_t> ManagerReadPacket(int hFd);
// Whether the peer has seen the connection end (EOF or reset) within 5 s, after reading whatever came before.
bool ManagerSeesEnd(int hFd);
// Bytes waiting to be read on a descriptor.
int ManagerPending(int hFd);
