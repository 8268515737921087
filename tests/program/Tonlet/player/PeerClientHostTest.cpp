// The live channels through the peer-to-peer client's relay, headless: a scripted client, the fake player and
// virtual time drive the player host's watchdog, its fallback to the direct stream and the later retries.
#include <gtest/gtest.h>

#include <algorithm>

#include "program/Tonlet/service/ServiceDescriptor.h"
#include "tests/program/Tonlet/PlaybackFixture.h"

namespace {

// The address the fake client's relay serves. The player is pointed at it once the client streams.
constexpr const char* kRelay = "http://127.0.0.1:4321";

class PeerClientHostTest : public PlaybackFixture {
protected:
    // Every test here starts with the client installed, so Start tries the client first.
    PeerClientHostTest() { platform.peers.SetInstalled(true); }

    // The source the client is started on for the stored channel. SourceFor("larkfm") must produce
    // exactly this string.
    static std::string LarkSource()
    {
        return "http://127.0.0.1:18080/futurestream-larkfm-32?displayerrors=false&launchplayer=false";
    }

    // Logs in (the stored channel starts on the client), then starts the client again so that the watchdog
    // counts its ticks from here.
    void StartOnClient(int clientState)
    {
        // Set before Start so that the first start already sees this state. The second StartClient
        // restarts the watchdog's tick count, and -1 would mean the start failed.
        platform.peers.SetState(clientState);
        Start();
        ASSERT_NE(g_playerHost, nullptr);
        ASSERT_NE(g_playerHost->StartClient(LarkSource()), -1);
    }

    void Ticks(int count)
    {
        for (int tick = 0; tick < count; ++tick) {
            // One advance per watchdog period, so Ticks(16) is exactly sixteen watchdog runs.
            platform.loop.Advance(CPlayerHost::kWatchdogMs);
        }
    }

    // True when the player is on the channel's direct address with its key, rather than on the
    // relay.
    bool OnDirectStream() { return Player()->Url() == g_descriptor.Get("channel.1") + "?Key=K1"; }

    int Calls(const std::string& call)
    {
        const auto& calls = Player()->Calls();
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }

