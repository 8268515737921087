/*
 * Checks the headless fake media player. A player made through the platform's media interface is
 * the very object the test reaches through platform.media. It logs each setter call with its
 * argument and passes the scripted Emit calls to the handler given at creation, and destroying the
 * player clears the fake's pointer to it.
 */
#include <gtest/gtest.h>

#include "platform/headless/HeadlessPlatform.h"

namespace {

using namespace platform;

// Keeps every event of each kind in arrival order, so the test can compare whole sequences.
class Recorder : public MediaPlayerEvents {
public:
    void OnPlayState(PlayState state) override { states.push_back(state); }
    void OnBuffering(int percent) override { buffering.push_back(percent); }
    void OnError(const std::string& cp949Description) override { errors.push_back(cp949Description); }
    void OnTitle(const std::string& cp949Title) override { titles.push_back(cp949Title); }

    std::vector<PlayState> states;
    std::vector<int> buffering;
    std::vector<std::string> errors;
    std::vector<std::string> titles;
};

TEST(FakeMediaPlayerTest, RecordsCallsAndReportsWhatATestScripts)
{
    HeadlessPlatform platform;
    Recorder events;
    std::unique_ptr<MediaPlayer> player = platform.Get().media->CreatePlayer(events);
    FakeMediaPlayer* fake = platform.media.Player();
    ASSERT_EQ(fake, player.get());

    EXPECT_TRUE(player->SetUrl("http://127.0.0.1/live"));
    player->SetVolume(130);
    player->SetBufferingTimeMs(8000);
    EXPECT_TRUE(player->Play());
    fake->EmitState(PlayState::Buffering);
    fake->EmitBuffering(40);
    fake->EmitState(PlayState::Playing);
    fake->EmitTitle("title");
    fake->EmitError("lost");

    EXPECT_EQ(fake->Calls(), (std::vector<std::string>{"SetUrl http://127.0.0.1/live", "SetVolume 130",
                                                        "SetBufferingTimeMs 8000", "Play"}));
    EXPECT_EQ(player->Url(), "http://127.0.0.1/live");
    // Volume was logged as 130 but reads back as 100, so the stored value is capped at 100 while
    // the call log keeps what was asked.
    EXPECT_EQ(player->Volume(), 100);
    EXPECT_EQ(player->BufferingTimeMs(), 8000);
    // Ready, Transitioning and the final Stopped are not scripted by the test: the fake reports
    // them itself around the calls and after the error.
    EXPECT_EQ(events.states, (std::vector<PlayState>{PlayState::Ready, PlayState::Transitioning, PlayState::Buffering,
                                                     PlayState::Playing, PlayState::Stopped}));
    EXPECT_EQ(events.buffering, std::vector<int>{40});
    EXPECT_EQ(events.titles, std::vector<std::string>{"title"});
    EXPECT_EQ(events.errors, std::vector<std::string>{"lost"});

    player.reset();
    EXPECT_EQ(platform.media.Player(), nullptr);
}

TEST(FakeMediaPlayerTest, AnUnavailableSystemMakesNoPlayer)
{
    HeadlessPlatform platform;
    Recorder events;
    // Once the media system is made unavailable, CreatePlayer returns null instead of a player.
    platform.media.SetAvailable(false);
    EXPECT_FALSE(platform.Get().media->IsAvailable());
    EXPECT_EQ(platform.Get().media->CreatePlayer(events), nullptr);
}

}  // namespace
