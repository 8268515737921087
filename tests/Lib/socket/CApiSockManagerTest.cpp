/*
 * Drives CApiSockManager end to end over real loopback sockets. A ManagerRig supplies the plexer,
 * a tick the tests move and a pump. A ManagerClient records each event the manager relays, and the
 * test plays the peer through plain descriptors. Tests attach a manager with a setting given
 * directly or taken from a registry, then connect, accept and carry framed packets. They also
 * check closes from inside events, ping and idle rounds, connect timeouts, shutdown, reused socket
 * numbers, plexer shutdown, handles the manager never gave out and framing faults. Counts and
 * order are read from the client's log after RunUntil or Advance has pumped the plexer.
 */
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Lib/common/CApiSockHead.h"
#include "Lib/common/CApiSockUni.h"
#include "Lib/common/CApiTcpSetting.h"
#include "Lib/socket/CApiLinkParam.h"
#include "Lib/socket/CApiSettingRegistry.h"
#include "Lib/socket/CApiSockManager.h"
#include "Lib/socket/CApiUdpSetting.h"
#include "Lib/util/ApiZip.h"
#include "Lib/util/CApiString.h"
#include "tests/Lib/socket/support/BaseSockSupport.h"
#include "tests/Lib/socket/support/ManagerTestKit.h"
#include "tests/Lib/util/AssertCapture.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The fixture attaches every manager under this control id, and OneSettingRegistry answers only
// for it.
constexpr int kCtrl = 5;
// Link values handed to Connect or AttachConnected. Events of that connection report them back as
// nHandle, which lets tests tell two connections of one manager apart.
constexpr std::int64_t kLink = 0xC1;
constexpr std::int64_t kOtherLink = 0xC2;
constexpr std::int64_t kServerLink = 0x5E1;

constexpr int kEvClosed = CApiEventRelay::enEventClosed;
constexpr int kEvAccept = CApiEventRelay::enEventAccept;
constexpr int kEvPacket = CApiEventRelay::enEventPacket;
constexpr int kEvConnClosed = CApiEventRelay::enEventConnClosed;
constexpr int kEvConnected = CApiEventRelay::enEventConnected;

void* AsPtr(std::int64_t nValue)
{
    // Carries an integer link id as the opaque pointer the manager takes. Tests then compare an
    // event's nHandle with the same integer.
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(nValue));
}

Bytes Filled(size_t nSize, std::uint8_t bySeed)
{
    Bytes vecBytes(nSize);
    for (size_t i = 0; i < nSize; ++i) {
        // The pattern depends on position, and i / 251 shifts it every 251 bytes. A shifted,
        // dropped or reordered byte therefore rarely compares equal.
        vecBytes[i] = static_cast<std::uint8_t>(bySeed + i * 13 + i / 251);
    }
    return vecBytes;
}

Bytes Concat(const Bytes& vecFirst, const Bytes& vecSecond)
{
    Bytes vecAll = vecFirst;
    vecAll.insert(vecAll.end(), vecSecond.begin(), vecSecond.end());
    return vecAll;
}

// Rounds over every connection at each timer, so that time alone decides what a round does.
CApiTcpSetting Setting(const char* pName, bool bListen = false)
{
    CApiTcpSetting clsSetting;
    clsSetting.m_nTimerUnit = 1;
    std::snprintf(clsSetting.m_szMgrName, sizeof clsSetting.m_szMgrName, "%s", pName);
    if (bListen) {
        // Port 0 lets the system pick a free port. ListenPortOf reads the chosen one back from the
        // plexer, so tests never collide on a fixed port.
        clsSetting.m_nListenPort = 0;
        std::snprintf(clsSetting.m_szIP, sizeof clsSetting.m_szIP, "%s", "127.0.0.1");
    }
    return clsSetting;
}

int ListenPortOf(CApiBaseMplexer& clsPlexer)
{
    // Returns the first listen slot with a nonzero port, or 0 when no slot listens. The tests that
    // call it attach a single listening manager, so that slot is the one they want.
    for (int nSlot = 0; nSlot < CApiBaseMplexer::enListenCount; ++nSlot) {
        if (const int nPort = clsPlexer.GetListenPort(nSlot)) {
            return nPort;
        }
    }
    return 0;
}

bool PeerQuiet(int hFd)
{
    pollfd clsPoll{hFd, POLLIN, 0};
    // A zero timeout makes poll return at once. Besides POLLIN, poll always reports POLLHUP and
    // POLLERR, so 0 means the peer has neither data nor an end of stream waiting.
    return poll(&clsPoll, 1, 0) == 0;
}

