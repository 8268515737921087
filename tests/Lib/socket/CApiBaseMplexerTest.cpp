/*
 * Tests a window plexer that is run by hand on one thread, with a fake tick. The tests cover
 * timers, posted and thread-local items, socket quarantine, listen slots, unique-index exhaustion,
 * shutdown and trace output. PlexerRig bundles the tick, the manual loop hook, the shared log, the
 * owner, the clients and the plexer. The plexer is declared last, so it is built after everything
 * it calls and destroyed before any of it. Each test registers clients and then either runs single
 * clock ticks with ClockAt or lets the hook pump real socket events. Outcomes are read from the
 * log lines and from "name = value" counts parsed out of Trace.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "Lib/socket/CApiManualLoopHook.h"
#include "Lib/socket/CApiWndMplexer.h"
#include "Lib/util/ApiCommon.h"
#include "Lib/util/CApiString.h"
#include "tests/Lib/socket/support/PlexerTestKit.h"
#include "tests/Lib/util/AssertCapture.h"

namespace {

// The plexer's rules on one thread: a window plexer run by hand, with a fake tick.
class PlexerRig {
public:
    // Starting here puts the owner's "started" line at the head of every log, as the expected line
    // lists show; the id 7 comes back in Trace as m_uPlexerID.
    explicit PlexerRig(std::uint32_t uStart) : tick(uStart)
    {
        EXPECT_TRUE(plexer.Start(7, 0, &owner));
    }

    // Clients live as long as the plexer, which calls them until its shutdown is over.
    PlexerClient& Client(const std::string& strName) { return clients.emplace_back(strName, log); }

    // One clock run at the given tick.
    void ClockAt(std::uint32_t uNow)
    {
        // The fake tick is moved before the clock runs, so the run sees the new time.
        tick.Set(uNow);
        hook.TickClock();
    }

    // Returns the integer after the first "name = " in the trace, or -1 when the name is absent;
    // for "m_pTimerList = 4\r\n", stoi reads "4" and stops at the line end, and the 3 skips " = ".
    int TraceValue(const std::string& strName)
    {
        CApiString text;
        plexer.Trace(&text);
        const std::string strText(text.View());
        const size_t nAt = strText.find(strName + " = ");
        return nAt == std::string::npos ? -1 : std::stoi(strText.substr(nAt + strName.size() + 3));
    }

    PlexerFakeTick tick;
    CApiManualLoopHook hook;
    PlexerLog log;
    PlexerOwner owner{log};
    // A deque, so references handed out by Client stay valid while later clients are added.
    std::deque<PlexerClient> clients;
    // Declared last, so it is destroyed before the clients, owner and log it still calls during
    // shutdown.
    CApiWndMplexer plexer{hook};
};

// The parameter is the starting tick T0.
class PlexerTimers : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(PlexerTimers, FireAfterTheirIntervalWithChangesAppliedAtTheEndOfATick)
{
    const std::uint32_t uT0 = GetParam();
    PlexerRig rig(uT0);
    PlexerClient& first = rig.Client("c1");
    PlexerClient& second = rig.Client("c2");
    ASSERT_EQ(rig.plexer.RegClient(1, &first), 100);
    ASSERT_EQ(rig.plexer.RegClient(2, &second), 100);
    // Timer 10 kills itself and timer 11; both fire in that tick all the same, and never again.
    second.fnTimer = [&](int nTimerId) {
        if (nTimerId == 10) {
            EXPECT_EQ(rig.plexer.KillTimer(2, 10), 1);
            EXPECT_EQ(rig.plexer.KillTimer(2, 11), 1);
        }
    };

    AssertCapture asserts;
    EXPECT_EQ(rig.plexer.SetTimer(1, 7, 1000), 1);
    EXPECT_EQ(rig.plexer.SetTimer(1, 7, 5000), 1) << "queued, then dropped: the first interval stays";
    // An interval under 50 ms raises the "nInterval >= 50" assert, yet the call still succeeds and
    // timer 8 is scheduled and fires.
    EXPECT_EQ(rig.plexer.SetTimer(1, 8, 30), 1);
    EXPECT_TRUE(asserts.Saw("nInterval >= 50"));
    // Set and killed before any tick, so both changes are applied together at the end of the tick
    // and timer 9 never fires or stays listed.
    EXPECT_EQ(rig.plexer.SetTimer(1, 9, 1000), 1);
    EXPECT_EQ(rig.plexer.KillTimer(1, 9), 1);
    // A timer for an unregistered id is still accepted and still counted in the timer list at the
    // end.
    EXPECT_EQ(rig.plexer.SetTimer(99, 5, 100), 1) << "nobody is registered as 99";
    EXPECT_EQ(rig.plexer.SetTimer(2, 10, 1500), 1);
    EXPECT_EQ(rig.plexer.SetTimer(2, 11, 1500), 1);

    struct Step {
        std::uint32_t uAt;
        std::vector<std::string> vecFired;
    };
    // The changes above are applied at T = T0 + 200, where the own check starts too.
    const Step arrSteps[] = {
        {200, {}},
        {250, {}},  // within 100 ms of the last run: nothing at all
        {1200, {"c1 timer 8"}},  // timer 7 is exactly 1000 ms old, not older
        {1301, {"c1 timer 7", "c1 timer 8"}},
        {1702, {"c1 timer 8", "c2 timer 10", "c2 timer 11"}},
        {2301, {"c1 timer 8"}},
        {2402, {"c1 timer 7", "c1 timer 8"}},
        {4000, {"c1 timer 7", "c1 timer 8"}},
    };
    // Trace for timer 7: it starts at 200 and fires at 1301, 1101 ms later. It must then be more
    // than 1000 ms past 1301, so 2301 skips it and 2402 fires it. Timers 10 and 11 are 1502 ms old
    // at 1702 and fire.
    for (const Step& step : arrSteps) {
        const size_t nBefore = rig.log.Lines().size();
        rig.ClockAt(uT0 + step.uAt);
        const std::vector<std::string> vecLines = rig.log.Lines();
        // Only the lines that this clock run added are compared, so earlier firings do not leak
        // into a step.
        EXPECT_EQ(std::vector<std::string>(vecLines.begin() + static_cast<std::ptrdiff_t>(nBefore), vecLines.end()),
                  step.vecFired)
            << "at T0 + " << step.uAt;
    }
    // The kills of 9, 10 and 11 have been applied by now, which leaves four entries.
    EXPECT_EQ(rig.TraceValue("m_pTimerList"), 4) << "the own check, 7, 8 and the stranger's 5";
}

// With 0xFFFFFF00 as T0, every step past T0 + 255 wraps around zero; for example, T0 + 1200 is 944
// as a uint32. The same firings are therefore expected across the wrap.
INSTANTIATE_TEST_SUITE_P(AcrossTheWrap, PlexerTimers, ::testing::Values(1000000u, 0xFFFFFF00u));

// The first PlexerItem argument picks the receiver. 0 goes to the owner ("message N"), 1 goes to
// c1 ("c1 message N"), and 42 has no receiver, so it is logged by nobody but is still released.
TEST(CApiBaseMplexer, DeliversPostedAndThreadLocalItemsToTheirDestination)
{
    PlexerRig rig(1000);
    PlexerClient& client = rig.Client("c1");
    ASSERT_EQ(rig.plexer.RegClient(1, &client), 100);
    std::atomic<int> nReleases{0};
    AssertCapture asserts;
    // While handling item 2 the client leaves item 20 for the owner after the event; a second one is refused.
    client.fnMessage = [&](CApiPlexerItem* pItem) {
        if (static_cast<PlexerItem*>(pItem)->m_nSeq == 2) {
            // Only one thread-local item is held per event. The refused second one raises the
            // "m_clsThrLocalMess.m_bInited" assert and is still released.
            EXPECT_EQ(rig.plexer.SetThrLocalMess(new PlexerItem(0, nReleases, 0, 20)), 1);
            EXPECT_EQ(rig.plexer.SetThrLocalMess(new PlexerItem(1, nReleases, 0, 21)), 0);
        }
    };
    EXPECT_EQ(rig.plexer.PostItem(new PlexerItem(0, nReleases, 0, 1)), 1);
    EXPECT_EQ(rig.plexer.PostItem(new PlexerItem(1, nReleases, 0, 2)), 1);
    EXPECT_EQ(rig.plexer.PostItem(new PlexerItem(42, nReleases, 0, 3)), 1);
    EXPECT_EQ(rig.plexer.PostItem(new PlexerItem(0, nReleases, 0, 4)), 1);
    // Six releases means all four posted items plus both thread-local ones, including the
    // undeliverable one and the refused one.
    EXPECT_TRUE(rig.hook.RunUntil([&] { return nReleases == 6; }, 5000));
    EXPECT_EQ(rig.log.Lines(), (std::vector<std::string>{"started", "message 1", "c1 message 2", "message 20",
                                                         "message 4"}));
    EXPECT_TRUE(asserts.Saw("m_clsThrLocalMess.m_bInited"));
}

TEST(CApiBaseMplexer, QuarantineAbsorbsLateEventsUntilItsEntriesAge)
{
    const std::uint32_t uT0 = 50000;
    PlexerRig rig(uT0);
    PlexerClient& client = rig.Client("c1");
    ASSERT_EQ(rig.plexer.RegClient(1, &client), 100);
    const PlexerTcpPair pairA = PlexerMakeTcpPair();
    const PlexerTcpPair pairB = PlexerMakeTcpPair();
    CApiSockUni uniA(pairA.hLocal, -1);
    CApiSockUni uniB(pairB.hLocal, -1);
    ASSERT_TRUE(rig.plexer.RegRead(uniA));
    ASSERT_TRUE(rig.plexer.RegRead(uniB));
    // Whichever registration reports first quarantines the other, whose report is already in the same wait.
    int nOffers = 0;
    CApiSockUni uniLate;
    // Whichever socket is offered first gets the other one quarantined. The late offer is then
    // answered with 0, yet no "Unknown Handle" trace follows, unlike an unquarantined socket.
    client.fnSock = [&](int nCode, const CApiSockUni& clsUni) {
        EXPECT_EQ(nCode, 3);
        if (++nOffers == 1) {
            uniLate = clsUni == uniA ? uniB : uniA;
            EXPECT_EQ(rig.plexer.PutGarbage(uniLate), 1);
            return 12;
        }
        EXPECT_TRUE(clsUni == uniLate);
        return 0;
    };
    ASSERT_EQ(send(pairA.hPeer, "a", 1, 0), 1);
    ASSERT_EQ(send(pairB.hPeer, "b", 1, 0), 1);
    ASSERT_TRUE(PlexerWaitPoll(pairA.hLocal, POLLIN) && PlexerWaitPoll(pairB.hLocal, POLLIN));
    rig.hook.RunUntil([&] { return nOffers == 2; }, 5000);
    EXPECT_EQ(nOffers, 2);
    EXPECT_FALSE(PlexerTraceHas("Unknown Handle : " + std::to_string(uniLate.m_hSock) + " "));
    // A handle already in quarantine is refused a second time.
    EXPECT_EQ(rig.plexer.PutGarbage(uniLate), 0) << "quarantined already";
    // The second entry is made one tick later, so the two entries age one millisecond apart.
    rig.tick.Set(uT0 + 1);
    EXPECT_EQ(rig.plexer.PutGarbage(uniLate == uniA ? uniB : uniA), 1);
    // Both unique indexes are freed at quarantine time, even though both entries stay in the
    // garbage list.
    EXPECT_EQ(rig.TraceValue("m_pUniqueGen"), 0);

    // Entries: the late one at T0, the other at T0 + 1. The own check starts at T0 + 200.
    EXPECT_EQ(rig.TraceValue("m_pPoolGarbageList"), 2);
    rig.ClockAt(uT0 + 200);
    // At T0 + 175000 the entries are 175000 and 174999 ms old, still too young to go.
    rig.ClockAt(uT0 + 175000);
    EXPECT_EQ(rig.TraceValue("m_pPoolGarbageList"), 2);
    rig.ClockAt(uT0 + 179900);
    EXPECT_EQ(rig.TraceValue("m_pPoolGarbageList"), 2) << "no own check: 5000 ms have not passed since the last";
    rig.ClockAt(uT0 + 180001);
    EXPECT_EQ(rig.TraceValue("m_pPoolGarbageList"), 1) << "180001 ms old goes, 180000 ms old stays";
    // This run is 5001 ms after the last own check, and the remaining entry is 185001 ms old.
    rig.ClockAt(uT0 + 185002);
    EXPECT_EQ(rig.TraceValue("m_pPoolGarbageList"), 0);
    EXPECT_EQ(rig.log.Count("c1 check"), 3);
    for (int hFd : {pairA.hLocal, pairA.hPeer, pairB.hLocal, pairB.hPeer}) {
        close(hFd);
    }
}

// Data is left unread on a socket that nobody claims.
TEST(CApiBaseMplexer, AnEventNobodyTakesIsReportedOnceAndNeverSpins)
{
    PlexerRig rig(1000);
    PlexerClient& client = rig.Client("c1");
    ASSERT_EQ(rig.plexer.RegClient(1, &client), 100);
    const PlexerTcpPair pair = PlexerMakeTcpPair();
    CApiSockUni clsUni(pair.hLocal, -1);
    ASSERT_EQ(fcntl(pair.hLocal, F_GETFL) & O_NONBLOCK, 0);
    ASSERT_TRUE(rig.plexer.RegRead(clsUni));
    // RegRead switches the socket to non-blocking as a side effect of registering it.
    EXPECT_NE(fcntl(pair.hLocal, F_GETFL) & O_NONBLOCK, 0) << "the plexer's thread must never block in it";
    ASSERT_EQ(send(pair.hPeer, "x", 1, 0), 1);
    // The byte stays unread for 300 ms of pumping, yet the event reaches c1 only once.
    rig.hook.PumpFor(300);
    EXPECT_EQ(rig.log.Count("c1 sock 3"), 1);
    // The unclaimed event is traced with the descriptor and its unique index.
    EXPECT_TRUE(PlexerTraceHas("Unknown Handle : " + std::to_string(pair.hLocal) +
                               " uUnique = " + std::to_string(clsUni.m_uSockUnique) + " EVENT : 1\r\n"));
    close(pair.hLocal);
    close(pair.hPeer);
}

TEST(CApiBaseMplexer, ListenSlotsAcceptForTheirClientAndCloseWhatNobodyTakes)
{
    PlexerRig rig(1000);
    PlexerClient& client = rig.Client("c1");
    ASSERT_EQ(rig.plexer.RegClient(1, &client), 100);
    std::vector<CApiSockUni> vecAccepted;
    client.fnAccept = [&](const CApiSockUni& clsUni) {
        vecAccepted.push_back(clsUni);
        client.Own(clsUni);
    };
    // Slot 0 for client 1, slot 1 for client 5, who is not registered; then the other six, and a ninth.
    ASSERT_EQ(rig.plexer.AddListen(1, "127.0.0.1", 0), 1);
    ASSERT_EQ(rig.plexer.AddListen(5, "127.0.0.1", 0), 1);
    EXPECT_TRUE(PlexerTraceHas("127.0.0.1 Listen port = 0\r\n"));
    for (int nSlot = 2; nSlot < 8; ++nSlot) {
        ASSERT_EQ(rig.plexer.AddListen(1, "127.0.0.1", 0), 1);
    }
    EXPECT_EQ(rig.plexer.AddListen(1, "127.0.0.1", 0), 0);
    EXPECT_EQ(rig.TraceValue("m_pUniqueGen"), 8) << "the ninth took nothing";

    // Nobody takes client 5's connections: each is accepted and closed at once, and the slot stays quiet.
    const int hOrphan = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in clsOrphanAddr = PlexerLoopback(rig.plexer.GetListenPort(1));
    ASSERT_EQ(connect(hOrphan, reinterpret_cast<const sockaddr*>(&clsOrphanAddr), sizeof clsOrphanAddr), 0);
    // The orphan connection becomes readable or hung up once the plexer has accepted and closed
    // it.
    EXPECT_TRUE(rig.hook.RunUntil([&] { return PlexerWaitPoll(hOrphan, POLLIN | POLLHUP, 0); }, 5000));
    char cByte = 0;
    EXPECT_EQ(recv(hOrphan, &cByte, 1, 0), 0) << "closed by the plexer";

    const int hPeer = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in clsAddr = PlexerLoopback(rig.plexer.GetListenPort(0));
    ASSERT_EQ(connect(hPeer, reinterpret_cast<const sockaddr*>(&clsAddr), sizeof clsAddr), 0);
    ASSERT_EQ(send(hPeer, "hi", 2, 0), 2);
    // The accepted connection is already registered for reads: the "hi" sent by the peer produces
    // c1's socket event.
    EXPECT_TRUE(rig.hook.RunUntil([&] { return rig.log.Count("c1 sock 3") == 1; }, 5000));
    ASSERT_EQ(vecAccepted.size(), 1u);
    EXPECT_GE(vecAccepted[0].m_uSockUnique, 0);
    char buffer[4] = {};
    // The two bytes are readable at once, because the accepted descriptor is non-blocking.
    EXPECT_EQ(recv(vecAccepted[0].m_hSock, buffer, sizeof buffer, 0), 2) << "non-blocking and registered";
    EXPECT_EQ(rig.log.Count("c1 accept"), 1);
    // Eight listen slots plus the accepted connection.
    EXPECT_EQ(rig.TraceValue("m_pUniqueGen"), 9);
    // The registration is quarantined while its descriptor is still open, and only then closed.
    EXPECT_EQ(rig.plexer.PutGarbage(vecAccepted[0]), 1);
    close(vecAccepted[0].m_hSock);
    close(hPeer);
    close(hOrphan);
}

TEST(CApiBaseMplexer, RefusesTheRegistrationAfterTheLastUniqueIndex)
{
    // 4096 descriptors of our own, with room for the test's others.
    rlimit clsLimit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &clsLimit), 0);
    // The plexer's 4096 indexes plus the other descriptors the test and the process hold.
    constexpr rlim_t kNeeded = 4400;
    // Raises the soft limit up to 4400 when the hard limit allows it; otherwise the test is
    // skipped.
    if (clsLimit.rlim_cur < kNeeded) {
        if (clsLimit.rlim_max < kNeeded) {
            GTEST_SKIP() << "the descriptor limit is below " << kNeeded;
        }
        clsLimit.rlim_cur = kNeeded;
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &clsLimit), 0);
    }
    PlexerRig rig(1000);
    std::vector<CApiSockUni> vecUni;
    for (int nIndex = 0; nIndex < 4096; ++nIndex) {
        // Datagram sockets are used only to fill every index, each through a read-only
        // registration.
        CApiSockUni clsUni(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0), -1);
        ASSERT_TRUE(rig.plexer.RegReadOnly(clsUni)) << nIndex;
        vecUni.push_back(clsUni);
    }
    const sockaddr_in clsAddr = PlexerLoopback(PlexerClosedPort());
    CApiSockUni clsMore(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0), -1);
    // The connect fails for want of an index before it reaches the port, leaves the unique index
    // at -1 and traces the full count.
    EXPECT_FALSE(rig.plexer.AsyncConnect(clsMore, clsAddr));
    EXPECT_EQ(clsMore.m_uSockUnique, -1);
    EXPECT_TRUE(PlexerTraceHas("m_pUniqueGen full = 4096\r\n"));
    EXPECT_FALSE(rig.plexer.RegRead(clsMore));

    // Quarantining frees the index at once, so the next registration succeeds right away.
    EXPECT_EQ(rig.plexer.PutGarbage(vecUni.back()), 1);
    EXPECT_TRUE(rig.plexer.RegRead(clsMore)) << "a freed index serves again";
    EXPECT_GE(clsMore.m_uSockUnique, 0);
    close(clsMore.m_hSock);
    for (const CApiSockUni& clsUni : vecUni) {
        close(clsUni.m_hSock);
    }
}

TEST(CApiBaseMplexer, ShutsDownOnceWithEveryClientAndCallbackAndQueuedItem)
{
    PlexerRig rig(1000);
    PlexerClient& first = rig.Client("c1");
    PlexerClient& gone = rig.Client("c2");
    PlexerClient& third = rig.Client("c3");
    AssertCapture asserts;
    // RegClient refuses an id that is in use, with the "!pCur->m_bUsed" assert, and UnRegClient
    // refuses one that is not, with "pCur->m_bUsed".
    ASSERT_EQ(rig.plexer.RegClient(1, &first), 100);
    ASSERT_EQ(rig.plexer.RegClient(2, &gone), 100);
    EXPECT_EQ(rig.plexer.RegClient(2, &third), 0);
    EXPECT_TRUE(asserts.Saw("!pCur->m_bUsed"));
    ASSERT_EQ(rig.plexer.UnRegClient(2), 1);
    EXPECT_EQ(rig.plexer.UnRegClient(2), 0);
    EXPECT_TRUE(asserts.Saw("pCur->m_bUsed"));
    ASSERT_EQ(rig.plexer.RegClient(3, &third), 100);
    // The count includes the free node left by unregistering id 2.
    EXPECT_EQ(rig.TraceValue("m_pSockMgrList"), 3);
    ASSERT_EQ(rig.plexer.RegClient(2, &gone), 100);
    EXPECT_EQ(rig.TraceValue("m_pSockMgrList"), 3) << "the free node of id 2 is taken again";
    ASSERT_EQ(rig.plexer.UnRegClient(2), 1);

    int arrCalls[3] = {};
    auto Count = [](void* pArg) { ++*static_cast<int*>(pArg); };
    for (int& nCalls : arrCalls) {
        // Each garbage callback runs exactly once, during Stop.
        ASSERT_EQ(rig.plexer.RegGarbage(0, &nCalls, Count), 1);
    }
    std::atomic<int> nReleases{0};
    for (int nSeq = 0; nSeq < 5; ++nSeq) {
        // The loop never runs, so these five items are still queued when Stop releases them.
        ASSERT_EQ(rig.plexer.PostItem(new PlexerItem(1, nReleases, 0, nSeq)), 1);
    }
    const PlexerTcpPair pair = PlexerMakeTcpPair();
    CApiSockUni clsUni(pair.hLocal, -1);
    ASSERT_TRUE(rig.plexer.RegRead(clsUni));
    first.fnClose = [&] { EXPECT_EQ(rig.plexer.PutGarbage(clsUni), 1) << "clients still quarantine on close"; };

    const size_t nBefore = rig.log.Lines().size();
    // Stop closes only registered clients, in registration order (c2 is gone), then the owner, and
    // detaches the hook.
    EXPECT_TRUE(rig.plexer.Stop());
    const std::vector<std::string> vecLines = rig.log.Lines();
    EXPECT_EQ(std::vector<std::string>(vecLines.begin() + static_cast<std::ptrdiff_t>(nBefore), vecLines.end()),
              (std::vector<std::string>{"c1 close", "c3 close", "closed"}));
    EXPECT_EQ(nReleases, 5) << "queued items are released undelivered";
    for (int nCalls : arrCalls) {
        EXPECT_EQ(nCalls, 1);
    }
    EXPECT_FALSE(rig.hook.IsAttached());

    // A stopped plexer refuses everything and releases what is posted to it at once.
    EXPECT_EQ(rig.plexer.PostItem(new PlexerItem(1, nReleases)), 0);
    EXPECT_EQ(nReleases, 6);
    EXPECT_EQ(rig.plexer.SetTimer(0, 9, 100), 0);
    EXPECT_EQ(rig.plexer.RegClient(4, &first), 0);
    EXPECT_FALSE(rig.plexer.RegRead(clsUni));
    // A second Stop also succeeds but does not close again, so "closed" stays at one.
    EXPECT_TRUE(rig.plexer.Stop());
    EXPECT_EQ(rig.log.Count("closed"), 1);
    close(pair.hLocal);
    close(pair.hPeer);
}

// Stop called inside a dispatch is deferred: clients are closed only after the callback returns.
// Until then the plexer still takes calls such as SetTimer.
TEST(CApiBaseMplexer, StopInsideACallbackWaitsForTheDispatchToReturn)
{
    PlexerRig rig(1000);
    PlexerClient& client = rig.Client("c1");
    ASSERT_EQ(rig.plexer.RegClient(1, &client), 100);
    std::atomic<int> nReleases{0};
    client.fnMessage = [&](CApiPlexerItem*) {
        EXPECT_TRUE(rig.plexer.Stop());
        EXPECT_EQ(rig.log.Count("c1 close"), 0) << "not under the running callback";
        EXPECT_EQ(rig.plexer.SetTimer(1, 3, 100), 1) << "still running until the dispatch is over";
    };
    ASSERT_EQ(rig.plexer.PostItem(new PlexerItem(1, nReleases, 0, 1)), 1);
    EXPECT_TRUE(rig.hook.RunUntil([&] { return rig.log.Count("closed") == 1; }, 5000));
    EXPECT_EQ(rig.log.Lines(), (std::vector<std::string>{"started", "c1 message 1", "c1 close", "closed"}));
    EXPECT_EQ(nReleases, 1);
}

// Before any clock run, the own check sits as one pending change, so the timer list reads 0 and
// the change list reads 1. Each client's trace follows the plexer's state, with its registration
// index.
TEST(CApiBaseMplexer, TracesItsStateAfterItsClients)
{
    PlexerRig rig(1000);
    PlexerClient& first = rig.Client("c1");
    PlexerClient& second = rig.Client("c2");
    ASSERT_EQ(rig.plexer.RegClient(1, &first), 100);
    ASSERT_EQ(rig.plexer.RegClient(2, &second), 100);
    CApiString text;
    rig.plexer.Trace(&text);
    EXPECT_EQ(text.View(),
              "BEGIN CApiBaseMplexer\r\nm_uPlexerID = 7\r\nm_pTimerList = 0\r\nm_pTimerMoList = 1\r\n"
              "m_pUniqueGen = 0\r\nm_pPoolGarbageList = 0\r\nSockGarbage = 0\r\nCApiSockGarbageList.Hash = 0\r\n"
              "m_pSockMgrList = 2\r\nEND============================\r\n");
    EXPECT_EQ(rig.log.Lines(), (std::vector<std::string>{"started", "c1 trace 0", "c2 trace 1"}));
}

}  // namespace
