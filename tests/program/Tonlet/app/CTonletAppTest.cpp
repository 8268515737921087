/*
 * Tests the application's start-up and exit on the headless desktop: the instance and partner
 * locks, the prompt and quit request sent to a running instance, signals to a hung one,
 * command-line parsing, binding the network module, and what reaches the profile. Start always
 * calls ConstructStatics before InitInstance, and InitInstance reports why start-up ended.
 * RunningApp replaces the main window with a modal loop in which a test can act, for example by
 * delivering a quit request or ending the loop, before ExitInstance saves.
 */
#include "program/Tonlet/settings/CUserSettings.h"
#include "tests/program/Tonlet/AppFixture.h"

namespace {

using platform::MessageBoxResult;
using platform::ProcessSignal;
using platform::ProfileValue;
using StartupEnd = CTonletApp::StartupEnd;

// Stands in for the main window: runs a modal loop until the application ends it, and lets a test act while
// it runs.
class RunningApp : public CTonletApp {
public:
    using CTonletApp::CTonletApp;
    // When this is empty, RunMainWindow only sets ran and returns, so InitInstance ends at once
    // with MainWindowEnded.
    std::function<void()> whileRunning;
    bool ran = false;

protected:
    // While the modal loop runs, g_hwndMain names this window, so requests meant for the main
    // window end this loop; the handle is reset afterwards.
    void RunMainWindow() override
    {
        ran = true;
        if (!whileRunning) {
            return;
        }
        RunHook hook(*this);
        auto window = Sys().loop->CreateWindow({}, hook);
        g_hwndMain = window->Handle();
        // Posting instead of calling means the callback runs only after RunModal has started
        // dispatching, just as a user's action would.
        Sys().loop->PostMessage(g_hwndMain, RunHook::kMsg, 0, 0);
        Sys().loop->RunModal(g_hwndMain);
        g_hwndMain = 0;
    }

private:
    struct RunHook : platform::WindowHandler {
        // The hook acts only on its own message and returns 0 for all others.
        static constexpr std::uint32_t kMsg = 0x8FFF;
        explicit RunHook(RunningApp& app) : app(app) {}
        platform::LResult OnMessage(std::uint32_t msg, platform::WParam, platform::LParam) override
        {
            if (msg == kMsg) {
                app.whileRunning();
            }
            return 0;
        }
        RunningApp& app;
    };
};

class AppTest : public AppFixture {
protected:
    RunningApp app{platform.Get()};

