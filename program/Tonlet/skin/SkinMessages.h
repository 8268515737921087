#pragma once

#include <cstdint>

// What skinned controls post to the window they sit on.
inline constexpr std::uint32_t WM_SKIN_BUTTON = 2024;  // wParam: element number, lParam: the button's value
inline constexpr std::uint32_t WM_SKIN_SLIDER = 2048;  // wParam: element number, lParam: position 0..100
inline constexpr std::uint32_t WM_SKIN_DRAG = 2051;    // wParam: element number, lParam: PackDragMovement

// A movement as the drag message carries it: x in the low 16 bits, y in the high 16 bits, each a 15-bit
// magnitude with bit 15 as its sign.
std::int32_t PackDragMovement(int dx, int dy);
