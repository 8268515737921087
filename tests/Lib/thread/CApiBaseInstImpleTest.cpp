/*
 * Tests of the main instance through ThreadOuter: posting to one plexer, to the first or next
 * plexer in order, or to every plexer; local calls run on the destination's thread; CloseAll
 * releasing what is still queued and writing to blocking registrations; reloading the setup file;
 * and configuration calls past their limits. Each test starts plexers through the proxy, waits
 * with ThreadWaitFor for callbacks on their threads, then reads what ThreadOuter recorded.
 * ThreadAsserts collects assertion texts, so a test checks that a given assertion fired, or that
 * none did.
 */
#include <gtest/gtest.h>

#include <glib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Lib/socket/ApiSockPair.h"
#include "Lib/thread/CApiBaseInstImple.h"
#include "Lib/thread/CApiProxyInstImple.h"
#include "Lib/util/ApiCommon.h"
#include "tests/Lib/thread/support/ThreadTestKit.h"

namespace {

using Message = ThreadOuter::Message;

// Keeps the order of Messages, so messages with one id can be checked for arrival order.
std::vector<Message> MessagesWithId(const ThreadOuter& outer, std::int32_t nMessID)
{
    std::vector<Message> vecFound;
    for (const Message& clsMessage : outer.Messages()) {
        if (clsMessage.nMessID == nMessID) {
            vecFound.push_back(clsMessage);
        }
    }
    return vecFound;
}

// A private main context, the thread default for the life of a test, as the user-interface thread's would be.
class MainContextScope {
public:
    // Pushing makes this context the thread default, so a window plexer started on this thread
    // attaches to it; no test iterates it, so nothing attached there runs.
    MainContextScope() : m_pContext(g_main_context_new()) { g_main_context_push_thread_default(m_pContext); }
    ~MainContextScope()
    {
        // Pop before unref, the reverse of the constructor, so the thread default never refers to
        // a released context.
        g_main_context_pop_thread_default(m_pContext);
        g_main_context_unref(m_pContext);
    }
    MainContextScope(const MainContextScope&) = delete;
    MainContextScope& operator=(const MainContextScope&) = delete;

private:
    GMainContext* m_pContext;
};

class CApiBaseInstImpleTest : public ::testing::Test {
protected:
    // Three threaded plexers, started and known to the outer instance.
    void StartThree()
    {
        // The 1 asks for a threaded plexer, where the CloseAll test passes 0 for a window one. The
        // threads report their start later, hence the wait.
        for (const std::int32_t nKey : {1, 2, 3}) {
            ASSERT_NE(outer.Proxy().AddOneProxyInst(nKey, 1), nullptr);
        }
        ASSERT_EQ(outer.Proxy().StartMain(), 1);
        ASSERT_TRUE(ThreadWaitFor([&] { return outer.StartedCount() == 3; }));
    }

