/*
 * End-to-end tests of proxied TCP and UDP controls whose sockets live on stub plexers, each on a
 * thread of its own. ThrProxyRig sets up a server entry and a client entry on one ThreadOuter. It
 * hooks each plexer's start to tell the proxy that the proxy or stub thread is up, and collects
 * listen ports. It also answers the server's events: it greets every accepted connection, names it
 * with a link number, and echoes every packet. Tests act on a control only inside outer.Run on the
 * proxy's own thread, then wait with ThreadWaitFor for recorded events, stub connection counts or
 * trace values. The echo test runs under four layouts that vary who listens and the stubs' mode.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Lib/common/CApiIpPort.h"
#include "Lib/common/CApiSockUni.h"
#include "Lib/socket/CApiBaseMplexer.h"
#include "Lib/socket/CApiEventRelay.h"
#include "Lib/socket/CApiLinkParam.h"
#include "Lib/socket/CApiTcpSockCtrl.h"
#include "Lib/socket/CApiUdpSockCtrl.h"
#include "Lib/thread/CApiProxyInstImple.h"
#include "Lib/thread/CApiThrStubManager.h"
#include "Lib/util/CApiString.h"
#include "tests/Lib/thread/support/ThreadTestKit.h"

namespace {

// Event kinds as the relay numbers them; ThreadCtrlClient records events under these types.
constexpr int kEvAccept = CApiEventRelay::enEventAccept;
constexpr int kEvPacket = CApiEventRelay::enEventPacket;
constexpr int kEvConnClosed = CApiEventRelay::enEventConnClosed;
constexpr int kEvConnected = CApiEventRelay::enEventConnected;

// The server: entry 1 with control 10 over stubs 101 to 103. The client: entry 2 with control 20 over stubs 201
// and 202.
constexpr std::int32_t kServer = 1;
constexpr int kServerCtrl = 10;
const std::vector<std::int32_t> kServerStubs = {101, 102, 103};
constexpr std::int32_t kClient = 2;
constexpr int kClientCtrl = 20;
const std::vector<std::int32_t> kClientStubs = {201, 202};
// What the server sends on every connection it keeps, from inside the accept.
constexpr std::int32_t kGreeting = 99;
// Setting keys: plain, and listening on 127.0.0.1 at a port of the system's choice.
constexpr std::int32_t kPlain = 1;
constexpr std::int32_t kListen = 2;

// Links and connection handles travel as 64-bit integers in events, and the round trip through
// uintptr_t gives back the same pointer value. For example, link 7 becomes (void*)7, which the
// test uses only as a key.
void* AsPtr(std::int64_t nValue)
{
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(nValue));
}

CApiTcpSetting Setting(bool bListen)
{
    CApiTcpSetting clsSetting;
    // snprintf with "%s" truncates to the field and always ends it with a null.
    std::snprintf(clsSetting.m_szMgrName, sizeof clsSetting.m_szMgrName, "%s", bListen ? "ThrListen" : "Thr");
    if (bListen) {
        // Port 0 lets the system choose; OnStarted later reads the port back with GetListenPort.
        clsSetting.m_nListenPort = 0;
        std::snprintf(clsSetting.m_szIP, sizeof clsSetting.m_szIP, "%s", "127.0.0.1");
    }
    return clsSetting;
}

int ClosedPort()
{
    const int hSock = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in clsAddr{};
    clsAddr.sin_family = AF_INET;
    clsAddr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t nLength = sizeof clsAddr;
    // The socket is bound without listen and then closed, so the port was just free with nothing
    // accepting on it; the failing-connect test relies on that.
    bind(hSock, reinterpret_cast<sockaddr*>(&clsAddr), sizeof clsAddr);
    getsockname(hSock, reinterpret_cast<sockaddr*>(&clsAddr), &nLength);
    close(hSock);
    return ntohs(clsAddr.sin_port);
}

struct Layout {
    const char* pName;
    // Who listens for the server: its proxy, which hands each connection to the next stub, or every stub on a
    // port of its own.
    bool bProxyListens;
    // Of every server-table entry: 2 runs a socket manager, 3 gathers the packets of a burst.
    int nMode;
};

// A server and a client on one main instance, each a proxied control over stubs on threads of their own.
class ThrProxyRig {
public:
    // Order matters: an entry's settings come before the table rows and the control that name them
    // by key. Every hook is in place before StartMain, since start callbacks and accepts can
    // arrive as soon as the threads run. When the proxy listens, the control gets the listening
    // setting and the stubs the plain one; otherwise the reverse, so each server stub listens on a
    // port of its own.
    explicit ThrProxyRig(const Layout& clsLayout, std::int32_t nSkipStub = -1) : m_nSkipStub(nSkipStub)
    {
        CApiProxyInstImple& proxy = outer.Proxy();
        proxy.AddOneProxyInst(kServer, 1);
        proxy.AddTcpSetting(kServer, Setting(false), kPlain);
        proxy.AddTcpSetting(kServer, Setting(true), kListen);
        for (const std::int32_t nStub : kServerStubs) {
            proxy.AddProxyTable(kServer, nStub, kServerCtrl, clsLayout.nMode,
                                clsLayout.bProxyListens ? kPlain : kListen);
        }
        pServer = proxy.AddTcpSockEvent(kServer, kServerCtrl, &server, 1, clsLayout.bProxyListens ? kListen : kPlain);
        proxy.AddOneProxyInst(kClient, 1);
        proxy.AddTcpSetting(kClient, Setting(false), kPlain);
        for (const std::int32_t nStub : kClientStubs) {
            proxy.AddProxyTable(kClient, nStub, kClientCtrl, clsLayout.nMode, kPlain);
        }
        pClient = proxy.AddTcpSockEvent(kClient, kClientCtrl, &client, 1, kPlain);

        outer.fnStarted = [this](std::int32_t nPlexerID) { OnStarted(nPlexerID); };
        server.SetHook([this](const ThreadEvent& clsEvent) { return OnServerEvent(clsEvent); });
        EXPECT_EQ(proxy.StartMain(), 1);
        // Two proxies plus 3 server and 2 client stubs make 7 plexers.
        const int nPlexers = 2 + static_cast<int>(kServerStubs.size() + kClientStubs.size());
        EXPECT_TRUE(ThreadWaitFor([&] { return outer.StartedCount() == nPlexers; }));
    }

    // The ports clients connect to, one after the other.
    int PortFor(int nIndex) const
    {
        std::lock_guard lock(m_mtx);
        // Cycles over the ports. There is one port when the proxy listens, so every index maps to
        // it; there are three when the stubs listen, so index 4 maps to the second recorded. Ports
        // are kept in start order, not stub order, and at least one must have been recorded.
        return m_vecPorts[static_cast<size_t>(nIndex) % m_vecPorts.size()];
    }

    // Open connections of a stub, counted on its own thread.
    int StubConns(std::int32_t nStub)
    {
        // The count stays -1 when the id has no stub manager.
        int nCount = -1;
        outer.Run(nStub, [&] {
            if (CApiThrStubManager* pStub = outer.Proxy().GetTcpStub(nStub)) {
                nCount = pStub->GetConnCount();
            }
        });
        return nCount;
    }

    // A value of a plexer's trace (its controls' included), taken on its own thread.
    long TraceValue(std::int32_t nPlexerID, const std::string& strName)
    {
        std::string strTrace;
        outer.Run(nPlexerID, [&] {
            CApiString strText;
            outer.Proxy().GetPlexer(nPlexerID)->Trace(&strText);
            strTrace = strText.GetData();
        });
        // Only the first match counts; stol reads the digits after "name = ", so
        // "m_bAllStubStarted = 0" gives 0.
        const size_t nAt = strTrace.find(strName + " = ");
        return nAt == std::string::npos ? -1 : std::stol(strTrace.substr(nAt + strName.size() + 3));
    }

    // The server's handle of one of its links.
    void* ServerConn(std::int64_t nLink) const
    {
        std::lock_guard lock(m_mtx);
        const auto it = m_mapServerConns.find(nLink);
        // Returns nullptr for a link the server never kept.
        return it != m_mapServerConns.end() ? it->second : nullptr;
    }

    // The server's links, in the order it kept them.
    std::vector<std::int64_t> ServerLinks() const
    {
        std::lock_guard lock(m_mtx);
        // The map orders by key, and keys grow with each accept (0x5000, 0x5001, ...), so key
        // order is the order kept.
        std::vector<std::int64_t> vecLinks;
        for (const auto& [nLink, hConn] : m_mapServerConns) {
            vecLinks.push_back(nLink);
        }
        return vecLinks;
    }

private:
    // A stub whose start is not reported to the proxy; -1 reports every stub.
    const std::int32_t m_nSkipStub;
    // Guards the ports and links: start hooks and server events fill them on plexer threads while
    // the test thread reads them.
    mutable std::mutex m_mtx;
    std::vector<int> m_vecPorts;
    std::map<std::int64_t, void*> m_mapServerConns;

public:
    // The server's answer to an accept: a new link, or 0 to refuse.
    std::atomic<bool> bRefuse{false};
    ThreadAsserts asserts;
    ThreadCtrlClient server;
    ThreadCtrlClient client;
    CApiTcpSockCtrl* pServer = nullptr;
    CApiTcpSockCtrl* pClient = nullptr;
    // Last: its plexers stop before anything their callbacks use goes.
    ThreadOuter outer;

private:
    void OnStarted(std::int32_t nPlexerID)
    {
        // Proxy ids get OnStartProxyThread, and every other id is a stub that gets
        // OnStartStubThread. The skipped stub is the exception, so its proxy keeps waiting for it.
        CApiProxyInstImple& proxy = outer.Proxy();
        if (nPlexerID == kServer || nPlexerID == kClient) {
            EXPECT_EQ(proxy.OnStartProxyThread(nPlexerID), 1);
        } else if (nPlexerID != m_nSkipStub) {
            EXPECT_EQ(proxy.OnStartStubThread(nPlexerID), 1);
        }
        // On the listener's own thread, where its slots live.
        if (const int nPort = proxy.GetPlexer(nPlexerID)->GetListenPort(0)) {
            // Several plexers can start at once on their own threads, hence the lock.
            std::lock_guard lock(m_mtx);
            m_vecPorts.push_back(nPort);
        }
    }

    std::int64_t OnServerEvent(const ThreadEvent& clsEvent)
    {
        // Accept events carry the connection handle; the link returned here is what later packet
        // and close events carry.
        if (clsEvent.nType == kEvAccept) {
            if (bRefuse) {
                return 0;
            }
            // Sent before the server has even named its link: it waits until the connection is ready.
            const std::vector<std::uint8_t> vecGreeting = ThreadPacket(0, kGreeting, 8);
            EXPECT_TRUE(pServer->SendOne(AsPtr(clsEvent.nHandle), vecGreeting.data(),
                                         static_cast<int>(vecGreeting.size()), false));
            std::lock_guard lock(m_mtx);
            // Links are counted from the map's size, so the first kept is 0x5000 and the next
            // 0x5001.
            const std::int64_t nLink = 0x5000 + static_cast<std::int64_t>(m_mapServerConns.size());
            m_mapServerConns[nLink] = AsPtr(clsEvent.nHandle);
            return nLink;
        }
        // A packet's nHandle is the link named at accept, so ServerConn turns it back into the
        // connection.
        if (clsEvent.nType == kEvPacket) {
            // The echo, from the server's own thread.
            EXPECT_TRUE(pServer->SendOne(ServerConn(clsEvent.nHandle), clsEvent.vecData.data(),
                                         static_cast<int>(clsEvent.vecData.size()), false));
        }
        return 0;
    }
};

class ThrProxyEchoTest : public ::testing::TestWithParam<Layout> {};

// Every connection sends its packets as soon as it is asked for, long before it is connected, and the server greets
// every connection as it accepts it; everything must arrive, in order, through stubs on five threads.
TEST_P(ThrProxyEchoTest, ServesManyClientsAtOnceWithSendsQueuedBeforeTheConnectionIsUp)
{
    // Runs 48 links, each sending 5 packets of 10, 300, 70000, 0 and 1000 bytes. With the greeting
    // each link gets 6 packets back, 288 in all.
    constexpr int kClients = 48;
    const std::vector<int> vecSizes = {10, 300, 70000, 0, 1000};
    const int kPackets = static_cast<int>(vecSizes.size());
    // Declared first: the client's hook uses them until the rig has stopped.
    std::mutex mtxSeen;
    // Keyed by link: the sequence numbers as that link's client saw them.
    std::map<std::int64_t, std::vector<std::int32_t>> mapSeen;
    std::atomic<int> nSeen{0};
    ThrProxyRig rig(GetParam());
    rig.client.SetHook([&](const ThreadEvent& clsEvent) -> std::int64_t {
        std::int32_t nLink = 0;
        std::int32_t nSeq = 0;
        // Counts only packets that read as framed and belong to the link, or the greeting, which
        // carries link 0 and seq kGreeting.
        if (clsEvent.nType == kEvPacket && ThreadReadPacket(clsEvent.vecData, nLink, nSeq) &&
            (nLink == clsEvent.nHandle || (nLink == 0 && nSeq == kGreeting))) {
            std::lock_guard lock(mtxSeen);
            mapSeen[clsEvent.nHandle].push_back(nSeq);
            ++nSeen;
        }
        return 0;
    });
    std::vector<void*> vecConns(kClients, nullptr);
    // Every connect and send happens in one call on the client proxy's thread, so each send is
    // queued while its connection is still being made.
    ASSERT_TRUE(rig.outer.Run(kClient, [&] {
        for (int nIndex = 0; nIndex < kClients; ++nIndex) {
            // Links start at 1, so none clashes with the greeting's link 0.
            const std::int32_t nLink = nIndex + 1;
            vecConns[nIndex] = rig.pClient->Connect(AsPtr(nLink), "127.0.0.1", rig.PortFor(nIndex), CApiLinkParam(0));
            for (int nSeq = 0; nSeq < kPackets; ++nSeq) {
                const std::vector<std::uint8_t> vecPacket = ThreadPacket(nLink, nSeq, vecSizes[nSeq]);
                EXPECT_TRUE(rig.pClient->SendOne(vecConns[nIndex], vecPacket.data(), static_cast<int>(vecPacket.size()),
                                                 false));
            }
        }
    }));
    for (void* hConn : vecConns) {
        ASSERT_NE(hConn, nullptr);
    }
    ASSERT_TRUE(ThreadWaitFor([&] { return nSeen == kClients * (kPackets + 1); }));
    EXPECT_EQ(rig.client.Count(kEvPacket), kClients * (kPackets + 1)) << "every packet came intact";

    // The greeting comes first because the server sends it inside the accept; the echoes follow in
    // the order sent.
    const std::vector<std::int32_t> vecInOrder = {kGreeting, 0, 1, 2, 3, 4};
    for (std::int32_t nLink = 1; nLink <= kClients; ++nLink) {
        std::lock_guard lock(mtxSeen);
        EXPECT_EQ(mapSeen[nLink], vecInOrder) << "link " << nLink;
        const std::vector<int> vecTypes = rig.client.TypesOf(nLink);
        ASSERT_FALSE(vecTypes.empty());
        EXPECT_EQ(vecTypes.front(), kEvConnected) << "connected before the first packet";
    }
    EXPECT_EQ(rig.client.Count(kEvConnected), kClients);
    EXPECT_EQ(rig.server.Count(kEvAccept), kClients);
    // Each control's callbacks came only on its proxy's thread, never on a stub's.
    EXPECT_EQ(rig.client.Threads(), std::vector<std::thread::id>{rig.outer.StartedThread(kClient)});
    EXPECT_EQ(rig.server.Threads(), std::vector<std::thread::id>{rig.outer.StartedThread(kServer)});
    // Spread evenly: the client's connects, and the server's connections, in turn over the stubs.
    for (const std::int32_t nStub : kServerStubs) {
        // Expects 48 over 3 server stubs, which is 16 each, and over 2 client stubs, which is 24
        // each.
        EXPECT_EQ(rig.StubConns(nStub), kClients / static_cast<int>(kServerStubs.size())) << "stub " << nStub;
    }
    for (const std::int32_t nStub : kClientStubs) {
        EXPECT_EQ(rig.StubConns(nStub), kClients / static_cast<int>(kClientStubs.size())) << "stub " << nStub;
    }

    // Closing also happens on the client proxy's thread.
    ASSERT_TRUE(rig.outer.Run(kClient, [&] {
        for (void* hConn : vecConns) {
            EXPECT_EQ(rig.pClient->CloseSock(hConn), 1);
            EXPECT_FALSE(rig.pClient->SendOne(hConn, "x", 1, false)) << "closed";
        }
    }));
    EXPECT_EQ(rig.client.Count(kEvConnClosed), kClients) << "reported as each close was asked for";
    // The server hears of each end only after the stubs carry it across.
    ASSERT_TRUE(ThreadWaitFor([&] { return rig.server.Count(kEvConnClosed) == kClients; }));
    for (const std::vector<std::int32_t>* pStubs : {&kServerStubs, &kClientStubs}) {
        for (const std::int32_t nStub : *pStubs) {
            EXPECT_TRUE(ThreadWaitFor([&] { return rig.StubConns(nStub) == 0; })) << "stub " << nStub;
        }
    }
    // Recounted after every stub drained, so a late second close would show.
    EXPECT_EQ(rig.client.Count(kEvConnClosed), kClients) << "once each";
    EXPECT_TRUE(rig.asserts.All().empty());
}

// Each layout runs the test once; pName becomes the suffix of the test's name, e.g.
// .../StubsListen.
INSTANTIATE_TEST_SUITE_P(Layouts, ThrProxyEchoTest,
                         ::testing::Values(Layout{"ProxyListensStubsRead", true, 2},
                                           Layout{"ProxyListensStubsGather", true, 3}, Layout{"StubsListen", false, 2},
                                           Layout{"StubsListenAndGather", false, 3}),
                         [](const ::testing::TestParamInfo<Layout>& info) { return std::string(info.param.pName); });

TEST(ThrProxyManager, AClientThatClosesBeforeItsStubIsKnownHasTheStubsConnectionClosed)
{
    ThrProxyRig rig(Layout{"", true, 2});
    void* hConn = nullptr;
    // Connect, send and close happen in one call, so the client proxy closes before any stub has
    // answered for the connection.
    ASSERT_TRUE(rig.outer.Run(kClient, [&] {
        hConn = rig.pClient->Connect(AsPtr(7), "127.0.0.1", rig.PortFor(0), CApiLinkParam(0));
        const std::vector<std::uint8_t> vecPacket = ThreadPacket(7, 0, 20);
        EXPECT_TRUE(rig.pClient->SendOne(hConn, vecPacket.data(), static_cast<int>(vecPacket.size()), false));
        EXPECT_EQ(rig.pClient->CloseSock(hConn), 1);
        EXPECT_EQ(rig.client.Count(kEvConnClosed, 7), 1) << "reported within the close";
    }));
    ASSERT_NE(hConn, nullptr);
    // The stub's answer finds the connection gone and the stub is told to close what it opened.
    EXPECT_TRUE(ThreadWaitFor([&] { return rig.TraceValue(kClient, "m_pPeerCloseList") == 0; }));
    EXPECT_TRUE(
        ThreadWaitFor([&] { return rig.server.Count(kEvAccept) == 1 && rig.server.Count(kEvConnClosed) == 1; }));
    // Both client stubs are back to no connections.
    for (const std::int32_t nStub : kClientStubs) {
        EXPECT_EQ(rig.StubConns(nStub), 0);
    }
    EXPECT_EQ(rig.client.TypesOf(7), std::vector<int>{kEvConnClosed}) << "never connected, closed once";
    EXPECT_EQ(rig.server.Count(kEvPacket), 0) << "what was queued went with the connection";
    EXPECT_TRUE(rig.asserts.All().empty());
}

// The server sends one packet to every connection at once and then shuts each down after what waits; a client
// shuts its connection down before it is even connected, after the packet it queued.
TEST(ThrProxyManager, SendsToManyConnectionsAtOnceAndShutsDownAfterWhatWaits)
{
    ThrProxyRig rig(Layout{"", true, 2});
    constexpr int kClients = 4;
    ASSERT_TRUE(rig.outer.Run(kClient, [&] {
        for (std::int32_t nLink = 1; nLink <= kClients; ++nLink) {
            EXPECT_NE(rig.pClient->Connect(AsPtr(nLink), "127.0.0.1", rig.PortFor(0), CApiLinkParam(0)), nullptr);
        }
    }));
    // Each accept greets, so 4 packets mean all four connections are up.
    ASSERT_TRUE(ThreadWaitFor([&] { return rig.client.Count(kEvPacket) == kClients; })) << "the greetings";
    const std::vector<std::uint8_t> vecNews = ThreadPacket(0, 77, 4000);
    // On the server's thread, one SendMany goes to all four connections and answers how many took
    // it; a shutdown of each follows, after the data queued.
    ASSERT_TRUE(rig.outer.Run(kServer, [&] {
        std::vector<void*> vecConns;
        for (const std::int64_t nLink : rig.ServerLinks()) {
            vecConns.push_back(rig.ServerConn(nLink));
        }
        EXPECT_EQ(rig.pServer->SendMany(vecConns.data(), static_cast<int>(vecConns.size()), vecNews.data(),
                                        static_cast<int>(vecNews.size()), false),
                  kClients);
        for (void* hConn : vecConns) {
            EXPECT_EQ(rig.pServer->Shutdown(hConn), 1);
        }
    }));
    for (std::int32_t nLink = 1; nLink <= kClients; ++nLink) {
        EXPECT_TRUE(ThreadWaitFor([&] { return rig.client.Count(kEvConnClosed, nLink) == 1; })) << nLink;
        // Expects, per link, connected, the greeting, the news, then the close.
        EXPECT_EQ(rig.client.TypesOf(nLink), (std::vector<int>{kEvConnected, kEvPacket, kEvPacket, kEvConnClosed}));
        const std::vector<ThreadEvent> vecPackets = rig.client.OfType(kEvPacket);
        EXPECT_EQ(std::count_if(vecPackets.begin(), vecPackets.end(),
                                [&](const ThreadEvent& clsEvent) {
                                    return clsEvent.nHandle == nLink && clsEvent.vecData == vecNews;
                                }),
                  1);
    }

    // Link 50 queues a packet, then is shut down before the connection exists; the packet must
    // still go out first.
    const std::vector<std::uint8_t> vecLast = ThreadPacket(50, 0, 100);
    ASSERT_TRUE(rig.outer.Run(kClient, [&] {
        void* hConn = rig.pClient->Connect(AsPtr(50), "127.0.0.1", rig.PortFor(0), CApiLinkParam(0));
        EXPECT_TRUE(rig.pClient->SendOne(hConn, vecLast.data(), static_cast<int>(vecLast.size()), false));
        EXPECT_EQ(rig.pClient->Shutdown(hConn), 1);
        EXPECT_FALSE(rig.pClient->SendOne(hConn, vecLast.data(), static_cast<int>(vecLast.size()), false))
            << "nothing after the shutdown";
    }));
    ASSERT_TRUE(ThreadWaitFor([&] { return rig.server.Count(kEvConnClosed) == kClients + 1; }));
    // Keys grow with each accept, so the last in map order is link 50's connection, 0x5004.
    const std::int64_t nLast = rig.ServerLinks().back();
    // Accept events carry the connection handle rather than the link, so the link's own events are
    // only the packet and the close.
    EXPECT_EQ(rig.server.TypesOf(nLast), (std::vector<int>{kEvPacket, kEvConnClosed}));
    EXPECT_EQ(rig.server.OfType(kEvPacket).back().vecData, vecLast);
    EXPECT_TRUE(ThreadWaitFor([&] { return rig.client.Count(kEvConnClosed, 50) == 1; }));
    EXPECT_TRUE(rig.asserts.All().empty());
}

// A connection that cannot be had ends with its close event alone, whether the stub fails at once or later.
TEST(ThrProxyManager, AConnectThatFailsEndsWithTheCloseEventOnly)
{
    ThrProxyRig rig(Layout{"", true, 2});
    const int nClosed = ClosedPort();
    struct Case {
        std::int64_t nLink;
        const char* pIp;
        int nPort;
    };
    // Uses a port just released, an address with a part above 255, and a port above 65535. Each
    // Connect still gives a handle, and each link must end with a close event only.
    const std::vector<Case> vecCases = {{1, "127.0.0.1", nClosed}, {2, "256.1.1.1", 80}, {3, "127.0.0.1", 70000}};
    ASSERT_TRUE(rig.outer.Run(kClient, [&] {
        for (const Case& clsCase : vecCases) {
            EXPECT_NE(rig.pClient->Connect(AsPtr(clsCase.nLink), clsCase.pIp, clsCase.nPort, CApiLinkParam(0)),
                      nullptr);
        }
    }));
    for (const Case& clsCase : vecCases) {
        EXPECT_TRUE(ThreadWaitFor([&] { return rig.client.Count(kEvConnClosed, clsCase.nLink) == 1; })) << clsCase.pIp;
        EXPECT_EQ(rig.client.TypesOf(clsCase.nLink), std::vector<int>{kEvConnClosed}) << clsCase.pIp;
    }
    // No connection is left waiting on the peer-close list.
    EXPECT_EQ(rig.TraceValue(kClient, "m_pPeerCloseList"), 0);
}

// A connection the server refuses is closed by the side that accepted it, and the client hears it end.
TEST(ThrProxyManager, AnAcceptTheServerRefusesIsClosedWhereverItWasTaken)
{
    // Runs once with the proxy taking connections and once with the stubs, each with a fresh rig
    // destroyed at the end of its pass.
    for (const bool bProxyListens : {true, false}) {
        ThrProxyRig rig(Layout{"", bProxyListens, 2});
        rig.bRefuse = true;
        ASSERT_TRUE(rig.outer.Run(kClient, [&] {
            EXPECT_NE(rig.pClient->Connect(AsPtr(9), "127.0.0.1", rig.PortFor(0), CApiLinkParam(0)), nullptr);
        }));
        EXPECT_TRUE(ThreadWaitFor([&] { return rig.client.Count(kEvConnClosed, 9) == 1; })) << bProxyListens;
        EXPECT_EQ(rig.server.Count(kEvAccept), 1);
        EXPECT_EQ(rig.server.Count(kEvConnClosed), 0) << "a refused connection has no close event";
        // The connection is closed by whoever accepted it, so every server stub ends at 0.
        for (const std::int32_t nStub : kServerStubs) {
            EXPECT_TRUE(ThreadWaitFor([&] { return rig.StubConns(nStub) == 0; }));
        }
        EXPECT_TRUE(rig.asserts.All().empty());
    }
}

TEST(ThrProxyManager, RefusesToConnectUntilEveryStubHasStarted)
{
    // Client stub 202 runs as a plexer, but its start is never reported to the client proxy.
    ThrProxyRig rig(Layout{"", true, 2}, kClientStubs.back());
    ASSERT_TRUE(rig.outer.Run(kClient, [&] {
        // Connect answers nullptr while any stub is unreported.
        EXPECT_EQ(rig.pClient->Connect(AsPtr(1), "127.0.0.1", rig.PortFor(0), CApiLinkParam(0)), nullptr);
    }));
    EXPECT_EQ(rig.TraceValue(kClient, "m_bAllStubStarted"), 0);
    // Reported late, on the stub's own thread as OnStarted would do.
    ASSERT_TRUE(rig.outer.Run(kClientStubs.back(),
                              [&] { EXPECT_EQ(rig.outer.Proxy().OnStartStubThread(kClientStubs.back()), 1); }));
    ASSERT_TRUE(rig.outer.Run(kClient, [&] {
        EXPECT_NE(rig.pClient->Connect(AsPtr(1), "127.0.0.1", rig.PortFor(0), CApiLinkParam(0)), nullptr);
    }));
    EXPECT_TRUE(ThreadWaitFor([&] { return rig.client.Count(kEvConnected, 1) == 1; }));
}

// A UDP control whose socket a stub runs: datagrams both ways, and the stub's reports.
TEST(UdpThrProxy, CarriesDatagramsBothWaysThroughItsStub)
{
    // Declared in this order so that outer is destroyed first and its plexers stop before udp and
    // asserts go.
    ThreadAsserts asserts;
    ThreadCtrlClient udp;
    ThreadOuter outer;
    CApiProxyInstImple& proxy = outer.Proxy();
    proxy.AddOneProxyInst(3, 1);
    CApiUdpSetting clsSetting;
    // Entry 3 runs control 30 over stub 301; this field is set so the wait below has a socket to
    // find.
    clsSetting.m_bInitialSocketMake = 1;
    proxy.AddUdpSetting(3, clsSetting, kPlain);
    proxy.AddProxyTable(3, 301, 30, 2, kPlain);
    CApiUdpSockCtrl* pUdp = proxy.AddUdpSockEvent(3, 30, &udp, 1, kPlain, 0);
    ASSERT_NE(pUdp, nullptr);
    outer.fnStarted = [&](std::int32_t nPlexerID) {
        EXPECT_EQ(nPlexerID == 3 ? proxy.OnStartProxyThread(3) : proxy.OnStartStubThread(nPlexerID), 1);
    };
    ASSERT_EQ(proxy.StartMain(), 1);
    CApiSockUni clsStub;
    // Polled on the proxy's thread until the control is alive and yields one stub socket.
    ASSERT_TRUE(ThreadWaitFor([&] {
        bool bOne = false;
        outer.Run(3, [&] { bOne = pUdp->IsAliveSock() && pUdp->GetOneStubHandle(clsStub); });
        return bOne;
    }));
    sockaddr_in clsStubAddr{};
    socklen_t nLength = sizeof clsStubAddr;
    ASSERT_EQ(getsockname(clsStub.m_hSock, reinterpret_cast<sockaddr*>(&clsStubAddr), &nLength), 0);

    const int hPeer = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in clsPeerAddr{};
    clsPeerAddr.sin_family = AF_INET;
    clsPeerAddr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    nLength = sizeof clsPeerAddr;
    // Port 0 gives the peer a free loopback port, read back for the checks below.
    ASSERT_EQ(bind(hPeer, reinterpret_cast<sockaddr*>(&clsPeerAddr), sizeof clsPeerAddr), 0);
    ASSERT_EQ(getsockname(hPeer, reinterpret_cast<sockaddr*>(&clsPeerAddr), &nLength), 0);
    // Loopback replaces whatever address the stub's socket reports; only its port is kept.
    clsStubAddr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(sendto(hPeer, "ping", 4, 0, reinterpret_cast<sockaddr*>(&clsStubAddr), sizeof clsStubAddr), 4);
    ASSERT_TRUE(ThreadWaitFor([&] { return udp.Count(CApiEventRelay::enEventDatagram) == 1; }));
    const ThreadEvent clsIn = udp.OfType(CApiEventRelay::enEventDatagram).front();
    EXPECT_EQ(std::string(clsIn.vecData.begin(), clsIn.vecData.end()), "ping");
    // The datagram event's port is the sender's, and its handle is the stub's socket.
    EXPECT_EQ(clsIn.nPort, ntohs(clsPeerAddr.sin_port));
    EXPECT_EQ(clsIn.nHandle, clsStub.m_hSock);
    EXPECT_EQ(clsIn.idThread, outer.StartedThread(3)) << "on the proxy's thread";

    ASSERT_TRUE(outer.Run(
        3, [&] { EXPECT_EQ(pUdp->SendOne(CApiIpPort("127.0.0.1", ntohs(clsPeerAddr.sin_port)), "pong", 4), 4); }));
    pollfd clsPoll{hPeer, POLLIN, 0};
    ASSERT_EQ(poll(&clsPoll, 1, 10000), 1);
    // The buffer is zeroed and 8 bytes long, so the 4 bytes received end as a C string.
    char achAnswer[8] = {};
    EXPECT_EQ(recv(hPeer, achAnswer, sizeof achAnswer, 0), 4);
    EXPECT_EQ(std::string(achAnswer), "pong");

    // SetClose answers 1 at once; the socket goes away later, hence the wait.
    ASSERT_TRUE(outer.Run(3, [&] { EXPECT_EQ(pUdp->SetClose(), 1); }));
    EXPECT_TRUE(ThreadWaitFor([&] {
        bool bAlive = true;
        outer.Run(3, [&] { bAlive = pUdp->IsAliveSock(); });
        return !bAlive;
    }));
    close(hPeer);
    EXPECT_TRUE(asserts.All().empty());
}

}  // namespace
