/*
 * Tests CApiReactor, which waits on registered sockets and on a queue of posted items and reports
 * to a CSink. Socket events carry the registration's unique index and an event word, items come in
 * the order they were posted, and there are quit and clock calls as well. RecordingSink turns each
 * callback into a string so that order can be compared; its fnSock or bTake tells the reactor
 * whether a socket event was taken. The tests cover connect, read and close order, a refused
 * connect, listening again after taken events, registration identity, nested dispatch, closing the
 * queue, and releasing items.
 */
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "Lib/socket/CApiReactor.h"
#include "tests/Lib/socket/support/PlexerTestKit.h"

namespace {

class RecordingSink : public CApiReactor::CSink {
public:
    void OnReactorClock() override { vecEvents.push_back("clock"); }
    // The sink releases every item it is given, so each item is released exactly once. The cast
    // assumes every posted item is a PlexerItem.
    void OnReactorItem(CApiPlexerItem* pItem) override
    {
        vecEvents.push_back("item " + std::to_string(static_cast<PlexerItem*>(pItem)->m_nSeq));
        if (fnItem) {
            fnItem(pItem);
        }
        pItem->Release();
    }
    // The answer tells the reactor whether the event was taken: fnSock's answer when fnSock is
    // set, otherwise bTake.
    bool OnReactorSock(int hSock, int nUnique, std::uint32_t uEvent) override
    {
        vecEvents.push_back("sock " + std::to_string(nUnique) + " " + std::to_string(uEvent));
        return fnSock ? fnSock(hSock, uEvent) : bTake;
    }
    void OnReactorQuit() override { vecEvents.push_back("quit"); }

