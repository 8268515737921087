#pragma once

#include <optional>

#include "tools/skingen/WindowLayout.h"

// The panels of the board area (21, 31, 51, 52, 56, 57 and the unused forms 36 and 61), the voice letter's digit
// windows (39 to 46), the side panel (28) and the chat windows it holds (58, 59, 60, 63, 64).
class PanelLayouts {
public:
    // Empty for a window that is not one of these.
    static std::optional<WindowLayout> For(int window, const Palette& palette);
};
