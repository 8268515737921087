/*
 * Computes a balloon's top-left corner by plain arithmetic on the rectangles passed in, with no
 * window calls.
 */
#include "program/Tonlet/popups/BalloonPlacement.h"

platform::Point BalloonPlacement::Place(int width, int height, const platform::Rect& screen,
                                        const std::optional<platform::Rect>& shownMainWindow,
                                        const platform::Rect& workArea)
{
    // A 200x100 balloon on a 1920x1080 screen at 0,0 starts at 1720,955.
    platform::Point corner{screen.x + screen.width - width, screen.y + screen.height - height - kBottomGap};
    if (shownMainWindow) {
        const platform::Rect& main = *shownMainWindow;
        // A main window at 1600,700 sized 300x400 has its bottom at 1100, past 955, and its right
        // edge at 1900, past 1720, so x becomes 1400.
        if (main.y + main.height > corner.y && main.x + main.width > corner.x) {
            corner.x = main.x - width;
        }
    }
    // A work area with no width or height is replaced by the screen.
    const platform::Rect& area = workArea.width > 0 && workArea.height > 0 ? workArea : screen;
    if (corner.x + width > area.x + area.width) {
        corner.x = area.x + area.width - width;
    }
    if (corner.y + height > area.y + area.height) {
        corner.y = area.y + area.height - height;
    }
    // The left and top clamps come last, so they win when the balloon is larger than the area.
    if (corner.x < area.x) {
        corner.x = area.x;
    }
    if (corner.y < area.y) {
        corner.y = area.y;
    }
    return corner;
}
