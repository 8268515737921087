// Many concurrent clients against an echo server on the network library, over loopback TCP: the server is either
// one socket manager on one threaded plexer, or a thread proxy that listens on its plexer and spreads the
// connections over stubs on plexer threads of their own (each stub reading directly, or gathering the packets of
// a burst). Every client keeps one message in flight; the clients run on one epoll thread of plain sockets.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Lib/common/CApiEventTypes.h"
#include "Lib/common/CApiSockHead.h"
#include "Lib/common/CApiTcpSetting.h"
#include "Lib/socket/CApiTcpSockCtrl.h"
#include "Lib/thread/Thread.h"
#include "Lib/util/Util.h"

namespace {

using Clock = std::chrono::steady_clock;
// Payload bytes per message; the clients send messages and count echoes by the framed size, which
// is this plus the socket head.
constexpr int kPayload = 64;
// Plexer id of the server thread; OnStarted starts any other plexer id as a stub thread.
constexpr std::int32_t kServerPlexer = 1;
constexpr int kServerCtrl = 10;

// One run's figures: seconds from the first send to the end of the loop, one round-trip time in
// microseconds per echo, and whether all nClients × nRounds echoes arrived.
struct Result {
    double seconds = 0;
    std::vector<double> latenciesUs;
    bool complete = false;
};

// The echo server's client object: every packet goes back on the connection it came on. The link a connection
// is kept with is its handle, so nothing needs a table.
class EchoServer {
public:
    // An accept record holds a 4-byte control id and then an 8-byte connection value; the value
    // goes out through pOut and 1 is returned. Shorter records and other event types return 0, as
    // do packets once echoed.
    static int OnTcpEvent(void* pUserObj, std::int32_t nType, const std::uint8_t* pRecord, std::int32_t nLength,
                          std::int64_t* pOut)
    {
        auto* pSelf = static_cast<EchoServer*>(pUserObj);
        if (nType == CApiEventTypes::enEventAccept && nLength >= 12) {
            CApiSerial clsHead;
            clsHead.SetBuffer(pRecord, 12);
            std::int32_t nCtrl = 0;
            std::int64_t nConn = 0;
            clsHead.ReadInt(nCtrl).ReadInt64(nConn);
            *pOut = nConn;
            return 1;
        }
        // Control id, link, then the packet as a memory block: read where it lies.
        if (nType == CApiEventTypes::enEventPacket && nLength >= 16) {
            CApiSerial clsHead;
            clsHead.SetBuffer(pRecord, 16);
            std::int32_t nCtrl = 0;
            std::int64_t nLink = 0;
            std::int32_t nSize = 0;
            clsHead.ReadInt(nCtrl).ReadInt64(nLink).ReadInt(nSize);
            // The link becomes the pointer SendOne takes again, and the nSize bytes after the
            // 16-byte head are sent straight from the record.
            pSelf->m_pCtrl->SendOne(reinterpret_cast<void*>(static_cast<std::uintptr_t>(nLink)), pRecord + 16, nSize,
                                    false);
        }
        return 0;
    }
    static int OnUdpEvent(void*, std::int32_t, const std::uint8_t*, std::int32_t) { return 0; }

    CApiTcpSockCtrl* m_pCtrl = nullptr;
};

// The outer instance: attaches whatever starts, and learns the listening port on the server's thread.
struct Outer {
    static int OnMess(void*, std::int32_t, const std::uint8_t*, std::int32_t) { return 0; }
    // Called with the id of a plexer that has started. The server plexer is started as the proxy
    // thread and publishes its first listener's port; any other plexer is started as a stub
    // thread. m_nStarted counts both for RunServer's wait.
    static int OnStarted(void* pOuter, std::int32_t, std::int32_t nPlexerID)
    {
        auto* pSelf = static_cast<Outer*>(pOuter);
        CApiProxyInstImple* pProxy = pSelf->m_pInst->GetProxyInst();
        if (nPlexerID == kServerPlexer) {
            pProxy->OnStartProxyThread(nPlexerID);
            pSelf->m_nPort = pProxy->GetPlexer(nPlexerID)->GetListenPort(0);
        } else {
            pProxy->OnStartStubThread(nPlexerID);
        }
        ++pSelf->m_nStarted;
        return 1;
    }