class CApiSockManagerTest : public ::testing::Test {
protected:
    // ASSERT_TRUE in a void helper returns only from the helper. A failed Attach still lets the
    // test body run, and its later expectations then fail.
    void Attach(const CApiTcpSetting& clsSetting) { ASSERT_TRUE(manager.Attach(kCtrl, &rig.plexer, -1, &clsSetting)); }

    // Connects the manager to a listener of the test and waits for the connected event; peer gets the test's end.
    void* ConnectToPeer(BaseFd& peer, std::int64_t nLink = kLink, std::int32_t nRawMode = 0)
    {
        int nPort = 0;
        const BaseFd listener = BaseListen(4, nPort);
        // nPort is the port BaseListen filled in. The raw mode goes through CApiLinkParam, which
        // is how PingRounds makes a raw connection.
        void* hConn = manager.Connect(AsPtr(nLink), "127.0.0.1", nPort, CApiLinkParam(nRawMode));
        EXPECT_NE(hConn, nullptr);
        peer = BaseAcceptWithin(listener.Get(), 5000);
        EXPECT_GE(peer.Get(), 0);
        // The connected event comes only while the plexer is pumped, so RunUntil keeps pumping
        // until exactly one connected event for nLink is logged.
        EXPECT_TRUE(rig.RunUntil([&] { return client.Count(kEvConnected, nLink) == 1; }));
        return hConn;
    }

    ManagerRig rig;
    ManagerClient client;
    // Declared after client, so it is built after the client it takes callbacks from and destroyed
    // before it.
    CApiSockManager manager{client.Tcp()};
};

// Stands in for the main instance's registry of settings: one TCP setting, for control 5 of plexer 1 under id 3.
class OneSettingRegistry : public CApiSettingRegistry {
public:
    bool TakeTcpSetting(int nSettingId, std::uint32_t uPlexerId, int nCtrlId, CApiTcpSetting& clsSetting) override
    {
        // m_bStarted lets the setting be taken only once. A second request for id 3 fails like any
        // unregistered id.
        if (nSettingId != 3 || uPlexerId != 1 || nCtrlId != kCtrl || m_bStarted) {
            return false;
        }
        m_bStarted = true;
        clsSetting = Setting("FromRegistry");
        return true;
    }
    bool TakeUdpSetting(int, std::uint32_t, int, CApiUdpSetting&) override { return false; }

    bool m_bStarted = false;
};

TEST_F(CApiSockManagerTest, AttachesWithASettingFromTheCallerOrTheRegistryAndAListenerThatOpens)
{
    {
        // While asserts lives, the manager's failed checks are recorded by condition text. Without
        // a registry, setting id 3 cannot be looked up and Attach refuses.
        AssertCapture asserts;
        EXPECT_FALSE(manager.Attach(kCtrl, &rig.plexer, 3, nullptr));
        EXPECT_TRUE(asserts.Saw("m_pRegistry != NULL"));
    }
    int nTaken = 0;
    // holder keeps the port bound, so the manager's own listen on nTaken fails and Attach returns
    // false.
    const BaseFd holder = BaseListen(1, nTaken);
    CApiTcpSetting clsListen = Setting("Busy", true);
    clsListen.m_nListenPort = nTaken;
    EXPECT_FALSE(manager.Attach(kCtrl, &rig.plexer, -1, &clsListen));

    OneSettingRegistry registry;
    ManagerClient registryClient;
    CApiSockManager fromRegistry(registryClient.Tcp(), &registry);
    EXPECT_FALSE(fromRegistry.Attach(kCtrl, &rig.plexer, 4, nullptr)) << "nothing registered under 4";
    // Under the same control id: the manager whose listener failed has left the plexer again.
    ASSERT_TRUE(fromRegistry.Attach(kCtrl, &rig.plexer, 3, nullptr));
    EXPECT_TRUE(registry.m_bStarted);
    // The trace shows the registry-built manager holding control kCtrl, which the failed Attach
    // above must have given back.
    EXPECT_EQ(rig.TraceValue("m_nSockMgrID", "BEGIN CApiSockManager"), kCtrl);
}