    // Declared before outer, so it is destroyed after outer and still collects while outer tears
    // down.
    ThreadAsserts asserts;
    ThreadOuter outer;
};

TEST_F(CApiBaseInstImpleTest, PostsInOrderToOnePlexerAndReachesTheFirstTheNextAndEveryPlexer)
{
    // Before StartMain there is no first plexer, so the post answers -1.
    EXPECT_EQ(outer.Inst().PostFirstPlexer(8, "early", 5), -1) << "no plexer has started";
    StartThree();
    const std::vector<std::int32_t> vecOrder = outer.Inst().GetPlexerIDs();
    ASSERT_EQ(vecOrder.size(), 3u);

    constexpr int kInOrder = 300;
    // Sends 300 messages to plexer 2 with ids 1000..1299 and data "m0".."m299"; they must come
    // back in exactly that order.
    for (int nIndex = 0; nIndex < kInOrder; ++nIndex) {
        const std::string strData = "m" + std::to_string(nIndex);
        ASSERT_EQ(outer.Inst().PostOneMess(2, 1000 + nIndex, strData.data(), static_cast<int>(strData.size())), 1);
    }
    EXPECT_EQ(outer.Inst().BroadMessage(7, "all", 3), 3);
    EXPECT_EQ(outer.Inst().PostFirstPlexer(8, "first", 5), 1);
    // vecOrder is the instance's own plexer order, so the plexer after vecOrder[0] is vecOrder[1].
    // After vecOrder[2] there is none, giving -1, as for unknown id 42; PostOneMess to an unknown
    // id answers 0 instead.
    EXPECT_EQ(outer.Inst().PostNextPlexer(vecOrder[0], 9, "next", 4), 1);
    EXPECT_EQ(outer.Inst().PostNextPlexer(vecOrder[2], 9, "last", 4), -1);
    EXPECT_EQ(outer.Inst().PostNextPlexer(42, 9, "unknown", 7), -1);
    EXPECT_EQ(outer.Inst().PostOneMess(42, 9, "unknown", 7), 0);
    // Expects 300 in order, 3 broadcast, 1 first and 1 next, so 305; the refused posts add
    // nothing.
    ASSERT_TRUE(ThreadWaitFor([&] { return outer.Messages().size() == kInOrder + 3 + 1 + 1; }));

    std::vector<Message> vecToTwo;
    for (const Message& clsMessage : outer.Messages()) {
        EXPECT_EQ(clsMessage.nDestPlexer, clsMessage.nPlexerID);
        EXPECT_EQ(clsMessage.idThread, outer.StartedThread(clsMessage.nPlexerID)) << "on the plexer's own thread";
        if (clsMessage.nMessID >= 1000) {
            vecToTwo.push_back(clsMessage);
        }
    }
    ASSERT_EQ(vecToTwo.size(), static_cast<size_t>(kInOrder));
    for (int nIndex = 0; nIndex < kInOrder; ++nIndex) {
        EXPECT_EQ(vecToTwo[nIndex].nPlexerID, 2);
        EXPECT_EQ(vecToTwo[nIndex].nMessID, 1000 + nIndex);
        EXPECT_EQ(vecToTwo[nIndex].strData, "m" + std::to_string(nIndex));
    }
    std::set<std::int32_t> setBroad;
    for (const Message& clsMessage : MessagesWithId(outer, 7)) {
        EXPECT_EQ(clsMessage.strData, "all");
        setBroad.insert(clsMessage.nPlexerID);
    }
    EXPECT_EQ(setBroad, (std::set<std::int32_t>{1, 2, 3}));
    ASSERT_EQ(MessagesWithId(outer, 8).size(), 1u);
    EXPECT_EQ(MessagesWithId(outer, 8)[0].nPlexerID, vecOrder[0]);
    ASSERT_EQ(MessagesWithId(outer, 9).size(), 1u);
    EXPECT_EQ(MessagesWithId(outer, 9)[0].nPlexerID, vecOrder[1]);
    // The pool counts items still out, so 0 means every delivered item was given back.
    EXPECT_TRUE(ThreadWaitFor([&] { return outer.Inst().GetMessPool(CApiBaseMessItem::enTypeMess)->Count() == 0; }))
        << "every item released";
    EXPECT_TRUE(asserts.All().empty());
}

TEST_F(CApiBaseInstImpleTest, LocalCallRunsOnTheDestinationThreadOrAtOnceForAPlexerThatIsNotThere)
{
    StartThree();
    std::atomic<bool> bRan{false};
    std::thread::id idRan;
    // Runs on plexer 2's thread; idRan is read only after bRan, an atomic, is seen true.
    ASSERT_EQ(outer.Post(2,
                         [&] {
                             idRan = std::this_thread::get_id();
                             bRan = true;
                         }),
              1);
    ASSERT_TRUE(ThreadWaitFor([&] { return bRan.load(); }));
    EXPECT_EQ(idRan, outer.StartedThread(2));
    EXPECT_NE(idRan, std::this_thread::get_id());

    const std::thread::id idTest = std::this_thread::get_id();
    bool bRanHere = false;
    // For an id with no plexer, Post answers 0 and runs the call on the caller's thread before
    // returning, so a plain bool is enough.
    EXPECT_EQ(outer.Post(99, [&] { bRanHere = std::this_thread::get_id() == idTest; }), 0);
    EXPECT_TRUE(bRanHere) << "run before the post returned, on the posting thread";
    EXPECT_TRUE(
        ThreadWaitFor([&] { return outer.Inst().GetMessPool(CApiBaseMessItem::enTypeLocalCall)->Count() == 0; }));
}

TEST_F(CApiBaseInstImpleTest, CloseAllWakesBlockingRequestsAndReleasesItemsStillQueued)
{
    MainContextScope context;
    // The 0 makes a window plexer on the test thread, attached to the context above; StartMain
    // starts it inside the call.
    ASSERT_NE(outer.Proxy().AddOneProxyInst(1, 0), nullptr);
    ASSERT_EQ(outer.Proxy().StartMain(), 1);
    EXPECT_EQ(outer.StartedCount(), 1) << "a window plexer starts within the call";
    EXPECT_EQ(outer.StartedThread(1), std::this_thread::get_id());

    // Nothing runs the loop: every item posted stays queued.
    std::atomic<int> nCalls{0};
    for (int nIndex = 0; nIndex < 5; ++nIndex) {
        ASSERT_EQ(outer.Inst().PostOneMess(1, nIndex, "q", 1), 1);
        ASSERT_EQ(outer.Post(1, [&] { ++nCalls; }), 1);
    }
    // Five of each kind are held by their pools while queued.
    EXPECT_EQ(outer.Inst().GetMessPool(CApiBaseMessItem::enTypeMess)->Count(), 5);
    EXPECT_EQ(outer.Inst().GetMessPool(CApiBaseMessItem::enTypeLocalCall)->Count(), 5);
    EXPECT_EQ(nCalls, 0);

    int ahPair[2] = {-1, -1};
    ASSERT_TRUE(CreateSockPair(ahPair[0], ahPair[1]));
    // Registering the same descriptor a second time is refused and raises the "nIndex < 0"
    // assertion.
    EXPECT_TRUE(outer.Inst().RegBlocking(7, ahPair[1]));
    EXPECT_FALSE(outer.Inst().RegBlocking(7, ahPair[1]));
    EXPECT_TRUE(asserts.Saw("nIndex < 0"));

    // CloseAll runs each queued local call once as it releases it, drops the queued messages
    // undelivered, and writes to each blocking descriptor.
    EXPECT_EQ(outer.Inst().CloseAll(), 1);
    EXPECT_EQ(nCalls, 5) << "every local call ran once, as it was released";
    EXPECT_TRUE(outer.Messages().empty());
    EXPECT_EQ(outer.Inst().GetMessPool(CApiBaseMessItem::enTypeMess)->Count(), 0);
    EXPECT_EQ(outer.Inst().GetMessPool(CApiBaseMessItem::enTypeLocalCall)->Count(), 0);
    // The first byte starts at 1, so an all-zero 8-byte result proves recv wrote those bytes.
    std::uint8_t abyCancel[16] = {1};
    EXPECT_EQ(recv(ahPair[0], abyCancel, sizeof abyCancel, 0), 8);
    EXPECT_EQ(std::vector<std::uint8_t>(abyCancel, abyCancel + 8), std::vector<std::uint8_t>(8, 0));
    // After CloseAll the instance refuses new blocking registrations and new posts.
    EXPECT_FALSE(outer.Inst().BlockModeCanGoOn());
    EXPECT_FALSE(outer.Inst().RegBlocking(8, ahPair[1]));
    EXPECT_EQ(outer.Inst().PostOneMess(1, 0, "late", 4), 0);
    close(ahPair[0]);
    close(ahPair[1]);
}

TEST_F(CApiBaseInstImpleTest, ReloadsItsSetupFile)
{
    // mkstemp replaces the X's with a unique name and opens the file; the path is unlinked at the
    // end.
    char szPath[] = "/tmp/thread-setup-XXXXXX";
    const int hFile = mkstemp(szPath);
    ASSERT_GE(hFile, 0);
    const std::string strText = "Port = 5410\r\n";
    ASSERT_EQ(write(hFile, strText.data(), strText.size()), static_cast<ssize_t>(strText.size()));
    close(hFile);
    CApiSetupFile* pSetup = outer.Inst().GetSetUpInfo();
    pSetup->SetFileName(szPath);
    EXPECT_EQ(outer.Inst().ReloadSetupFile(), 1);
    std::int32_t nPort = 0;
    // The key is written "Port" and read as "port", so the lookup must not depend on case.
    EXPECT_EQ(pSetup->GetIntVal("port", &nPort), 1);
    EXPECT_EQ(nPort, 5410);
    EXPECT_NE(ApiTraceSnapshot().find("SetupFileReloadFile"), std::string::npos);
    unlink(szPath);
}

TEST_F(CApiBaseInstImpleTest, ConfigurationBeyondItsLimitsIsReportedAndLeftOut)
{
    CApiProxyInstImple& proxy = outer.Proxy();
    // Fills every instance slot; one more must be refused with the slot-count assertion.
    for (std::int32_t nKey = 1; nKey <= CApiProxyInstImple::enInstCount; ++nKey) {
        ASSERT_NE(proxy.AddOneProxyInst(nKey, 1), nullptr);
    }
    EXPECT_EQ(proxy.AddOneProxyInst(9, 1), nullptr) << "a ninth entry";
    EXPECT_TRUE(asserts.Saw("0 <= m_nInstCount && m_nInstCount < enInstCount"));
    EXPECT_EQ(proxy.AddOneProxyInst(1, 1), nullptr) << "a key taken";

    // Stub 101 of entry 1 takes plexer id 101, so a main entry with that key is refused. A stub
    // with id 2, a key added in the loop above, still answers 1 but raises the id-taken assertion.
    EXPECT_EQ(proxy.AddProxyTable(1, 101, 10, 2, 1), 1);
    EXPECT_EQ(proxy.AddOneProxyInst(101, 1), nullptr) << "the plexer id of a server-table entry";
    EXPECT_EQ(proxy.AddProxyTable(1, 2, 10, 2, 1), 1) << "the plexer id of an entry";
    EXPECT_TRUE(asserts.Saw("!IsPlexerIdTaken(nEntryId)"));

    // Setting keys 1..enSetCount come back as given; a further one returns enSetCount and raises
    // the count assertion.
    for (std::int32_t nSetKey = 1; nSetKey <= CApiProxyInstImple::enSetCount; ++nSetKey) {
        EXPECT_EQ(proxy.AddTcpSetting(1, CApiTcpSetting(), nSetKey), nSetKey);
    }
    EXPECT_EQ(proxy.AddTcpSetting(1, CApiTcpSetting(), 9), CApiProxyInstImple::enSetCount);
    EXPECT_TRUE(asserts.Saw("0 <= m_nTcpSetCount && m_nTcpSetCount < enSetCount"));

    ThreadCtrlClient client;
    // A second control 10 on entry 1 is refused, as is a control on unknown entry 42.
    EXPECT_NE(proxy.AddTcpSockEvent(1, 10, &client, 1, 1), nullptr);
    EXPECT_EQ(proxy.AddTcpSockEvent(1, 10, &client, 1, 1), nullptr);
    EXPECT_TRUE(asserts.Saw("pTcp == NULL"));
    EXPECT_EQ(proxy.AddTcpSockEvent(42, 10, &client, 1, 1), nullptr);
    EXPECT_TRUE(asserts.Saw("pInst != NULL"));

    // A fresh instance, not the one ThreadOuter sets up; its proxy still takes an entry, but
    // adding a control raises the callback assertion.
    CApiBaseInstImple bare;
    ASSERT_NE(bare.GetProxyInst()->AddOneProxyInst(1, 1), nullptr);
    EXPECT_EQ(bare.GetProxyInst()->AddTcpSockEvent(1, 10, &client, 0, 1), nullptr) << "no callback to report to";
    EXPECT_TRUE(asserts.Saw("m_pfnTcpEvent != NULL"));
}

}  // namespace