    CApiMiddleInstImple* m_pInst = nullptr;
    // Atomic because a server thread writes these while RunServer polls them; a port of 0 means it
    // is not known yet.
    std::atomic<int> m_nPort{0};
    std::atomic<int> m_nStarted{0};
};

// One message in flight a connection, until every connection has made its rounds.
Result RunClients(int nPort, int nClients, int nRounds)
{
    // The one framed message every client sends; echoes are recognised by its byte count, not
    // parsed.
    std::vector<std::uint8_t> vecPacket;
    {
        std::vector<std::uint8_t> vecPayload(kPayload, 0x41);
        CApiSerial clsPacket;
        CApiSockHead::MakePacket(clsPacket, 1, 0, vecPayload.data(), kPayload, false);
        vecPacket.assign(clsPacket.GetData(), clsPacket.GetData() + clsPacket.GetSize());
    }
    const size_t nPacket = vecPacket.size();
    struct Conn {
        int fd = -1;
        int rounds = 0;
        size_t got = 0;
        Clock::time_point sentAt;
    };
    std::vector<Conn> vecConns(static_cast<size_t>(nClients));
    const int hEpoll = epoll_create1(EPOLL_CLOEXEC);
    sockaddr_in clsAddr{};
    clsAddr.sin_family = AF_INET;
    clsAddr.sin_port = htons(static_cast<std::uint16_t>(nPort));
    clsAddr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    Result clsResult;
    // All clients connect before the clock starts, and the index kept in the epoll data leads each
    // event back to its Conn.
    for (size_t i = 0; i < vecConns.size(); ++i) {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&clsAddr), sizeof clsAddr) != 0) {
            std::fprintf(stderr, "client %zu: %s\n", i, std::strerror(errno));
            return clsResult;
        }
        const int nOne = 1;
        // Keeps Nagle's algorithm from holding back a small message while earlier data is
        // unacknowledged, which would inflate the round trips.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &nOne, sizeof nOne);
        vecConns[i].fd = fd;
        epoll_event clsEvent{};
        clsEvent.events = EPOLLIN;
        clsEvent.data.u64 = i;
        epoll_ctl(hEpoll, EPOLL_CTL_ADD, fd, &clsEvent);
    }
    // Reserved so the timed loop never reallocates; 100 clients × 300 rounds is 30000 entries.
    clsResult.latenciesUs.reserve(static_cast<size_t>(nClients) * static_cast<size_t>(nRounds));
    const auto tStart = Clock::now();
    for (Conn& clsConn : vecConns) {
        clsConn.sentAt = Clock::now();
        send(clsConn.fd, vecPacket.data(), nPacket, MSG_NOSIGNAL);
    }
    int nDone = 0;
    std::vector<std::uint8_t> vecIn(65536);
    std::vector<epoll_event> vecReady(1024);
    while (nDone < nClients) {
        // A 30 s wait with nothing ready, or an error, ends the run, which is then reported
        // incomplete.
        const int nReady = epoll_wait(hEpoll, vecReady.data(), static_cast<int>(vecReady.size()), 30000);
        if (nReady <= 0) {
            std::fprintf(stderr, "clients stalled with %d of %d done\n", nDone, nClients);
            break;
        }
        for (int r = 0; r < nReady; ++r) {
            Conn& clsConn = vecConns[vecReady[r].data.u64];
            const ssize_t nRead = recv(clsConn.fd, vecIn.data(), vecIn.size(), 0);
            // One lost client ends the whole run: nDone is forced to the total, and break leaves
            // only the for loop.
            if (nRead <= 0) {
                std::fprintf(stderr, "a client lost its connection\n");
                nDone = nClients;
                break;
            }
            clsConn.got += static_cast<size_t>(nRead);
            // Bytes build up in got until a whole packet's worth has come, since a recv may return
            // part of one. Each whole packet records one latency and, unless the rounds are used
            // up, sends the next message.
            while (clsConn.got >= nPacket) {
                clsConn.got -= nPacket;
                clsResult.latenciesUs.push_back(
                    std::chrono::duration<double, std::micro>(Clock::now() - clsConn.sentAt).count());
                if (++clsConn.rounds == nRounds) {
                    ++nDone;
                    // A finished client sends nothing more, so its socket stays quiet.
                    break;
                }
                clsConn.sentAt = Clock::now();
                send(clsConn.fd, vecPacket.data(), nPacket, MSG_NOSIGNAL);
            }
        }
    }
    clsResult.seconds = std::chrono::duration<double>(Clock::now() - tStart).count();
    clsResult.complete = clsResult.latenciesUs.size() == static_cast<size_t>(nClients) * static_cast<size_t>(nRounds);
    for (Conn& clsConn : vecConns) {
        close(clsConn.fd);
    }
    close(hEpoll);
    return clsResult;
}

