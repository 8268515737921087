// The scrolling text's control on its own: the steps of its line, what it tells its parent, the pointer over it,
// its links and its painting.
#include <gtest/gtest.h>

#include <cairo.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Lib/util/Cp949.h"
#include "platform/headless/HeadlessPlatform.h"
#include "program/Tonlet/core/Globals.h"
#include "program/Tonlet/popups/CScrollText.h"
#include "program/Tonlet/popups/ScrollMotion.h"
#include "program/Tonlet/service/ServiceQueryClient.h"

namespace {

using Step = ScrollMotion::Step;

// The steps other than None, by their number counted from 1.
std::vector<std::pair<int, Step>> Steps(ScrollMotion& motion, int controlHeight, int lineHeight, int steps)
{
    // Steps are numbered from 1 in the order Advance returned them, so a Pause at 33 means the
    // 33rd call.
    std::vector<std::pair<int, Step>> seen;
    for (int i = 1; i <= steps; ++i) {
        const Step step = motion.Advance(controlHeight, lineHeight);
        if (step != Step::None) {
            seen.emplace_back(i, step);
        }
    }
    return seen;
}

TEST(ScrollMotion, ANewTextPausesWhenItReachesTheMiddleAndWantsTheNextOnceItHasLeft)
{
    struct Case {
        int controlHeight;
        int lineHeight;
        int pauseStep;  // the offset has come down from height + 12 to 0
        int nextStep;   // offset + line height has gone below -11
    };
    // Worked for 20/14: Restart sets the offset to 32 and each step tests the offset before
    // lowering it by 1, so step 33 finds 0 and pauses. Step 59 finds −26, and −26 + 14 = −12 is
    // below −11, so it asks for the next text.
    const Case cases[] = {
        {20, 14, 33, 59}, {16, 12, 29, 53}, {1, 1, 14, 27}, {0, 0, 13, 25}, {10, 30, 23, 65},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.controlHeight << "/" << c.lineHeight);
        ScrollMotion motion;
        motion.Restart(c.controlHeight);
        // A new text starts 12 pixels below the control's bottom edge.
        EXPECT_EQ(motion.Offset(), c.controlHeight + 12);
        const auto seen = Steps(motion, c.controlHeight, c.lineHeight, c.nextStep);
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0], std::make_pair(c.pauseStep, Step::Pause));
        EXPECT_EQ(seen[1], std::make_pair(c.nextStep, Step::Next));
        // The step that wants the next text shows the line at the bottom again and moves on from there.
        EXPECT_EQ(motion.DrawnOffset(), c.controlHeight + 12);
        EXPECT_EQ(motion.Offset(), c.controlHeight + 11);
    }
}

TEST(ScrollMotion, TheLineRestsInTheMiddleWhenItPauses)
{
    ScrollMotion motion;
    motion.Restart(20);
    // Thirty-two steps bring the offset from 32 down to 0.
    Steps(motion, 20, 14, 32);
    EXPECT_EQ(motion.Offset(), 0);
    EXPECT_EQ(motion.Advance(20, 14), Step::Pause);
    EXPECT_EQ(motion.DrawnOffset(), 0);
    EXPECT_EQ(motion.Offset(), -1);
}

// Before any text the line is at rest: the first step pauses, and the empty line then leaves and asks for a text.
TEST(ScrollMotion, BeforeTheFirstTextTheFirstStepPausesAndTheNextTextIsAskedForSoonAfter)
{
    // Worked: the offset before step i is −(i − 1), so step 1 finds 0 and pauses. Step 27 finds
    // −26, and −26 + 14 is below −11.
    ScrollMotion motion;
    EXPECT_EQ(motion.Offset(), 0);
    const auto seen = Steps(motion, 20, 14, 100);
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::make_pair(1, Step::Pause));
    EXPECT_EQ(seen[1], std::make_pair(27, Step::Next));
}

TEST(ScrollMotion, WithoutANewTextTheSameLineComesAroundAgain)
{
    ScrollMotion motion;
    motion.Restart(20);
    // After Next the offset is 31, one below the restart, so each later cycle takes 32 steps to
    // pause and 58 to want the next text, not 33 and 59.
    const auto seen = Steps(motion, 20, 14, 59 * 3);
    EXPECT_EQ(seen, (std::vector<std::pair<int, Step>>{{33, Step::Pause},
                                                       {59, Step::Next},
                                                       {59 + 32, Step::Pause},
                                                       {59 + 58, Step::Next},
                                                       {59 + 58 + 32, Step::Pause},
                                                       {59 + 58 + 58, Step::Next}}));
}

// Records what reaches a window.
class Recorder : public platform::WindowHandler {
public:
    platform::LResult OnMessage(std::uint32_t msg, platform::WParam, platform::LParam) override
    {
        messages.push_back(msg);
        return 0;
    }
    std::vector<std::uint32_t> messages;
};

