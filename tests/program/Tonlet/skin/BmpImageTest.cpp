/*
 * Tests BmpImage against bitmap files built in memory. A Picture describes what a bitmap holds,
 * Encode lays it out byte by byte, and ExpectPicture compares what Decode or Load returns against
 * the Picture, pixel by pixel. Gradient and Indices fill in the pixel values. The tests decode
 * every accepted layout, change a few bytes of a valid file and expect refusal, read files from
 * disk, and check the cairo surface and reads outside the image.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "program/Tonlet/skin/BmpImage.h"
#include "tests/support/TempDir.h"

namespace {

// What a test bitmap holds; Encode lays it out as a bitmap file.
struct Picture {
    int width = 0;
    int height = 0;  // negative: the rows are stored top row first
    // Encode writes one index byte per pixel for 8, three colour bytes for any other value, and a
    // fourth byte for 32.
    int bits = 24;
    std::uint32_t infoSize = 40;
    bool masks = false;                  // 32 bits: colour masks (blue, green, red) instead of no compression
    std::vector<std::uint32_t> palette;  // 0xRRGGBB
    std::vector<std::uint32_t> values;   // top row first: 0xRRGGBB, or the palette index for 8 bits
};

// Writes the low 16 bits little-endian, low byte first, and drops higher bits, so Put32 can pass
// value >> 16 unmasked.
void Put16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value)
{
    bytes[at] = static_cast<std::uint8_t>(value);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void Put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value)
{
    Put16(bytes, at, value);
    Put16(bytes, at + 2, value >> 16);
}

std::vector<std::uint8_t> Encode(const Picture& picture)
{
    const int rows = std::abs(picture.height);
    // Rows are padded to whole 32-bit words. Width 3 at 24 bits gives (72 + 31) / 32 * 4 = 12
    // bytes: 9 of pixels and 3 of padding. At 8 bits it gives 4 bytes, with 1 of padding.
    const std::size_t stride = (static_cast<std::size_t>(picture.width) * picture.bits + 31) / 32 * 4;
    // The palette follows the 14-byte file header and the information header. Only a 40-byte
    // header with masks adds 12 mask bytes after it, so 40 gives 54, or 66 with masks, and 108
    // gives 122.
    const std::size_t paletteAt = 14 + picture.infoSize + (picture.masks && picture.infoSize == 40 ? 12 : 0);
    // Palette entries take four bytes each, so Paletted's five entries after a 40-byte header put
    // the pixels at 54 + 20 = 74.
    const std::size_t pixelsAt = paletteAt + picture.palette.size() * 4;
    // Row padding keeps 0xAB, which must never show up in a pixel.
    std::vector<std::uint8_t> bytes(pixelsAt + stride * rows, 0xAB);
    // Header fields not set below, such as the reserved and resolution fields, must be zero rather
    // than the padding filler.
    std::fill(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(paletteAt), 0);
    bytes[0] = 'B';
    bytes[1] = 'M';
    Put32(bytes, 2, static_cast<std::uint32_t>(bytes.size()));
    Put32(bytes, 10, static_cast<std::uint32_t>(pixelsAt));
    Put32(bytes, 14, picture.infoSize);
    Put32(bytes, 18, static_cast<std::uint32_t>(picture.width));
    // A negative height is stored as its two's-complement bits, which is what marks the rows as
    // stored top row first.
    Put32(bytes, 22, static_cast<std::uint32_t>(picture.height));
    Put16(bytes, 26, 1);
    Put16(bytes, 28, static_cast<std::uint32_t>(picture.bits));
    // Compression is 3 (bit fields) when masks are given and 0 (none) otherwise.
    Put32(bytes, 30, picture.masks ? 3 : 0);
    Put32(bytes, 34, static_cast<std::uint32_t>(stride * rows));
    Put32(bytes, 46, static_cast<std::uint32_t>(picture.palette.size()));
    // The masks go at 54, 58 and 62 for red, green and blue. That is just past a 40-byte header,
    // which paletteAt allows for, or inside the mask fields of a 108- or 124-byte header.
    if (picture.masks) {
        Put32(bytes, 54, 0x00FF0000);
        Put32(bytes, 58, 0x0000FF00);
        Put32(bytes, 62, 0x000000FF);
    }
    for (std::size_t i = 0; i < picture.palette.size(); ++i) {
        // Writing 0xRRGGBB little-endian gives blue, green, red and a zero fourth byte, which is
        // the order a bitmap palette uses.
        Put32(bytes, paletteAt + i * 4, picture.palette[i]);
    }
    for (int row = 0; row < rows; ++row) {
        // Bottom-up files store the last picture row first: with 3 rows, file row 0 holds y = 2.
        const int y = picture.height > 0 ? rows - 1 - row : row;
        // Each row starts on a whole stride, so the padding bytes between rows keep the 0xAB
        // filler.
        std::size_t at = pixelsAt + row * stride;
        for (int x = 0; x < picture.width; ++x) {
            const std::uint32_t value = picture.values[static_cast<std::size_t>(y) * picture.width + x];
            if (picture.bits == 8) {
                bytes[at++] = static_cast<std::uint8_t>(value);
                continue;
            }
            bytes[at++] = static_cast<std::uint8_t>(value);
            bytes[at++] = static_cast<std::uint8_t>(value >> 8);
            bytes[at++] = static_cast<std::uint8_t>(value >> 16);
            if (picture.bits == 32) {
                bytes[at++] = 0x7F;  // unused, must not reach the colour
            }
        }
    }
    return bytes;
}

// Every row, column and channel differs, so a swapped row, a shifted column or a swapped channel shows.
std::vector<std::uint32_t> Gradient(int width, int height)
{
    std::vector<std::uint32_t> values;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Red follows x, green follows y, and blue follows both. For x = 1, y = 2 this gives
            // red 51, green 122, blue 24, so 0x337A18. Note that % binds tighter than <<, which
            // binds tighter than |.
            values.push_back(static_cast<std::uint32_t>((x * 50 + 1) % 256 << 16 | (y * 60 + 2) % 256 << 8 |
                                                        ((x + y) * 7 + 3) % 256));
        }
    }
    return values;
}

std::vector<std::uint32_t> Indices(int width, int height, int paletteSize)
{
    std::vector<std::uint32_t> values;
    for (int i = 0; i < width * height; ++i) {
        // i runs over the values top row first, and every index stays below paletteSize. With
        // width 3 and 5 entries, the first row is 0, 3, 1.
        values.push_back(static_cast<std::uint32_t>((i * 3 + i / width) % paletteSize));
    }
    return values;
}

Picture TrueColour(int width, int height, int bits = 24, std::uint32_t infoSize = 40, bool masks = false)
{
    return {width, height, bits, infoSize, masks, {}, Gradient(width, std::abs(height))};
}

Picture Paletted(int width, int height, std::uint32_t infoSize = 40)
{
    // There are five entries, so Indices gives 0 to 4 and index 5 is the first one outside the
    // palette.
    const std::vector<std::uint32_t> palette = {0x000000, 0x00FF00, 0x00FE00, 0x123456, 0xFEDCBA};
    return {width, height, 8, infoSize, false, palette, Indices(width, std::abs(height), 5)};
}

void ExpectPicture(const BmpImage& image, const Picture& picture, const std::string& name)
{
    // ASSERT returns only from this helper, so a failed size check skips the pixel loop and the
    // calling test goes on with its next case.
    ASSERT_EQ(image.Width(), picture.width) << name;
    ASSERT_EQ(image.Height(), std::abs(picture.height)) << name;
    EXPECT_EQ(image.BitsPerPixel(), picture.bits) << name;
    EXPECT_EQ(image.Palette(), picture.palette) << name;
    for (int y = 0; y < image.Height(); ++y) {
        for (int x = 0; x < image.Width(); ++x) {
            // Values are stored top row first, so PixelAt(x, 0) must give the picture's top row
            // for bottom-up and top-down files alike.
            const std::uint32_t value = picture.values[static_cast<std::size_t>(y) * picture.width + x];
            if (picture.bits == 8) {
                // For 8 bits, both the stored index and the palette colour it names are checked.
                ASSERT_EQ(image.PaletteIndexAt(x, y), value) << name << " at " << x << "," << y;
                ASSERT_EQ(image.PixelAt(x, y), picture.palette[value]) << name << " at " << x << "," << y;
            } else {
                ASSERT_EQ(image.PixelAt(x, y), value) << name << " at " << x << "," << y;
            }
        }
    }
}

// Each case is encoded, decoded and compared in full. The 24-bit widths 1 to 4 between them give
// every amount of row padding from 0 to 3 bytes.
TEST(BmpImage, DecodesEveryStoredLayout)
{
    struct Case {
        std::string name;
        Picture picture;
    };
    const Case cases[] = {
        {"24-bit bottom-up, 3 padding bytes", TrueColour(1, 3)},
        {"24-bit bottom-up, 2 padding bytes", TrueColour(2, 2)},
        {"24-bit bottom-up, 1 padding byte", TrueColour(3, 4)},
        {"24-bit bottom-up, no padding", TrueColour(4, 2)},
        {"24-bit top-down, odd width", TrueColour(5, -3)},
        {"24-bit V4 header", TrueColour(3, 2, 24, 108)},
        {"24-bit as wide as allowed", TrueColour(BmpImage::kMaxSide, 1)},
        {"8-bit bottom-up, odd width", Paletted(3, 2)},
        {"8-bit top-down", Paletted(6, -3)},
        {"8-bit V5 header", Paletted(5, 4, 124)},
        {"32-bit", TrueColour(3, 2, 32)},
        {"32-bit top-down with masks after the header", TrueColour(2, -3, 32, 40, true)},
        {"32-bit V4 header with masks", TrueColour(3, 3, 32, 108, true)},
    };
    for (const auto& c : cases) {
        const auto image = BmpImage::Decode(Encode(c.picture));
        ASSERT_TRUE(image.has_value()) << c.name;
        ExpectPicture(*image, c.picture, c.name);
    }
}

// Each case first decodes the unchanged base, so a refusal can only come from the single change
// that follows.
TEST(BmpImage, RefusesMalformedAndHostileFiles)
{
    using Change = std::function<void(std::vector<std::uint8_t>&)>;
    struct Case {
        std::string name;
        Picture picture;
        Change change;
    };
    // Both bases are 3×2: the 8-bit one has 5 palette entries and its pixels at 74, the 24-bit one at 54.
    const Picture eight = Paletted(3, 2);
    const Picture true24 = TrueColour(3, 2);
    // Worked numbers for some cases: the 24-bit base is 78 bytes with two 12-byte rows at 54, so
    // offset 55 needs 79 bytes. A palette count of 0x40000001 times 4 wraps to 4 in 32-bit
    // arithmetic. A count of 0 on 8 bits means 256 entries (1024 bytes) in an 82-byte file. Byte
    // 74 is the bottom row's first index, and 5 is one past the palette.
    const Case cases[] = {
        {"empty", eight, [](auto& b) { b.clear(); }},
        {"13 bytes", eight, [](auto& b) { b.resize(13); }},
        {"file header only", eight, [](auto& b) { b.resize(14); }},
        {"bad magic", eight, [](auto& b) { b[1] = 'A'; }},
        {"information header cut", true24, [](auto& b) { b.resize(40); }},
        {"information header of 12 bytes", true24, [](auto& b) { Put32(b, 14, 12); }},
        {"information header larger than the file", true24, [](auto& b) { Put32(b, 14, 0xFFFFFFFF); }},
        {"zero width", true24, [](auto& b) { Put32(b, 18, 0); }},
        {"negative width", true24, [](auto& b) { Put32(b, 18, static_cast<std::uint32_t>(-3)); }},
        {"zero height", true24, [](auto& b) { Put32(b, 22, 0); }},
        {"width above the limit", true24, [](auto& b) { Put32(b, 18, BmpImage::kMaxSide + 1); }},
        {"height above the limit, top-down",
         true24, [](auto& b) { Put32(b, 22, static_cast<std::uint32_t>(-BmpImage::kMaxSide - 1)); }},
        {"most negative height", true24, [](auto& b) { Put32(b, 22, 0x80000000); }},
        {"largest width", true24, [](auto& b) { Put32(b, 18, 0x7FFFFFFF); }},
        {"8192×8192 without the pixels",
         true24, [](auto& b) {
             // A kMaxSide by kMaxSide picture at 24 bits claims about 3 × kMaxSide² bytes of
             // pixels, while the file holds only 24.
             Put32(b, 18, BmpImage::kMaxSide);
             Put32(b, 22, BmpImage::kMaxSide);
         }},
        {"two planes", true24, [](auto& b) { Put16(b, 26, 2); }},
        {"1 bit", eight, [](auto& b) { Put16(b, 28, 1); }},
        {"4 bits", eight, [](auto& b) { Put16(b, 28, 4); }},
        {"16 bits", true24, [](auto& b) { Put16(b, 28, 16); }},
        {"run-length compressed", eight, [](auto& b) { Put32(b, 30, 1); }},
        {"masks on 24 bits", true24, [](auto& b) { Put32(b, 30, 3); }},
        {"masks not blue, green, red",
         TrueColour(3, 2, 32, 108, true), [](auto& b) {
             // Swaps the red and blue masks at 54 and 62 inside the 108-byte header.
             Put32(b, 54, 0x000000FF);
             Put32(b, 62, 0x00FF0000);
         }},
        {"pixel offset far past the end", true24, [](auto& b) { Put32(b, 10, 0xFFFFFFFF); }},
        {"pixel rows run one byte past the end", true24, [](auto& b) { Put32(b, 10, 55); }},
        {"pixel offset inside the header", true24, [](auto& b) { Put32(b, 10, 20); }},
        {"last byte missing", true24, [](auto& b) { b.pop_back(); }},
        {"8-bit last byte missing", eight, [](auto& b) { b.pop_back(); }},
        {"palette of 257 colours", eight, [](auto& b) { Put32(b, 46, 257); }},
        {"palette count overflowing", eight, [](auto& b) { Put32(b, 46, 0x40000001); }},
        {"palette of 256 colours beyond the file", eight, [](auto& b) { Put32(b, 46, 0); }},
        {"pixel index beyond the palette", eight, [](auto& b) { b[74] = 5; }},
    };
    for (const auto& c : cases) {
        auto bytes = Encode(c.picture);
        ASSERT_TRUE(BmpImage::Decode(bytes).has_value()) << c.name << ": the unchanged base must decode";
        c.change(bytes);
        EXPECT_FALSE(BmpImage::Decode(bytes).has_value()) << c.name;
    }
}

TEST(BmpImage, LoadsFilesAndRefusesWhatIsNoBitmapFile)
{
    // Writes a valid file and an empty one into a temporary folder. Load must refuse the empty
    // file, a missing one, and the folder itself.
    obk::test::TempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    const Picture picture = TrueColour(5, 3);
    const auto bytes = Encode(picture);
    const std::string path = dir.Path() + "/ID_D_Main.bmp";
    // The temporary stream is flushed and closed at the end of this statement, before Load reads
    // the file.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    std::ofstream(dir.Path() + "/empty.bmp", std::ios::binary);

    const auto image = BmpImage::Load(path);
    ASSERT_TRUE(image.has_value());
    ExpectPicture(*image, picture, path);
    EXPECT_FALSE(BmpImage::Load(dir.Path() + "/missing.bmp").has_value());
    EXPECT_FALSE(BmpImage::Load(dir.Path() + "/empty.bmp").has_value());
    EXPECT_FALSE(BmpImage::Load(dir.Path()).has_value());
}

TEST(BmpImage, SurfaceHoldsThePixelsAndReadsOutsideGiveZero)
{
    // One top-down true-colour picture and one paletted picture, so the surface is checked for
    // both ways a pixel is stored.
    for (const Picture& picture : {TrueColour(5, -3), Paletted(3, 2)}) {
        const auto image = BmpImage::Decode(Encode(picture));
        ASSERT_TRUE(image.has_value());
        const BmpImage::Surface surface = image->CreateSurface();
        ASSERT_NE(surface, nullptr);
        // RGB24 keeps each pixel in a native-endian 32-bit word with its top byte unused, hence
        // the copy into a word and the 0xFFFFFF mask below.
        ASSERT_EQ(cairo_image_surface_get_format(surface.get()), CAIRO_FORMAT_RGB24);
        ASSERT_EQ(cairo_image_surface_get_width(surface.get()), image->Width());
        ASSERT_EQ(cairo_image_surface_get_height(surface.get()), image->Height());
        const unsigned char* data = cairo_image_surface_get_data(surface.get());
        const int stride = cairo_image_surface_get_stride(surface.get());
        for (int y = 0; y < image->Height(); ++y) {
            for (int x = 0; x < image->Width(); ++x) {
                std::uint32_t word = 0;
                std::memcpy(&word, data + y * stride + x * 4, sizeof word);
                EXPECT_EQ(word & 0xFFFFFF, image->PixelAt(x, y)) << x << "," << y;
            }
        }
        const std::pair<int, int> outside[] = {{-1, 0}, {0, -1}, {image->Width(), 0}, {0, image->Height()}};
        for (const auto& [x, y] : outside) {
            EXPECT_EQ(image->PixelAt(x, y), 0u) << x << "," << y;
            EXPECT_EQ(image->PaletteIndexAt(x, y), 0) << x << "," << y;
        }
    }
}

}  // namespace
