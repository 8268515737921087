// From the login to the first sound, headless: the program's own parts with a scripted service and a fake player.
#include <gtest/gtest.h>

#include "platform/headless/HeadlessPlatform.h"
#include "program/Tonlet/app/Tonlet.h"
#include "tests/program/Tonlet/PlaybackFixture.h"

namespace {

using ChannelPlayerTest = PlaybackFixture;

// Start logs in against the scripted service. The stored channel then plays with the key the
// service gave.
TEST_F(ChannelPlayerTest, TheStoredChannelPlaysAfterTheLoginWithAFreshKey)
{
    Start();
    ASSERT_TRUE(g_loggedIn);
    ASSERT_NE(Player(), nullptr);
    // Built from the descriptor's channel.1 plus the key K1, so the check does not depend on the
    // configured stream host.
    const std::string address = g_descriptor.Get("channel.1") + "?Key=K1";
    EXPECT_EQ(Player()->Url(), address);
    const auto& calls = Player()->Calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "Play"), calls.end());
    EXPECT_LE(Player()->BufferingTimeMs(), 8000);
    EXPECT_TRUE(main->PlayStarted());
    EXPECT_EQ(g_currentChannel, "LarkFM");
    EXPECT_EQ(g_skinManager.GetButtonState(5008, 0), SkinButton::kSelected);
    EXPECT_TRUE(peers.Channels().VisibleRadioOn());
    // The title address carries the programme and channel ids followed by an rvalue. Only the
    // prefix is checked, since what follows rvalue is not fixed here.
    EXPECT_TRUE(peers.Channels().TitleAddress().starts_with(g_descriptor.Get("titleurl") +
                                                              "?ProgId=LK101&chnid=LarkFM&rvalue="))
        << peers.Channels().TitleAddress();

    // A press on the other channel plays it, with its own key, once the short wait is over.
    platform.loop.SendMessage(main->Handle(), WM_SKIN_BUTTON, 5009, 0);
    // The press takes effect after a short wait, so virtual time is moved 130 ms before the
    // address is read.
    platform.loop.Advance(130);
    EXPECT_EQ(Player()->Url(), g_descriptor.Get("channel.2") + "?Key=K2");
    // The settings keep the newly played channel.
    EXPECT_EQ(g_settings.m_channel, "PulseFM");
    EXPECT_FALSE(peers.Channels().VisibleRadioOn()) << "its programme has no visible radio";

    // Stop: the player stops and the tray offers the radio again.
    platform.loop.SendMessage(main->Handle(), WM_SKIN_BUTTON, 5003, 0);
    // Stop is read at once after the message, with no advance of time.
    EXPECT_EQ(Player()->State(), platform::PlayState::Stopped);
    EXPECT_FALSE(main->PlayStarted());
}

TEST_F(ChannelPlayerTest, WithoutAutoPlayNothingStartsAndWithoutAKeyTheListenerIsTold)
{
    // Set before Start, so the stored channel is loaded but never played.
    g_settings.m_autoPlay = 0;
    Start();
    ASSERT_NE(Player(), nullptr);
    const auto& calls = Player()->Calls();
    EXPECT_EQ(std::find(calls.begin(), calls.end(), "Play"), calls.end());
    EXPECT_FALSE(main->PlayStarted()) << "nothing plays, so the radio is not marked as started";

    // Scripts an empty key for the other channel. With no key nothing is played and the stream-key
    // message is shown instead.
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
    // The player's state reaches the main window as a posted message, so the loop is run before
    // the display is read.
    platform.loop.RunUntilIdle();
    EXPECT_TRUE(main->IsBufferingShown());
    Player()->EmitState(platform::PlayState::Playing);
    platform.loop.RunUntilIdle();
    // The 200 ms advance lets any delayed message after Playing run before the display is read
    // again.
    platform.loop.Advance(200);
    EXPECT_FALSE(main->IsBufferingShown()) << "playing again settles the display";
}

TEST_F(ChannelPlayerTest, APressWhileBufferingPlaysTheOtherChannelAndAFailedStreamIsNotRestarted)
{
    Start();
    ASSERT_NE(Player(), nullptr);
    Player()->EmitState(platform::PlayState::Buffering);
    platform.loop.RunUntilIdle();
    ASSERT_TRUE(main->IsBufferingShown());
    // Pressed while the first stream is still buffering.
    platform.loop.SendMessage(main->Handle(), WM_SKIN_BUTTON, 5009, 0);
    platform.loop.Advance(130);
    EXPECT_EQ(Player()->Url(), g_descriptor.Get("channel.2") + "?Key=K2");
    EXPECT_FALSE(main->IsBufferingShown()) << "the old stream's buffering is not shown over the new one";

    // A live stream that fails stays stopped until the listener plays again; nothing asks for a key meanwhile.
    const size_t calls = Player()->Calls().size();
    Player()->EmitError("connection lost");
    platform.loop.Advance(5000);
    EXPECT_EQ(Player()->State(), platform::PlayState::Stopped);
    EXPECT_EQ(Player()->Calls().size(), calls);
}

}  // namespace
