/*
 * Tests the GTK message loop's Win32-style semantics: painting, timers, nested modal loops,
 * posting and sending from other threads, message boxes, destroyed windows and termination
 * signals. Each test builds hidden windows whose ScriptedHandler runs a per-test lambda on every
 * message. The lambdas drive the test by starting and ending modal loops, setting timers and
 * opening or closing message boxes. A watchdog timer ends a stuck modal loop with a code no test
 * expects, so a fault shows up as a failed comparison and not as a hang.
 */
#include <gtest/gtest.h>

#include <cairo.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/gtk/GtkPlatform.h"
#include "tests/platform/gtk/GtkPump.h"

namespace {

using namespace platform;

// A message id used only by these tests.
constexpr std::uint32_t kMsgTest = 0x0401;
// Ends a modal loop that would otherwise never end, so a fault fails the test instead of hanging it.
constexpr std::uint32_t kWatchdogTimer = 99;
// Five seconds: well beyond the few hundred milliseconds the timers in these tests need.
constexpr std::uint32_t kWatchdogMs = 5000;
// The code a watchdog ends a modal loop with. No test expects it, so an early end fails the
// comparison.
constexpr int kWatchdogCode = -99;

class ScriptedHandler : public WindowHandler {
public:
    // Each test sets this to script the window's reaction. With none set, every message returns 0.
    std::function<LResult(std::uint32_t, WParam, LParam)> onMessage;
    int paints = 0;

    LResult OnMessage(std::uint32_t msg, WParam wParam, LParam lParam) override
    {
        return onMessage ? onMessage(msg, wParam, lParam) : 0;
    }

    // Red background with a blue block, so a capture shows whether the paint really reached the screen.
    void OnPaint(cairo_t* cr) override
    {
        // The blue block covers x 20 to 59 and y 20 to 49.
        ++paints;
        cairo_set_source_rgb(cr, 1.0, 0.0, 0.0);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 0.0, 0.0, 1.0);
        cairo_rectangle(cr, 20, 20, 40, 30);
        cairo_fill(cr);
    }
};

class GtkMessageLoopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        loop = GtkMessageLoop::Create();
        if (!loop)
            GTEST_SKIP() << "no X display";
    }

    // A 160 by 120 window, not yet shown.
    std::unique_ptr<Window> MakeWindow(WindowHandler& handler)
    {
        WindowOptions options;
        options.title = "\xbe\xc8\xb3\xe7";  // CP949 for a Korean greeting
        options.bounds = {40, 40, 160, 120};
        options.showInTaskbar = false;
        return loop->CreateWindow(options, handler);
    }

    // Only a handler that reacts to timer 99 on this window makes the watchdog effective.
    void ArmWatchdog(WindowHandle window) { loop->SetTimer(window, kWatchdogTimer, kWatchdogMs); }

    // Runs the loop until the condition holds or five seconds have passed.
    bool PumpUntil(const std::function<bool()>& done) { return PumpGtkUntil(*loop, done); }

    std::unique_ptr<GtkMessageLoop> loop;
};

// Cairo stores ARGB32 as native-endian words with alpha in the top byte, so the mask leaves
// 0xRRGGBB.
std::uint32_t PixelAt(cairo_surface_t* image, int x, int y)
{
    const unsigned char* row = cairo_image_surface_get_data(image) + y * cairo_image_surface_get_stride(image);
    return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFF;
}

// Paints, captures the window to a PNG, and checks the capture's size and three pixels against
// what OnPaint drew.
TEST_F(GtkMessageLoopTest, ShownWindowShowsWhatItsHandlerPaints)
{
    ScriptedHandler handler;
    auto window = MakeWindow(handler);
    window->Show(true);
    ASSERT_TRUE(window->IsVisible());
    ASSERT_TRUE(PumpUntil([&] { return handler.paints > 0; }));

    // The process id keeps concurrent runs from sharing one file.
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("velomira-gtk-window-" + std::to_string(getpid()) + ".png"))
                                 .string();
    ASSERT_TRUE(loop->SaveWindowPng(window->Handle(), path));
    cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
    // The image is already loaded into memory, so the file can go before the checks.
    std::filesystem::remove(path);
    ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(image), 160);
    EXPECT_EQ(cairo_image_surface_get_height(image), 120);
    cairo_surface_flush(image);
    // (5, 5) and (150, 110) lie outside the blue block, and (30, 30) lies inside it.
    EXPECT_EQ(PixelAt(image, 5, 5), 0xFF0000u);
    EXPECT_EQ(PixelAt(image, 30, 30), 0x0000FFu);
    EXPECT_EQ(PixelAt(image, 150, 110), 0xFF0000u);
    cairo_surface_destroy(image);

    window->Show(false);
    // A hidden window cannot be captured.
    EXPECT_FALSE(loop->SaveWindowPng(window->Handle(), path));
}

