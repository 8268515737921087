#include "program/Tonlet/skin/WindowDock.h"

#include <cstdlib>

namespace {

platform::Point LeaderCorner(const platform::Rect& bounds)
{
    return {bounds.x + bounds.width, bounds.y};
}

platform::Point FollowerCorner(const platform::Rect& bounds)
{
    return {bounds.x, bounds.y};
}

// Both limits count as within reach.
bool WithinReach(platform::Point a, platform::Point b)
{
    return std::abs(a.x - b.x) <= WindowDock::kReachX && std::abs(a.y - b.y) <= WindowDock::kReachY;
}

bool Touching(platform::Point leader, platform::Point follower)
{
    const int gap = follower.x - leader.x;
    return follower.y == leader.y && gap >= 0 && gap <= WindowDock::kDockGap;
}

}  // namespace

void WindowDock::SetLeader(platform::Window* leader)
{
    if (leader != m_leader) {
        m_leader = leader;
        m_docked = false;
    }
}

void WindowDock::Forget(const platform::Window* window)
{
    if (window == nullptr) {
        return;
    }
    if (window == m_leader) {
        SetLeader(nullptr);
    }
    if (window == m_follower) {
        SetFollower(nullptr);
    }
}

void WindowDock::SetFollower(platform::Window* follower)
{
    if (follower != m_follower) {
        m_follower = follower;
        m_docked = false;
        m_hiddenByDock = false;
    }
}

void WindowDock::OnDragStart(const platform::Window& window, platform::Point cursor)
{
    if (m_leader == nullptr || m_follower == nullptr || (&window != m_leader && &window != m_follower)) {
        return;
    }
    m_dragCursor = cursor;
    m_lastVerticalGap.reset();
    m_dragFollowerCorner = FollowerCorner(m_follower->Bounds());
    m_docked = m_docked || Touching(LeaderCorner(m_leader->Bounds()), m_dragFollowerCorner);
}

platform::Rect WindowDock::OnMoving(const platform::Window& window, platform::Rect proposed, platform::Point cursor,
                                    const platform::Rect& workArea)
{
    // Moving one window makes the desktop report a move of it, which comes back here while the first move is
    // still being handled; acting on it would fight the move under way.
    if (m_moving || m_leader == nullptr || m_follower == nullptr) {
        return proposed;
    }
    m_moving = true;
    platform::Rect placed = proposed;
    if (&window == m_leader) {
        placed = MoveLeader(proposed, workArea);
    } else if (&window == m_follower) {
        placed = MoveFollower(proposed, cursor);
    }
    m_moving = false;
    return placed;
}

void WindowDock::PlaceFollower(const platform::Rect& workArea)
{
    if (m_docked && m_leader != nullptr && m_follower != nullptr) {
        Attach(m_leader->Bounds(), workArea);
    }
}

platform::Rect WindowDock::MoveLeader(const platform::Rect& proposed, const platform::Rect& workArea)
{
    const platform::Point corner = LeaderCorner(proposed);
    const platform::Point follower = FollowerCorner(m_follower->Bounds());
    const bool approaching = Approaching(corner, follower);
    if (m_docked) {
        Attach(proposed, workArea);
        return proposed;
    }
    if (!approaching || !WithinReach(corner, follower)) {
        return proposed;
    }
    m_docked = true;
    return {follower.x - proposed.width, follower.y, proposed.width, proposed.height};
}

platform::Rect WindowDock::MoveFollower(const platform::Rect& proposed, platform::Point cursor)
{
    const platform::Point leader = LeaderCorner(m_leader->Bounds());
    const bool approaching = Approaching(FollowerCorner(proposed), leader);
    const platform::Rect atLeader{leader.x, leader.y, proposed.width, proposed.height};
    if (m_docked) {
        // Judged by the pointer rather than by the proposed rectangle: while the follower is held at the leader,
        // a desktop that proposes from the window's current place would never let it get far enough to let go.
        const platform::Point held{m_dragFollowerCorner.x + cursor.x - m_dragCursor.x,
                                   m_dragFollowerCorner.y + cursor.y - m_dragCursor.y};
        m_docked = WithinReach(held, leader);
        return m_docked ? atLeader : proposed;
    }
    if (!approaching || !WithinReach(FollowerCorner(proposed), leader)) {
        return proposed;
    }
    m_docked = true;
    return atLeader;
}

// Records this move's vertical distance between the corners. The distance shrinks when it is smaller than at the
// previous move of the drag. The first move of a drag has nothing to compare with, so it never approaches: one move
// shows no trend.
bool WindowDock::Approaching(platform::Point moving, platform::Point still)
{
    const int gap = std::abs(moving.y - still.y);
    const bool shrinking = m_lastVerticalGap.has_value() && gap < *m_lastVerticalGap;
    m_lastVerticalGap = gap;
    return shrinking;
}

void WindowDock::Attach(const platform::Rect& leaderBounds, const platform::Rect& workArea)
{
    const platform::Point corner = LeaderCorner(leaderBounds);
    platform::Rect bounds = m_follower->Bounds();
    bounds.x = corner.x;
    bounds.y = corner.y;
    m_follower->SetBounds(bounds);
    const bool offWorkArea = corner.x >= workArea.x + workArea.width;
    if (offWorkArea && m_follower->IsVisible()) {
        m_follower->Show(false);
        m_hiddenByDock = true;
    } else if (!offWorkArea && m_hiddenByDock) {
        m_follower->Show(true);
        m_hiddenByDock = false;
    }
}
