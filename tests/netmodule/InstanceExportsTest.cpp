/*
 * Drives the module's instance exports through ModuleInstance, which records module events and
 * lets tests wait for them. The TCP fixture runs one threaded plexer with a control that connects
 * to its own listening port. Its handler echoes whatever the server side receives, and records
 * peer-name results for the test thread to read. The posting fixture starts two plexers and
 * records the order they started in and their threads, then checks where posted and broadcast
 * messages and RunOn calls land. A last test passes null, foreign, wrong-kind and deleted handles
 * to many exports and expects each call to be refused.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/netmodule/ModuleInstance.h"
#include "tests/netmodule/NetModuleSupport.h"

namespace {

constexpr int kCtrl = 10;
constexpr int kTimer = 211;

// A predicate for WaitFor that counts events matching the type and id. A handle of 0 matches any
// handle. Has(7, kCtrl, link, 3) is met once three such events are recorded.
std::function<bool(const std::vector<ModuleEvent>&)> Has(int type, int id, std::int64_t handle = 0, int count = 1)
{
    return [=](const std::vector<ModuleEvent>& events) {
        int seen = 0;
        for (const ModuleEvent& event : events) {
            seen += event.nType == type && event.nId == id && (handle == 0 || event.nHandle == handle) ? 1 : 0;
        }
        return seen >= count;
    };
}

std::int64_t AsLink(const void* p)
{
    // The integer form of an address, which is how these tests compare event handles with the link
    // fields they passed to the module.
    return static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(p));
}

// One threaded plexer with one TCP control that listens on 127.0.0.1 and connects to itself, so both ends of
// each connection are the control's.
class NetModuleTcpEcho : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(m_module.Inst(), nullptr);
        // The port is chosen before the TCP setting is built from it, because the control both
        // listens and connects there.
        m_port = FreeLoopbackPort();
        m_plexer = Api().Proxy_AddOneProxyInst(m_module.Proxy(), 1, 1);
        const std::vector<std::uint8_t> setting = TcpSettingBytes(m_port);
        // The setting and the control are both registered under 7, the same key in both calls.
        Api().Proxy_AddTcpSetting(m_module.Proxy(), 1, setting.data(), static_cast<std::int32_t>(setting.size()), 7);
        m_ctrl = m_module.AddTcpControl(1, kCtrl, 7);
        ASSERT_NE(m_plexer, nullptr);
        ASSERT_NE(m_ctrl, nullptr);
        // Both callbacks are set before StartMain, so they are in place when plexer 1 starts. On
        // start, the plexer's id is recorded, its proxy thread is started, and a 50 ms timer
        // `kTimer` is set on the control.
        m_module.fnStarted = [this](int plexerId) {
            m_plexerId = Api().MevBaseGetPlexerID(m_plexer);
            Api().Proxy_OnStartProxyThread(m_module.Proxy(), plexerId);
            m_timerSet = Api().MevBaseSetTimer(m_plexer, kCtrl, kTimer, 50);
        };
        m_module.fnTcp = [this](const ModuleEvent& event) -> std::int64_t { return OnTcp(event); };
        ASSERT_EQ(Api().Proxy_StartMain(m_module.Proxy()), 1);
        ASSERT_TRUE(m_module.WaitFor(Has(ModuleInstance::enStarted, 1)));
    }
    // The plexer stops while the fixture's members still answer its last events.
    void TearDown() override { m_module.CloseAndDelete(); }

    // On the plexer's thread.
    std::int64_t OnTcp(const ModuleEvent& event)
    {
        switch (event.nType) {
        case 1:
            // The first type-1 event kills `kTimer`; the timer test waits for such an event
            // carrying `kTimer`.
            Api().MevBaseKillTimer(m_plexer, kCtrl, kTimer);
            return 1;
        case 6: {
            m_accepted = reinterpret_cast<void*>(static_cast<std::uintptr_t>(event.nHandle));
            char name[16];
            m_peerFits = Api().CtrlGetPeerName(m_ctrl, m_accepted, name, sizeof name) == 1 &&
                         std::strcmp(name, "127.0.0.1") == 0;
            char small[9] = {'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'};
            // The 9-byte buffer cannot hold nine characters and a NUL. The call must return 0 and
            // leave all nine 'x' bytes untouched.
            m_peerTooLong = Api().CtrlGetPeerName(m_ctrl, m_accepted, small, sizeof small) == 0 &&
                            std::string(small, sizeof small) == "xxxxxxxxx";
            // The returned address becomes the handle of every later event on the accepted
            // connection.
            return AsLink(&m_serverLink);
        }
        case 7:
            if (event.nHandle == AsLink(&m_serverLink)) {
                // Only data that arrives on the server end is sent back over the accepted
                // connection; the client end's echo is not sent again.
                Api().CtrlSendOne(m_ctrl, m_accepted, event.vecData.data(), static_cast<std::int32_t>(event.vecData.size()), 0);
            }
            return 0;
        default:
            return 0;
        }
    }

    // The data of each type-7 event on the link, in the order the events were recorded.
    std::vector<std::vector<std::uint8_t>> PacketsOn(const void* link) const
    {
        std::vector<std::vector<std::uint8_t>> packets;
        for (const ModuleEvent& event : m_module.Events()) {
            if (event.nType == 7 && event.nHandle == AsLink(link)) {
                packets.push_back(event.vecData);
            }
        }
        return packets;
    }

    const ApiModuleExports& Api() const { return m_module.Api(); }

    ModuleInstance m_module;
    int m_port = 0;
    void* m_plexer = nullptr;
    void* m_ctrl = nullptr;
    // Both link ints are used only for their addresses.
    int m_clientLink = 0;
    int m_serverLink = 0;
    // Atomic because the plexer thread writes these and the test thread reads them.
    std::atomic<int> m_plexerId{0};
    std::atomic<int> m_timerSet{0};
    std::atomic<void*> m_accepted{nullptr};
    std::atomic<bool> m_peerFits{false};
    std::atomic<bool> m_peerTooLong{false};
};

TEST_F(NetModuleTcpEcho, EchoesFramedPacketsOverLoopbackAndClosesTheConnectionOnBothEnds)
{
    const std::vector<std::uint8_t> params = LinkParamBytes(0);
    void* client = nullptr;
    // Control calls are made on plexer 1's thread through RunOn.
    ASSERT_TRUE(m_module.RunOn(1, [&] {
        client = Api().CtrlConnect(m_ctrl, &m_clientLink, "127.0.0.1", m_port, params.data(),
                                   static_cast<std::int32_t>(params.size()));
    }));
    ASSERT_NE(client, nullptr);
    // The type-9 event on the client link comes from the connect; the type-6 event comes from the
    // accept, and its handler has already set the peer-name results.
    ASSERT_TRUE(m_module.WaitFor(Has(9, kCtrl, AsLink(&m_clientLink))));
    ASSERT_TRUE(m_module.WaitFor(Has(6, kCtrl)));
    EXPECT_TRUE(m_peerFits) << "127.0.0.1 and its NUL fit 16 bytes";
    EXPECT_TRUE(m_peerTooLong) << "nine characters do not fit 9 bytes";

    // Empty, small, and larger than a socket buffer and a send slice.
    std::vector<std::vector<std::uint8_t>> sent;
    for (const std::size_t size : {std::size_t{0}, std::size_t{100}, std::size_t{300000}}) {
        std::vector<std::uint8_t> payload(size);
        for (std::size_t i = 0; i < size; ++i) {
            // Byte i of packet n is (i*7 + n) mod 256, so packet 1's byte 2 is 15 and no two
            // packets match. Their ids are 1500, 1501 and 1502.
            payload[i] = static_cast<std::uint8_t>(i * 7 + sent.size());
        }
        sent.push_back(FramedPacket(1500 + static_cast<int>(sent.size()), static_cast<int>(size), payload));
    }
    // All three are sent in one call on the plexer thread, so their order is fixed.
    ASSERT_TRUE(m_module.RunOn(1, [&] {
        for (const std::vector<std::uint8_t>& packet : sent) {
            Api().CtrlSendOne(m_ctrl, client, packet.data(), static_cast<std::int32_t>(packet.size()), 0);
        }
    }));
    ASSERT_TRUE(m_module.WaitFor(Has(7, kCtrl, AsLink(&m_clientLink), 3)));
    EXPECT_EQ(PacketsOn(&m_clientLink), sent) << "the echo comes back whole and in order";
    EXPECT_EQ(PacketsOn(&m_serverLink), sent);

    int closed = 0;
    // Closing the client end must produce a type-8 event on both links. A second close with the
    // same handle returns 0.
    ASSERT_TRUE(m_module.RunOn(1, [&] { closed = Api().CtrlCloseSock(m_ctrl, client); }));
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(m_module.WaitFor(Has(8, kCtrl, AsLink(&m_clientLink))));
    EXPECT_TRUE(m_module.WaitFor(Has(8, kCtrl, AsLink(&m_serverLink))));
    ASSERT_TRUE(m_module.RunOn(1, [&] { closed = Api().CtrlCloseSock(m_ctrl, client); }));
    EXPECT_EQ(closed, 0) << "a closed connection's handle is refused";
}

TEST_F(NetModuleTcpEcho, AdoptsASocketFromABlockingConnectAndRunsTheControlsTimer)
{
    std::int32_t cancel[2];
    ASSERT_EQ(Api().CreateSockPairNonBlocking(cancel), 1);
    // The request has user 0 and no parsers; it is used only to get a connected socket to the
    // control's own port.
    void* request = Api().BlockingIoCreate(0, cancel[0], cancel[1], nullptr, nullptr);
    const int socket = Api().DoBlockingConnect(request, "127.0.0.1", m_port, 5000);
    Api().BlockingIoDelete(request);
    close(cancel[0]);
    close(cancel[1]);
    ASSERT_GE(socket, 0);

    const std::vector<std::uint8_t> params = LinkParamBytes(0);
    const std::vector<std::uint8_t> packet = FramedPacket(7, 1, {1, 2, 3});
    void* adopted = nullptr;
    ASSERT_TRUE(m_module.RunOn(1, [&] {
        adopted = Api().CtrlBlockingConnectAttach(m_ctrl, &m_clientLink, socket, params.data(),
                                                  static_cast<std::int32_t>(params.size()));
        // The adopted socket is used at once, within the same RunOn call. The server end echoes
        // the packet, and exactly one copy must come back on the client link.
        Api().CtrlSendOne(m_ctrl, adopted, packet.data(), static_cast<std::int32_t>(packet.size()), 0);
    }));
    ASSERT_NE(adopted, nullptr);
    ASSERT_TRUE(m_module.WaitFor(Has(7, kCtrl, AsLink(&m_clientLink))));
    EXPECT_EQ(PacketsOn(&m_clientLink), std::vector<std::vector<std::uint8_t>>{packet});

    // Both values were stored by the start callback on the plexer thread.
    EXPECT_EQ(m_plexerId, 1);
    EXPECT_EQ(m_timerSet, 1);
    // The timer set at start must fire with its id before the first such event kills it.
    EXPECT_TRUE(m_module.WaitFor([](const std::vector<ModuleEvent>& events) {
        for (const ModuleEvent& event : events) {
            if (event.nType == 1 && event.nId == kCtrl && event.nValue == kTimer) {
                return true;
            }
        }
        return false;
    }));
}

TEST_F(NetModuleTcpEcho, CloseAllEndsTheControlWithItsClosedEventAndRefusesBlockingWork)
{
    EXPECT_EQ(Api().MainInstBlockModeCanGoOn(m_module.Inst()), 1);
    EXPECT_EQ(Api().BaseInstCloseAll(m_module.Inst()), 1);
    // CloseAll waits for the plexer, so its stop event is already counted when it returns. A later
    // CloseAndDelete adds no second one.
    EXPECT_EQ(m_module.Count(3), 1) << "the plexer has stopped when CloseAll returns";
    EXPECT_EQ(Api().MainInstBlockModeCanGoOn(m_module.Inst()), 0);
    m_module.CloseAndDelete();
    EXPECT_EQ(m_module.Count(3), 1);
}

// Two threaded plexers without controls: what is posted arrives on the right plexer's thread.
class NetModulePosting : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(m_module.Inst(), nullptr);
        ASSERT_NE(Api().Proxy_AddOneProxyInst(m_module.Proxy(), 1, 1), nullptr);
        m_second = Api().Proxy_AddOneProxyInst(m_module.Proxy(), 2, 1);
        ASSERT_NE(m_second, nullptr);
        // A second plexer with id 2 is refused.
        EXPECT_EQ(Api().Proxy_AddOneProxyInst(m_module.Proxy(), 2, 1), nullptr) << "the id is taken";
        // Message 5 is posted before StartMain; the test later expects it never to arrive.
        Api().BaseInstPostFirstPlexer(m_module.Inst(), 5, nullptr, 0);
        ASSERT_EQ(Api().Proxy_StartMain(m_module.Proxy()), 1);
        ASSERT_TRUE(m_module.WaitFor(Has(ModuleInstance::enStarted, 1)));
        ASSERT_TRUE(m_module.WaitFor(Has(ModuleInstance::enStarted, 2)));
        for (const ModuleEvent& event : m_module.Events()) {
            if (event.nType == ModuleInstance::enStarted) {
                m_startOrder.push_back(event.nId);
                // Indexed by plexer id, so slots 1 and 2 are used and slot 0 is not.
                m_threads[event.nId] = event.idThread;
            }
        }
    }
    void TearDown() override { m_module.CloseAndDelete(); }

    // The recorded message events that carry this message id, in order.
    std::vector<ModuleEvent> Messages(int messageId) const
    {
        std::vector<ModuleEvent> found;
        for (const ModuleEvent& event : m_module.Events()) {
            if (event.nType == ModuleInstance::enMessage && event.nValue == messageId) {
                found.push_back(event);
            }
        }
        return found;
    }

    const ApiModuleExports& Api() const { return m_module.Api(); }

    ModuleInstance m_module;
    void* m_second = nullptr;
    std::vector<int> m_startOrder;
    std::thread::id m_threads[3];
};

// A global because the shutdown callback below captures nothing, so it can be passed as a plain
// function pointer.
std::atomic<int> g_secondShutdowns{0};

TEST_F(NetModulePosting, MessagesAndLocalCallsRunOnTheirPlexersThreads)
{
    g_secondShutdowns = 0;
    const std::uint8_t data[] = {1, 2, 3};
    Api().BaseInstBroadMessage(m_module.Inst(), 41, data, sizeof data);
    Api().BaseInstPostOneMess(m_module.Inst(), 2, 42, nullptr, 0);
    Api().BaseInstPostNextPlexer(m_module.Inst(), m_startOrder.front(), 43, data, sizeof data);
    // The broadcast reaches both plexers and the two posts reach one each, so four message events
    // are expected.
    ASSERT_TRUE(m_module.WaitFor([](const std::vector<ModuleEvent>& events) {
        int messages = 0;
        for (const ModuleEvent& event : events) {
            messages += event.nType == ModuleInstance::enMessage ? 1 : 0;
        }
        return messages >= 4;
    }));
    std::set<int> broadTo;
    for (const ModuleEvent& event : Messages(41)) {
        broadTo.insert(event.nId);
        EXPECT_EQ(event.idThread, m_threads[event.nId]);
        EXPECT_EQ(event.vecData, std::vector<std::uint8_t>(data, data + sizeof data));
    }
    EXPECT_EQ(broadTo, (std::set<int>{1, 2}));
    ASSERT_EQ(Messages(42).size(), 1u);
    EXPECT_EQ(Messages(42)[0].nId, 2);
    EXPECT_TRUE(Messages(42)[0].vecData.empty());
    ASSERT_EQ(Messages(43).size(), 1u);
    // Posting to the next plexer after the first one started delivers to the one that started
    // second.
    EXPECT_EQ(Messages(43)[0].nId, m_startOrder.back()) << "the plexer started after the one named";
    EXPECT_TRUE(Messages(5).empty()) << "posted before any plexer had started";

    std::thread::id ranOn;
    ASSERT_TRUE(m_module.RunOn(1, [&] { ranOn = std::this_thread::get_id(); }));
    EXPECT_EQ(ranOn, m_threads[1]);
    // RunOn to an unknown plexer returns false and runs the call at once on the calling thread.
    EXPECT_FALSE(m_module.RunOn(99, [&] { ranOn = std::this_thread::get_id(); })) << "no plexer 99";
    EXPECT_EQ(ranOn, std::this_thread::get_id()) << "a call nobody can take runs at once";

    int registered = 0;
    ASSERT_TRUE(m_module.RunOn(2, [&] {
        // Registered on plexer 2's own thread under key 3. The callback must run exactly once,
        // before BaseInstClosePlexer returns.
        registered = Api().MevRegGarbageToPlexer(m_second, 3, nullptr, [](void*) { ++g_secondShutdowns; });
    }));
    EXPECT_EQ(registered, 1);
    EXPECT_EQ(Api().BaseInstClosePlexer(m_module.Inst(), 2), 1);
    EXPECT_EQ(g_secondShutdowns, 1);
    EXPECT_FALSE(m_module.RunOn(2, [] {})) << "a closed plexer takes nothing";
}

TEST_F(NetModulePosting, TracesTheInstanceAndAnEntryIntoTheCallersBuffer)
{
    char buffer[1024];
    // The trace fits in 1 KiB. An 8-byte buffer returns 0, and a null buffer with size 0 returns
    // 1.
    ASSERT_EQ(Api().BaseInstTraceSize(m_module.Inst(), buffer, sizeof buffer), 1);
    EXPECT_TRUE(std::string(buffer).starts_with("BEGIN CApiBaseInstImple========\r\n")) << buffer;
    EXPECT_NE(std::string(buffer).find("m_pPlexList = 2\r\n"), std::string::npos) << buffer;
    char small[8] = {};
    EXPECT_EQ(Api().BaseInstTraceSize(m_module.Inst(), small, sizeof small), 0);
    EXPECT_EQ(Api().BaseInstTraceSize(m_module.Inst(), nullptr, 0), 1);

    ASSERT_EQ(Api().Proxy_TraceSize(m_module.Proxy(), 2, buffer, sizeof buffer), 1);
    EXPECT_TRUE(std::string(buffer).starts_with("m_nKey = 2\r\n")) << buffer;
    // The proxy trace of a missing entry returns 0.
    EXPECT_EQ(Api().Proxy_TraceSize(m_module.Proxy(), 9, buffer, sizeof buffer), 0) << "no entry 9";
    EXPECT_EQ(Api().BaseInstSaveLogToFile(m_module.Inst()), 1);
    EXPECT_EQ(Api().BaseInstInit(m_module.Inst(), 0, 0), 1);
}

// It sets the flag; a refused post must leave the flag false.
void NeverRuns(void*, void* user)
{
    *static_cast<bool*>(user) = true;
}

// Every export refuses a handle the module did not hand out for that kind: null, foreign, of another kind, or
// from a deleted instance.
TEST(NetModuleHandles, AreRefusedWhenNullForeignOfAnotherKindOrStale)
{
    ModuleInstance module;
    const ApiModuleExports& api = module.Api();
    void* setup = api.MainInstGetSetUpInfo(module.Inst());
    int foreignObject = 0;
    // The setup handle is a real module handle of another kind. Every export below must refuse all
    // three handles, the delete calls included, so the module stays usable.
    for (void* handle : {static_cast<void*>(nullptr), static_cast<void*>(&foreignObject), setup}) {
        bool ran = false;
        EXPECT_EQ(api.BaseInstPostMessage(handle, 1, 0, 0, 0, &ran, &NeverRuns), 0);
        EXPECT_FALSE(ran);
        EXPECT_EQ(api.BaseInstCloseAll(handle), 0);
        EXPECT_EQ(api.MainInstGetProxyInst(handle), nullptr);
        EXPECT_EQ(api.MainInstBlockModeCanGoOn(handle), 0);
        EXPECT_EQ(api.Proxy_AddOneProxyInst(handle, 1, 1), nullptr);
        EXPECT_EQ(api.Proxy_StartMain(handle), 0);
        EXPECT_EQ(api.MevBaseSetTimer(handle, 0, 1, 100), 0);
        EXPECT_EQ(api.MevBaseGetPlexerID(handle), 0);
        const std::uint8_t packet[28] = {};
        api.CtrlSendOne(handle, nullptr, packet, sizeof packet, 0);
        EXPECT_EQ(api.CtrlCloseSock(handle, nullptr), 0);
        EXPECT_EQ(api.Udp_IsAliveSock(handle), 0);
        EXPECT_EQ(api.Udp_SetClose(handle), 0);
        EXPECT_EQ(api.DoBlockingConnect(handle, "127.0.0.1", 1, 100), -1);
        api.BlockingIoDelete(handle);
        api.DeleteMainInstance(handle);
    }
    std::int32_t value = 0;
    // A proxy handle given where a setup file or a base instance is expected is also refused.
    EXPECT_EQ(api.SetupFile_GetIntVal(module.Proxy(), "Key", &value), 0) << "a proxy instance is no setup file";
    EXPECT_EQ(api.BaseInstInit(module.Proxy(), 0, 0), 0);

    void* deleted = module.Inst();
    void* deletedProxy = module.Proxy();
    // After deletion, the old instance, proxy and setup handles must all be refused.
    module.CloseAndDelete();
    EXPECT_EQ(api.MainInstGetProxyInst(deleted), nullptr);
    EXPECT_EQ(api.Proxy_AddOneProxyInst(deletedProxy, 1, 1), nullptr);
    EXPECT_EQ(api.SetupFile_ReloadFile(setup), 0);
}

}  // namespace
