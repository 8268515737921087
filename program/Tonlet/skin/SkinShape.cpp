/*
 * Turns a background image into the rectangles of its opaque pixels. FromBackground picks the
 * opacity test by the image's depth and hands it to CollectRuns. CollectRuns scans rows top to
 * bottom, extending rectangles carried down from the row above or opening new ones. It then sorts
 * them by row, then column.
 */
#include "program/Tonlet/skin/SkinShape.h"

#include <algorithm>
#include <iterator>

#include "program/Tonlet/skin/BmpImage.h"

namespace {

template <typename IsOpaque>
std::vector<platform::Rect> CollectRuns(int width, int height, IsOpaque isOpaque)
{
    std::vector<platform::Rect> closed;
    // The rectangles that reach the row above, ordered by x; they never overlap.
    std::vector<platform::Rect> open;
    std::vector<platform::Rect> next;
    for (int y = 0; y < height; ++y) {
        next.clear();
        // Index into open of the first rectangle not yet matched or closed in this row.
        std::size_t above = 0;
        int x = 0;
        while (true) {
            while (x < width && !isOpaque(x, y)) {
                ++x;
            }
            if (x == width) {
                break;
            }
            const int begin = x;
            while (x < width && isOpaque(x, y)) {
                ++x;
            }
            // Runs come in x order, so a rectangle starting left of this run can match no later run either.
            while (above < open.size() && open[above].x < begin) {
                closed.push_back(open[above++]);
            }
            // Only a run with the same left edge and width extends a rectangle; e.g. open
            // {2,0,3,1} and a run from x=2 to x=5 on row 1 become {2,0,3,2}.
            if (above < open.size() && open[above].x == begin && open[above].width == x - begin) {
                platform::Rect grown = open[above++];
                ++grown.height;
                next.push_back(grown);
            } else {
                next.push_back({begin, y, x - begin, 1});
            }
        }
        // Rectangles right of the row's last run end at the previous row.
        closed.insert(closed.end(), open.begin() + static_cast<std::ptrdiff_t>(above), open.end());
        open.swap(next);
    }
    // Rectangles still open reach the bottom row.
    closed.insert(closed.end(), open.begin(), open.end());
    std::sort(closed.begin(), closed.end(), [](const platform::Rect& a, const platform::Rect& b) {
        return a.y != b.y ? a.y < b.y : a.x < b.x;
    });
    return closed;
}

}  // namespace

std::optional<std::vector<platform::Rect>> SkinShape::FromBackground(const BmpImage& background,
                                                                     std::uint32_t transparentRgb)
{
    // Only the low 24 bits count, so any high bits in the argument are ignored.
    const std::uint32_t key = transparentRgb & 0xFFFFFF;
    const int width = background.Width();
    const int height = background.Height();
    if (background.BitsPerPixel() == 24) {
        return CollectRuns(width, height, [&](int x, int y) { return background.PixelAt(x, y) != key; });
    }
    if (background.BitsPerPixel() == 8) {
        const auto& palette = background.Palette();
        const auto found = std::find(palette.begin(), palette.end(), key);
        if (found == palette.end()) {
            // No palette entry has the key colour, so every pixel counts: a non-empty image yields
            // one full-image rectangle.
            return CollectRuns(width, height, [](int, int) { return true; });
        }
        const auto keyIndex = static_cast<std::uint8_t>(std::distance(palette.begin(), found));
        return CollectRuns(width, height,
                           [&](int x, int y) { return background.PaletteIndexAt(x, y) != keyIndex; });
    }
    return std::nullopt;
}