TEST_F(GtkMessageLoopTest, TimersRepeatSurviveResetAndStopWhenKilledFromTheirOwnCallback)
{
    ScriptedHandler handler;
    auto window = MakeWindow(handler);
    const WindowHandle handle = window->Handle();
    int selfManagedTicks = 0;
    int replacedTicks = 0;
    int clockTicks = 0;
    // Timer 1 resets itself on its first tick and kills itself on its third. Timer 2 ends the
    // modal loop on its 15th tick, about 300 ms in, long after timer 1 was killed. Timer 3 counts
    // ticks.
    handler.onMessage = [&](std::uint32_t msg, WParam id, LParam) -> LResult {
        if (msg != kMsgTimer)
            return 0;
        if (id == 1) {
            ++selfManagedTicks;
            if (selfManagedTicks == 1)
                loop->SetTimer(handle, 1, 10);
            if (selfManagedTicks == 3)
                loop->KillTimer(handle, 1);
        }
        if (id == 2 && ++clockTicks == 15)
            loop->EndModal(handle, 42);
        if (id == 3)
            ++replacedTicks;
        if (id == kWatchdogTimer)
            loop->EndModal(handle, kWatchdogCode);
        return 0;
    };
    loop->SetTimer(handle, 1, 10);
    // Its 20 ms period covers two periods of timer 1, so a timer 1 that outlived its kill would be seen.
    loop->SetTimer(handle, 2, 20);
    // Timer 3 is set to 60 seconds and then reset to 10 ms. Ticks within the 300 ms run prove that
    // setting an existing id replaces its period.
    loop->SetTimer(handle, 3, 60000);
    loop->SetTimer(handle, 3, 10);
    ArmWatchdog(handle);

    EXPECT_EQ(loop->RunModal(handle), 42);
    EXPECT_EQ(clockTicks, 15);
    EXPECT_EQ(selfManagedTicks, 3);
    EXPECT_GT(replacedTicks, 0);

    // Ending a modal loop that is not running still records the code, and the next RunModal
    // returns it at once.
    loop->EndModal(handle, 5);
    EXPECT_EQ(loop->RunModal(handle), 5);
}

TEST_F(GtkMessageLoopTest, EndingAnOuterModalLoopEndsTheOnesInsideIt)
{
    ScriptedHandler outerHandler;
    ScriptedHandler innerHandler;
    auto outer = MakeWindow(outerHandler);
    auto inner = MakeWindow(innerHandler);
    int innerCode = 0;
    // The posted test message runs the inner modal loop inside the outer one's dispatch. The inner
    // window's timer then ends the outer loop.
    outerHandler.onMessage = [&](std::uint32_t msg, WParam wParam, LParam) -> LResult {
        if (msg == kMsgTest)
            innerCode = loop->RunModal(inner->Handle());
        if (msg == kMsgTimer && wParam == kWatchdogTimer)
            loop->EndModal(outer->Handle(), kWatchdogCode);
        return 0;
    };
    innerHandler.onMessage = [&](std::uint32_t msg, WParam, LParam) -> LResult {
        if (msg == kMsgTimer)
            loop->EndModal(outer->Handle(), 5);
        return 0;
    };
    ArmWatchdog(outer->Handle());
    loop->PostMessage(outer->Handle(), kMsgTest, 0, 0);
    loop->SetTimer(inner->Handle(), 1, 20);
    EXPECT_EQ(loop->RunModal(outer->Handle()), 5);
    // The inner loop was not ended itself, only ended along with the outer loop, so it returns -1.
    EXPECT_EQ(innerCode, -1);
}