    // Counts client starts on one source. A stop shows in Starts as the stop address and is not
    // counted here.
    int StartsOf(const std::string& source)
    {
        const auto& starts = platform.peers.Starts();
        return static_cast<int>(std::count(starts.begin(), starts.end(), source));
    }
};

TEST_F(PeerClientHostTest, TheStoredChannelPlaysFromTheRelayOnceTheClientStreams)
{
    StartOnClient(platform::PeerClient::kStarting);
    EXPECT_EQ(CTAbacastClientX::SourceFor("larkfm"), LarkSource()) << "the source is on the streams' host";
    EXPECT_EQ(platform.peers.Starts().front(), LarkSource());
    EXPECT_TRUE(main->PlayStarted());
    // While the client starts, the player has no address at all.
    EXPECT_TRUE(Player()->Url().empty()) << "no key is asked for while the client starts";

    Ticks(1);
    EXPECT_TRUE(main->IsBufferingShown()) << "a client that does not stream yet shows as a stall";
    platform.peers.SetState(platform::PeerClient::kStreaming);
    // Once the client streams, the next tick points the player at the relay and plays it once.
    Ticks(1);
    EXPECT_EQ(Player()->Url(), kRelay);
    EXPECT_EQ(Calls("Play"), 1);
    Player()->EmitState(platform::PlayState::Playing);
    // After Playing is reported, sixty more ticks make no restart.
    Ticks(60);
    EXPECT_EQ(Player()->Url(), kRelay) << "a relay that plays is kept";
    EXPECT_EQ(Calls("Play"), 1);
}

// A client in a state (first) that does not stream is left for the direct stream on a watchdog tick (second).
class PeerFallbackTest : public PeerClientHostTest, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(PeerFallbackTest, AClientThatDoesNotStreamFallsBackToTheDirectStreamInTime)
{
    // For example, a client held in state 1 is left on tick 30, and states 0, 5 and 7 are left on
    // tick 16.
    const auto [clientState, fallbackTick] = GetParam();
    StartOnClient(clientState);
    Ticks(fallbackTick - 1);
    EXPECT_FALSE(OnDirectStream());
    Ticks(1);
    EXPECT_TRUE(OnDirectStream());
    EXPECT_EQ(platform.peers.Starts().back(), CTAbacastClientX::StopAddress()) << "the client was stopped";
    // Sixty more ticks with no change show that the watchdog has ended.
    Ticks(60);
    EXPECT_TRUE(OnDirectStream()) << "the watchdog has ended";
}

INSTANTIATE_TEST_SUITE_P(States, PeerFallbackTest,
                         ::testing::Values(std::pair{1, 30}, std::pair{0, 16}, std::pair{5, 16}, std::pair{7, 16}));

TEST_F(PeerClientHostTest, ATroubledClientIsReconnectedOnceOnItsSourceAndThenLeft)
{
    StartOnClient(platform::PeerClient::kTrouble);
    // The reconnect comes on tick 16. The old client is released, since only one is alive, and a
    // new one is made on the same source.
    Ticks(15);
    EXPECT_EQ(platform.peers.ClientsMade(), 1);
    Ticks(1);
    EXPECT_EQ(platform.peers.ClientsMade(), 2) << "the reconnect makes the client anew";
    EXPECT_EQ(platform.peers.ClientsAlive(), 1);
    EXPECT_EQ(platform.peers.Starts().back(), LarkSource()) << "on the source it had, not an empty one";
    EXPECT_FALSE(OnDirectStream());

    // Trouble again after the reconnect: sixteen more ticks fall back, without making a third
    // client.
    platform.peers.SetState(platform::PeerClient::kTrouble);
    Ticks(15);
    EXPECT_FALSE(OnDirectStream());
    Ticks(1);
    EXPECT_TRUE(OnDirectStream());
    EXPECT_EQ(platform.peers.ClientsMade(), 2) << "the second trouble falls back instead";
}

// A troubled client whose reconnect cannot start it again, for the reason the parameter sets up.
class PeerReconnectFailureTest : public PeerClientHostTest,
                                 public ::testing::WithParamInterface<void (*)(platform::FakePeerSystem&)> {};

TEST_P(PeerReconnectFailureTest, AReconnectThatCannotStartTheClientFallsBackToTheDirectStream)
{
    StartOnClient(platform::PeerClient::kTrouble);
    Ticks(15);
    // Applied after fifteen ticks, so it only affects the reconnect on tick 16.
    GetParam()(platform.peers);
    Ticks(1);
    EXPECT_TRUE(OnDirectStream());
    // The client never streamed, so the relay was never played, and the one Play belongs to the
    // direct stream.
    EXPECT_EQ(Calls("Play"), 1) << "the direct stream plays";
}

INSTANTIATE_TEST_SUITE_P(
    Failures, PeerReconnectFailureTest,
    ::testing::Values([](platform::FakePeerSystem& peers) { peers.SetInstalled(false); },
                      [](platform::FakePeerSystem& peers) { peers.SetStartAnswer(platform::PeerClient::kStarting); }));

TEST_F(PeerClientHostTest, APlayerThatDoesNotSettleOnTheRelayIsRestartedTwiceThenLeft)
{
    // Counting ticks from StartOnClient: the relay comes on tick 1, the restarts on ticks 17 and
    // 26, and the fallback on tick 35. Nothing ever reports Playing, so the player stays
    // Transitioning.
    StartOnClient(platform::PeerClient::kStreaming);
    Ticks(1);
    ASSERT_EQ(Player()->Url(), kRelay);
    ASSERT_EQ(Player()->State(), platform::PlayState::Transitioning);
    const int stops = Calls("Stop");

    Ticks(15);
    EXPECT_EQ(Calls("Stop"), stops);
    Ticks(1);
    EXPECT_EQ(Calls("Stop"), stops + 1) << "the first restart after 16 ticks";
    Ticks(1);
    EXPECT_EQ(Player()->Url(), kRelay);
    Ticks(7);
    EXPECT_EQ(Calls("Stop"), stops + 1);
    Ticks(1);
    EXPECT_EQ(Calls("Stop"), stops + 2) << "later restarts after 8 ticks";
    Ticks(8);
    EXPECT_FALSE(OnDirectStream());
    Ticks(1);
    EXPECT_TRUE(OnDirectStream()) << "the third time falls back";
}

TEST_F(PeerClientHostTest, ATickThatFallsBackDoesNotReturnToTheRelayOnAStaleState)
{
    StartOnClient(platform::PeerClient::kStarting);
    Ticks(29);
    // The key is emptied and the client made streaming just before the tick that falls back. That
    // tick still stops the client, asks for a direct key, fails, and does not turn to the relay.
    Key("LarkFM", "");
    platform.peers.SetState(platform::PeerClient::kStreaming);
    Ticks(1);
    ASSERT_FALSE(platform.loop.MessageBoxes().empty());
    EXPECT_EQ(platform.loop.MessageBoxes().back().text, texts::kStreamKeyFailed.Get());
    EXPECT_NE(Player()->Url(), kRelay) << "the client was just stopped; its relay has nothing";
}

TEST_F(PeerClientHostTest, AClientThatStaysBusyIsGivenUpAndTheDirectStreamPlays)
{
    platform.peers.SetStartAnswer(platform::PeerClient::kStarting);
    Start();
    // A client that keeps answering starting is started exactly kStartRounds times within Start,
    // and then the direct stream is used.
    EXPECT_EQ(StartsOf(LarkSource()), CPlayerHost::kStartRounds);
    EXPECT_TRUE(OnDirectStream());
    EXPECT_EQ(Calls("Play"), 1);
    EXPECT_TRUE(main->PlayStarted());
}

TEST_F(PeerClientHostTest, WithoutAClientEveryPressPlaysDirectlyAndCreationIsTriedOnce)
{
    platform.peers.SetInstalled(false);
    Start();
    EXPECT_TRUE(OnDirectStream());
    platform.loop.SendMessage(main->Handle(), WM_SKIN_BUTTON, 5009, 0);
    platform.loop.Advance(130);
    EXPECT_EQ(Player()->Url(), g_descriptor.Get("channel.2") + "?Key=K2");
    // Two channels played, but the missing client was only tried once.
    EXPECT_EQ(platform.peers.CreateCalls(), 1);
}

TEST_F(PeerClientHostTest, StoppingTheRadioStopsAndReleasesTheClient)
{
    StartOnClient(platform::PeerClient::kStreaming);
    Ticks(1);
    platform.loop.SendMessage(main->Handle(), WM_SKIN_BUTTON, 5003, 0);
    // The stop releases the client and sends it the stop address. The forty ticks afterwards show
    // that nothing restarts.
    EXPECT_EQ(platform.peers.ClientsAlive(), 0);
    EXPECT_EQ(platform.peers.Starts().back(), CTAbacastClientX::StopAddress());
    EXPECT_EQ(Player()->State(), platform::PlayState::Stopped);
    Ticks(40);
    EXPECT_EQ(Player()->State(), platform::PlayState::Stopped) << "the watchdog has ended";
}

// After a fallback the client is tried again at the next minute 55 (UTC), one to three minutes later as drawn.
class PeerRetryTest : public PeerClientHostTest, public ::testing::WithParamInterface<std::pair<int, int>> {
protected:
    void FallBack()
    {
        // An idle client is left on tick 16. Its starts are then counted as the baseline for the
        // retries.
        StartOnClient(platform::PeerClient::kIdle);
        Ticks(16);
        ASSERT_TRUE(OnDirectStream());
        m_startsAfterFallback = StartsOf(LarkSource());
    }