    StartupEnd Start(std::vector<std::string> args = {})
    {
        app.ConstructStatics();
        return app.InitInstance(args);
    }
};

TEST_F(AppTest, FirstInstanceTakesTheLockLoadsAndSavesTheSettings)
{
    // The stored version is loaded into the settings, and saving then writes the program's own
    // version over it.
    platform.profile.Data().Set("2.0", "Version", ProfileValue::Text("2.040"));
    EXPECT_EQ(Start(), StartupEnd::MainWindowEnded);
    EXPECT_TRUE(app.ran);
    EXPECT_FALSE(g_instanceExisted);
    EXPECT_TRUE(platform.instanceLock.IsHeld());
    EXPECT_FALSE(platform.partnerLock.IsHeld()) << "the partner probe is released";
    EXPECT_TRUE(platform.instanceChannel.IsListening());
    EXPECT_EQ(g_settings.m_storedVersion, "2.040");
    EXPECT_EQ(platform.profile.GetString("2.0", "Version", ""), "2.056");
    EXPECT_TRUE(platform.loop.MessageBoxes().empty());
    EXPECT_EQ(g_osMajor, 6);

    // The network module is bound and its window plexer started, until the exit lets it go.
    EXPECT_EQ(g_netModuleState, 1);
    ASSERT_NE(g_meadowTalk, nullptr);
    EXPECT_TRUE(g_meadowTalk->IsNetworkReady());
    // Exit releases the module: the talk object, the state and the bound export pointer all return
    // to empty.
    app.ExitInstance();
    EXPECT_EQ(g_meadowTalk, nullptr);
    EXPECT_EQ(g_netModuleState, 0);
    EXPECT_EQ(g_moduleExports.CreateMainInstance, nullptr);
}

TEST_F(AppTest, WithoutACompleteNetworkModuleTheStartEndsBeforeAnyWindowAndTheLibrariesAreFetchedAgain)
{
    // Two cases: no module file at all, and a module that lacks only the last export; both end
    // before any window with NetModuleMissing.
    std::vector<std::string> lacking = GetExportNames();
    lacking.pop_back();
    for (const auto& exports : {std::vector<std::string>(), lacking}) {
        SCOPED_TRACE(exports.size());
        if (exports.empty()) {
            platform.modules = platform::FakeModuleLoader();
        } else {
            InstallNetModule(platform.modules, platform.folders.ProgramDir(), exports);
        }
        // Both the update stamp and the library entry must end up empty, so the next start fetches
        // the libraries again.
        platform.profile.Data().Set("2.0", "DllUpdate", ProfileValue::Text("20261201000001"));
        platform.profile.Data().Set("2.0\\dll", "dll1", ProfileValue::Text("QxNetModule10.dll;20261201000001"));
        RunningApp app(platform.Get());
        app.ConstructStatics();
        EXPECT_EQ(app.InitInstance({}), StartupEnd::NetModuleMissing);
        EXPECT_FALSE(app.ran);
        EXPECT_EQ(g_netModuleState, 0);
        ASSERT_FALSE(platform.loop.MessageBoxes().empty());
        EXPECT_EQ(platform.loop.MessageBoxes().back().text, texts::kNetModuleMissing.Get());
        EXPECT_EQ(platform.profile.GetString("2.0", "DllUpdate", "x"), "");
        EXPECT_EQ(platform.profile.GetString("2.0\\dll", "dll1", "x"), "");
        app.ExitInstance();
    }
}

TEST_F(AppTest, StaticConstructionRetriesTheLockFiveTimesHalfASecondApart)
{
    // Five attempts with four 500 ms waits between them make 4 × 500 = 2000 ms on the fake clock.
    platform.instanceLock.SetOtherHolder(777);
    const auto start = platform.clock.NowMs();
    app.ConstructStatics();
    EXPECT_TRUE(g_instanceExisted);
    EXPECT_EQ(platform.instanceLock.Attempts(), 5);
    EXPECT_EQ(platform.clock.NowMs() - start, 2000u);

    // From the third attempt on, the hook frees the partner lock, so the retries end with no
    // partner found.
    platform.partnerLock.OnAttempt([](platform::FakeInstanceLock& lock) {
        lock.SetOtherHolder(lock.Attempts() < 3 ? 888 : 0);
    });
    platform.partnerLock.SetOtherHolder(888);
    app.ConstructStatics();
    EXPECT_FALSE(g_partnerExisted) << "a partner that ends during the retries is no obstacle";
}

TEST_F(AppTest, RunningPartnerEditionEndsStartUpWithItsMessage)
{
    platform.partnerLock.SetOtherHolder(999);
    EXPECT_EQ(Start(), StartupEnd::PartnerRunning);
    ASSERT_EQ(platform.loop.MessageBoxes().size(), 1u);
    EXPECT_EQ(platform.loop.MessageBoxes()[0].text, texts::kPartnerRunning.Get());
    EXPECT_EQ(platform.loop.MessageBoxes()[0].caption, texts::kMessageCaption.Get());
}

TEST_F(AppTest, SecondInstanceAnsweredNoLeavesTheProfileExactlyAsItWas)
{
    platform.profile.Data().Set("2.0", "Volume", ProfileValue::Integer(12));
    platform.profile.Data().Set("2.0\\skin", "skin1", ProfileValue::Text("skin1;1;a;u;1;"));
    // Comparing the whole profile and a commit count of zero shows that nothing was written, not
    // even unchanged values.
    const platform::ProfileData before = platform.profile.Data();
    platform.instanceLock.SetOtherHolder(777);

    EXPECT_EQ(Start(), StartupEnd::OtherInstanceKept);
    EXPECT_EQ(app.ExitInstance(), 0);

    ASSERT_EQ(platform.loop.MessageBoxes().size(), 1u);
    EXPECT_EQ(platform.loop.MessageBoxes()[0].text, texts::kAlreadyRunning.Get());
    EXPECT_EQ(platform.loop.MessageBoxes()[0].buttons, platform::MessageBoxButtons::YesNo);
    EXPECT_TRUE(platform.instanceChannel.SentRequests().empty());
    EXPECT_EQ(platform.profile.Data(), before);
    EXPECT_EQ(platform.profile.CommitCount(), 0);
}

TEST_F(AppTest, SecondInstanceAnsweredYesAsksTheFirstToExitAndWaitsForIt)
{
    platform.instanceLock.SetOtherHolder(777);
    platform.processes.AddProcess(777, true);
    platform.loop.SetMessageBoxAnswer([](const auto&) { return MessageBoxResult::Yes; });
    // The lock is freed only once a request has been sent; true is returned only for "quit", so no
    // other request counts as delivered.
    platform.instanceChannel.OnSend([this](const std::string& request) {
        // The first instance saves and lets go of the lock a little later.
        platform.instanceLock.OnAttempt([](platform::FakeInstanceLock& lock) {
            // The first seven attempts still fail, so start-up has to keep retrying after the
            // quit.
            if (lock.Attempts() >= 8) {
                lock.SetOtherHolder(0);
            }
        });
        return request == "quit";
    });

    EXPECT_EQ(Start(), StartupEnd::MainWindowEnded);
    EXPECT_EQ(platform.instanceChannel.SentRequests(), std::vector<std::string>{"quit"});
    EXPECT_TRUE(platform.instanceLock.IsHeld());
    EXPECT_TRUE(platform.processes.Signals().empty()) << "an instance that exits in time is never signalled";
}

TEST_F(AppTest, FirstInstanceThatDoesNotExitIsTerminatedOnlyWhenItRunsThisProgram)
{
    platform.loop.SetMessageBoxAnswer([](const auto&) { return MessageBoxResult::Yes; });
    platform.instanceLock.SetOtherHolder(777);
    // Process 777 exists but does not run this program, so it is never signalled; the lock stays
    // with it, and so does the socket.
    platform.processes.AddProcess(777, false);
    EXPECT_EQ(Start(), StartupEnd::MainWindowEnded) << "start-up continues in any case";
    EXPECT_TRUE(platform.processes.Signals().empty()) << "a stranger holding the lock is never signalled";
    EXPECT_FALSE(platform.instanceChannel.IsListening()) << "the socket belongs to whoever holds the lock";
}

TEST_F(AppTest, HungFirstInstanceIsTerminatedAfterItsGraceThenKilled)
{
    platform.loop.SetMessageBoxAnswer([](const auto&) { return MessageBoxResult::Yes; });
    platform.instanceLock.SetOtherHolder(777);
    platform.processes.AddProcess(777, true);
    // A process that ignores SIGTERM: it is still there after the signal.
    platform.instanceLock.OnAttempt([this](platform::FakeInstanceLock& lock) {
        if (!platform.processes.Signals().empty() && platform.processes.Signals().back().second == ProcessSignal::Terminate) {
            platform.processes.AddProcess(777, true);
        }
        if (platform.processes.Signals().size() == 2) {
            lock.SetOtherHolder(0);
        }
    });
    app.ConstructStatics();
    const auto start = platform.clock.NowMs();
    EXPECT_EQ(app.InitInstance({}), StartupEnd::MainWindowEnded);
    ASSERT_EQ(platform.processes.Signals().size(), 2u);
    EXPECT_EQ(platform.processes.Signals()[0], std::make_pair(777, ProcessSignal::Terminate));
    EXPECT_EQ(platform.processes.Signals()[1], std::make_pair(777, ProcessSignal::Kill));
    // The gap covers the 1000 ms before the first signal plus 3000 ms of grace before the kill.
    EXPECT_GE(platform.clock.NowMs() - start, 1000u + 3000u) << "the first signal comes only after 1000 ms";
    EXPECT_TRUE(platform.instanceLock.IsHeld());
}

TEST_F(AppTest, QuitRequestFromAnotherInstanceEndsTheRunningOneAndItSaves)
{
    // The volume is changed while the program runs, so 77 in the profile proves that the quit path
    // saves before the lock and socket are released.
    app.whileRunning = [this] {
        g_settings.m_volume = 77;
        platform.instanceChannel.Deliver("quit");
    };
    EXPECT_EQ(Start(), StartupEnd::MainWindowEnded);
    EXPECT_EQ(app.ExitInstance(), 0);
    EXPECT_EQ(platform.profile.GetInt("2.0", "Volume", 0), 77);
    EXPECT_FALSE(platform.instanceLock.IsHeld());
    EXPECT_FALSE(platform.instanceChannel.IsListening());
}

TEST_F(AppTest, TerminationSignalEndsTheProgramLikeTheExitCommand)
{
    app.whileRunning = [this] {
        g_settings.m_channel = "PulseFM";
        platform.loop.Terminate();
    };
    EXPECT_EQ(Start(), StartupEnd::MainWindowEnded);
    app.ExitInstance();
    EXPECT_EQ(platform.profile.GetString("2.0", "Channel", ""), "PulseFM");
}

TEST_F(AppTest, AutostartAfterTheOptionWasSwitchedOffEndsSilentlyKeepingTheLists)
{
    // With the option off, the "AutoStart" argument ends start-up with no window and no message,
    // and the skin, tab and schedule lists keep their entries.
    platform.profile.Data().Set("2.0", "StartWithWin", ProfileValue::Integer(0));
    platform.profile.Data().Set("2.0\\skin", "skin1", ProfileValue::Text("skin1;1;a;u;1;"));
    platform.profile.Data().Set("2.0\\tab", "skin2", ProfileValue::Text("skin2;1;t;u;1;"));
    platform.profile.Data().Set("2.0\\schedule", "LarkFM-0", ProfileValue::Text("p1;"));

    EXPECT_EQ(Start({"AutoStart"}), StartupEnd::AutostartDisabled);
    app.ExitInstance();

    EXPECT_FALSE(app.ran);
    EXPECT_TRUE(platform.loop.MessageBoxes().empty());
    EXPECT_EQ(platform.profile.GetString("2.0\\skin", "skin1", ""), "skin1;1;a;u;1;");
    EXPECT_EQ(platform.profile.GetString("2.0\\tab", "skin2", ""), "skin2;1;t;u;1;");
    EXPECT_EQ(platform.profile.GetString("2.0\\schedule", "LarkFM-0", ""), "p1;");
}

TEST_F(AppTest, CommandLineParametersAreTakenInOrder)
{
    struct Case {
        std::vector<std::string> args;
        bool autoStart;
        bool testAd;
        std::string descriptor;
    };
    const std::string builtIn = kBuiltInDescriptorAddress;
    const Case cases[] = {
        {{"AUTOSTART"}, true, false, builtIn},
        {{"autostartx"}, false, false, builtIn},
        {{"http://a/d.txt"}, false, false, "http://a/d.txt"},
        {{"https://b/d.txt", "http://c/d.txt"}, false, false, "http://c/d.txt"},
        {{"testad1"}, false, true, builtIn},
        {{"-x", "HTTP://upper"}, false, false, builtIn},
    };
    for (const auto& c : cases) {
        // InitInstance sets globals and platform state, so each case starts from reset globals and
        // a new headless platform.
        ResetGlobals();
        platform::HeadlessPlatform fresh;
        RunningApp app(fresh.Get());
        app.ConstructStatics();
        app.InitInstance(c.args);
        EXPECT_EQ(g_autoStart, c.autoStart) << c.args[0];
        EXPECT_EQ(g_testAd, c.testAd) << c.args[0];
        EXPECT_EQ(app.DescriptorAddress(), c.descriptor) << c.args[0];
    }
}

TEST_F(AppTest, ExitMarksTheAddOnInstallerAsHavingHadItsChance)
{
    // A stored "1" is rewritten as "2" on exit, and the settings lists are dropped.
    platform.profile.Data().Set("2.0", "InstallingQuickDock", ProfileValue::Text("1"));
    Start();
    app.ExitInstance();
    EXPECT_EQ(platform.profile.GetString("2.0", "InstallingQuickDock", ""), "2");
    EXPECT_FALSE(g_settings.m_skinList.has_value()) << "the lists are released";
}

TEST_F(AppTest, ShowMessageTurnsBackslashNIntoLineBreaks)
{
    // The two-character sequence backslash-n becomes a line break, and a real newline is kept; the
    // owner is 0 because no main window exists.
    ShowMessage("first\\nsecond\nthird", platform::MessageBoxButtons::Ok);
    ASSERT_EQ(platform.loop.MessageBoxes().size(), 1u);
    EXPECT_EQ(platform.loop.MessageBoxes()[0].text, "first\nsecond\nthird");
    EXPECT_EQ(platform.loop.MessageBoxes()[0].owner, 0u);
}

}  // namespace
