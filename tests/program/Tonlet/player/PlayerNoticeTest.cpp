// The player host's notices to the main window, headless: the player's states and the host's own notices in,
// the messages the main window receives out, on virtual time.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/headless/HeadlessPlatform.h"
#include "program/Tonlet/app/Tonlet.h"
#include "tests/program/Tonlet/AppFixture.h"

namespace {

using platform::PlayState;
// A message to the main window and its wParam.
using Posted = std::pair<std::uint32_t, platform::WParam>;

// Stands in for the main window and keeps what it is posted.
class MainWindowRecorder : public platform::WindowHandler {
public:
    // Only the host's three messages are kept, in arrival order. Anything else the window receives
    // is ignored.
    platform::LResult OnMessage(std::uint32_t msg, platform::WParam wParam, platform::LParam) override
    {
        if (msg == CPlayerHost::kMsgBuffering || msg == CPlayerHost::kMsgSettled || msg == CPlayerHost::kMsgStopped) {
            posted.emplace_back(msg, wParam);
        }
        return 0;
    }

    std::vector<Posted> posted;
};

struct NoticeCase {
    const char* name;
    // Applied to the host in order before the loop runs.
    std::vector<std::function<void(CPlayerHost&)>> steps;
    // How long after the steps the messages are read.
    std::uint32_t thenMs;
    std::vector<Posted> expected;
};

// Turns a player state into a step that feeds it to the host.
std::function<void(CPlayerHost&)> State(PlayState state)
{
    return [state](CPlayerHost& host) { host.OnPlayState(state); };
}

// Turns one of the host's own notices into a step.
std::function<void(CPlayerHost&)> Notice(CPlayerHost::Notice notice)
{
    return [notice](CPlayerHost& host) { host.SendPlayerNotice(notice); };
}

// The wParam values the table expects: 80 after a Buffering state and 20 after a stall notice.
const Posted kBuffering80{CPlayerHost::kMsgBuffering, 80};
const Posted kStall20{CPlayerHost::kMsgBuffering, 20};
const Posted kSettled{CPlayerHost::kMsgSettled, 0};
const Posted kStopped{CPlayerHost::kMsgStopped, 0};

class PlayerNoticeTest : public AppFixture, public ::testing::WithParamInterface<NoticeCase> {
protected:
    // The host reaches the platform through this global, so it must be set before any host is
    // made.
    PlayerNoticeTest() { g_platform = &platform.Get(); }
    ~PlayerNoticeTest() override { g_platform = nullptr; }
};

TEST_P(PlayerNoticeTest, TheMainWindowIsToldWhatTheTableSays)
{
    const NoticeCase& c = GetParam();
    MainWindowRecorder recorder;
    // A real window on the headless loop, so that whatever the host posts reaches the recorder.
    const auto mainWindow = platform.loop.CreateWindow({}, recorder);
    ASSERT_NE(mainWindow, nullptr);
    CPlayerHost host(mainWindow->Handle());
    for (const auto& step : c.steps) {
        step(host);
    }
    // First delivers what the steps posted, then lets timers such as the settle timer fire within
    // thenMs.
    platform.loop.RunUntilIdle();
    platform.loop.Advance(c.thenMs);
    EXPECT_EQ(recorder.posted, c.expected);
}

// Per the table: a settled notice after a stall posts nothing more, and stopping while buffering
// posts settled before stopped. Playing posts settled once, whether read at kSettleMs or six times
// later.
INSTANTIATE_TEST_SUITE_P(
    Notices, PlayerNoticeTest,
    ::testing::Values(
        NoticeCase{"PauseAfterPlaying", {State(PlayState::Playing), State(PlayState::Paused)}, 0, {}},
        NoticeCase{"BufferingThenPlaying", {State(PlayState::Buffering), State(PlayState::Playing)}, 0,
                   {kBuffering80, kSettled}},
        NoticeCase{"StallThenSettle", {Notice(CPlayerHost::kStalled), Notice(CPlayerHost::kSettled)}, 0,
                   {kStall20}},
        NoticeCase{"PlayingJustBeforeTenSeconds", {State(PlayState::Playing)}, CPlayerHost::kSettleMs - 1, {}},
        NoticeCase{"PlayingForTenSeconds", {State(PlayState::Playing)}, CPlayerHost::kSettleMs, {kSettled}},
        NoticeCase{"PlayingForAMinute", {State(PlayState::Playing)}, 6 * CPlayerHost::kSettleMs, {kSettled}},
        NoticeCase{"Stopped", {State(PlayState::Stopped)}, 0, {kStopped}},
        NoticeCase{"BufferingThenStopped", {State(PlayState::Buffering), State(PlayState::Stopped)}, 0,
                   {kBuffering80, kSettled, kStopped}},
        NoticeCase{"StatesThatPostNothing",
                   {State(PlayState::Undefined), State(PlayState::ScanForward), State(PlayState::ScanReverse),
                    State(PlayState::Waiting), State(PlayState::Transitioning), State(PlayState::Reconnecting),
                    State(PlayState::MediaEnded), State(PlayState::Ready)},
                   0,
                   {}}),
    [](const ::testing::TestParamInfo<NoticeCase>& info) { return std::string(info.param.name); });

}  // namespace
