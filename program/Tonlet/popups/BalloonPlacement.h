#pragma once

#include <optional>

#include "platform/Platform.h"

// Where a notification balloon appears: at the bottom-right corner of the screen, a little above its edge, and
// left of the main window when that stands in the corner.
class BalloonPlacement {
public:
    // The gap between the balloon and the bottom of the screen.
    static constexpr int kBottomGap = 25;

    // The balloon's top-left corner, for its size. The main window counts only while it is shown; it pushes the
    // balloon to its left when its bottom lies below the balloon's top and its right edge beyond the balloon's
    // left. The result is then kept inside the work area (the whole screen when the work area is empty), its
    // right and bottom edges first, so a balloon larger than the area keeps its top-left corner on it.
    static platform::Point Place(int width, int height, const platform::Rect& screen,
                                 const std::optional<platform::Rect>& shownMainWindow, const platform::Rect& workArea);
};
