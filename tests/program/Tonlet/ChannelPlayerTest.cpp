// From the login to the first sound, headless: the program's own parts with a scripted service and a fake player.
#include <gtest/gtest.h>

#include "platform/headless/HeadlessPlatform.h"
#include "program/Tonlet/Tonlet.h"
#include "tests/program/Tonlet/AppFixture.h"

namespace {

// The application object without its modal main window, so a test runs the window itself.
class StartedApp : public CTonletApp {
public:
    using CTonletApp::CTonletApp;

protected:
    void RunMainWindow() override {}
};

class ChannelPlayerTest : public AppFixture {
protected:
    ChannelPlayerTest()
    {
        platform.random.SetSequence({1, 2, 3});
        app.ConstructStatics();
        app.InitInstance({});
        g_skinManager.SetProgramDir(VELOMIRA_PROGRAM_DIR);
        g_settings.m_selectedSkinId = "skin1";
        g_settings.m_userId = "demo";
        g_settings.m_autoLogin = 1;
        g_settings.SetStoredPassword("demo1234");
        g_settings.m_channel = "LarkFM";
        Answer(g_descriptor.Get("loginurl"), "tonlet.login=ok\ntonlet.agreement=yes\ntonlet.otpkey=S1\n");
        // One programme a channel, on air whatever the day.
        Answer(g_descriptor.Get("programurl"),
               "[LarkFM]\nMT1;라크 모닝;BD1;LK101;VR1;200001010000;209912312359;b;on;p;s;m\n"
               "[PulseFM]\nMT2;펄스 뮤직;BD2;PS201;VR2;200001010000;209912312359;b;off;p;s;m\n");
        Key("LarkFM", "K1");
        Key("PulseFM", "K2");
    }
    ~ChannelPlayerTest() override
    {
        main.reset();
        app.ExitInstance();
    }

    void Answer(const std::string& address, const std::string& body)
    {
        platform::FakeHttpClient::Answer answer;
        answer.body = body;
        platform.http.SetAnswer(address, answer);
    }

    void Key(const std::string& channel, const std::string& key)
    {
        const std::string fname = channel == "LarkFM" ? "Lark_A_NoP2P" : "Pulse_A_NoP2P";
        Answer(g_descriptor.Get("mmskeyurl") + "?fname=" + fname + "&uid=demo&otpkey=S1&userid=demo",
               key.empty() ? "" : "<?xml version=\"1.0\"?><mmskey><![CDATA[Key=" + key + "]]></mmskey>\n");
    }

    // Logs in and lets the services start: the stored channel is selected automatically.
    void Start()
    {
        main = std::make_unique<CTonletDlg>(peers);
        ASSERT_TRUE(main->Create({}));
        ASSERT_TRUE(main->OnInitDialog());
        platform.loop.Advance(1300);
    }

    platform::FakeMediaPlayer* Player() { return platform.media.Player(); }

    StartedApp app{platform.Get()};
    ProgramPeers peers;
    std::unique_ptr<CTonletDlg> main;
};

TEST_F(ChannelPlayerTest, TheStoredChannelPlaysAfterTheLoginWithAFreshKey)
{
    Start();
    ASSERT_TRUE(g_loggedIn);
    ASSERT_NE(Player(), nullptr);
    const std::string address = g_descriptor.Get("channel.1") + "?Key=K1";
    EXPECT_EQ(Player()->Url(), address);
    const auto& calls = Player()->Calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "Play"), calls.end());
    EXPECT_LE(Player()->BufferingTimeMs(), 8000);
    EXPECT_TRUE(main->PlayStarted());
    EXPECT_EQ(g_currentChannel, "LarkFM");
    EXPECT_EQ(g_skinManager.GetButtonState(5008, 0), SkinButton::kSelected);

    // A press on the other channel plays it, with its own key, once the short wait is over.
    platform.loop.SendMessage(main->Handle(), WM_SKIN_BUTTON, 5009, 0);
    platform.loop.Advance(130);
    EXPECT_EQ(Player()->Url(), g_descriptor.Get("channel.2") + "?Key=K2");
    EXPECT_EQ(g_settings.m_channel, "PulseFM");

    // Stop: the player stops and the tray offers the radio again.
    platform.loop.SendMessage(main->Handle(), WM_SKIN_BUTTON, 5003, 0);
    EXPECT_EQ(Player()->State(), platform::PlayState::Stopped);
    EXPECT_FALSE(main->PlayStarted());
}

TEST_F(ChannelPlayerTest, WithoutAutoPlayNothingStartsAndWithoutAKeyTheListenerIsTold)
{
    g_settings.m_autoPlay = 0;
    Start();
    ASSERT_NE(Player(), nullptr);
    const auto& calls = Player()->Calls();
    EXPECT_EQ(std::find(calls.begin(), calls.end(), "Play"), calls.end());
    EXPECT_FALSE(main->PlayStarted()) << "nothing plays, so the radio is not marked as started";

    Key("PulseFM", "");
    platform.loop.SendMessage(main->Handle(), WM_SKIN_BUTTON, 5009, 0);
    platform.loop.Advance(130);
    ASSERT_FALSE(platform.loop.MessageBoxes().empty());
    EXPECT_EQ(platform.loop.MessageBoxes().back().text, texts::kStreamKeyFailed.Get());
    EXPECT_FALSE(main->PlayStarted());
}

TEST_F(ChannelPlayerTest, ThePlayersStatesBecomeTheMainWindowsBufferingDisplay)
{
    Start();
    ASSERT_NE(Player(), nullptr);
    Player()->EmitState(platform::PlayState::Buffering);
    platform.loop.RunUntilIdle();
    EXPECT_TRUE(main->IsBufferingShown());
    Player()->EmitState(platform::PlayState::Playing);
    platform.loop.RunUntilIdle();
    platform.loop.Advance(200);
    EXPECT_FALSE(main->IsBufferingShown()) << "playing again settles the display";
}

}  // namespace
