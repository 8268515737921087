/*
 * Runs CApiWndMplexer on a private GLib main context that the test thread pumps itself. It checks
 * that socket events, timers, posted items and shutdown reach their callbacks on that thread.
 * MainContextScope makes the context the thread default for one test and iterates it until a
 * condition holds. PlexerLog, PlexerOwner and PlexerClient record what the plexer calls. The cases
 * are ordinary dispatch, a callback that spins the loop itself, and Stop called from a callback or
 * from another thread.
 */
#include <gtest/gtest.h>

#include <glib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "Lib/socket/CApiWndMplexer.h"
#include "tests/Lib/socket/support/PlexerTestKit.h"

namespace {

// A private main context, the thread default for the life of a test, as GTK's would be on the UI thread.
class MainContextScope {
public:
    // Sources attached to the thread-default context while the test runs land in this context. The
    // destructor undoes the setup in reverse order, popping before unreffing.
    MainContextScope() : m_pContext(g_main_context_new()) { g_main_context_push_thread_default(m_pContext); }
    ~MainContextScope()
    {
        g_main_context_pop_thread_default(m_pContext);
        g_main_context_unref(m_pContext);
    }
    MainContextScope(const MainContextScope&) = delete;
    MainContextScope& operator=(const MainContextScope&) = delete;

    // Dispatches without blocking and sleeps a millisecond whenever nothing was ready, so the loop
    // does not spin. The deadline is in microseconds, so the default 10000 ms becomes 10 000 000;
    // false means time ran out.
    bool IterateUntil(const std::function<bool()>& fnDone, int nMaxMs = 10000)
    {
        const gint64 nEnd = g_get_monotonic_time() + gint64{nMaxMs} * 1000;
        while (!fnDone()) {
            if (g_get_monotonic_time() >= nEnd) {
                return false;
            }
            if (!g_main_context_iteration(m_pContext, FALSE)) {
                g_usleep(1000);
            }
        }
        return true;
    }

