// The whole road from start-up to sound: the real program against the real stand-in service, logging in by itself
// with the password in a private keyring, heard on a private sink of the sound server. The two channels are told apart by ear: one plays a tune over a kick drum on every
// beat, the other a tune without one.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/secret/SecretPlatform.h"
#include "tests/e2e/ProgramAgainstService.h"
#include "tests/support/SoundSink.h"

namespace {

using namespace std::chrono_literals;

// Quieter than this counts as silence; the channels play far louder.
constexpr double kSilence = 0.003;
// A second of the drum channel has well over this share of its energy in the low band, the other channel well
// under it.
constexpr double kDrumShare = 0.4;

enum class Heard { Silence, Lark, Pulse };

const char* Name(Heard heard)
{
    return heard == Heard::Silence ? "silence" : heard == Heard::Lark ? "LarkFM" : "PulseFM";
}

class ListeningAgainstService : public ProgramAgainstService {
protected:
    void SetUp() override
    {
        ProgramAgainstService::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        if (!m_sink.IsReady()) {
            GTEST_SKIP() << "no sound server answers";
        }
        // The listener logs in automatically with the password in the keyring; the stored channel is LarkFM.
        platform::LibsecretStore keyring;
        if (!keyring.IsAvailable()) {
            ASSERT_EQ(std::getenv("VELOMIRA_TEST_KEYRING"), nullptr) << "the private keyring does not answer";
            GTEST_SKIP() << "no keyring to keep the password for the automatic login";
        }
        ASSERT_TRUE(keyring.Store("LocalAck", "demo1234"));
        std::ofstream(m_root + "/config/OBK/Velomira/profile.reg")
            << "[2.0]\n\"UserID\"=\"demo\"\n\"RemID\"=dword:00000001\n\"AutoLogin\"=dword:00000001\n"
               "\"Channel\"=\"LarkFM\"\n";
    }

    Heard Listen(std::chrono::milliseconds length)
    {
        const std::vector<std::int16_t> samples = m_sink.Record(length, m_root + "/heard.raw");
        if (SoundSink::Loudness(samples) < kSilence) {
            return Heard::Silence;
        }
        return SoundSink::LargestLowBandShare(samples) > kDrumShare ? Heard::Pulse : Heard::Lark;
    }

    // Listens in short pieces until something else than silence is heard or the time is up; what was heard.
    Heard WaitForSound(int seconds)
    {
        for (int second = 0; second < seconds; ++second) {
            if (Listen(1s) != Heard::Silence) {
                return Listen(5s);
            }
        }
        return Heard::Silence;
    }

    // Listens in five-second pieces until the sound wanted is heard or the time is up; what was heard last.
    Heard WaitFor(Heard wanted, int seconds)
    {
        Heard heard = Heard::Silence;
        for (int waited = 0; waited < seconds && heard != wanted; waited += 5) {
            heard = Listen(5s);
        }
        return heard;
    }

    std::unique_ptr<obk::test::ChildProcess> StartListening()
    {
        return Launch(m_announced["descriptor"], m_sink.PlayerEnvironment());
    }

    void PressChannel(XScreen& screen, const char* element)
    {
        const std::optional<XScreen::Area> window = WaitForWindow(screen, "OBK코뿔소");
        const std::optional<XScreen::Area> button = PackRectangle("skin1", element);
        ASSERT_TRUE(window && button);
        screen.Click(window->x + button->x + button->width / 2, window->y + button->y + button->height / 2, 1);
    }

    // Plays the stored channel after the login, then the other one on a press of its button.
    void HearBothChannels(XScreen& screen)
    {
        const Heard first = WaitForSound(40);
        ASSERT_NE(first, Heard::Silence) << "nothing was heard after the login";
        EXPECT_EQ(first == Heard::Lark ? first : WaitFor(Heard::Lark, 10), Heard::Lark) << Name(first);
        PressChannel(screen, "ID_D_PulseFM");
        const Heard second = WaitFor(Heard::Pulse, 20);
        EXPECT_EQ(second, Heard::Pulse) << Name(second);
    }

    SoundSink m_sink;
};

TEST_F(ListeningAgainstService, TheStoredChannelIsHeardAfterTheLoginAndTheOtherOneOnItsButton)
{
    XScreen screen;
    ASSERT_TRUE(screen.IsOpen());
    const auto program = StartListening();
    ASSERT_NE(program, nullptr);
    HearBothChannels(screen);
    EXPECT_EQ(Recorded("/obk/recorded/streams"), "channel=LarkFM&userid=demo\r\nchannel=PulseFM&userid=demo\r\n");

    // The stream ends with the service: the sound stops, and the program stays with the listener.
    StopService();
    EXPECT_EQ(WaitFor(Heard::Silence, 30), Heard::Silence);
    EXPECT_TRUE(screen.FindWindow("OBK코뿔소").has_value());
    program->Signal(SIGTERM);
    EXPECT_EQ(ExitCode(*program), 0);
}

class ListeningThroughThePeerRelay : public ListeningAgainstService {
protected:
    std::vector<std::string> ServiceOptions() const override { return {"--peer-streams", "on"}; }
};

TEST_F(ListeningThroughThePeerRelay, BothChannelsAreHeardFromTheRelayAndItsLossFallsBackToTheKeyedStream)
{
    XScreen screen;
    ASSERT_TRUE(screen.IsOpen());
    const auto program = StartListening();
    ASSERT_NE(program, nullptr);
    HearBothChannels(screen);
    EXPECT_EQ(Recorded("/obk/recorded/streams"), "channel=LarkFM&userid=peer\r\nchannel=PulseFM&userid=peer\r\n")
        << "only the peer network's feeds were played";

    // Without the service the relay has nothing more to give: the player host gives up on it and asks for a
    // key for the direct stream, which cannot come either, and says so.
    StopService();
    EXPECT_EQ(WaitFor(Heard::Silence, 30), Heard::Silence);
    EXPECT_TRUE(WaitForWindow(screen, "OBK 코뿔소").has_value()) << "the key failure was not shown";
    program->Signal(SIGTERM);
    EXPECT_EQ(ExitCode(*program), 0);
}

}  // namespace
