#pragma once

// The program logged in against a scripted service, with the main window run by the test and a fake player.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/headless/HeadlessPlatform.h"
#include "program/Tonlet/app/Tonlet.h"
#include "tests/program/Tonlet/AppFixture.h"

// The application object without its modal main window, so a test runs the window itself.
class StartedApp : public CTonletApp {
public:
    using CTonletApp::CTonletApp;

protected:
    void RunMainWindow() override {}
};

class PlaybackFixture : public AppFixture {
protected:
    PlaybackFixture()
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
    ~PlaybackFixture() override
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
        main = std::make_unique<CTonletDlg>(peers.Parts());
        ASSERT_TRUE(main->Create({}));
        ASSERT_TRUE(main->OnInitDialog());
        platform.loop.Advance(1300);
    }

    platform::FakeMediaPlayer* Player() { return platform.media.Player(); }

    StartedApp app{platform.Get()};
    ProgramParts peers{platform.Get()};
    std::unique_ptr<CTonletDlg> main;
};
