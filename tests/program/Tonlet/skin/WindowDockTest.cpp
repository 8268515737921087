/*
 * Checks that WindowDock keeps a follower window's top-left corner on the leader's top-right
 * corner. The fixture creates two headless windows and acts as a caller would: OnDragStart when a
 * drag begins, then for each pointer move OnMoving with the proposed bounds, the pointer and the
 * work area. It then calls SetBounds with whatever the dock returns. The tests cover when the pair
 * counts as docked at drag start, the leader carrying the follower, snapping as a dragged window
 * approaches, the follower pulling free and snapping back, and a move reported during the dock's
 * own move.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/headless/HeadlessPlatform.h"
#include "program/Tonlet/skin/WindowDock.h"

namespace {

// 1280 wide, so a follower 150 wide on the leader's right edge leaves the work area once that edge
// reaches 1280.
constexpr platform::Rect kWorkArea{0, 0, 1280, 984};
constexpr platform::Rect kLeaderStart{100, 100, 300, 200};  // top-right corner at (400, 100)
constexpr platform::Point kLeaderCorner{400, 100};
constexpr int kFollowerWidth = 150;
constexpr int kFollowerHeight = 400;
// The pointer's position at drag start; DragTo moves it by the same offsets as the window.
constexpr platform::Point kGrip{620, 330};  // where the pointer takes a window, on the screen

// A handler that answers every message with 0.
struct Silent : platform::WindowHandler {
    platform::LResult OnMessage(std::uint32_t, platform::WParam, platform::LParam) override { return 0; }
};

platform::Point TopLeft(const platform::Rect& r)
{
    return {r.x, r.y};
}

platform::Point TopRight(const platform::Rect& r)
{
    return {r.x + r.width, r.y};
}

// A window whose every move is reported back to the dock at once, far away, as a desktop's move notification can
// arrive while the dock is still moving it.
class EchoingWindow : public platform::HeadlessWindow {
public:
    EchoingWindow(platform::HeadlessMessageLoop& loop, platform::WindowHandler& handler, WindowDock& dock)
        : HeadlessWindow(loop, kHandle, {}, handler), m_dock(dock)
    {
    }

    // Once armed, each move is followed at once by an OnMoving call proposing kFarAway, and the
    // dock's answer is kept in echoed.
    void SetBounds(const platform::Rect& bounds) override
    {
        HeadlessWindow::SetBounds(bounds);
        if (armed) {
            echoed = m_dock.OnMoving(*this, kFarAway, {1200, 900}, kWorkArea);
        }
    }

    static constexpr platform::Rect kFarAway{900, 700, kFollowerWidth, kFollowerHeight};
    bool armed = false;
    platform::Rect echoed;

private:
    static constexpr platform::WindowHandle kHandle = 1000;
    WindowDock& m_dock;
};

class WindowDockTest : public ::testing::Test {
protected:
    WindowDockTest() { Restart(kLeaderCorner); }

    // A fresh dock with the leader at its start and the follower's corner at the point given, both shown.
    void Restart(platform::Point followerCorner)
    {
        // A fresh WindowDock drops any docked state or drag left from an earlier case. The same
        // two windows are reused, moved back and shown before being handed to the dock.
        dock = WindowDock{};
        leader->SetBounds(kLeaderStart);
        leader->Show(true);
        follower->SetBounds({followerCorner.x, followerCorner.y, kFollowerWidth, kFollowerHeight});
        follower->Show(true);
        dock.SetLeader(leader.get());
        dock.SetFollower(follower.get());
    }

    // Records the dragged window and its bounds at drag start; DragTo measures every move from
    // these.
    void StartDrag(platform::Window& window)
    {
        dragged = &window;
        origin = window.Bounds();
        dock.OnDragStart(window, kGrip);
    }

    // The pointer is (dx, dy) from where the drag began; the window goes where the dock says, as a caller does.
    platform::Rect DragTo(int dx, int dy)
    {
        const platform::Rect proposed{origin.x + dx, origin.y + dy, origin.width, origin.height};
        const platform::Rect placed = dock.OnMoving(*dragged, proposed, {kGrip.x + dx, kGrip.y + dy}, kWorkArea);
        // Applying the dock's placement, as a caller does, means the next OnMoving starts from
        // where the window really is.
        dragged->SetBounds(placed);
        return placed;
    }

    platform::HeadlessPlatform platform;
    Silent handler;
    std::unique_ptr<platform::Window> leader = platform.loop.CreateWindow({}, handler);
    std::unique_ptr<platform::Window> follower = platform.loop.CreateWindow({}, handler);
    WindowDock dock;
    platform::Window* dragged = nullptr;
    platform::Rect origin;
};

// The pair is docked only when the corners share a height and the follower's corner is from 0 to 2
// pixels right of the leader's. Being 3 to the right, 1 to the left or 1 lower is not docked,
// whichever window is grabbed.
TEST_F(WindowDockTest, DockedAtDragStartWhenTheCornersTouchAtTheSameHeight)
{
    struct Case {
        platform::Point followerCorner;
        bool docked;
    };
    const std::vector<Case> cases = {
        {{400, 100}, true}, {{402, 100}, true}, {{403, 100}, false}, {{399, 100}, false}, {{400, 101}, false},
    };
    for (const Case& c : cases) {
        for (platform::Window* grabbed : {leader.get(), follower.get()}) {
            SCOPED_TRACE(testing::Message() << "follower at " << c.followerCorner.x << "," << c.followerCorner.y
                                            << (grabbed == leader.get() ? ", leader" : ", follower") << " grabbed");
            Restart(c.followerCorner);
            StartDrag(*grabbed);
            EXPECT_EQ(dock.IsDocked(), c.docked);
        }
    }
}

// The leader always goes where the pointer takes it, and the follower's corner always sits on the
// leader's top-right. The follower is hidden while its left edge (400 + dx) is at or past 1280,
// and shown again at dx 879.
TEST_F(WindowDockTest, LeaderCarriesTheDockedFollowerAndHidesItOffTheWorkArea)
{
    struct Step {
        int dx;
        int dy;
        bool followerShown;
    };
    // The follower's left edge lands on the work area's right edge (1280) at dx 880.
    const std::vector<Step> steps = {{50, 20, true}, {880, 0, false}, {900, -40, false}, {879, 10, true}};
    StartDrag(*leader);
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "leader moved by " << s.dx << "," << s.dy);
        const platform::Rect placed = DragTo(s.dx, s.dy);
        EXPECT_EQ(TopLeft(placed), (platform::Point{kLeaderStart.x + s.dx, kLeaderStart.y + s.dy}));
        EXPECT_EQ(TopLeft(follower->Bounds()), TopRight(placed));
        EXPECT_EQ(follower->IsVisible(), s.followerShown);
        EXPECT_TRUE(dock.IsDocked());
    }

    // Once the program hides the follower, a later move back inside the work area leaves it
    // hidden.
    follower->Show(false);
    DragTo(0, 0);
    EXPECT_FALSE(follower->IsVisible()) << "a follower hidden by the program is not the dock's to show";
}

// The reach is 100 pixels across and 30 up or down between the corners. The limits case ends with
// the leader's corner at (500, 270), 100 left of and 30 above (600, 300), and snaps; 101 across or
// 31 up does not. A snap also needs the corner to have come closer since the previous move, so a
// drag's first move never snaps. A snap puts the leader's top-right on the follower's corner and
// keeps the leader's width.
TEST_F(WindowDockTest, LeaderSnapsOnlyWhileApproachingWithinReach)
{
    constexpr platform::Point kFollowerCorner{600, 300};
    struct Case {
        const char* name;
        std::vector<platform::Point> moves;  // the pointer's offsets since the drag began
        bool snaps;
    };
    // Each move puts the leader's corner at (400 + dx, 100 + dy).
    const std::vector<Case> cases = {
        {"approaching within reach", {{100, 150}, {150, 180}}, true},
        {"approaching to the very limits", {{0, 150}, {100, 170}}, true},
        {"first move of the drag", {{150, 180}}, false},
        {"moving away within reach", {{150, 190}, {150, 170}}, false},
        {"approaching but too far sideways", {{50, 150}, {99, 180}}, false},
        {"approaching but too far up", {{150, 150}, {150, 169}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart(kFollowerCorner);
        StartDrag(*leader);
        platform::Rect placed;
        for (const platform::Point& move : c.moves) {
            placed = DragTo(move.x, move.y);
        }
        const platform::Point last = c.moves.back();
        const platform::Point expected = c.snaps ? kFollowerCorner : platform::Point{400 + last.x, 100 + last.y};
        EXPECT_EQ(TopRight(placed), expected);
        EXPECT_EQ(placed.width, kLeaderStart.width);
        EXPECT_EQ(dock.IsDocked(), c.snaps);
        EXPECT_EQ(TopLeft(follower->Bounds()), kFollowerCorner) << "the follower stays put while the leader moves";
    }
}

// While docked, the follower's corner is held at (400, 100) for offsets up to 100 across and 30 up
// or down. Past that it lets go and follows the pointer, and it snaps back only when approaching
// within the same reach.
TEST_F(WindowDockTest, FollowerHoldsWithinReachLetsGoBeyondAndSnapsBack)
{
    struct Step {
        int dx;
        int dy;
        platform::Point corner;
        bool docked;
    };
    // One drag of the docked follower, whose corner starts at the leader's (400, 100).
    const std::vector<Step> steps = {
        {100, 30, {400, 100}, true},     // pulled to the limits: held
        {-100, -30, {400, 100}, true},
        {101, 0, {501, 100}, false},     // beyond: lets go and follows the pointer
        {250, 150, {650, 250}, false},
        {250, 100, {650, 200}, false},   // approaching, but too far sideways
        {60, 20, {400, 100}, true},      // approaching within reach: snaps back
        {60, 31, {460, 131}, false},
    };
    StartDrag(*follower);
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "follower moved by " << s.dx << "," << s.dy);
        const platform::Rect placed = DragTo(s.dx, s.dy);
        EXPECT_EQ(TopLeft(placed), s.corner);
        EXPECT_EQ(placed.width, kFollowerWidth);
        EXPECT_EQ(dock.IsDocked(), s.docked);
    }
    // Dragging the follower never moves the leader.
    EXPECT_EQ(leader->Bounds(), kLeaderStart);
}

// EchoingWindow stands in as the follower, so the dock's own SetBounds on it triggers a nested
// OnMoving proposing a far-off spot. The dock must return that proposal unchanged while still
// leaving the follower on the leader's corner and the pair docked.
TEST_F(WindowDockTest, MoveReportedWhileMovingIsIgnored)
{
    EchoingWindow echoing(platform.loop, handler, dock);
    // The echoing window starts on the leader's corner, so the pair is docked when the drag
    // starts.
    echoing.SetBounds({kLeaderCorner.x, kLeaderCorner.y, kFollowerWidth, kFollowerHeight});
    echoing.Show(true);
    dock.SetFollower(&echoing);
    StartDrag(*leader);
    // Armed only after the drag starts, so only moves made during the drag are echoed.
    echoing.armed = true;

    const platform::Rect placed = DragTo(50, 0);

    EXPECT_EQ(echoing.echoed, EchoingWindow::kFarAway);
    EXPECT_EQ(TopLeft(placed), (platform::Point{kLeaderStart.x + 50, kLeaderStart.y}));
    EXPECT_EQ(TopLeft(echoing.Bounds()), TopRight(placed));
    EXPECT_TRUE(dock.IsDocked());
}

}  // namespace
