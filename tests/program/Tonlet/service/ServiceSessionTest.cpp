// The program's login, queries and logout against the real stand-in over https, as the demo listener.
#include <gtest/gtest.h>

#include <ctime>

#include "platform/curl/CurlPlatform.h"
#include "platform/headless/HeadlessPlatform.h"
#include "program/Tonlet/app/Tonlet.h"
#include "service/Service.h"
#include "tests/support/TempDir.h"

namespace {

// Each test starts the service on a temporary data folder and connects the headless platform to it
// through a curl HTTP client.
class ServiceSessionTest : public ::testing::Test {
protected:
    ServiceSessionTest()
    {
        ResetGlobals();
        config.dataDir = folder.Path();
        config.httpPort = 0;
        config.httpsPort = 0;
    }
    ~ServiceSessionTest() override
    {
        ResetGlobals();
        // g_platform points into the platform member, so it is cleared before that member is
        // destroyed.
        g_platform = nullptr;
    }

    void Connect()
    {
        ASSERT_TRUE(service.Start(config)) << service.Error();
        // The platform's HTTP client and trusted CA file are taken from the service after it has
        // started.
        platform.Get().http = http.get();
        platform.Get().trustedCaFile = service.CaPath();
        g_platform = &platform.Get();
        platform::HttpSessionOptions options;
        options.agent = "Tonlet";
        options.caFile = service.CaPath();
        session = http->CreateSession(options);
        // The service's descriptor page sets the addresses the queries below are sent to.
        g_descriptor.Fetch(session.get(), service.DescriptorAddress());
        g_settings.SetStores(&platform.profile, &platform.secrets);
        g_settings.Load(CUserSettings::kGeneral);
    }

    obk::test::TempDir folder;
    obk::ServiceConfig config;
    obk::ObkService service;
    std::unique_ptr<platform::CurlHttpClient> http = platform::CurlHttpClient::Create();
    platform::HeadlessPlatform platform;
    // Declared last, so it is destroyed before the client that created it.
    std::unique_ptr<platform::HttpSession> session;
};

TEST_F(ServiceSessionTest, TheDemoListenerLogsInSeesTheCountsAndTheKeyIsRefusedAfterTheLogout)
{
    Connect();
    g_settings.m_userId = "demo";
    g_settings.m_autoLogin = 1;
    ASSERT_TRUE(g_settings.SetStoredPassword("demo1234"));

    MemberLogin login;
    // With autoLogin set and the password stored, Login uses them without asking.
    ASSERT_TRUE(login.Login(session.get(), 0)) << "the remembered login of the demo listener";
    EXPECT_TRUE(g_loggedIn);
    EXPECT_TRUE(g_agreementGiven);
    EXPECT_EQ(g_sessionKey.size(), 64u);

    MemberCounts counts;
    ASSERT_TRUE(counts.QueryNewMessageCount(session.get()));
    ASSERT_TRUE(counts.QueryKiwiCount(session.get()));
    EXPECT_EQ(counts.NewMessageCount(), 2);
    EXPECT_EQ(counts.KiwiCount(), 12);

    ASSERT_TRUE(g_serverClock.QueryServerTime(session.get()));
    BroadcastPlan plan;
    ASSERT_TRUE(plan.FetchBroadcastPlan(session.get()));
    for (const char* channel : {"LarkFM", "PulseFM"}) {
        // Programmes are looked up at the server's time, not the local time.
        EXPECT_TRUE(plan.CurrentProgram(channel, g_serverClock.Now()).has_value()) << channel << " has a programme on air";
    }

    const std::string oldKey = g_sessionKey;
    login.Logout(session.get());
    EXPECT_FALSE(g_loggedIn);
    // The old key no longer counts for anything.
    g_userId = "demo";
    g_sessionKey = oldKey;
    EXPECT_FALSE(counts.QueryKiwiCount(session.get()));
}

TEST_F(ServiceSessionTest, AWrongPasswordIsRefusedByTheRealService)
{
    Connect();
    g_settings.m_userId = "demo";
    g_settings.m_autoLogin = 1;
    ASSERT_TRUE(g_settings.SetStoredPassword("not-the-password"));
    // After the refused remembered login the dialog would open; the listener cancels it.
    platform.loop.SetModalIdleHook([](platform::WindowHandle) {
        if (CLoginDlg* dialog = CLoginDlg::Current()) {
            dialog->EndDialog(CLoginDlg::kCancelled);
        }
    });
    g_skinManager.SetProgramDir(VELOMIRA_PROGRAM_DIR);
    MemberLogin login;
    // Login fails once the dialog is cancelled; the refusal shows the wrong-password message and
    // leaves no session key.
    EXPECT_FALSE(login.Login(session.get(), 0));
    ASSERT_FALSE(platform.loop.MessageBoxes().empty());
    EXPECT_EQ(platform.loop.MessageBoxes().front().text, texts::kLoginWrongPassword.Get());
    EXPECT_TRUE(g_sessionKey.empty());
}

}  // namespace