    std::vector<std::string> vecEvents;
    std::function<bool(int hSock, std::uint32_t uEvent)> fnSock;
    std::function<void(CApiPlexerItem*)> fnItem;
    bool bTake = true;
};

std::string Sock(int nUnique, std::uint32_t uEvent)
{
    return "sock " + std::to_string(nUnique) + " " + std::to_string(uEvent);
}

// Non-blocking, so connect returns at once and the reactor reports when it completes.
int NonBlockingStream()
{
    return socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
}

// Three Pump calls each return 1 and together give connect, three reads and close. The close comes
// only after the third byte has been read.
TEST(CApiReactor, ReportsConnectThenDataThenCloseAsWindowsDoes)
{
    CApiReactor reactor;
    RecordingSink sink;
    ASSERT_TRUE(reactor.Init(&sink));
    int nPort = 0;
    const int hListen = PlexerListen(nPort);
    const int hSock = NonBlockingStream();
    ASSERT_TRUE(reactor.Register(hSock, 3,
                                 CApiReactor::enWantConnect | CApiReactor::enWantRead | CApiReactor::enWantClose));
    const sockaddr_in clsAddr = PlexerLoopback(nPort);
    // The result is ignored, because a non-blocking connect completes later.
    connect(hSock, reinterpret_cast<const sockaddr*>(&clsAddr), sizeof clsAddr);
    const int hServer = accept(hListen, nullptr, nullptr);
    ASSERT_EQ(send(hServer, "bye", 3, 0), 3);
    close(hServer);
    // Connected, readable and hung up by the time of the one wait below.
    ASSERT_TRUE(PlexerWaitPoll(hSock, POLLRDHUP));

    // A byte a read: the close waits until the last one has been read, one report after another.
    int nDrained = 0;
    // Reads one byte per read event, so each event leaves input behind until all three bytes are
    // drained.
    sink.fnSock = [&](int hFd, std::uint32_t uEvent) {
        char cByte = 0;
        if ((uEvent & CApiReactor::enFdRead) != 0 && recv(hFd, &cByte, 1, 0) == 1) {
            ++nDrained;
        }
        return true;
    };
    for (int nPump = 0; nPump < 3; ++nPump) {
        EXPECT_EQ(reactor.Pump(5000), 1);
    }
    EXPECT_EQ(sink.vecEvents,
              (std::vector<std::string>{Sock(3, CApiReactor::enFdConnect), Sock(3, CApiReactor::enFdRead),
                                        Sock(3, CApiReactor::enFdRead), Sock(3, CApiReactor::enFdRead),
                                        Sock(3, CApiReactor::enFdClose)}));
    EXPECT_EQ(nDrained, 3);
    // After the close, a 50 ms Pump reports nothing and returns 0.
    EXPECT_EQ(reactor.Pump(50), 0) << "nothing after the close";
    close(hSock);
    close(hListen);
}

// A failed connect is a single connect event with the error code in the upper 16 bits: enFdConnect
// | 10061 << 16.
TEST(CApiReactor, ARefusedConnectIsOneConnectEventWithItsError)
{
    CApiReactor reactor;
    RecordingSink sink;
    ASSERT_TRUE(reactor.Init(&sink));
    const int hSock = NonBlockingStream();
    ASSERT_TRUE(reactor.Register(hSock, 4,
                                 CApiReactor::enWantConnect | CApiReactor::enWantRead | CApiReactor::enWantClose));
    const sockaddr_in clsAddr = PlexerLoopback(PlexerClosedPort());
    connect(hSock, reinterpret_cast<const sockaddr*>(&clsAddr), sizeof clsAddr);
    ASSERT_TRUE(PlexerWaitPoll(hSock, POLLERR | POLLHUP));
    reactor.Pump(5000);
    // Nothing follows a failed connect, even though the socket keeps polling as hung up.
    reactor.Pump(50);
    constexpr std::uint32_t kRefused = 10061;
    EXPECT_EQ(sink.vecEvents, (std::vector<std::string>{Sock(4, CApiReactor::enFdConnect | kRefused << 16)}));
    close(hSock);
}

// When the sink does not take the event, five pumps give one read report. When it takes the event
// but leaves the byte unread, three pumps give three reports.
TEST(CApiReactor, ListensAgainOnlyAfterAnEventWasTaken)
{
    struct Row {
        bool bTake;
        int nPumps;
        int nReports;
    };
    // Untaken input is announced once; taken but unread input keeps coming back, as it does after a short read.
    for (const Row& row : {Row{false, 5, 1}, Row{true, 3, 3}}) {
        CApiReactor reactor;
        RecordingSink sink;
        ASSERT_TRUE(reactor.Init(&sink));
        sink.bTake = row.bTake;
        const PlexerTcpPair pair = PlexerMakeTcpPair();
        ASSERT_TRUE(reactor.Register(pair.hLocal, 5, CApiReactor::enWantRead | CApiReactor::enWantClose));
        ASSERT_EQ(send(pair.hPeer, "x", 1, 0), 1);
        ASSERT_TRUE(PlexerWaitPoll(pair.hLocal, POLLIN));
        for (int nPump = 0; nPump < row.nPumps; ++nPump) {
            reactor.Pump(20);
        }
        EXPECT_EQ(sink.vecEvents, std::vector<std::string>(row.nReports, Sock(5, CApiReactor::enFdRead)))
            << "take " << row.bTake;

        // A registration names one handle under one unique index.
        EXPECT_FALSE(reactor.Unregister(pair.hLocal, 6));
        EXPECT_TRUE(reactor.Register(pair.hLocal, 6, CApiReactor::enWantRead));
        EXPECT_FALSE(reactor.IsRegistered(pair.hLocal, 5));
        EXPECT_TRUE(reactor.Unregister(pair.hLocal, 6));
        close(pair.hLocal);
        close(pair.hPeer);
    }
}

TEST(CApiReactor, PostedItemsComeInOrderAndANestedDispatchDoesNothing)
{
    std::atomic<int> nReleases{0};
    {
        CApiReactor reactor;
        RecordingSink sink;
        ASSERT_TRUE(reactor.Init(&sink));
        for (int nSeq = 0; nSeq < 5; ++nSeq) {
            ASSERT_TRUE(reactor.PostItem(new PlexerItem(0, nReleases, 0, nSeq)));
        }
        ASSERT_TRUE(reactor.PostQuit());
        // Inside item 0's dispatch the reactor says it is dispatching, a nested Pump returns 0,
        // and RunClock adds no event. Item 99, posted here, comes only on the next Pump, after the
        // quit.
        sink.fnItem = [&](CApiPlexerItem* pItem) {
            if (static_cast<PlexerItem*>(pItem)->m_nSeq == 0) {
                EXPECT_TRUE(reactor.IsDispatching());
                reactor.PostItem(new PlexerItem(0, nReleases, 0, 99));
                EXPECT_EQ(reactor.Pump(0), 0);
                reactor.RunClock();
            }
        };
        reactor.Pump(5000);
        EXPECT_EQ(sink.vecEvents,
                  (std::vector<std::string>{"item 0", "item 1", "item 2", "item 3", "item 4", "quit"}));
        sink.vecEvents.clear();
        reactor.Pump(5000);
        EXPECT_EQ(sink.vecEvents, std::vector<std::string>{"item 99"});

        // The loop of a thread of its own keeps the clock.
        sink.vecEvents.clear();
        // Up to 100 RunOnce turns, until the clock fires once.
        for (int nTurn = 0; nTurn < 100 && sink.vecEvents.empty(); ++nTurn) {
            reactor.RunOnce();
        }
        EXPECT_EQ(sink.vecEvents, std::vector<std::string>{"clock"});

        ASSERT_TRUE(reactor.PostItem(new PlexerItem(0, nReleases, 0, 7)));
        // CloseQueue hands back the items still queued, which the caller must release. After it,
        // PostItem and PostQuit fail.
        const std::deque<CApiPlexerItem*> queLeft = reactor.CloseQueue();
        ASSERT_EQ(queLeft.size(), 1u);
        queLeft.front()->Release();
        PlexerItem* pLate = new PlexerItem(0, nReleases);
        EXPECT_FALSE(reactor.PostItem(pLate)) << "the queue is closed; the item stays the caller's";
        pLate->Release();
        EXPECT_FALSE(reactor.PostQuit());
    }
    {
        CApiReactor reactor;
        RecordingSink sink;
        ASSERT_TRUE(reactor.Init(&sink));
        // This item is never pumped; the reactor's destructor must release it.
        ASSERT_TRUE(reactor.PostItem(new PlexerItem(0, nReleases)));
    }
    // 5 queued items, item 99, item 7, the late item and the one left in the destroyed reactor
    // make 9.
    EXPECT_EQ(nReleases, 9) << "every item once, the one a destroyed reactor still held included";
}

}  // namespace