TEST_F(CApiSockManagerTest, ConnectsAcceptsAndCarriesPacketsBothWays)
{
    ManagerClient serverClient;
    CApiSockManager server(serverClient.Tcp());
    const CApiTcpSetting clsListen = Setting("Srv", true);
    ASSERT_TRUE(server.Attach(6, &rig.plexer, -1, &clsListen));
    Attach(Setting("Cli"));
    void* hAccepted = nullptr;
    serverClient.fnAnswer = [&](const ManagerEvent& clsEvent) -> std::int64_t {
        if (clsEvent.nType != kEvAccept) {
            return 0;
        }
        hAccepted = AsPtr(clsEvent.nHandle);
        return kServerLink;
    };

    // The server is the only listener on the plexer, so ListenPortOf finds its port.
    void* hConn = manager.Connect(AsPtr(kLink), "127.0.0.1", ListenPortOf(rig.plexer), CApiLinkParam());
    ASSERT_NE(hConn, nullptr);
    ASSERT_TRUE(rig.RunUntil([&] { return client.Count(kEvConnected) == 1 && serverClient.Count(kEvAccept) == 1; }));
    EXPECT_EQ(client.Last(kEvConnected)->nCtrl, kCtrl);
    EXPECT_EQ(client.Last(kEvConnected)->nHandle, kLink);
    EXPECT_EQ(serverClient.Last(kEvAccept)->nCtrl, 6);
    EXPECT_EQ(serverClient.Last(kEvAccept)->strIp, "127.0.0.1");

    // Larger than one read of the peer's socket would need to be, and than a fragment of the sender.
    const Bytes vecUp = ManagerPacket(300, Filled(200000, 1));
    const Bytes vecDown = ManagerPacket(301, {1, 2, 3});
    EXPECT_TRUE(manager.SendOne(hConn, vecUp.data(), static_cast<int>(vecUp.size()), false));
    // Both directions are sent before any pumping, so one RunUntil must deliver both packets.
    EXPECT_TRUE(server.SendOne(hAccepted, vecDown.data(), static_cast<int>(vecDown.size()), false));
    ASSERT_TRUE(rig.RunUntil([&] { return client.Count(kEvPacket) == 1 && serverClient.Count(kEvPacket) == 1; }));
    EXPECT_EQ(serverClient.Last(kEvPacket)->nHandle, kServerLink);
    EXPECT_EQ(serverClient.Last(kEvPacket)->vecData, vecUp);
    EXPECT_EQ(client.Last(kEvPacket)->nHandle, kLink);
    EXPECT_EQ(client.Last(kEvPacket)->vecData, vecDown);

    CApiString strIp;
    EXPECT_TRUE(manager.GetPeerName(hConn, strIp));
    EXPECT_STREQ(strIp, "127.0.0.1");
    EXPECT_TRUE(server.GetPeerName(hAccepted, strIp));
    EXPECT_STREQ(strIp, "127.0.0.1");
    // Carrying data both ways must not end either side.
    EXPECT_EQ(client.Count(kEvConnClosed) + serverClient.Count(kEvConnClosed), 0);
}

TEST_F(CApiSockManagerTest, ARefusedAcceptClosesTheNewConnectionWithoutAnEventOfItsOwn)
{
    ManagerClient serverClient;
    CApiSockManager server(serverClient.Tcp());
    const CApiTcpSetting clsListen = Setting("Srv", true);
    ASSERT_TRUE(server.Attach(6, &rig.plexer, -1, &clsListen));
    Attach(Setting("Cli"));

    // Nothing sets serverClient.fnAnswer here, and the test expects the accept to be refused. The
    // client sees its connect succeed and then a close, while the server logs the accept and keeps
    // no connection.
    ASSERT_NE(manager.Connect(AsPtr(kLink), "127.0.0.1", ListenPortOf(rig.plexer), CApiLinkParam()), nullptr);
    ASSERT_TRUE(rig.RunUntil([&] { return client.Count(kEvConnClosed) == 1; }));
    EXPECT_EQ(client.Types(), (std::vector<int>{kEvConnected, kEvConnClosed}));
    EXPECT_EQ(serverClient.Types(), (std::vector<int>{kEvAccept}));
    EXPECT_EQ(server.GetConnCount(), 0);
    // The count in the trace includes the connection the server refused.
    EXPECT_EQ(rig.TraceValue("nRegDelete", "BEGIN CApiSockManager 0"), 1) << "the server's refused connection";
}

