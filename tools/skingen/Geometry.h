#pragma once

#include "tools/skingen/Rect.h"

// Places where one window lies on another. A panel's background must be exactly as large as the region it is
// laid on, so both layouts take the size from here.
namespace geometry {

// The main window's layouts share their upper part, so they share its width.
constexpr int kMainWidth = 340;
// The tab strip of the tab layout and of the side panel, right of their main part.
constexpr int kStripWidth = 60;
constexpr Rect kTabStrip{kMainWidth - 2, 44, 56, 532};

// The player card of the main window, where the visible-radio viewers stand.
constexpr Rect kViewer{8, 80, 324, 200};
// The board area of the full layouts: the board, voice letter, "my", memo and gift panels.
constexpr Rect kBoard{8, 356, 324, 250};
// The buffering display, over the programme title.
constexpr Rect kBuffering{122, 100, 96, 22};
// The mini bar's buffering display, over its channel buttons.
constexpr Rect kMiniBuffering{200, 7, 96, 22};
// The page area of the memo panel, where the memo writing window opens.
constexpr Rect kMemoBrowser{8, 40, 308, 202};
// The content area of the side panel, for the chat room and the chat intro.
constexpr Rect kSideContent{8, 44, 324, 510};
// The nickname emoticon strip of the chat room: thirteen choices.
constexpr int kNickChoice = 20;
constexpr Rect kNickStrip{4, 306, 13 * kNickChoice, kNickChoice};
// One figure of the voice letter time display.
constexpr int kDigitWidth = 16;
constexpr int kDigitHeight = 26;

}  // namespace geometry
