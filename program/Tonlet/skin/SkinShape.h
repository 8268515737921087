#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/Geometry.h"

class BmpImage;

// A skinned window's shape, cut from its background image: a pixel belongs to the window unless it has the
// transparent colour. A 24-bit background compares each pixel's colour. An 8-bit background compares palette
// indices with the first palette entry of that colour, the rule the skin packs are drawn for: a pixel drawn
// with a second entry of the same colour stays opaque, and a palette without the colour cuts nothing.
class SkinShape {
public:
    // Rectangles in image coordinates whose union is exactly the opaque pixels, without overlaps: each row's
    // runs, a run continuing the same run of the row above growing that rectangle. One rectangle covering the
    // whole image when nothing is cut; an empty list when every pixel is transparent (mind that
    // platform::Window::SetShape reads an empty list as "no shape").
    // Empty (nullopt) for a background of any other depth: such a window keeps no shape.
    static std::optional<std::vector<platform::Rect>> FromBackground(const BmpImage& background,
                                                                     std::uint32_t transparentRgb);
};
