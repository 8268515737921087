#pragma once

#include <optional>

#include "tools/skingen/WindowLayout.h"

// The layouts of the main window (full 14, small 29, tab 30, mini bar 20, mini viewer 34), the viewers that stand
// over them (16, 17, 33) and the buffering display (48).
//
// Layouts 14, 29 and 30 name most of their elements alike, and a pack gives each name one rectangle: they share
// their upper part (title bar, channels, player card, links and board tabs) pixel for pixel, and differ only below
// it and, for 30, in a tab strip to the right.
class MainLayouts {
public:
    // Empty for a window that is not one of these.
    static std::optional<WindowLayout> For(int window, const Palette& palette);
};
