// Two real programs of two listeners against one real stand-in, both in the same chat room: a line typed in one
// shows in both chat pages, on the sender's own ground only in the sender's; a line with a banned word is refused
// with the chat's message box and reaches nobody.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <thread>

#include "tests/e2e/ChatRoomAgainstService.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr const char* kChatCaption = "코뿔소와 함께하는 초원톡";
constexpr const char* kShotPath = "/tmp/e2e-chat-room.png";
constexpr XScreen::Area kScreen{0, 0, 1280, 1024};
// At most the blinking caret of an empty input: one line high, a pixel or two wide.
constexpr std::size_t kCaretPixels = 40;

class ChatRoomLines : public ChatRoomAgainstService {
protected:
    // A test that stopped early leaves the screen as it failed, while the programs still show their windows.
    void TearDown() override
    {
        if (!m_shotSaved) {
            SaveShot();
        }
        ChatRoomAgainstService::TearDown();
    }

    // The whole screen for a person to look at, when asked for.
    void SaveShot()
    {
        m_shotSaved = true;
        if (std::getenv("VELOMIRA_E2E_SHOTS") != nullptr && m_screen.IsOpen()) {
            EXPECT_TRUE(m_screen.SavePng(kScreen, kShotPath));
        }
    }

    bool m_shotSaved = false;
};

TEST_F(ChatRoomLines, ALineReachesBothListenersInTheRoomAndABannedWordReachesNobody)
{
    ASSERT_NO_FATAL_FAILURE(EnterBothListeners());
    const std::optional<Pixels> demoBefore = SteadyCapture(m_demo.chatPage);
    const std::optional<Pixels> minaBefore = SteadyCapture(m_mina.chatPage);
    ASSERT_TRUE(demoBefore && minaBefore) << "the chat pages did not settle";
    ASSERT_EQ(CountOf(*demoBefore, kOwnLineGround), 0u);
    ASSERT_EQ(CountOf(*minaBefore, kOwnLineGround), 0u);

    ASSERT_NO_FATAL_FAILURE(Say(m_demo, "hello from demo"));
    // The sender sees the line on its own ground; the other listener sees new text on another ground.
    bool shownToDemo = false;
    bool shownToMina = false;
    for (const auto deadline = Clock::now() + 20s; Clock::now() < deadline && !(shownToDemo && shownToMina);) {
        std::this_thread::sleep_for(100ms);
        shownToDemo = CountOf(m_screen.Capture(m_demo.chatPage), kOwnLineGround) > 0;
        const Pixels minaNow = m_screen.Capture(m_mina.chatPage);
        shownToMina = minaNow != *minaBefore && DarkPixels(minaNow) > DarkPixels(*minaBefore);
    }
    EXPECT_TRUE(shownToDemo) << "demo's chat page shows no line of demo's own";
    ASSERT_TRUE(shownToMina) << "mina's chat page shows no new line";
    const std::optional<Pixels> minaWithLine = SteadyCapture(m_mina.chatPage);
    ASSERT_TRUE(minaWithLine.has_value());
    EXPECT_EQ(CountOf(*minaWithLine, kOwnLineGround), 0u) << "demo's line is not mina's own";
    EXPECT_LT(DarkPixels(m_screen.Capture(m_demo.inputPage)), kCaretPixels) << "a sent line leaves the input";

    // The send gate of a second has passed while mina's page settled; the refusal is the chat's own message box.
    ASSERT_NO_FATAL_FAILURE(Say(m_demo, "you are stupid"));
    const std::optional<XScreen::Area> box = WaitForWindow(m_screen, kChatCaption);
    ASSERT_TRUE(box.has_value()) << "no refusal of the banned word";
    EXPECT_GT(DarkPixels(m_screen.Capture(m_demo.inputPage)), kCaretPixels) << "a refused line stays to be mended";
    m_screen.MoveTo(box->x + box->width / 2, box->y + box->height / 2);
    std::this_thread::sleep_for(300ms);
    m_screen.PressKey("Return");
    bool closed = false;
    for (int tries = 0; tries < 100 && !closed; ++tries) {
        std::this_thread::sleep_for(100ms);
        closed = !m_screen.FindWindow(kChatCaption).has_value();
    }
    EXPECT_TRUE(closed) << "Return answered the message box";
    // The first line took far less than this to arrive.
    std::this_thread::sleep_for(3s);
    EXPECT_TRUE(m_screen.Capture(m_mina.chatPage) == *minaWithLine) << "the refused line reached mina";
    SaveShot();

    m_demo.program->Signal(SIGTERM);
    m_mina.program->Signal(SIGTERM);
    EXPECT_EQ(ExitCode(*m_demo.program), 0);
    EXPECT_EQ(ExitCode(*m_mina.program), 0);
}

}  // namespace
