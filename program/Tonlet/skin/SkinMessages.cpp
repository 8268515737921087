/*
 * Packs a drag movement into one 32-bit message value, one sign-and-magnitude half per axis.
 */
#include "program/Tonlet/skin/SkinMessages.h"

#include <algorithm>
#include <cstdlib>

namespace {

std::uint32_t Pack15(int value)
{
    // Magnitudes above 0x7FFF saturate there; e.g. -3 gives 3 | 0x8000 = 0x8003.
    const std::uint32_t magnitude = static_cast<std::uint32_t>(std::min(std::abs(value), 0x7FFF));
    return value < 0 ? (magnitude | 0x8000u) : magnitude;
}

}  // namespace

std::int32_t PackDragMovement(int dx, int dy)
{
    return static_cast<std::int32_t>(Pack15(dx) | (Pack15(dy) << 16));
}