class RecordingPages : public ServiceQueryClient {
public:
    using ServiceQueryClient::ServiceQueryClient;
    // Records the address and target, then opens them as usual, so urlOpener sees the same
    // openings.
    void OpenInBrowser(const std::string& address, const std::string& target) override
    {
        opened.emplace_back(address, target);
        ServiceQueryClient::OpenInBrowser(address, target);
    }
    std::vector<std::pair<std::string, std::string>> opened;
};

class ScrollTextTest : public ::testing::Test {
protected:
    static constexpr platform::Rect kBounds{10, 200, 240, 20};

    // The globals are reset and g_platform points at the headless platform before the control is
    // created. The parent is a 400 × 300 window whose messages go to the recorder.
    ScrollTextTest()
    {
        ResetGlobals();
        m_previousPlatform = g_platform;
        g_platform = &platform.Get();
        platform::WindowOptions options;
        options.bounds = {0, 0, 400, 300};
        parent = platform.loop.CreateWindow(options, recorder);
        EXPECT_TRUE(control.Create(parent->Handle(), kBounds));
    }
    // The control is destroyed before its parent, and the previous platform is restored
    // afterwards.
    ~ScrollTextTest() override
    {
        control.Destroy();
        parent.reset();
        g_platform = m_previousPlatform;
        ResetGlobals();
    }

    // Steps, then lets the parent take what was posted to it.
    void Ticks(int count)
    {
        for (int i = 0; i < count; ++i) {
            control.Tick();
        }
        platform.loop.RunUntilIdle();
    }
    platform::HeadlessWindow& Window()
    {
        return static_cast<platform::HeadlessWindow&>(*platform.loop.FindWindow(control.Handle()));
    }
    // Sent synchronously at (5, 5), inside the control, so the control handles the move before the
    // call returns.
    void MoveOver() { platform.loop.SendMessage(control.Handle(), platform::kMsgMouseMove, 0, platform::MakePoint(5, 5)); }

    // Declared first, so it is built before the windows and pages that use it and destroyed after
    // them.
    platform::HeadlessPlatform platform;
    Recorder recorder;
    std::unique_ptr<platform::Window> parent;
    // Declared before control, so it exists when the control is built with it.
    RecordingPages pages{&platform.urlOpener};
    CScrollText control{pages};

private:
    platform::Services* m_previousPlatform = nullptr;
};

TEST_F(ScrollTextTest, TheControlIsAShownChildOfItsParentOnTheBounds)
{
    const platform::HeadlessWindow& window = Window();
    EXPECT_TRUE(window.Options().child);
    EXPECT_EQ(window.Parent(), parent->Handle());
    EXPECT_EQ(window.Bounds(), kBounds);
    EXPECT_TRUE(control.IsShown());
    EXPECT_GT(control.LineHeight(), 0);
}

TEST_F(ScrollTextTest, TheParentIsAskedToHoldWhenTheLineReachesTheMiddleAndForTheNextTextWhenItHasLeft)
{
    control.SetText(util::Cp949::FromUtf8Lossy("코뿔소 공지입니다"));
    const int h = control.LineHeight();
    ASSERT_EQ(control.Motion().Offset(), kBounds.height + 12);

    // Thirty-two steps bring the offset from 32 to 0 without a message; the next step pauses and
    // posts kMsgHold.
    Ticks(kBounds.height + 12);
    EXPECT_TRUE(recorder.messages.empty());
    Ticks(1);
    EXPECT_EQ(recorder.messages, std::vector<std::uint32_t>{CScrollText::kMsgHold});

    recorder.messages.clear();
    // After the pause the offset is −1, and h + 11 more steps leave it at −12 − h. The next step
    // then finds (−12 − h) + h = −12, which is below −11.
    Ticks(h + 11);
    EXPECT_TRUE(recorder.messages.empty());
    EXPECT_EQ(control.Motion().Offset(), -12 - h);
    Ticks(1);
    EXPECT_EQ(recorder.messages, std::vector<std::uint32_t>{CScrollText::kMsgNextText});
    EXPECT_EQ(control.Motion().Offset(), kBounds.height + 11);

    // A new text enters from below again.
    control.SetText("next text");
    EXPECT_EQ(control.Motion().Offset(), kBounds.height + 12);
}

TEST_F(ScrollTextTest, EveryStepRepaintsAndAHiddenControlStandsStill)
{
    control.SetText("a text of the list");
    const int repaints = Window().InvalidateCount();
    Ticks(3);
    // Each step invalidates the window exactly once.
    EXPECT_EQ(Window().InvalidateCount(), repaints + 3);
    const int offset = control.Motion().Offset();

    control.Show(false);
    // While hidden, the steps neither move the line nor post anything to the parent.
    Ticks(100);
    EXPECT_EQ(control.Motion().Offset(), offset);
    EXPECT_TRUE(recorder.messages.empty());
    control.Show(true);
    Ticks(1);
    EXPECT_EQ(control.Motion().Offset(), offset - 1);
}

