#pragma once

#include <optional>

#include "platform/Geometry.h"
#include "platform/Window.h"

// Keeps the side panel (the follower) docked to the main window (the leader) while either is dragged. The leader
// docks by its top-right corner, the follower by its top-left corner; docked, the two corners meet. Windows are
// known by address only, so whoever destroys a registered window unregisters it first.
class WindowDock {
public:
    // How close the corners must come for a dragged window to snap, and how far the docked follower may be pulled
    // before it lets go.
    static constexpr int kReachX = 100;
    static constexpr int kReachY = 30;
    // A follower this many pixels right of the leader, at the same height, still counts as docked: window managers
    // round positions, and a dock must survive that.
    static constexpr int kDockGap = 2;

    // Null unregisters. A different window than before starts undocked.
    void SetLeader(platform::Window* leader);
    void SetFollower(platform::Window* follower);
    platform::Window* Leader() const { return m_leader; }
    // A window going away leaves the dock, whichever role it had.
    void Forget(const platform::Window* window);

    // The pointer took a window to drag it; the cursor is in screen coordinates. Drags of other windows than the
    // two registered ones are none of the dock's business.
    void OnDragStart(const platform::Window& window, platform::Point cursor);
    // A dragged window asks to go to the proposed rectangle: where it really goes is returned, and the other
    // window may be moved, hidden or shown meanwhile. The leader pushing the docked follower past the work area's
    // right edge hides it, and shows it again once its left edge is back inside; a follower hidden by anyone else
    // stays hidden.
    platform::Rect OnMoving(const platform::Window& window, platform::Rect proposed, platform::Point cursor,
                            const platform::Rect& workArea);
    bool IsDocked() const { return m_docked; }
    // Docked, puts the follower back at the leader's corner: the leader changed its size or kind.
    void PlaceFollower(const platform::Rect& workArea);

private:
    platform::Rect MoveLeader(const platform::Rect& proposed, const platform::Rect& workArea);
    platform::Rect MoveFollower(const platform::Rect& proposed, platform::Point cursor);
    bool Approaching(platform::Point moving, platform::Point still);
    void Attach(const platform::Rect& leaderBounds, const platform::Rect& workArea);

    platform::Window* m_leader = nullptr;
    platform::Window* m_follower = nullptr;
    bool m_docked = false;
    // The follower was hidden because the leader pushed it off the work area, so it comes back when it fits.
    bool m_hiddenByDock = false;
    bool m_moving = false;
    platform::Point m_dragCursor;
    platform::Point m_dragFollowerCorner;
    // The vertical distance between the corners at the previous move of this drag.
    std::optional<int> m_lastVerticalGap;
};
