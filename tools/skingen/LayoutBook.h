#pragma once

#include "tools/skingen/WindowLayout.h"

// The layout of every window of the catalogue.
class LayoutBook {
public:
    // Throws std::runtime_error for a window number without a layout.
    static WindowLayout For(int window, const Palette& palette);
};