    GMainContext* Get() const { return m_pContext; }

private:
    GMainContext* m_pContext;
};

TEST(CApiWndMplexer, RunsSocketEventsAndTimersOnTheThreadOfItsMainLoop)
{
    MainContextScope context;
    PlexerLog log;
    PlexerOwner owner(log);
    PlexerClient client("c", log);
    client.idExpected = std::this_thread::get_id();
    CApiWndMplexer plexer;
    const PlexerTcpPair pair = PlexerMakeTcpPair();
    CApiSockUni clsUni(pair.hLocal, -1);
    std::string strReceived;
    // Registration happens in the started callback, which runs before Start returns. The test
    // expects 100 as the first client's handle and 1 from SetTimer.
    owner.fnStarted = [&](CApiPlexerHandle* pHandle) {
        EXPECT_EQ(pHandle, &plexer);
        EXPECT_EQ(plexer.RegClient(1, &client), 100);
        EXPECT_TRUE(plexer.RegRead(clsUni));
        EXPECT_EQ(plexer.SetTimer(1, 5, 100), 1);
    };
    client.fnSock = [&](int nCode, const CApiSockUni& clsEvent) {
        char buffer[16];
        // Only code 3 reads the socket. The guard below keeps a negative recv result from turning
        // into a huge size_t length.
        const ssize_t nRead = nCode == 3 ? recv(clsEvent.m_hSock, buffer, sizeof buffer, 0) : 0;
        strReceived.append(buffer, nRead > 0 ? static_cast<size_t>(nRead) : 0);
        return 12;
    };
    ASSERT_TRUE(plexer.Start(3, 0, &owner));
    EXPECT_EQ(log.Count("started"), 1) << "on the starting thread, before Start returns";
    ASSERT_EQ(send(pair.hPeer, "data", 4, 0), 4);
    // Requiring at least two firings of timer 5 shows that the timer repeats.
    EXPECT_TRUE(context.IterateUntil([&] { return strReceived == "data" && log.Count("c timer 5") >= 2; }));
    EXPECT_EQ(log.Count("c sock 3"), 1);

    // Called on the loop's thread outside any callback, Stop has already logged both closes when
    // it returns, with no further iteration.
    EXPECT_TRUE(plexer.Stop());
    EXPECT_EQ(log.Count("c close"), 1);
    EXPECT_EQ(log.Count("closed"), 1);
    EXPECT_EQ(client.nWrongThread, 0);
    EXPECT_EQ(owner.nWrongThread, 0);
    close(pair.hLocal);
    close(pair.hPeer);
}

TEST(CApiWndMplexer, AModalLoopInsideACallbackNeitherReentersNorBlocksTheLoop)
{
    MainContextScope context;
    PlexerLog log;
    PlexerOwner owner(log);
    PlexerClient client("c", log);
    CApiWndMplexer plexer;
    owner.fnStarted = [&](CApiPlexerHandle*) { EXPECT_EQ(plexer.RegClient(1, &client), 100); };
    std::atomic<int> nReleases{0};
    int nDepth = 0;
    int nDeepest = 0;
    bool bOtherSourceRan = false;
    // For item 1 the callback posts item 2 and iterates the same context for about 50 ms. The idle
    // source shows that other sources still dispatch, while item 2 must wait for this callback to
    // return, so nDeepest stays 1.
    client.fnMessage = [&](CApiPlexerItem* pItem) {
        nDeepest = std::max(nDeepest, ++nDepth);
        if (static_cast<PlexerItem*>(pItem)->m_nSeq == 1) {
            plexer.PostItem(new PlexerItem(1, nReleases, 0, 2));
            GSource* pIdle = g_idle_source_new();
            g_source_set_callback(
                pIdle,
                [](gpointer pRan) {
                    *static_cast<bool*>(pRan) = true;
                    return G_SOURCE_REMOVE;
                },
                &bOtherSourceRan, nullptr);
            g_source_attach(pIdle, context.Get());
            g_source_unref(pIdle);
            for (int nTurn = 0; nTurn < 50; ++nTurn) {
                g_main_context_iteration(context.Get(), FALSE);
                g_usleep(1000);
            }
            EXPECT_TRUE(bOtherSourceRan) << "the rest of the program goes on";
            EXPECT_EQ(log.Count("c message 2"), 0) << "the plexer waits for its callback";
        }
        --nDepth;
    };
    ASSERT_TRUE(plexer.Start(3, 0, &owner));
    ASSERT_EQ(plexer.PostItem(new PlexerItem(1, nReleases, 0, 1)), 1);
    EXPECT_TRUE(context.IterateUntil([&] { return nReleases == 2; }));
    EXPECT_EQ(nDeepest, 1);
    EXPECT_EQ(log.Count("c message 2"), 1);
}

TEST(CApiWndMplexer, StopsLaterFromItsCallbacksAndThroughItsLoopFromOtherThreads)
{
    MainContextScope context;
    std::atomic<int> nReleases{0};
    {
        PlexerLog log;
        PlexerOwner owner(log);
        PlexerClient client("c", log);
        CApiWndMplexer plexer;
        owner.fnStarted = [&](CApiPlexerHandle*) { EXPECT_EQ(plexer.RegClient(1, &client), 100); };
        // Stop inside a callback returns true but defers the shutdown until the context is
        // iterated again.
        client.fnMessage = [&](CApiPlexerItem*) {
            EXPECT_TRUE(plexer.Stop());
            EXPECT_EQ(log.Count("c close"), 0) << "not while the callback runs";
        };
        ASSERT_TRUE(plexer.Start(3, 0, &owner));
        ASSERT_EQ(plexer.PostItem(new PlexerItem(1, nReleases, 0, 1)), 1);
        EXPECT_TRUE(context.IterateUntil([&] { return log.Count("closed") == 1; }));
        EXPECT_EQ(log.Count("c close"), 1);
    }
    {
        PlexerLog log;
        PlexerOwner owner(log);
        PlexerClient client("c", log);
        client.idExpected = std::this_thread::get_id();
        CApiWndMplexer plexer;
        owner.fnStarted = [&](CApiPlexerHandle*) { EXPECT_EQ(plexer.RegClient(1, &client), 100); };
        ASSERT_TRUE(plexer.Start(4, 0, &owner));
        std::atomic<bool> bStopped{false};
        // Stop runs on another thread while this thread pumps the loop, and the join comes only
        // after the close is logged. The thread checks show the close callbacks ran on the loop's
        // thread.
        std::thread clsOther([&] { bStopped = plexer.Stop(); });
        EXPECT_TRUE(context.IterateUntil([&] { return log.Count("closed") == 1; }));
        clsOther.join();
        EXPECT_TRUE(bStopped);
        EXPECT_EQ(log.Count("c close"), 1);
        EXPECT_EQ(client.nWrongThread, 0) << "the shutdown ran on the loop's thread";
        EXPECT_EQ(owner.nWrongThread, 0);
        // A post after Stop is refused with 0, yet the item is still counted in nReleases; with
        // the first block's item that makes 2.
        EXPECT_EQ(plexer.PostItem(new PlexerItem(1, nReleases)), 0);
    }
    EXPECT_EQ(nReleases, 2);
}

}  // namespace