TEST_F(GtkMessageLoopTest, MessagesFromAnotherThreadAreHandledInOrderOnTheUiThread)
{
    ScriptedHandler handler;
    auto window = MakeWindow(handler);
    const WindowHandle handle = window->Handle();
    std::vector<WParam> received;
    bool allOnUiThread = true;
    int nestedCode = 0;
    // Each test message records its value and whether it runs on the UI thread. Message 2 nests, 3
    // ends the nested loop, and 4 ends the outer loop with 7. The return value, ten times wParam,
    // is the answer SendMessage hands back.
    handler.onMessage = [&](std::uint32_t msg, WParam wParam, LParam) -> LResult {
        if (msg == kMsgTest) {
            allOnUiThread = allOnUiThread && loop->IsUiThread();
            received.push_back(wParam);
            // Message 2 enters a nested loop that only message 3, still queued behind it, can end.
            if (wParam == 2)
                nestedCode = loop->RunModal(handle);
            if (wParam == 3)
                loop->EndModal(handle, 3);
            if (wParam == 4)
                loop->EndModal(handle, 7);
            return static_cast<LResult>(wParam * 10);
        }
        if (msg == kMsgTimer && wParam == kWatchdogTimer)
            loop->EndModal(handle, kWatchdogCode);
        return 0;
    };
    ArmWatchdog(handle);

    bool senderOnUiThread = true;
    LResult sentAnswer = 0;
    std::atomic<bool> sendReturned = false;
    std::latch posted(1);
    // The worker posts 1 to 3, then sends 4. SendMessage blocks the worker until the UI thread has
    // handled 4 and returned 40.
    std::thread sender([&] {
        senderOnUiThread = loop->IsUiThread();
        for (WParam value = 1; value <= 3; ++value)
            loop->PostMessage(handle, kMsgTest, value, 0);
        posted.count_down();
        sentAnswer = loop->SendMessage(handle, kMsgTest, 4, 0);
        sendReturned = true;
    });
    // All three posts wait in the queue together before the loop runs, so their order is really tested.
    posted.wait();
    // Runs the loop only after all posts have been queued, as the latch guarantees.
    const int code = loop->RunModal(handle);
    // Should the loop have ended early, the sender still gets its answer and the join cannot hang.
    PumpUntil([&] { return sendReturned.load(); });
    // The sender has returned by now, so joining cannot block.
    sender.join();

    EXPECT_EQ(code, 7);
    EXPECT_EQ(nestedCode, 3);
    EXPECT_EQ(received, (std::vector<WParam>{1, 2, 3, 4}));
    EXPECT_TRUE(allOnUiThread);
    EXPECT_FALSE(senderOnUiThread);
    EXPECT_EQ(sentAnswer, 40);
    // Sent from the UI thread itself, the message is handled directly and its answer returned.
    EXPECT_EQ(loop->SendMessage(handle, kMsgTest, 5, 0), 50);
    // An unknown handle makes a post fail and a send return 0.
    EXPECT_FALSE(loop->PostMessage(handle + 1000, kMsgTest, 0, 0));
    EXPECT_EQ(loop->SendMessage(handle + 1000, kMsgTest, 0, 0), 0);
}

TEST_F(GtkMessageLoopTest, MessageBoxKeepsTimersRunningUntilTheProgramAnswersIt)
{
    ScriptedHandler handler;
    auto window = MakeWindow(handler);
    const WindowHandle handle = window->Handle();
    window->Show(true);
    int ticks = 0;
    int closeAtTick = 3;
    MessageBoxResult answer = MessageBoxResult::Ok;
    bool closed = false;
    // Timer 1 keeps ticking inside the message box's own loop. On the chosen tick, the handler
    // closes the box with the chosen answer.
    handler.onMessage = [&](std::uint32_t msg, WParam id, LParam) -> LResult {
        if (msg == kMsgTimer && id == 1 && ++ticks == closeAtTick)
            closed = loop->CloseMessageBox(answer);
        return 0;
    };
    // With no box open, there is nothing to close.
    EXPECT_FALSE(loop->CloseMessageBox(MessageBoxResult::Ok));
    loop->SetTimer(handle, 1, 20);

    EXPECT_EQ(loop->ShowMessageBox(handle, "\xbe\xc8\xb3\xe7", "caption", MessageBoxButtons::Ok),
              MessageBoxResult::Ok);
    EXPECT_TRUE(closed);
    EXPECT_GE(ticks, 3);

    // A Yes/No box closed without one of its buttons reads as "No".
    closeAtTick = ticks + 3;
    answer = MessageBoxResult::Cancel;
    closed = false;
    // The box here has no owner window, passed as handle 0. Closing it with Cancel, which is not
    // one of its buttons, yields No.
    EXPECT_EQ(loop->ShowMessageBox(0, "question", "caption", MessageBoxButtons::YesNo), MessageBoxResult::No);
    EXPECT_TRUE(closed);
    // Both boxes are gone, so nothing remains to close.
    EXPECT_FALSE(loop->CloseMessageBox(MessageBoxResult::Ok));
}

