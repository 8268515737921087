#pragma once

#include <optional>

#include "tools/skingen/WindowLayout.h"

// The login window (15), the preferences and about dialogs (23, 24), the voice letter form (37), the popups (53 to
// 55, 62, 65 to 70), the notification balloon (47) and the advertisement windows (27, 49, 50).
class DialogLayouts {
public:
    // Empty for a window that is not one of these.
    static std::optional<WindowLayout> For(int window, const Palette& palette);
};