TEST_F(ScrollTextTest, OverALinkThePointerShowsTheHandAndHoldsTheLine)
{
    control.SetText("a notice with a link");
    MoveOver();
    platform.loop.RunUntilIdle();
    EXPECT_EQ(Window().CurrentCursor(), platform::Window::Cursor::Arrow);
    EXPECT_TRUE(recorder.messages.empty());

    control.SetLink("http://127.0.0.1:18080/page/home.html");
    // The cursor changes as soon as the link is set, without any pointer movement.
    EXPECT_EQ(Window().CurrentCursor(), platform::Window::Cursor::Hand);
    for (int move = 0; move < 3; ++move) {
        MoveOver();
    }
    platform.loop.RunUntilIdle();
    // Every move over a link posts a hold, so three moves post three holds.
    EXPECT_EQ(recorder.messages, std::vector<std::uint32_t>(3, CScrollText::kMsgHold));

    recorder.messages.clear();
    control.SetLink("");
    EXPECT_EQ(Window().CurrentCursor(), platform::Window::Cursor::Arrow);
    MoveOver();
    platform.loop.RunUntilIdle();
    EXPECT_TRUE(recorder.messages.empty());
}

TEST_F(ScrollTextTest, AClickOpensOnlyAnHttpLinkInTheBrowser)
{
    const std::pair<const char*, bool> cases[] = {
        {"http://127.0.0.1:18080/channel/larkfm.html", true},
        {"http://example.org/page", true},
        {"HTTP://example.org/page", false},
        {"https://example.org/page", false},
        {"app://channel/LarkFM", false},
        {"", false},
    };
    for (const auto& [link, opens] : cases) {
        SCOPED_TRACE(link);
        pages.opened.clear();
        control.SetLink(link);
        platform.loop.Click(control.Handle(), 5, 5);
        if (opens) {
            // The link is passed on unchanged with this fixed target name.
            EXPECT_EQ(pages.opened, (std::vector<std::pair<std::string, std::string>>{{link, "OBKVelomira"}}));
        } else {
            EXPECT_TRUE(pages.opened.empty());
        }
    }
    // Both openings reached the URL opener, in order, through the forwarding override.
    EXPECT_EQ(platform.urlOpener.Opened(),
              (std::vector<std::string>{"http://127.0.0.1:18080/channel/larkfm.html", "http://example.org/page"}));
}

// The rows and columns in which the painted image differs from the background.
struct Ink {
    // All four stay −1 when no pixel differs from the background.
    int top = -1;
    int bottom = -1;
    int left = -1;
    int right = -1;
};

Ink InkOf(CScrollText& control, int width, int height, std::uint32_t background)
{
    // An RGB24 surface of the control's size; OnPaint draws onto it through a Cairo context.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(surface);
    control.OnPaint(cr);
    cairo_destroy(cr);
    // The surface is flushed so that its pixel data can be read directly.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    Ink ink;
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
        for (int x = 0; x < width; ++x) {
            // RGB24 leaves the top byte of each pixel unused, so only the low 24 bits are
            // compared.
            if ((row[x] & 0xFFFFFF) == background) {
                continue;
            }
            ink.top = ink.top < 0 ? y : ink.top;
            ink.bottom = y;
            // The leftmost inked column over all rows is kept, since a lower row can start further
            // left.
            ink.left = ink.left < 0 || x < ink.left ? x : ink.left;
            ink.right = x > ink.right ? x : ink.right;
        }
    }
    cairo_surface_destroy(surface);
    return ink;
}

TEST_F(ScrollTextTest, TheLineIsPaintedCentredAtItsOffsetOnTheBackground)
{
    constexpr std::uint32_t kBackground = 0xE0F0FF;
    control.SetBackground(kBackground);
    control.SetText(util::Cp949::FromUtf8Lossy("가운데 한글 공지"));

    // Just set, the line lies below the control: nothing of it shows.
    Ink ink = InkOf(control, kBounds.width, kBounds.height, kBackground);
    EXPECT_EQ(ink.top, -1);

    // Thirty-three steps bring the line to its pause, drawn at offset 0 in the middle.
    Ticks(kBounds.height + 13);
    ASSERT_EQ(control.Motion().DrawnOffset(), 0);
    ink = InkOf(control, kBounds.width, kBounds.height, kBackground);
    ASSERT_GE(ink.top, 0) << "the Hangul line shows";
    EXPECT_NEAR((ink.left + ink.right) / 2.0, kBounds.width / 2.0, 2.0);
    EXPECT_NEAR((ink.top + ink.bottom) / 2.0, kBounds.height / 2.0, 3.0);

    // On its way out the line rises at half the offset's pace.
    Ticks(10);
    const Ink higher = InkOf(control, kBounds.width, kBounds.height, kBackground);
    // Worked: ten more steps lower the offset by 10, and the ink's bottom rises by 5 rows.
    EXPECT_EQ(higher.bottom, ink.bottom - 5);
}

}  // namespace
