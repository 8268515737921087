/*
 * Exercises CApiThrMplexer through starting, socket callbacks, item posting from other threads and
 * stopping, including a Stop issued from the plexer's own thread and a Stop that times out. Each
 * test builds a PlexerLog with a PlexerOwner and PlexerClient from the test kit. It registers
 * clients and sockets inside the owner's fnStarted callback, which runs on the thread the client's
 * callbacks are then expected on. The test thread then waits on log lines or counters and compares
 * them. Plexers live in a PlexerPtr, so their CReleaser frees them on reset.
 */
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Lib/socket/CApiThrMplexer.h"
#include "tests/Lib/socket/support/PlexerTestKit.h"

namespace {

using PlexerPtr = std::unique_ptr<CApiThrMplexer, CApiThrMplexer::CReleaser>;

// Polls fnDone every 2 ms until it returns true or nMaxMs has passed. The deadline uses
// steady_clock, so a change to the wall clock cannot shorten or stretch it. With the 20000 ms
// default, a condition that never holds costs the test 20 s before false comes back.
bool WaitUntil(const std::function<bool()>& fnDone, int nMaxMs = 20000)
{
    const auto tEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(nMaxMs);
    while (!fnDone()) {
        if (std::chrono::steady_clock::now() >= tEnd) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// rfind starting at position 0 can only match at the start, so this keeps the lines that begin
// with strPrefix, in log order. For example, "c sock" keeps "c sock 2" but drops "c close".
std::vector<std::string> LinesStarting(const PlexerLog& clsLog, const std::string& strPrefix)
{
    std::vector<std::string> vecLines;
    for (const std::string& strLine : clsLog.Lines()) {
        if (strLine.rfind(strPrefix, 0) == 0) {
            vecLines.push_back(strLine);
        }
    }
    return vecLines;
}

TEST(CApiThrMplexer, TwoPlexersTalkOverLoopbackAndSeeTheDataBeforeTheClose)
{
    PlexerLog serverLog;
    PlexerOwner serverOwner(serverLog);
    PlexerClient serverClient("s", serverLog);
    PlexerPtr server(new CApiThrMplexer);
    // The callbacks use the plain pointer: reset empties the holder before the plexer has stopped.
    CApiThrMplexer* pServer = server.get();
    // Atomic because fnStarted writes it on the server plexer's thread while the test thread polls
    // it; 0 means the port is not known yet.
    std::atomic<int> nPort{0};
    int nGarbageCalls = 0;
    CApiSockUni uniAccepted;
    serverOwner.fnStarted = [&](CApiPlexerHandle*) {
        serverClient.idExpected = std::this_thread::get_id();
        EXPECT_EQ(pServer->RegClient(1, &serverClient), 100);
        EXPECT_EQ(pServer->RegGarbage(1, &nGarbageCalls, [](void* pArg) { ++*static_cast<int*>(pArg); }), 1);
        // Port 0 lets the system pick a free port, and GetListenPort reads back the one chosen,
        // which the client later connects to.
        EXPECT_EQ(pServer->AddListen(1, "127.0.0.1", 0), 1);
        nPort = pServer->GetListenPort(0);
    };
    serverClient.fnAccept = [&](const CApiSockUni& clsUni) { uniAccepted = clsUni; };
    // Answers the ping with a pong and hangs up at once.
    serverClient.fnSock = [&](int nCode, const CApiSockUni& clsUni) {
        // Only the accepted socket is handled; a callback for any other socket returns 0 without
        // reading.
        if (!(clsUni == uniAccepted)) {
            return 0;
        }
        char buffer[16];
        if (nCode == 3 && recv(clsUni.m_hSock, buffer, sizeof buffer, 0) > 0) {
            EXPECT_EQ(send(clsUni.m_hSock, "pong", 4, MSG_NOSIGNAL), 4);
            // The socket goes to PutGarbage before it is closed; with the garbage callback
            // registered in fnStarted, this is what later brings nGarbageCalls to 1.
            EXPECT_EQ(pServer->PutGarbage(clsUni), 1);
            close(clsUni.m_hSock);
        }
        return 12;
    };
    ASSERT_TRUE(server->Start(1, 0, &serverOwner));
    ASSERT_TRUE(WaitUntil([&] { return nPort != 0; }));

    PlexerLog clientLog;
    PlexerOwner clientOwner(clientLog);
    PlexerClient clientClient("c", clientLog);
    PlexerPtr client(new CApiThrMplexer);
    CApiThrMplexer* pClient = client.get();
    CApiSockUni uniLink;
    std::string strReceived;
    clientOwner.fnStarted = [&](CApiPlexerHandle*) {
        clientClient.idExpected = std::this_thread::get_id();
        EXPECT_EQ(pClient->RegClient(1, &clientClient), 100);
        // The client socket is made on the plexer's thread, with -1 in place of a unique, and
        // AsyncConnect reports its progress back through fnSock.
        uniLink = CApiSockUni(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0), -1);
        EXPECT_TRUE(pClient->AsyncConnect(uniLink, PlexerLoopback(nPort)));
    };
    clientClient.fnSock = [&](int nCode, const CApiSockUni& clsUni) {
        if (!(clsUni == uniLink)) {
            return 0;
        }
        char buffer[16];
        // Code 2 sends the ping, code 3 appends whatever arrives, and code 5 hands the socket to
        // PutGarbage, closes it and logs the line the test waits for.
        if (nCode == 2) {
            EXPECT_EQ(send(clsUni.m_hSock, "ping", 4, MSG_NOSIGNAL), 4);
        } else if (nCode == 3) {
            const ssize_t nRead = recv(clsUni.m_hSock, buffer, sizeof buffer, 0);
            // A zero or negative read appends nothing; the 4-byte "pong" fits in the 16-byte
            // buffer in one read.
            strReceived.append(buffer, nRead > 0 ? static_cast<size_t>(nRead) : 0);
        } else if (nCode == 5) {
            EXPECT_EQ(pClient->PutGarbage(clsUni), 1);
            close(clsUni.m_hSock);
            clientLog.Add("link closed");
        }
        return 12;
    };
    ASSERT_TRUE(client->Start(2, 0, &clientOwner));
    ASSERT_TRUE(clientLog.WaitFor("link closed"));
    // Exactly one callback of each code, in this order: the ping was sent, the pong was read, then
    // the close caused by the server hanging up.
    EXPECT_EQ(LinesStarting(clientLog, "c sock"), (std::vector<std::string>{"c sock 2", "c sock 3", "c sock 5"}));

    client.reset();
    // strReceived was filled on the client's thread before it logged "link closed", which the test
    // has already seen.
    EXPECT_EQ(strReceived, "pong");
    EXPECT_EQ(LinesStarting(serverLog, "s sock"), std::vector<std::string>{"s sock 3"});
    // Stop is called from the test thread; only after it returns are the server's close lines and
    // nGarbageCalls counted.
    EXPECT_TRUE(server->Stop());
    EXPECT_EQ(serverLog.Count("s close"), 1);
    EXPECT_EQ(serverLog.Count("closed"), 1);
    EXPECT_EQ(nGarbageCalls, 1);
    server.reset();
    // The client plexer, released earlier, has by now reported its close to its owner exactly
    // once.
    EXPECT_EQ(clientLog.Count("closed"), 1);
    // The kit counts callbacks it saw on an unexpected thread; for every client and owner that
    // count must stay zero.
    for (const PlexerClient* pClient : {&serverClient, &clientClient}) {
        EXPECT_EQ(pClient->nWrongThread, 0);
    }
    for (const PlexerOwner* pOwner : {&serverOwner, &clientOwner}) {
        EXPECT_EQ(pOwner->nWrongThread, 0);
    }
}

TEST(CApiThrMplexer, AConnectToAClosedPortEndsInACloseAndNeverConnects)
{
    PlexerLog log;
    PlexerOwner owner(log);
    PlexerClient client("c", log);
    PlexerPtr plexer(new CApiThrMplexer);
    CApiThrMplexer* pPlexer = plexer.get();
    CApiSockUni uniLink;
    owner.fnStarted = [&](CApiPlexerHandle*) {
        EXPECT_EQ(pPlexer->RegClient(1, &client), 100);
        uniLink = CApiSockUni(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0), -1);
        EXPECT_TRUE(pPlexer->AsyncConnect(uniLink, PlexerLoopback(PlexerClosedPort())));
        client.Own(uniLink);
    };
    ASSERT_TRUE(plexer->Start(1, 0, &owner));
    ASSERT_TRUE(log.WaitFor("c sock 5"));
    EXPECT_TRUE(plexer->Stop());
    // Code 5 is the only socket callback: the connection to a closed port never produced the code
    // 2 that the ping exchange started from.
    EXPECT_EQ(LinesStarting(log, "c sock"), std::vector<std::string>{"c sock 5"});
    // No callback here closes the descriptor, so the test closes it itself.
    close(uniLink.m_hSock);
}

TEST(CApiThrMplexer, ItemsFromManyThreadsArriveInOrderPerSender)
{
    // 4 senders × 2500 items gives 10000 items. Items from different senders may interleave, but
    // each sender's own sequence must arrive in order.
    constexpr int kSenders = 4;
    constexpr int kPerSender = 2500;
    PlexerLog log;
    PlexerOwner owner(log);
    PlexerClient client("c", log);
    PlexerPtr plexer(new CApiThrMplexer);
    CApiThrMplexer* pPlexer = plexer.get();
    owner.fnStarted = [&](CApiPlexerHandle*) { EXPECT_EQ(pPlexer->RegClient(1, &client), 100); };
    // Starting at -1 makes sequence 0 the first one expected from each sender. The array is
    // written only on the plexer's thread and read after the reset.
    int arrLast[kSenders] = {-1, -1, -1, -1};
    int nOutOfOrder = 0;
    client.fnMessage = [&](CApiPlexerItem* pItem) {
        const auto* pPosted = static_cast<PlexerItem*>(pItem);
        if (pPosted->m_nSeq != arrLast[pPosted->m_nSender] + 1) {
            ++nOutOfOrder;
        }
        arrLast[pPosted->m_nSender] = pPosted->m_nSeq;
    };
    ASSERT_TRUE(plexer->Start(1, 0, &owner));
    std::atomic<int> nReleases{0};
    std::vector<std::thread> vecSenders;
    for (int nSender = 0; nSender < kSenders; ++nSender) {
        vecSenders.emplace_back([&, nSender] {
            for (int nSeq = 0; nSeq < kPerSender; ++nSeq) {
                plexer->PostItem(new PlexerItem(1, nReleases, nSender, nSeq));
            }
        });
    }
    for (std::thread& clsSender : vecSenders) {
        clsSender.join();
    }
    // PlexerItem counts its releases in nReleases, so reaching 10000 means every posted item has
    // been handed back; the plexer is then released before arrLast is read.
    ASSERT_TRUE(WaitUntil([&] { return nReleases == kSenders * kPerSender; }));
    plexer.reset();
    EXPECT_EQ(nOutOfOrder, 0);
    for (int nLast : arrLast) {
        EXPECT_EQ(nLast, kPerSender - 1);
    }
}

TEST(CApiThrMplexer, StopFromItsOwnThreadReleasesWhatIsStillQueued)
{
    PlexerLog log;
    PlexerOwner owner(log);
    PlexerClient client("c", log);
    PlexerPtr plexer(new CApiThrMplexer);
    CApiThrMplexer* pPlexer = plexer.get();
    owner.fnStarted = [&](CApiPlexerHandle*) { EXPECT_EQ(pPlexer->RegClient(1, &client), 100); };
    std::atomic<bool> bPosted{false};
    client.fnMessage = [&](CApiPlexerItem* pItem) {
        if (static_cast<PlexerItem*>(pItem)->m_nSeq == 0) {
            // The callback for item 0 holds the plexer's thread until items 1 to 100 are queued,
            // so all of them are still pending when Stop runs.
            EXPECT_TRUE(WaitUntil([&] { return bPosted.load(); }));
            EXPECT_TRUE(pPlexer->Stop()) << "no wait for itself";
        }
    };
    ASSERT_TRUE(plexer->Start(1, 0, &owner));
    std::atomic<int> nReleases{0};
    ASSERT_EQ(plexer->PostItem(new PlexerItem(1, nReleases, 0, 0)), 1);
    ASSERT_TRUE(log.WaitFor("c message 0"));
    for (int nSeq = 1; nSeq <= 100; ++nSeq) {
        ASSERT_EQ(plexer->PostItem(new PlexerItem(1, nReleases, 0, nSeq)), 1);
    }
    bPosted = true;
    ASSERT_TRUE(log.WaitFor("closed"));
    // Stop from inside a callback keeps the queued items from being delivered, yet still releases
    // them.
    EXPECT_EQ(log.Count("c message 1"), 0);
    EXPECT_TRUE(plexer->Stop());
    // 101 is item 0 plus the 100 queued ones, each released exactly once.
    EXPECT_EQ(nReleases, 101) << "every item once, delivered or not";
    // After the stop, PostItem refuses with 0 and releases the item right away, which brings the
    // count to 102.
    EXPECT_EQ(plexer->PostItem(new PlexerItem(1, nReleases)), 0);
    EXPECT_EQ(nReleases, 102) << "released on the posting thread, at once";
    EXPECT_EQ(log.Count("c close"), 1);
}

TEST(CApiThrMplexer, AStopThatTimesOutLeavesThePlexerToItsThread)
{
    PlexerLog log;
    PlexerOwner owner(log);
    PlexerClient client("c", log);
    PlexerPtr plexer(new CApiThrMplexer);
    CApiThrMplexer* pPlexer = plexer.get();
    owner.fnStarted = [&](CApiPlexerHandle*) { EXPECT_EQ(pPlexer->RegClient(1, &client), 100); };
    std::atomic<bool> bUnblock{false};
    // The callback blocks the plexer's thread until bUnblock is set, for up to 60 s.
    client.fnMessage = [&](CApiPlexerItem*) { EXPECT_TRUE(WaitUntil([&] { return bUnblock.load(); }, 60000)); };
    ASSERT_TRUE(plexer->Start(1, 0, &owner));
    std::atomic<int> nReleases{0};
    ASSERT_EQ(plexer->PostItem(new PlexerItem(1, nReleases, 0, 1)), 1);
    ASSERT_TRUE(log.WaitFor("c message 1"));

    EXPECT_FALSE(plexer->Stop()) << "a callback hangs";
    EXPECT_TRUE(PlexerTraceHas("CApiThrMplexer Stop timeout\r\n"));
    EXPECT_EQ(log.Count("closed"), 0);
    // Released while its thread is stuck: the thread frees it once the callback returns.
    plexer.reset();
    bUnblock = true;
    // Once the callback returns, the stuck thread finishes the close itself: the client sees one
    // close, and the one posted item is released.
    EXPECT_TRUE(log.WaitFor("closed"));
    EXPECT_EQ(log.Count("c close"), 1);
    EXPECT_EQ(nReleases, 1);
}

}  // namespace
