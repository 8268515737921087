/*
 * Checks that SkinShape::FromBackground turns a decoded bitmap into rectangles that cover exactly
 * the pixels not matching the pure-green key. Encode builds an in-memory BMP file from a picture
 * drawn as strings: letters for 24- and 32-bit colours, digits for 8-bit palette indices. ShapeOf
 * decodes that file with BmpImage and asks for the shape keyed to pure green. RoundedWindow and
 * Ring draw the larger pictures. Every picture is tried both bottom-up and top-down, so the file's
 * row order must not change the result.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "program/Tonlet/skin/BmpImage.h"
#include "program/Tonlet/skin/SkinShape.h"

namespace {

// The colour key handed to FromBackground; only pixels exactly equal to it may be cut.
constexpr std::uint32_t kGreen = 0x00FF00;

// 24-bit pictures are drawn with letters: G is pure green, the others are colours one step away from it or
// far from it. 8-bit pictures are drawn with digits, each the index into kPalette.
std::uint32_t LetterColour(char letter)
{
    // Colours are 0xRRGGBB. 'g', 'r' and 'b' each differ from the key by one in a single channel,
    // so they test that the match is exact. 'k' is black, and any other letter, such as 'w', is
    // white.
    switch (letter) {
    case 'G': return kGreen;
    case 'g': return 0x00FE00;
    case 'r': return 0x01FF00;
    case 'b': return 0x00FF01;
    case 'k': return 0x000000;
    default: return 0xFFFFFF;
    }
}

// Index 2 is the first green; index 3 repeats it.
const std::vector<std::uint32_t> kPalette = {0x000000, 0x00FE00, kGreen, kGreen, 0xFFFFFF};

// Stores value little-endian, lowest byte first, which is how the BMP header fields are laid out.
void Put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

// A bitmap file of the picture, stored bottom row first or top row first.
std::vector<std::uint8_t> Encode(const std::vector<std::string>& art, int bits, bool topDown,
                                 const std::vector<std::uint32_t>& palette = kPalette)
{
    // Width is taken from the first row, so every row of the art must be as long as it.
    const int width = static_cast<int>(art[0].size());
    const int height = static_cast<int>(art.size());
    // Rows are padded to a multiple of four bytes: 7 pixels at 24 bits are 21 bytes, and (168 +
    // 31) / 32 * 4 gives 24.
    const std::size_t stride = (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
    const std::size_t paletteSize = bits == 8 ? palette.size() : 0;
    // The 54 bytes are the 14-byte file header plus the 40-byte info header. Only an 8-bit picture
    // has a palette, of 4-byte entries, between the headers and the pixels.
    const std::size_t pixelsAt = 54 + paletteSize * 4;
    std::vector<std::uint8_t> bytes(pixelsAt + stride * height, 0);
    bytes[0] = 'B';
    bytes[1] = 'M';
    Put32(bytes, 10, static_cast<std::uint32_t>(pixelsAt));
    Put32(bytes, 14, 40);
    Put32(bytes, 18, static_cast<std::uint32_t>(width));
    // A negative height marks a top-down file, whose first stored row is the top line of the
    // picture.
    Put32(bytes, 22, static_cast<std::uint32_t>(topDown ? -height : height));
    // Planes must be 1; the byte at 28 holds the bits per pixel, and the field at 46 holds the
    // palette's entry count.
    bytes[26] = 1;
    bytes[28] = static_cast<std::uint8_t>(bits);
    Put32(bytes, 46, static_cast<std::uint32_t>(paletteSize));
    for (std::size_t i = 0; i < paletteSize; ++i) {
        Put32(bytes, 54 + i * 4, palette[i]);
    }
    for (int row = 0; row < height; ++row) {
        // In a bottom-up file the first stored row is the art's last line.
        const std::string& line = art[topDown ? row : height - 1 - row];
        std::size_t at = pixelsAt + row * stride;
        for (const char c : line) {
            if (bits == 8) {
                // An 8-bit pixel is the digit's value used as a palette index.
                bytes[at++] = static_cast<std::uint8_t>(c - '0');
                continue;
            }
            const std::uint32_t colour = LetterColour(c);
            for (int i = 0; i < bits / 8; ++i) {
                // Bytes go blue, green, red, lowest byte of the colour first; the fourth byte of a
                // 32-bit pixel is zero.
                bytes[at++] = static_cast<std::uint8_t>(i < 3 ? colour >> (8 * i) : 0);
            }
        }
    }
    return bytes;
}

// A file that fails to decode records a test failure and yields nullopt. Otherwise the result is
// FromBackground's own, which may itself be nullopt.
std::optional<std::vector<platform::Rect>> ShapeOf(const std::vector<std::string>& art, int bits, bool topDown,
                                                   const std::vector<std::uint32_t>& palette = kPalette)
{
    const auto image = BmpImage::Decode(Encode(art, bits, topDown, palette));
    if (!image) {
        ADD_FAILURE() << "the test picture does not decode";
        return std::nullopt;
    }
    return SkinShape::FromBackground(*image, kGreen);
}

// A window with rounded corners of the given radius, filled with green 254.
std::vector<std::string> RoundedWindow(int width, int height, int radius)
{
    // Each pixel is compared with the nearest point of the rectangle inset by radius on every
    // side. Pixels farther than radius from that point lie outside a corner's quarter circle and
    // get the key. With radius 6, pixel (0,0) measures from (6,6): 36 + 36 = 72 > 36, so it is
    // cut.
    std::vector<std::string> art(height, std::string(width, 'g'));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int cx = x < radius ? radius : (x >= width - radius ? width - 1 - radius : x);
            const int cy = y < radius ? radius : (y >= height - radius ? height - 1 - radius : y);
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) > radius * radius) {
                art[y][x] = 'G';
            }
        }
    }
    return art;
}

// A ring around a hole, drawn in colours close to green; 8-bit pictures use palette indices 0, 1 and 3.
std::vector<std::string> Ring(int size, int outer, int inner, bool digits)
{
    // Pixels whose squared distance from the centre lies above inner² and at most outer² are
    // filled. The fill colour cycles with (x + y) % 3, so neighbouring pixels differ and all three
    // near-green fills appear. Every other pixel is the key ('G', or palette index 2).
    const int centre = size / 2;
    std::vector<std::string> art(size, std::string(size, digits ? '2' : 'G'));
    const char fill[] = {digits ? '1' : 'g', digits ? '3' : 'r', digits ? '0' : 'b'};
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const int d = (x - centre) * (x - centre) + (y - centre) * (y - centre);
            if (d <= outer * outer && d > inner * inner) {
                art[y][x] = fill[(x + y) % 3];
            }
        }
    }
    return art;
}

// For each case and both row orders, every rectangle must be non-empty and lie inside the picture.
// Each pixel not drawn with cut must be covered exactly once, so overlaps fail, and no cut pixel
// may be covered. The rectangle count is also capped at maxRects.
TEST(SkinShape, RectanglesCoverExactlyTheOpaquePixels)
{
    struct Case {
        std::string name;
        int bits;
        std::vector<std::string> art;
        // The character of the pixels that must stay uncovered.
        char cut;
        std::size_t maxRects;
    };
    const Case cases[] = {
        {"pure green outside, green 254 inside", 24,
         {"GGGGGGG",
          "GgggggG",
          "GggkggG",
          "GgggggG",
          "GGGGGGG"},
         'G', 1},
        {"one step from green in red or blue stays", 24,
         {"GrG",
          "bGr",
          "GbG"},
         'G', 4},
        {"rounded corners", 24, RoundedWindow(40, 24, 6), 'G', 9},
        {"ring with a hole", 24, Ring(25, 12, 5, false), 'G', 28},
        {"8-bit: the first green index is cut, its duplicate stays", 8,
         {"22222",
          "21032",
          "23432",
          "22222"},
         '2', 1},
        {"8-bit ring", 8, Ring(21, 10, 3, true), '2', 22},
        {"holes on every side and a lone pixel", 24,
         {"GwwGwwG",
          "wwGGGww",
          "wGGwGGw",
          "wwGGGww",
          "GwwGwwG"},
         'G', 11},
    };
    for (const auto& c : cases) {
        const int width = static_cast<int>(c.art[0].size());
        const int height = static_cast<int>(c.art.size());
        // The same art is encoded bottom-up first, then top-down.
        for (const bool topDown : {false, true}) {
            const std::string name = c.name + (topDown ? " (top-down)" : " (bottom-up)");
            const auto shape = ShapeOf(c.art, c.bits, topDown);
            ASSERT_TRUE(shape.has_value()) << name;
            EXPECT_LE(shape->size(), c.maxRects) << name;
            // Counts how many rectangles cover each pixel, stored row by row.
            std::vector<int> covered(static_cast<std::size_t>(width) * height, 0);
            for (const platform::Rect& r : *shape) {
                ASSERT_TRUE(r.width > 0 && r.height > 0 && r.x >= 0 && r.y >= 0 && r.x + r.width <= width &&
                            r.y + r.height <= height)
                    << name << ": " << r.x << "," << r.y << " " << r.width << "×" << r.height;
                for (int y = r.y; y < r.y + r.height; ++y) {
                    for (int x = r.x; x < r.x + r.width; ++x) {
                        ++covered[static_cast<std::size_t>(y) * width + x];
                    }
                }
            }
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    // Index 3 holds the same colour as index 2, yet '3' pixels are expected
                    // covered: only the '2' pixels, the first palette index equal to the key, are
                    // expected cut.
                    const int expected = c.art[y][x] == c.cut ? 0 : 1;
                    ASSERT_EQ(covered[static_cast<std::size_t>(y) * width + x], expected)
                        << name << " at " << x << "," << y;
                }
            }
        }
    }
}

// No key pixels gives one rectangle over the whole 3×2 picture. An all-key picture gives an empty
// list, not nullopt. A palette without the key behaves like a picture with no green. A 32-bit
// picture gives nullopt even when every pixel is green.
TEST(SkinShape, WholeEmptyAndMissingShapes)
{
    const std::vector<std::string> noGreen = {"wkg", "gwk"};
    const std::vector<std::string> allGreen = {"GGG", "GGG"};
    const std::vector<std::string> digits = {"012", "343"};
    const std::vector<platform::Rect> whole = {{0, 0, 3, 2}};
    const std::vector<platform::Rect> nothing;
    struct Case {
        std::string name;
        std::optional<std::vector<platform::Rect>> shape;
        std::optional<std::vector<platform::Rect>> expected;
    };
    const Case cases[] = {
        {"24-bit without green: one rectangle", ShapeOf(noGreen, 24, false), whole},
        {"24-bit all green: nothing left", ShapeOf(allGreen, 24, true), nothing},
        {"8-bit whose palette lacks green: one rectangle",
         ShapeOf(digits, 8, false, {0x000000, 0x00FE00, 0x0000FF, 0xFFFFFF, 0x01FF00}), whole},
        {"32-bit: no shape", ShapeOf(allGreen, 32, false), std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.shape, c.expected) << c.name;
    }
}

}  // namespace
