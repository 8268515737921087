/*
 * Converts between a Canvas and a 24-bit Windows bitmap. Encode lays out the 14-byte file header
 * and the 40-byte information header, then writes each row bottom up as blue, green, red, padded
 * to four bytes. Read accepts those files, and top-down ones too, and rebuilds a Canvas from them.
 * It rejects any other header, any side above 4096 and any file too short for its rows.
 */
#include "tools/skingen/BmpFile.h"

#include <fstream>
#include <iterator>

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoHeaderSize = 40;
constexpr std::size_t kPixelOffset = kFileHeaderSize + kInfoHeaderSize;
// 72 dots an inch, as image editors write it.
constexpr std::uint32_t kPixelsPerMetre = 2835;
// Read turns away any image wider or taller than this.
constexpr int kMaxSide = 4096;

// Each row holds three bytes a pixel, rounded up to a multiple of four. Width 5 gives 15 bytes,
// padded to 16, and width 4 gives exactly 12.
std::size_t Stride(int width)
{
    return (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
}

void Put16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t value)
{
    bytes[at] = static_cast<std::uint8_t>(value);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void Put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

std::uint32_t Get32(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 | std::uint32_t{bytes[at + 2]} << 16 |
           std::uint32_t{bytes[at + 3]} << 24;
}

std::uint16_t Get16(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

}  // namespace

std::vector<std::uint8_t> BmpFile::Encode(const Canvas& canvas)
{
    const std::size_t stride = Stride(canvas.Width());
    const std::size_t pixelBytes = stride * static_cast<std::size_t>(canvas.Height());
    // The buffer starts zero-filled, so the row padding and every header field not set below stay
    // zero. These include the compression field at offset 30 and both palette counts.
    std::vector<std::uint8_t> bytes(kPixelOffset + pixelBytes, 0);
    bytes[0] = 'B';
    bytes[1] = 'M';
    Put32(bytes, 2, static_cast<std::uint32_t>(bytes.size()));
    Put32(bytes, 10, kPixelOffset);
    Put32(bytes, 14, kInfoHeaderSize);
    Put32(bytes, 18, static_cast<std::uint32_t>(canvas.Width()));
    Put32(bytes, 22, static_cast<std::uint32_t>(canvas.Height()));
    Put16(bytes, 26, 1);
    Put16(bytes, 28, 24);
    Put32(bytes, 34, static_cast<std::uint32_t>(pixelBytes));
    Put32(bytes, 38, kPixelsPerMetre);
    Put32(bytes, 42, kPixelsPerMetre);
    for (int y = 0; y < canvas.Height(); ++y) {
        // Canvas row y is stored at file row Height - 1 - y, because the bottom row comes first.
        std::size_t at = kPixelOffset + stride * static_cast<std::size_t>(canvas.Height() - 1 - y);
        for (int x = 0; x < canvas.Width(); ++x) {
            const Colour colour = canvas.PixelAt(x, y);
            bytes[at++] = colour.b;
            bytes[at++] = colour.g;
            bytes[at++] = colour.r;
        }
    }
    return bytes;
}

std::optional<Canvas> BmpFile::Read(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The file-size field and the pixel offset are not checked against fixed values. Any offset is
    // allowed as long as the rows fit after it.
    if (bytes.size() < kPixelOffset || bytes[0] != 'B' || bytes[1] != 'M' || Get32(bytes, 14) != kInfoHeaderSize ||
        Get16(bytes, 28) != 24 || Get32(bytes, 30) != 0) {
        return std::nullopt;
    }
    const int width = static_cast<int>(Get32(bytes, 18));
    const int rawHeight = static_cast<int>(Get32(bytes, 22));
    // A negative stored height marks a top-down file. Its absolute value is the real height.
    const bool bottomUp = rawHeight > 0;
    const int height = bottomUp ? rawHeight : -rawHeight;
    const std::size_t offset = Get32(bytes, 10);
    // The offset must lie inside the file, and at least Stride(width) * height bytes must follow
    // it. Extra bytes after the rows are allowed.
    if (width <= 0 || width > kMaxSide || height <= 0 || height > kMaxSide || offset > bytes.size() ||
        bytes.size() - offset < Stride(width) * static_cast<std::size_t>(height)) {
        return std::nullopt;
    }
    Canvas canvas(width, height);
    canvas.MapPixels([&](int x, int y, Colour) {
        const std::size_t row = static_cast<std::size_t>(bottomUp ? height - 1 - y : y);
        const std::size_t at = offset + row * Stride(width) + static_cast<std::size_t>(x) * 3;
        // File pixels are stored blue first, so the three bytes are taken in reverse to form the
        // Colour.
        return Colour{bytes[at + 2], bytes[at + 1], bytes[at]};
    });
    return canvas;
}