TEST_F(CApiSockManagerTest, ThePeerClosingDeliversItsLastPacketsAndThenTheCloseOnce)
{
    Attach(Setting("Cli"));
    BaseFd peer;
    void* hConn = ConnectToPeer(peer);
    const Bytes vecFirst = ManagerPacket(400, {4});
    const Bytes vecSecond = ManagerPacket(401, Filled(3000, 9));
    // Both packets go out in one write and the peer closes right after. The manager must still
    // frame both from the buffered bytes before it reports the close.
    ASSERT_TRUE(ManagerSendAll(peer.Get(), Concat(vecFirst, vecSecond)));
    peer.Reset();

    ASSERT_TRUE(rig.RunUntil([&] { return client.Count(kEvConnClosed) == 1; }));
    EXPECT_EQ(client.Types(), (std::vector<int>{kEvConnected, kEvPacket, kEvPacket, kEvConnClosed}));
    EXPECT_EQ(client.events[1].vecData, vecFirst);
    EXPECT_EQ(client.events[2].vecData, vecSecond);
    EXPECT_EQ(client.events[3].nHandle, kLink);
    // Closing or sending on a connection the peer already ended returns 0 or false.
    EXPECT_EQ(manager.CloseSock(hConn), 0) << "closed already";
    EXPECT_FALSE(manager.SendOne(hConn, vecFirst.data(), static_cast<int>(vecFirst.size()), false));
    // A further 50 ms of pumping must not bring a second close event.
    rig.hook.PumpFor(50);
    EXPECT_EQ(client.Count(kEvConnClosed), 1);
    EXPECT_EQ(manager.GetConnCount(), 0);
}

// The client closes a connection from inside one of that connection's own events.
class CloseFromItsOwnEvent : public CApiSockManagerTest, public ::testing::WithParamInterface<int> {};

TEST_P(CloseFromItsOwnEvent, ClosesOnceTheEventHasReturnedAndReportsTheCloseOnce)
{
    const int nEvent = GetParam();
    // Only the accept case needs the manager to listen. The other cases connect out to a listener
    // the test owns.
    Attach(Setting("Mgr", nEvent == kEvAccept));
    std::vector<int> vecAnswers;
    void* hConn = nullptr;
    client.fnAnswer = [&](const ManagerEvent& clsEvent) -> std::int64_t {
        if (clsEvent.nType == kEvAccept) {
            // The handle comes from the accept event itself, so CloseSock in that same callback
            // can name it.
            hConn = AsPtr(clsEvent.nHandle);
        }
        if (clsEvent.nType == nEvent) {
            // CloseSock from inside the callback returns 1. The close event must not be raised
            // until the callback returns, so the count is still 0, or 1 when the event being
            // handled is the close itself.
            vecAnswers.push_back(manager.CloseSock(hConn));
            EXPECT_EQ(client.Count(kEvConnClosed), nEvent == kEvConnClosed ? 1 : 0) << "not from inside";
        }
        return clsEvent.nType == kEvAccept ? kServerLink : 0;
    };

    BaseFd peer;
    if (nEvent == kEvAccept) {
        peer = BaseStartConnect(ListenPortOf(rig.plexer));
    } else {
        int nPort = 0;
        const BaseFd listener = BaseListen(4, nPort);
        hConn = manager.Connect(AsPtr(kLink), "127.0.0.1", nPort, CApiLinkParam());
        peer = BaseAcceptWithin(listener.Get(), 5000);
    }
    if (nEvent == kEvPacket) {
        // Two packets arrive together. Closing from the first one's event must keep the second
        // from being delivered, so exactly one packet is expected.
        ASSERT_TRUE(ManagerSendAll(peer.Get(), Concat(ManagerPacket(500, {1}), ManagerPacket(501, {2}))));
    }
    if (nEvent == kEvConnClosed) {
        ASSERT_TRUE(rig.RunUntil([&] { return client.Count(kEvConnected) == 1; }));
        // The peer's close is what raises the close event in this case. Waiting for connected
        // first makes sure that event is not confused with a failed connect.
        peer.Reset();
    }

    ASSERT_TRUE(rig.RunUntil([&] { return client.Count(kEvConnClosed) == 1; }));
    rig.hook.PumpFor(50);
    // Exactly one answer of 1: the callback ran once, and the close it asked for succeeded.
    EXPECT_EQ(vecAnswers, std::vector<int>{1});
    EXPECT_EQ(client.Count(kEvConnClosed), 1);
    EXPECT_EQ(client.Last(kEvConnClosed)->nDepth, 1);
    EXPECT_EQ(client.Count(kEvPacket), nEvent == kEvPacket ? 1 : 0) << "nothing after the close";
    EXPECT_EQ(client.Types().back(), kEvConnClosed);
    if (peer.Get() >= 0) {
        EXPECT_TRUE(ManagerSeesEnd(peer.Get()));
    }
    // After the close has run, the handle is dead, so CloseSock returns 0 and the manager holds no
    // connection.
    EXPECT_EQ(manager.CloseSock(hConn), 0);
    EXPECT_EQ(manager.GetConnCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Events, CloseFromItsOwnEvent,
                         ::testing::Values(kEvConnected, kEvPacket, kEvAccept, kEvConnClosed),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // Names each instance after the event the client closes from, so
                             // failures read as CloseFromItsOwnEvent/Events.Packet and the like.
                             switch (info.param) {
                             case kEvConnected:
                                 return std::string("Connected");
                             case kEvPacket:
                                 return std::string("Packet");
                             case kEvAccept:
                                 return std::string("Accept");
                             default:
                                 return std::string("Closed");
                             }
                         });

