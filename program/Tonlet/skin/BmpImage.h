#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

// A Windows bitmap as the skin packs carry them: uncompressed, 8-bit with a palette, 24-bit or 32-bit, stored
// bottom row first (positive height) or top row first (negative height). The files come from a download, so
// every header field is checked against the file before it is used.
//
// Pixels are kept top row first as 0xRRGGBB. An 8-bit image also keeps each pixel's palette index: the window
// shape of an 8-bit background compares indices, not colours.
class BmpImage {
public:
    using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

    // Wider or taller images are refused, so no header can ask for an allocation beyond what this allows.
    static constexpr int kMaxSide = 8192;

    // Empty when the file cannot be read or is not a bitmap of a kind described above.
    static std::optional<BmpImage> Load(const std::string& path);
    // bytes: the whole file, its 14-byte "BM" header included.
    static std::optional<BmpImage> Decode(std::span<const std::uint8_t> bytes);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // 8, 24 or 32.
    int BitsPerPixel() const { return m_bitsPerPixel; }
    // 0xRRGGBB; 0 outside the image.
    std::uint32_t PixelAt(int x, int y) const;
    // The colours (0xRRGGBB) of an 8-bit image's palette; empty for the other depths.
    const std::vector<std::uint32_t>& Palette() const { return m_palette; }
    // Always inside Palette() for an 8-bit image; 0 outside the image and for the other depths.
    std::uint8_t PaletteIndexAt(int x, int y) const;
    // A CAIRO_FORMAT_RGB24 copy of the pixels for painting; null when cairo cannot make the surface.
    Surface CreateSurface() const;

private:
    BmpImage() = default;

    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }

    int m_width = 0;
    int m_height = 0;
    int m_bitsPerPixel = 0;
    std::vector<std::uint32_t> m_pixels;
    std::vector<std::uint32_t> m_palette;
    std::vector<std::uint8_t> m_indices;
};