TEST_F(GtkMessageLoopTest, ClosingAllMessageBoxesEndsNestedBoxesWithoutAnAnswer)
{
    ScriptedHandler handler;
    auto window = MakeWindow(handler);
    const WindowHandle handle = window->Handle();
    std::vector<MessageBoxResult> inner;
    // Timer 1 opens an inner yes/no box while the outer box is up. Timer 2 then closes every box
    // at once. Both timers kill themselves, so each fires once.
    handler.onMessage = [&](std::uint32_t msg, WParam id, LParam) -> LResult {
        if (msg == kMsgTimer && id == 1) {
            loop->KillTimer(handle, 1);
            loop->SetTimer(handle, 2, 20);
            inner.push_back(loop->ShowMessageBox(handle, "inner", "caption", MessageBoxButtons::YesNo));
        } else if (msg == kMsgTimer && id == 2) {
            loop->KillTimer(handle, 2);
            loop->CloseMessageBoxes();
        }
        return 0;
    };
    loop->SetTimer(handle, 1, 20);
    // Neither box got an answer: the Ok box reads Cancel, and the yes/no box reads No.
    EXPECT_EQ(loop->ShowMessageBox(handle, "outer", "caption", MessageBoxButtons::Ok), MessageBoxResult::Cancel);
    EXPECT_EQ(inner, std::vector<MessageBoxResult>{MessageBoxResult::No});
    EXPECT_FALSE(loop->CloseMessageBox(MessageBoxResult::Ok));
}

// The program's timers may show a message box from their own handler; the same timer must keep ticking
// meanwhile, one expiry at a time.
TEST_F(GtkMessageLoopTest, TimerKeepsFiringWhileItsOwnHandlerShowsAMessageBox)
{
    ScriptedHandler handler;
    auto window = MakeWindow(handler);
    const WindowHandle handle = window->Handle();
    window->Show(true);
    int ticksDuringBox = 0;
    int depth = 0;
    int deepest = 0;
    MessageBoxResult shown = MessageBoxResult::Cancel;
    // The first tick shows a box at depth 1. Later ticks arrive at depth 2, inside the box's loop,
    // and the third of them closes it. Afterward the first tick kills the timer and ends the run
    // with 7.
    handler.onMessage = [&](std::uint32_t msg, WParam id, LParam) -> LResult {
        if (msg == kMsgTimer && id == kWatchdogTimer)
            loop->EndModal(handle, kWatchdogCode);
        if (msg != kMsgTimer || id != 1)
            return 0;
        ++depth;
        deepest = std::max(deepest, depth);
        if (depth > 1) {
            if (++ticksDuringBox == 3)
                loop->CloseMessageBox(MessageBoxResult::Ok);
        } else {
            shown = loop->ShowMessageBox(handle, "tick", "caption", MessageBoxButtons::Ok);
            loop->KillTimer(handle, 1);
            loop->EndModal(handle, 7);
        }
        --depth;
        return 0;
    };
    ArmWatchdog(handle);
    // The timer is set after the watchdog, and both run under the RunModal below.
    loop->SetTimer(handle, 1, 20);
    EXPECT_EQ(loop->RunModal(handle), 7);
    EXPECT_EQ(shown, MessageBoxResult::Ok);
    EXPECT_EQ(ticksDuringBox, 3);
    EXPECT_EQ(deepest, 2) << "an expiry is never delivered inside the handling of another one of the box";
}

