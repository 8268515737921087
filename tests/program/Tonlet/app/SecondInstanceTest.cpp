// Two real processes with the real lock, channel and profile file: a second start answered "Yes" makes the
// first one exit through its own exit path, so what it changed is saved before the second one reads it.
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/posix/PosixPlatform.h"
#include "program/Tonlet/settings/CUserSettings.h"
#include "tests/program/Tonlet/AppFixture.h"

namespace {

// The real desktop services rooted in one scratch folder, with a headless loop and keyring.
struct RealServices {
    explicit RealServices(const std::string& root)
        : instanceLock(root + "/instance.lock"),
          partnerLock(root + "/partner.lock"),
          channel(root + "/instance.sock"),
          profile(root + "/config/profile.reg"),
          folders(root)
    {
        services.loop = &loop;
        services.clock = &clock;
        services.random = &random;
        services.instanceLock = &instanceLock;
        services.partnerLock = &partnerLock;
        services.instanceChannel = &channel;
        services.processes = &processes;
        services.profile = &profile;
        services.secrets = &secrets;
        services.folders = &folders;
        services.modules = &modules;
        InstallNetModule(modules, folders.ProgramDir());
    }

    platform::VirtualClock virtualClock;
    platform::HeadlessMessageLoop loop{virtualClock};
    platform::PosixClock clock;
    platform::PosixRandom random;
    platform::FlockInstanceLock instanceLock;
    platform::FlockInstanceLock partnerLock;
    platform::UnixInstanceChannel channel;
    platform::PosixProcessControl processes;
    platform::FileProfileStore profile;
    platform::FakeSecretStore secrets;
    platform::FakeFolders folders;
    platform::FakeModuleLoader modules;
    platform::Services services;
};

// The first instance: changes a setting while "running", tells the test it runs, and waits to be asked to go. Its
// end may take a while after it was asked, as one whose logout the service answers late.
class FirstInstance : public CTonletApp {
public:
    FirstInstance(platform::Services& services, int readyFd, std::uint32_t endMs = 0)
        : CTonletApp(services), m_readyFd(readyFd), m_endMs(endMs)
    {
    }

protected:
    void RunMainWindow() override
    {
        struct Silent : platform::WindowHandler {
            platform::LResult OnMessage(std::uint32_t, platform::WParam, platform::LParam) override { return 0; }
        } handler;
        auto window = Sys().loop->CreateWindow({}, handler);
        g_hwndMain = window->Handle();
        g_settings.m_volume = 77;
        (void)!write(m_readyFd, "r", 1);
        Sys().loop->RunModal(g_hwndMain);
        g_hwndMain = 0;
        Sys().clock->SleepMs(m_endMs);
    }

private:
    int m_readyFd;
    std::uint32_t m_endMs;
};

class SecondInstanceTest : public AppFixture {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/velomira-instances-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(m_root); }

    void ReplaceFirstInstance(std::uint32_t endMs);

    std::string m_root;
};

TEST_F(SecondInstanceTest, YesMakesTheFirstInstanceSaveAndExitBeforeTheSecondReadsTheProfile)
{
    // The second end is one whose logout the service answers after 6 s: the first instance has saved already,
    // and it is let end by itself rather than killed.
    for (const std::uint32_t endMs : {0u, 6000u}) {
        SCOPED_TRACE(endMs);
        ReplaceFirstInstance(endMs);
    }
}

void SecondInstanceTest::ReplaceFirstInstance(std::uint32_t endMs)
{
    ResetGlobals();
    const std::string root = m_root + "/" + std::to_string(endMs);
    std::filesystem::create_directories(root);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t first = fork();
    ASSERT_GE(first, 0);
    if (first == 0) {
        close(ready[0]);
        RealServices real(root);
        FirstInstance app(real.services, ready[1], endMs);
        app.ConstructStatics();
        app.InitInstance({});
        _exit(app.ExitInstance());
    }
    close(ready[1]);
    pollfd waitReady{ready[0], POLLIN, 0};
    ASSERT_EQ(poll(&waitReady, 1, 20000), 1) << "the first instance did not start";
    close(ready[0]);

    RealServices real(root);
    real.loop.SetMessageBoxAnswer([](const auto&) { return platform::MessageBoxResult::Yes; });
    CTonletApp second(real.services);
    second.ConstructStatics();
    EXPECT_TRUE(g_instanceExisted);
    EXPECT_EQ(second.InitInstance({}), CTonletApp::StartupEnd::MainWindowEnded);

    EXPECT_TRUE(real.instanceLock.IsHeld());
    EXPECT_EQ(g_settings.m_volume, 77) << "the first instance saved before the second loaded";
    int status = 0;
    ASSERT_EQ(waitpid(first, &status, 0), first);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the first instance exited by itself";
    EXPECT_EQ(second.ExitInstance(), 0);
}

}  // namespace
