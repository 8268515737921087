/*
 * Runs a plexer added with a last argument of 0 on the test's own thread. The started callback
 * comes inside StartMain. Timer events and messages posted from other threads are dispatched by
 * iterations of this thread's GLib default context, and closing all instances stops the plexer at
 * once.
 */
#include <glib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "tests/netmodule/ModuleInstance.h"
#include "tests/netmodule/NetModuleSupport.h"

namespace {

constexpr int kCtrl = 10;
constexpr int kTimer = 211;

// Callback for the posted message: it stores the thread that ran it into the atomic passed as
// user.
void NoteThread(void*, void* user)
{
    *static_cast<std::atomic<std::thread::id>*>(user) = std::this_thread::get_id();
}

// Runs this thread's GLib loop, as the program's user-interface thread does, until ready() or ten seconds.
template <typename Ready>
bool PumpUntil(Ready ready)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // ready() is checked before each iteration, so a condition already true costs no wait.
    while (!ready()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        // Blocks at most until the plexer's next 100 ms clock.
        g_main_context_iteration(nullptr, TRUE);
    }
    return true;
}

// The program's configuration: a window plexer on the thread that calls StartMain, whose GLib loop runs it.
TEST(NetModuleWindowPlexer, StartsInsideStartMainAndRunsOnTheCallersGLibLoop)
{
    ModuleInstance module;
    const ApiModuleExports& api = module.Api();
    ASSERT_NE(module.Inst(), nullptr);
    void* plexer = api.Proxy_AddOneProxyInst(module.Proxy(), 1, 0);
    ASSERT_NE(plexer, nullptr);
    const std::vector<std::uint8_t> setting = TcpSettingBytes(-1);
    api.Proxy_AddTcpSetting(module.Proxy(), 1, setting.data(), static_cast<std::int32_t>(setting.size()), 1);
    ASSERT_NE(module.AddTcpControl(1, kCtrl, 1), nullptr);
    // Runs as the started callback: it reports the plexer's thread to the proxy and sets timer
    // kTimer on control kCtrl with 50.
    module.fnStarted = [&](int plexerId) {
        api.Proxy_OnStartProxyThread(module.Proxy(), plexerId);
        api.MevBaseSetTimer(plexer, kCtrl, kTimer, 50);
    };
    // A type-1 event, which the checks below tie to kTimer, kills the timer.
    module.fnTcp = [&](const ModuleEvent& event) -> std::int64_t {
        if (event.nType == 1) {
            api.MevBaseKillTimer(plexer, kCtrl, kTimer);
        }
        return 0;
    };

    ASSERT_EQ(api.Proxy_StartMain(module.Proxy()), 1);
    const std::vector<ModuleEvent> atStart = module.Events();
    ASSERT_EQ(atStart.size(), 1u) << "the started callback came inside StartMain";
    EXPECT_EQ(atStart[0].nType, ModuleInstance::enStarted);
    EXPECT_EQ(atStart[0].idThread, std::this_thread::get_id());

    // Posted from another thread, run by this thread's loop.
    std::atomic<std::thread::id> ranOn;
    // Posted from a second thread and joined at once; the callback must still run on this thread.
    std::thread poster([&] { EXPECT_EQ(api.BaseInstPostMessage(module.Inst(), 1, 0, 0, 0, &ranOn, &NoteThread), 1); });
    poster.join();
    // Both the timer event and the posted callback need this thread's loop, so the wait pumps
    // until both have run.
    EXPECT_TRUE(PumpUntil([&] { return module.Count(1) >= 1 && ranOn.load() != std::thread::id(); }));
    EXPECT_EQ(ranOn.load(), std::this_thread::get_id());
    for (const ModuleEvent& event : module.Events()) {
        if (event.nType == 1) {
            EXPECT_EQ(event.nValue, kTimer);
            EXPECT_EQ(event.idThread, std::this_thread::get_id());
        }
    }

    EXPECT_EQ(api.BaseInstCloseAll(module.Inst()), 1);
    // The close is counted as one type-3 event, already there when BaseInstCloseAll returns.
    EXPECT_EQ(module.Count(3), 1) << "a window plexer stops at once on its own thread";
}

}  // namespace