// nStubs 0: a socket manager on the server's own plexer; otherwise a proxy over that many stubs of nMode.
Result RunServer(int nStubs, int nMode, int nClients, int nRounds)
{
    Outer clsOuter;
    EchoServer clsServer;
    CApiMiddleInstImple clsInst(&clsOuter, &EchoServer::OnTcpEvent, &EchoServer::OnUdpEvent, &Outer::OnMess,
                                &Outer::OnStarted);
    clsOuter.m_pInst = &clsInst;
    CApiProxyInstImple* pProxy = clsInst.GetProxyInst();
    // Port 0 lets the system choose a free port; OnStarted reads it back from the running
    // listener.
    CApiTcpSetting clsListen = CApiTcpSetting::ClientDefaults();
    clsListen.m_nListenPort = 0;
    std::snprintf(clsListen.m_szIP, sizeof clsListen.m_szIP, "%s", "127.0.0.1");
    CApiTcpSetting clsStub = CApiTcpSetting::ClientDefaults();
    pProxy->AddOneProxyInst(kServerPlexer, 1);
    pProxy->AddTcpSetting(kServerPlexer, clsListen, 1);
    pProxy->AddTcpSetting(kServerPlexer, clsStub, 2);
    // One proxy table entry per stub, numbered from 100, each with the echo control id and mode
    // nMode; with nStubs 0 there are none.
    for (int nStub = 0; nStub < nStubs; ++nStub) {
        pProxy->AddProxyTable(kServerPlexer, 100 + nStub, kServerCtrl, nMode, 2);
    }
    // The fourth argument is 1 only when stubs exist; the returned control is the one OnTcpEvent
    // echoes through.
    clsServer.m_pCtrl = pProxy->AddTcpSockEvent(kServerPlexer, kServerCtrl, &clsServer, nStubs > 0 ? 1 : 0, 1);
    pProxy->StartMain();
    const auto tLimit = Clock::now() + std::chrono::seconds(10);
    // Waits up to 10 s, checking every millisecond, for the server thread and all stub threads to
    // start and for the port to be known.
    while ((clsOuter.m_nStarted < 1 + nStubs || clsOuter.m_nPort == 0) && Clock::now() < tLimit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // No port means no listener: an empty Result is returned and reported as 0 messages and
    // incomplete.
    if (clsOuter.m_nPort == 0) {
        std::fprintf(stderr, "the server did not listen\n");
        return {};
    }
    Result clsResult = RunClients(clsOuter.m_nPort, nClients, nRounds);
    clsInst.CloseAll();
    return clsResult;
}

// Takes a copy, so sorting leaves the caller's data alone. The index truncates: the 99th
// percentile of 30000 values is sorted element 0.99 × 29999 = 29699.01 → 29699. Empty input gives
// 0.
double Percentile(std::vector<double> vecValues, double dFraction)
{
    if (vecValues.empty()) {
        return 0;
    }
    std::sort(vecValues.begin(), vecValues.end());
    return vecValues[static_cast<size_t>(dFraction * static_cast<double>(vecValues.size() - 1))];
}

// Throughput is the echoes received over the run's seconds; a run of 0 seconds prints 0.
void Report(const char* pName, int nClients, const Result& clsResult)
{
    const double dMessages = static_cast<double>(clsResult.latenciesUs.size());
    std::printf("  %-26s %5d clients %9.0f messages/s   round trip median %8.1f us, 99th %8.1f us%s\n", pName, nClients,
                clsResult.seconds > 0 ? dMessages / clsResult.seconds : 0.0, Percentile(clsResult.latenciesUs, 0.5),
                Percentile(clsResult.latenciesUs, 0.99), clsResult.complete ? "" : "   (INCOMPLETE)");
    std::fflush(stdout);
}

}  // namespace

int main()
{
    ApiSetAssertHook([](const char* file, int line, const char* condition) {
        std::fprintf(stderr, "assert %s:%d %s\n", file, line, condition);
    });
    // Each client and each served connection is a descriptor of this process: a thousand of each need more than
    // the usual soft limit of 1024.
    rlimit clsLimit{};
    // The soft limit is raised to the hard one and read back, so the check below uses what was
    // actually granted.
    getrlimit(RLIMIT_NOFILE, &clsLimit);
    const rlim_t nSoft = clsLimit.rlim_cur;
    clsLimit.rlim_cur = clsLimit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &clsLimit);
    getrlimit(RLIMIT_NOFILE, &clsLimit);
    std::printf("open files: soft limit %llu raised to the hard limit %llu\n", static_cast<unsigned long long>(nSoft),
                static_cast<unsigned long long>(clsLimit.rlim_cur));
    std::printf("payload %d bytes (framed %d), one message in flight a client, clients on one epoll thread\n", kPayload,
                kPayload + CApiSockHead::enHeadSize);

    struct Load {
        int nClients;
        int nRounds;
    };
    const Load aLoads[] = {{1, 20000}, {100, 300}, {1000, 40}};
    struct Server {
        const char* pName;
        int nStubs;
        int nMode;
    };
    const Server aServers[] = {
        {"one plexer, no proxy", 0, 0},
        {"proxy + 2 stubs (mode 2)", 2, 2},
        {"proxy + 2 stubs (mode 3)", 2, 3},
    };
    for (const Load& clsLoad : aLoads) {
        // Each client and its served connection take one descriptor each, plus a margin: 1000
        // clients need a limit of 2064.
        if (clsLimit.rlim_cur < static_cast<rlim_t>(2 * clsLoad.nClients + 64)) {
            std::printf("  %d clients: skipped, the open-files limit is too low\n", clsLoad.nClients);
            continue;
        }
        for (const Server& clsServer : aServers) {
            Report(clsServer.pName, clsLoad.nClients,
                   RunServer(clsServer.nStubs, clsServer.nMode, clsLoad.nClients, clsLoad.nRounds));
        }
    }
    return 0;
}