    // Runs the retry timer's minutes until the client is started again; the UTC time of that start.
    std::optional<platform::LocalTime> NextAttempt(int maxMinutes)
    {
        // Checked once per virtual second, so the time returned is within a second of the start.
        for (int second = 0; second < maxMinutes * 60; ++second) {
            platform.loop.Advance(1000);
            if (StartsOf(LarkSource()) > m_startsAfterFallback) {
                // The baseline moves on, so the next call waits for a further start.
                m_startsAfterFallback = StartsOf(LarkSource());
                return platform.clock.NowUtc();
            }
        }
        return std::nullopt;
    }

    int m_startsAfterFallback = 0;
};

TEST_P(PeerRetryTest, TheFirstRetryWaitsForMinute55AndTheDrawnDelay)
{
    const auto [draw, delayMs] = GetParam();
    FallBack();
    // Find the moment of minute 55 with a draw that cannot be the one under test.
    const platform::LocalTime before = platform.clock.NowUtc();
    // Before minute 50, so minute 55 of the same hour is still ahead, which is why the hour must
    // match.
    ASSERT_LT(before.minute, 50);
    platform.random.SetSequence({static_cast<std::uint32_t>(draw)});
    const auto attempt = NextAttempt(70);
    ASSERT_TRUE(attempt.has_value());
    EXPECT_EQ(attempt->hour, before.hour);
    // For example, a start at 55:40 gives 40 s, which lies within [1000, 61000) ms for a 1000 ms
    // delay.
    const int secondsAfter55 = (attempt->minute - 55) * 60 + attempt->second;
    // The :55 tick comes within the minute; the attempt follows it by the drawn delay.
    EXPECT_GE(secondsAfter55 * 1000, delayMs);
    EXPECT_LT(secondsAfter55 * 1000, delayMs + 60000);
}

// The pairs tie each drawn value to the expected delay, from one to three minutes over the draws 0
// to 32767.
INSTANTIATE_TEST_SUITE_P(Draws, PeerRetryTest,
                         ::testing::Values(std::pair{0, 1000}, std::pair{10923, 60000}, std::pair{21846, 120000},
                                           std::pair{32767, 180000}));

TEST_F(PeerRetryTest, AClientStreamingAgainGetsThePlayerBack)
{
    FallBack();
    const auto attempt = NextAttempt(70);
    ASSERT_TRUE(attempt.has_value());
    platform.peers.SetState(platform::PeerClient::kStreaming);
    // After the retry has started the client, kRetryMs and one more tick let the host see it
    // streaming and return to the relay.
    platform.loop.Advance(CPlayerHost::kRetryMs);
    Ticks(1);
    EXPECT_EQ(Player()->Url(), kRelay);
}

TEST_F(PeerRetryTest, NoRetryStartsInTheQuietHoursAndFourFailedPassesEndThem)
{
    platform.clock.SetLocalTime({2026, 3, 2, 23, 30, 0, 1});
    FallBack();
    // Up to 200 minutes of waiting, enough to pass both refused :55 moments.
    auto attempt = NextAttempt(200);
    ASSERT_TRUE(attempt.has_value());
    EXPECT_EQ(attempt->hour, 1) << "not at 23:55 nor at 0:55";
    int attempts = 1;
    // Keeps waiting up to a day for each further attempt. Exactly four attempts in all means none
    // follows the fourth failed one.
    while (NextAttempt(24 * 60)) {
        ++attempts;
    }
    EXPECT_EQ(attempts, 4);
}

}  // namespace
