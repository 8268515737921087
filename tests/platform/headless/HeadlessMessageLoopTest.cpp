/*
 * Drives a HeadlessMessageLoop through its virtual clock to check timer order and replacement,
 * per-window timer ids, nested modal loops and how they end, window destruction, cross-thread post
 * and send, and scripted message boxes. Every test shares one fixture window whose Recorder logs
 * each message with the virtual time it arrived. A test may also set a reaction that calls back
 * into the loop in the middle of a dispatch. Expectations compare against that log, so they rely
 * on the loop delivering in virtual-time order on the thread that runs Advance or RunModal.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/headless/HeadlessPlatform.h"

namespace {

using namespace platform;

struct Event {
    std::uint32_t msg;
    WParam wParam;
    std::uint64_t atMs;
    // The defaulted comparison lets EXPECT_EQ compare a whole recorded vector against an expected
    // one.
    bool operator==(const Event&) const = default;
};

// Records what arrives; an optional reaction runs inside the handler.
class Recorder : public WindowHandler {
public:
    explicit Recorder(HeadlessMessageLoop& loop) : m_loop(loop) {}
    LResult OnMessage(std::uint32_t msg, WParam wParam, LParam) override
    {
        events.push_back({msg, wParam, m_loop.Clock().NowMs()});
        if (reaction) {
            reaction(msg, wParam);
        }
        // The answer is wParam + 1, so a SendMessage with wParam 9 yields 10, which the
        // cross-thread test checks.
        return static_cast<LResult>(wParam) + 1;
    }
    std::vector<Event> events;
    std::function<void(std::uint32_t, WParam)> reaction;

private:
    HeadlessMessageLoop& m_loop;
};

// Members initialise in declaration order: handler needs loop, window needs handler, and start is
// read last, so reordering them would use an unconstructed member.
class HeadlessLoopTest : public ::testing::Test {
protected:
    HeadlessPlatform platform;
    HeadlessMessageLoop& loop = platform.loop;
    Recorder handler{loop};
    std::unique_ptr<Window> window = loop.CreateWindow({}, handler);
    std::uint64_t start = platform.clock.NowMs();
};

TEST_F(HeadlessLoopTest, TimersFireInVirtualTimeAndResettingAnIdReplacesIt)
{
    loop.SetTimer(window->Handle(), 1, 1000);
    loop.SetTimer(window->Handle(), 2, 300);
    loop.Advance(200);
    loop.SetTimer(window->Handle(), 2, 500);  // replaces the 300 ms timer: next expiry at 700
    // This brings the total to 1200 ms. Timer 2 fires at 700 and 1200 and timer 1 at 1000. The
    // next expiries, 1700 and 2000, fall outside the window.
    loop.Advance(1000);
    const std::vector<Event> expected{
        {kMsgTimer, 2, start + 700},
        {kMsgTimer, 1, start + 1000},
        {kMsgTimer, 2, start + 1200},
    };
    EXPECT_EQ(handler.events, expected);
    EXPECT_EQ(loop.TimerPeriod(window->Handle(), 2), 500u);
}

TEST_F(HeadlessLoopTest, TimerIdsBelongToTheirWindow)
{
    Recorder otherHandler{loop};
    auto other = loop.CreateWindow({}, otherHandler);
    loop.SetTimer(window->Handle(), 1, 100);
    loop.SetTimer(other->Handle(), 1, 150);
    loop.KillTimer(other->Handle(), 1);
    loop.Advance(300);
    // Timer 1 of the fixture window fires at 100, 200 and 300. Killing the other window's id 1
    // must leave this one running.
    EXPECT_EQ(handler.events.size(), 3u);
    EXPECT_TRUE(otherHandler.events.empty());
}

TEST_F(HeadlessLoopTest, OneShotTimerKilledInsideItsHandlerFiresOnce)
{
    // Killing the timer from inside its own handler must stop any repeat over the remaining 900
    // ms.
    handler.reaction = [&](std::uint32_t msg, WParam id) {
        if (msg == kMsgTimer) {
            loop.KillTimer(window->Handle(), static_cast<std::uint32_t>(id));
        }
    };
    loop.SetTimer(window->Handle(), 4, 100);
    loop.Advance(1000);
    EXPECT_EQ(handler.events.size(), 1u);
}

TEST_F(HeadlessLoopTest, ModalLoopKeepsTimersAndPostsRunningUntilEnded)
{
    int ticks = 0;
    handler.reaction = [&](std::uint32_t msg, WParam) {
        // The third tick comes at 750 ms and posts a message. Handling that message ends the modal
        // loop with 42.
        if (msg == kMsgTimer && ++ticks == 3) {
            loop.PostMessage(window->Handle(), 0x8001, 7, 0);
        }
        if (msg == 0x8001) {
            loop.EndModal(window->Handle(), 42);
        }
    };
    loop.SetTimer(window->Handle(), 1, 250);
    EXPECT_EQ(loop.RunModal(window->Handle()), 42);
    EXPECT_EQ(ticks, 3);
    // Exactly start + 750 shows the modal loop moves the virtual clock to each due timer and stops
    // moving it once ended.
    EXPECT_EQ(platform.clock.NowMs(), start + 750);
    EXPECT_EQ(loop.ModalDepth(), 0);
}

TEST_F(HeadlessLoopTest, EndingAnOuterModalLoopEndsTheOnesInsideIt)
{
    Recorder innerHandler{loop};
    auto inner = loop.CreateWindow({}, innerHandler);
    int innerCode = 0;
    // The outer modal loop starts an inner one when it handles the posted message. The inner
    // window's timer then ends the outer loop, which must unwind the inner one with -1 before the
    // outer returns 5.
    handler.reaction = [&](std::uint32_t msg, WParam) {
        if (msg == 0x8001) {
            innerCode = loop.RunModal(inner->Handle());
        }
    };
    innerHandler.reaction = [&](std::uint32_t msg, WParam) {
        if (msg == kMsgTimer) {
            loop.EndModal(window->Handle(), 5);
        }
    };
    loop.PostMessage(window->Handle(), 0x8001, 0, 0);
    loop.SetTimer(inner->Handle(), 1, 100);
    EXPECT_EQ(loop.RunModal(window->Handle()), 5);
    EXPECT_EQ(innerCode, -1);
    EXPECT_EQ(loop.ModalDepth(), 0);
}

TEST_F(HeadlessLoopTest, EndModalBeforeTheLoopStartsReturnsAtOnce)
{
    // The result is kept until RunModal starts, so it returns 3 without waiting for any message.
    loop.EndModal(window->Handle(), 3);
    EXPECT_EQ(loop.RunModal(window->Handle()), 3);
}

TEST_F(HeadlessLoopTest, DestroyingAWindowDropsItsMessagesAndEndsItsModalLoop)
{
    Recorder childHandler{loop};
    auto child = loop.CreateWindow({}, childHandler);
    const WindowHandle childHandle = child->Handle();
    loop.PostMessage(childHandle, 0x8002, 0, 0);
    // Destroying the child must drop its queued message and refuse new posts to its old handle.
    child.reset();
    EXPECT_FALSE(loop.PostMessage(childHandle, 0x8003, 0, 0));
    loop.RunUntilIdle();
    EXPECT_TRUE(childHandler.events.empty());

    child = loop.CreateWindow({}, childHandler);
    // The timer on the fixture window destroys the child 10 ms into the child's modal loop, which
    // must then return -1. child->Handle() is read before that happens.
    handler.reaction = [&](std::uint32_t msg, WParam) {
        if (msg == kMsgTimer) {
            child.reset();
        }
    };
    loop.SetTimer(window->Handle(), 9, 10);
    EXPECT_EQ(loop.RunModal(child->Handle()), -1);
}

TEST_F(HeadlessLoopTest, PostAndSendFromAnotherThreadArriveOnTheTestThread)
{
    bool onUiThread = false;
    handler.reaction = [&](std::uint32_t msg, WParam) {
        if (msg == 0x8010) {
            onUiThread = loop.IsUiThread();
            loop.EndModal(window->Handle(), 1);
        }
    };
    LResult sendAnswer = 0;
    // SendMessage blocks the worker until the handler runs on the thread inside RunModal. The
    // three messages therefore arrive in the worker's order: post, send, then the post that ends
    // the loop.
    std::thread worker([&] {
        loop.PostMessage(window->Handle(), 0x8011, 1, 0);
        sendAnswer = loop.SendMessage(window->Handle(), 0x8012, 9, 0);
        loop.PostMessage(window->Handle(), 0x8010, 0, 0);
    });
    EXPECT_EQ(loop.RunModal(window->Handle()), 1);
    // Joining only after RunModal matters because the loop must run to answer the worker's send.
    worker.join();
    EXPECT_TRUE(onUiThread);
    EXPECT_EQ(sendAnswer, 10);
    ASSERT_EQ(handler.events.size(), 3u);
    EXPECT_EQ(handler.events[0].msg, 0x8011u);
    EXPECT_EQ(handler.events[1].msg, 0x8012u);
}

TEST_F(HeadlessLoopTest, MessageBoxesAreRecordedAndAnsweredAsScripted)
{
    // Before any answer is set, a YesNo box gets No. Each call is recorded, including the one with
    // owner 0.
    EXPECT_EQ(loop.ShowMessageBox(0, "a", "c", MessageBoxButtons::YesNo), MessageBoxResult::No);
    loop.SetMessageBoxAnswer([](const MessageBoxRecord&) { return MessageBoxResult::Yes; });
    EXPECT_EQ(loop.ShowMessageBox(window->Handle(), "b", "c", MessageBoxButtons::YesNo), MessageBoxResult::Yes);
    ASSERT_EQ(loop.MessageBoxes().size(), 2u);
    EXPECT_EQ(loop.MessageBoxes()[1].owner, window->Handle());
}

}  // namespace