// nRawMode goes to the link parameter, and a nonzero value makes a raw connection, which the test
// expects never to be pinged. bAnswer says whether the test answers each ping.
struct PingCase {
    const char* pName;
    std::int32_t nRawMode;
    bool bAnswer;
};

class PingRounds : public CApiSockManagerTest, public ::testing::WithParamInterface<PingCase> {};

// With a fake clock: silence makes the ping round ask, any answer keeps the connection, and the close-test round
// ends a connection whose ping has gone unanswered, or that has been idle for 300001 ms when it cannot ping.
TEST_P(PingRounds, KeepWhatAnswersAndCloseWhatFallsSilent)
{
    const PingCase& clsCase = GetParam();
    CApiTcpSetting clsSetting = Setting("Ping");
    // The ping goes after 3000 ms without reads and has 2000 ms to be answered. A silent framed
    // peer should therefore be closed between 5000 and 8000 ms, given the one-second steps below.
    clsSetting.m_nTiPingTestEllapse = 3000;
    clsSetting.m_nTiPingTimeOut = 2000;
    Attach(clsSetting);
    BaseFd peer;
    ConnectToPeer(peer, kLink, clsCase.nRawMode);
    const std::uint32_t uStart = rig.tick.Now();

    int nPings = 0;
    std::uint32_t uClosedAt = 0;
    // A raw connection can only be closed by the idle rule at 300001 ms, so it runs to 302000 ms.
    // Framed cases settle within 40000 ms.
    const std::uint32_t uSpan = clsCase.nRawMode != 0 ? 302000 : 40000;
    for (std::uint32_t uSpent = 0; uSpent < uSpan && uClosedAt == 0; uSpent += 1000) {
        // Advance moves the tick 1000 ms and pumps. It stops early once a close is logged, so
        // uClosedAt is read at the step that closed.
        rig.Advance(1000, [&] { return client.Count(kEvConnClosed) > 0; });
        if (client.Count(kEvConnClosed) > 0) {
            uClosedAt = rig.tick.Now() - uStart;
            break;
        }
        if (ManagerPending(peer.Get()) <= 0) {
            continue;
        }
        const Bytes vecPing = ManagerReadPacket(peer.Get());
        ASSERT_EQ(vecPing.size(), static_cast<size_t>(CApiSockHead::enHeadSize));
        EXPECT_EQ(CApiSockHead(vecPing.data()).GetType(), CApiSockHead::enTypePing);
        // Pings carry user -1, the same value the test's answer uses.
        EXPECT_EQ(CApiSockHead(vecPing.data()).GetUser(), -1);
        ++nPings;
        if (clsCase.bAnswer) {
            const int nPackets = client.Count(kEvPacket);
            // The ping answer is taken by the link and never delivered. Packet 600 behind it
            // raises the packet count by one, so waiting for that count means the answer has been
            // read as well.
            ASSERT_TRUE(ManagerSendAll(peer.Get(), Concat(ManagerPacket(CApiSockHead::enTypePingAnswer, {}, -1),
                                                          ManagerPacket(600, {6}))));
            ASSERT_TRUE(rig.RunUntil([&] { return client.Count(kEvPacket) == nPackets + 1; }));
        }
    }

    if (clsCase.bAnswer) {
        EXPECT_EQ(uClosedAt, 0u);
        // Answered pings keep the connection for the full 40 s, with a new ping after each quiet 3
        // s.
        EXPECT_GE(nPings, 5) << "one after each 3 s of silence";
        EXPECT_EQ(client.Count(kEvPacket), nPings) << "the ping answers are the link's own";
    } else if (clsCase.nRawMode == 0) {
        EXPECT_EQ(nPings, 1);
        EXPECT_GT(uClosedAt, 5000u) << "the ping goes after 3 s of silence and has 2 s to be answered";
        EXPECT_LE(uClosedAt, 8000u);
    } else {
        EXPECT_EQ(nPings, 0) << "a raw connection is never pinged";
        EXPECT_GT(uClosedAt, 300000u);
        EXPECT_LE(uClosedAt, 302000u);
    }
    EXPECT_EQ(client.Count(kEvConnClosed), uClosedAt != 0 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Peers, PingRounds,
                         ::testing::Values(PingCase{"Answering", 0, true}, PingCase{"Silent", 0, false},
                                           PingCase{"RawSilent", 1, false}),
                         [](const ::testing::TestParamInfo<PingCase>& info) { return std::string(info.param.pName); });

// Nothing listens on BaseClosedPort, so the connect fails. The client sees only the close, never a
// connected event.
TEST_F(CApiSockManagerTest, AConnectThatFailsOrNeverCompletesEndsWithTheCloseAlone)
{
    Attach(Setting("Con"));
    ASSERT_NE(manager.Connect(AsPtr(kLink), "127.0.0.1", BaseClosedPort(), CApiLinkParam()), nullptr);
    ASSERT_TRUE(rig.RunUntil([&] { return client.Count(kEvConnClosed, kLink) == 1; }));
    EXPECT_EQ(client.Count(kEvConnected), 0);

    const BaseStalledListener stalled;
    // The stalled listener leaves a connect hanging only where the system lets it. Elsewhere the
    // timeout half of the test cannot run.
    if (!stalled.IsStalled()) {
        GTEST_SKIP() << "the system completed every connect, so none can be left hanging";
    }
    ASSERT_NE(manager.Connect(AsPtr(kOtherLink), "127.0.0.1", stalled.Port(), CApiLinkParam()), nullptr);
    // The timeout is 10000 ms. At 9500 ms the connection must still be open, and at 11000 ms it
    // must be closed.
    rig.Advance(9500);
    EXPECT_EQ(client.Count(kEvConnClosed, kOtherLink), 0) << "within the connect timeout of 10000 ms";
    rig.Advance(1500);
    EXPECT_EQ(client.Count(kEvConnClosed, kOtherLink), 1);
    EXPECT_EQ(client.Count(kEvConnected), 0);
    EXPECT_TRUE(PlexerTraceHas("close sock connect timeout\r\n"));
}

TEST_F(CApiSockManagerTest, AShutdownSendsWhatWaitsThroughThePendingRoundAndThenEnds)
{
    Attach(Setting("Pend"));
    BaseFd peer;
    void* hConn = ConnectToPeer(peer);
    const Bytes vecPacket = ManagerPacket(700, Filled(5000, 3));
    // The last argument true queues the packet without writing it, so only the pending round can
    // send it.
    ASSERT_TRUE(manager.SendOne(hConn, vecPacket.data(), static_cast<int>(vecPacket.size()), true));
    // Shutdown returns 1 and then refuses further sends, but it waits for the queue before ending.
    ASSERT_EQ(manager.Shutdown(hConn), 1);
    EXPECT_FALSE(manager.SendOne(hConn, vecPacket.data(), static_cast<int>(vecPacket.size()), false))
        << "nothing more after the shutdown";
    // The pending round retries a queue only once it has not moved for more than 5000 ms. At 4500
    // ms nothing has gone, and by 5500 ms the packet and the end of stream have.
    rig.Advance(4500);
    EXPECT_TRUE(PeerQuiet(peer.Get())) << "queued only, and the shutdown waits for the queue";

    rig.Advance(1000);
    EXPECT_EQ(ManagerReadPacket(peer.Get()), vecPacket);
    EXPECT_TRUE(ManagerSeesEnd(peer.Get()));
    peer.Reset();
    // Closing the peer afterwards is what raises the single close event. The shut-down connection
    // delivered no packet.
    ASSERT_TRUE(rig.RunUntil([&] { return client.Count(kEvConnClosed) == 1; }));
    EXPECT_EQ(client.Count(kEvPacket), 0);
}

// The system hands out a closed socket's number again at once. When a connection's number reaches the manager
// again while the old connection still holds it, the old one is ended (close event once) without touching the
// socket that now carries the number, and the new one works.
TEST_F(CApiSockManagerTest, ASocketNumberTheSystemReusedEndsTheOldConnectionOnly)
{
    Attach(Setting("Reuse"));
    int nPort = 0;
    const BaseFd listener = BaseListen(4, nPort);
    BaseFd oldLocal = BaseStartConnect(nPort);
    const BaseFd oldPeer = BaseAcceptWithin(listener.Get(), 5000);
    ASSERT_GE(oldPeer.Get(), 0);
    const int hNumber = oldLocal.Get();
    // Release hands the descriptor to the manager, so BaseFd no longer closes it.
    void* hOld = manager.AttachConnected(AsPtr(kLink), oldLocal.Release(), CApiLinkParam());
    ASSERT_NE(hOld, nullptr);

    // The number is lost behind the manager's back and at once given to a new socket.
    ASSERT_EQ(close(hNumber), 0);
    BaseFd newLocal = BaseStartConnect(nPort);
    ASSERT_EQ(newLocal.Get(), hNumber);
    BaseFd newPeer = BaseAcceptWithin(listener.Get(), 5000);
    // Attaching the new socket on the same number ends the old connection first. Its one close
    // event carries kLink, and the new descriptor stays with the new connection.
    void* hNew = manager.AttachConnected(AsPtr(kOtherLink), newLocal.Release(), CApiLinkParam());
    ASSERT_NE(hNew, nullptr);
    EXPECT_TRUE(PlexerTraceHas("Sock Event BlockConnect already exist\r\n"));
    EXPECT_EQ(client.Types(), std::vector<int>{kEvConnClosed});
    EXPECT_EQ(client.Last(kEvConnClosed)->nHandle, kLink);
    EXPECT_EQ(manager.CloseSock(hOld), 0);
    EXPECT_EQ(manager.GetConnCount(), 1);

    const Bytes vecPacket = ManagerPacket(800, {8});
    ASSERT_TRUE(ManagerSendAll(newPeer.Get(), vecPacket));
    ASSERT_TRUE(rig.RunUntil([&] { return client.Count(kEvPacket) == 1; }));
    EXPECT_EQ(client.Last(kEvPacket)->nHandle, kOtherLink);
    ASSERT_TRUE(manager.SendOne(hNew, vecPacket.data(), static_cast<int>(vecPacket.size()), false));
    EXPECT_EQ(ManagerReadPacket(newPeer.Get()), vecPacket) << "the new socket was neither closed nor taken";

    // An event for the number under another registration is known but not the manager's to handle.
    EXPECT_EQ(manager.OnSockEvent(CApiPlexerClient::enSockRead, CApiSockUni(hNumber, 4095)),
              CApiPlexerClient::enSockKnown);
    // The test's own listener was never given to the manager, so its events are not the manager's.
    EXPECT_EQ(manager.OnSockEvent(CApiPlexerClient::enSockRead, CApiSockUni(listener.Get(), 0)),
              CApiPlexerClient::enSockNotMine);

    // The old object waits 10000 ms on the deletion list before it goes back to the pool.
    EXPECT_EQ(rig.TraceValue("m_pSockMem", "BEGIN CApiSockManager"), 2);
    // Still 2 after 9000 ms. After 15500 ms in all, the old object has left the deletion list and
    // the count falls to 1.
    rig.Advance(9000);
    EXPECT_EQ(rig.TraceValue("m_pSockMem", "BEGIN CApiSockManager"), 2);
    rig.Advance(6500);
    EXPECT_EQ(rig.TraceValue("m_pSockMem", "BEGIN CApiSockManager"), 1);
    EXPECT_EQ(client.Count(kEvConnClosed), 1);
}

TEST_F(CApiSockManagerTest, APlexerShutdownDropsEveryConnectionWithoutTheirCloses)
{
    Attach(Setting("Down"));
    BaseFd firstPeer;
    BaseFd secondPeer;
    void* hFirst = ConnectToPeer(firstPeer, kLink);
    ConnectToPeer(secondPeer, kOtherLink);

    // Stopping the plexer raises one closed event for the manager as a whole and none per
    // connection. Both peers still see their ends of stream.
    ASSERT_TRUE(rig.plexer.Stop());
    EXPECT_EQ(client.Count(kEvClosed), 1);
    EXPECT_EQ(client.Last(kEvClosed)->nCtrl, kCtrl);
    EXPECT_EQ(client.Count(kEvConnClosed), 0);
    EXPECT_TRUE(ManagerSeesEnd(firstPeer.Get()));
    EXPECT_TRUE(ManagerSeesEnd(secondPeer.Get()));
    EXPECT_EQ(manager.GetConnCount(), 0);
    const Bytes vecPacket = ManagerPacket(900, {9});
    EXPECT_FALSE(manager.SendOne(hFirst, vecPacket.data(), static_cast<int>(vecPacket.size()), false));
    // A stopped manager refuses new connects with a null handle, and no event follows the closed
    // one.
    EXPECT_EQ(manager.Connect(AsPtr(kLink), "127.0.0.1", 1, CApiLinkParam()), nullptr);
    EXPECT_EQ(client.Types().back(), kEvClosed);
}

// A handle is looked up among the pool's objects before anything is read through it, so a stray one costs a
// report and nothing else.
TEST_F(CApiSockManagerTest, RefusesHandlesItNeverGaveOut)
{
    Attach(Setting("Mine"));
    BaseFd peer;
    void* hMine = ConnectToPeer(peer);
    ManagerClient otherClient;
    CApiSockManager other(otherClient.Tcp());
    const CApiTcpSetting clsOther = Setting("Other");
    ASSERT_TRUE(other.Attach(9, &rig.plexer, -1, &clsOther));
    int nListenPort = 0;
    const BaseFd listener = BaseListen(4, nListenPort);
    void* hOther = other.Connect(AsPtr(kOtherLink), "127.0.0.1", nListenPort, CApiLinkParam());
    ASSERT_NE(hOther, nullptr);

    int nNotAConnection = 0;
    // A null pointer, a pointer to an unrelated int, another manager's live handle, and a pointer
    // one byte inside a real handle are each refused.
    void* const arrStrays[] = {nullptr, &nNotAConnection, hOther, static_cast<char*>(hMine) + 1};
    const Bytes vecPacket = ManagerPacket(1000, {1});
    for (void* hStray : arrStrays) {
        AssertCapture asserts;
        CApiString strIp;
        EXPECT_EQ(manager.CloseSock(hStray), 0);
        EXPECT_EQ(manager.Shutdown(hStray), 0);
        EXPECT_FALSE(manager.SendOne(hStray, vecPacket.data(), static_cast<int>(vecPacket.size()), false));
        EXPECT_EQ(manager.SendMany(&hStray, 1, vecPacket.data(), static_cast<int>(vecPacket.size()), false), 0);
        EXPECT_FALSE(manager.GetPeerName(hStray, strIp));
        // Each of the five calls refuses the stray at the same liveness check, so five identical
        // conditions are recorded per stray.
        EXPECT_EQ(asserts.conditions, std::vector<std::string>(5, "m_pSockMem->IsLive(pSock)"));
    }
    void* const arrMine[] = {hMine, hMine};
    // The same handle may appear twice in one SendMany. It is sent to twice and counts twice in
    // the result.
    EXPECT_EQ(manager.SendMany(arrMine, 2, vecPacket.data(), static_cast<int>(vecPacket.size()), false), 2);
    EXPECT_EQ(ManagerReadPacket(peer.Get()), vecPacket);
    EXPECT_EQ(ManagerReadPacket(peer.Get()), vecPacket);
    EXPECT_EQ(manager.GetConnCount(), 1);
    EXPECT_EQ(other.GetConnCount(), 1);
}

struct FaultCase {
    const char* pName;
    // What the peer sends; the manager takes packets of up to 0x40000 bytes.
    Bytes (*fnBytes)();
};

// The header claims a compressed payload but the payload is appended as given, so it reaches
// inflation exactly as the case built it.
Bytes Compressed(const Bytes& vecPayload)
{
    CApiSockHead clsHead;
    clsHead.Build(1100, 7, CApiSockHead::enFlagCompressed, vecPayload.data(), static_cast<int>(vecPayload.size()));
    return Concat(Bytes(clsHead.GetBytes(), clsHead.GetBytes() + CApiSockHead::enHeadSize), vecPayload);
}

const FaultCase kFaults[] = {
    {"HeaderCheck",
     [] {
         Bytes vecPacket = ManagerPacket(1100, {1, 2});
         // One flipped bit makes the header fail its own check.
         vecPacket[4] ^= 0x01;
         return vecPacket;
     }},
    {"OverTheLimit", [] { return ManagerPacket(1100, Filled(0x40000 - CApiSockHead::enHeadSize + 1, 5)); }},
    {"NotADeflateStream", [] { return Compressed(Filled(300, 7)); }},
    {"InflatesPastTheCap",
     [] {
         // 17 MiB of zeros deflate to a payload well under the packet limit. The test expects its
         // inflated size to be refused.
         const Bytes vecZeros(17 * 1024 * 1024, 0);
         std::vector<std::uint8_t> vecDeflated;
         EXPECT_TRUE(ApiZip::Deflate(vecZeros.data(), vecZeros.size(), vecDeflated));
         return Compressed(vecDeflated);
     }},
};

class FramingFault : public CApiSockManagerTest, public ::testing::WithParamInterface<FaultCase> {};

// Nothing after a framing error can be trusted to start a packet: the connection ends, and no packet, whole,
// truncated or empty, reaches the client.
TEST_P(FramingFault, EndsTheConnectionAndDeliversNothing)
{
    Attach(Setting("Frame"));
    BaseFd peer;
    ConnectToPeer(peer);
    // A valid packet follows each fault. The test expects it not to be delivered either, since the
    // stream lost its framing.
    ASSERT_TRUE(ManagerSendAll(peer.Get(), Concat(GetParam().fnBytes(), ManagerPacket(1101, {1}))));
    ASSERT_TRUE(rig.RunUntil([&] { return client.Count(kEvConnClosed) == 1; }));
    EXPECT_EQ(client.Count(kEvPacket), 0);
    EXPECT_TRUE(ManagerSeesEnd(peer.Get()));
}

INSTANTIATE_TEST_SUITE_P(Faults, FramingFault, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.pName); });

}  // namespace