TEST_F(GtkMessageLoopTest, DestroyedWindowGetsNothingThatWasPendingForIt)
{
    ScriptedHandler doomedHandler;
    ScriptedHandler selfDestroyingHandler;
    ScriptedHandler modalHandler;
    ScriptedHandler witnessHandler;
    auto doomed = MakeWindow(doomedHandler);
    auto selfDestroying = MakeWindow(selfDestroyingHandler);
    auto modal = MakeWindow(modalHandler);
    auto witness = MakeWindow(witnessHandler);
    const WindowHandle doomedHandle = doomed->Handle();
    const WindowHandle selfDestroyingHandle = selfDestroying->Handle();
    const WindowHandle modalHandle = modal->Handle();
    const WindowHandle witnessHandle = witness->Handle();

    int doomedMessages = 0;
    // Any message the destroyed window received would raise this count above 0.
    doomedHandler.onMessage = [&](std::uint32_t, WParam, LParam) -> LResult { return ++doomedMessages; };
    int selfDestroyingMessages = 0;
    // Destroys its own window while handling the first message. The two other queued messages and
    // its timer must then never arrive.
    selfDestroyingHandler.onMessage = [&](std::uint32_t, WParam, LParam) -> LResult {
        ++selfDestroyingMessages;
        selfDestroying.reset();
        return 0;
    };
    // The modal window destroys itself from its own timer, inside its own modal loop.
    modalHandler.onMessage = [&](std::uint32_t msg, WParam, LParam) -> LResult {
        if (msg == kMsgTimer)
            modal.reset();
        return 0;
    };
    int witnessTicks = 0;
    witnessHandler.onMessage = [&](std::uint32_t msg, WParam id, LParam) -> LResult {
        // The watchdog lives on the witness window because the modal window is destroyed during
        // the run. It still ends the modal window's loop.
        if (msg == kMsgTimer && id == kWatchdogTimer)
            loop->EndModal(modalHandle, kWatchdogCode);
        if (msg == kMsgTimer && id == 1)
            ++witnessTicks;
        return 0;
    };

    // Three messages are queued for each of two windows before the loop runs.
    for (WParam value = 0; value < 3; ++value) {
        ASSERT_TRUE(loop->PostMessage(doomedHandle, kMsgTest, value, 0));
        ASSERT_TRUE(loop->PostMessage(selfDestroyingHandle, kMsgTest, value, 0));
    }
    loop->SetTimer(doomedHandle, 1, 10);
    loop->SetTimer(selfDestroyingHandle, 1, 10);
    // Destroyed with three messages and a timer pending: none of them may be delivered, and new
    // posts to its handle fail.
    doomed.reset();
    EXPECT_FALSE(loop->PostMessage(doomedHandle, kMsgTest, 0, 0));

    // A window destroyed while its own modal loop runs ends that loop with -1.
    loop->SetTimer(modalHandle, 1, 50);
    ArmWatchdog(witnessHandle);
    EXPECT_EQ(loop->RunModal(modalHandle), -1);
    EXPECT_EQ(modal, nullptr);

    // Ten periods of the dead windows' timers, with their queued messages long due.
    loop->SetTimer(witnessHandle, 1, 10);
    // Ten 10 ms ticks of the witness give the dead windows' timers and posts ample time to show up
    // if they were still pending.
    ASSERT_TRUE(PumpUntil([&] { return witnessTicks >= 10; }));
    EXPECT_EQ(doomedMessages, 0);
    // Only the message that destroyed the window was handled.
    EXPECT_EQ(selfDestroyingMessages, 1);
    EXPECT_EQ(selfDestroying, nullptr);
}

TEST_F(GtkMessageLoopTest, TerminationSignalReachesTheHandlerOnTheUiThread)
{
    bool handled = false;
    bool onUiThread = false;
    // The lambda captures locals by reference. It is cleared at the end, so no later signal can
    // call it after they are gone.
    loop->SetTerminationHandler([&] {
        handled = true;
        onUiThread = loop->IsUiThread();
    });
    // Raised on this thread; the handler must still run later from the loop, on the UI thread.
    ASSERT_EQ(std::raise(SIGTERM), 0);
    EXPECT_TRUE(PumpUntil([&] { return handled; }));
    EXPECT_TRUE(onUiThread);
    loop->SetTerminationHandler(nullptr);
}

}  // namespace
