/*
 * Reads 8-, 24- and 32-bit BMP files that are uncompressed or use the plain masks, giving
 * 0x00RRGGBB words with the top row first, plus palette indices for 8-bit images. Load refuses
 * files larger than any accepted image and passes the bytes to Decode, which checks each range
 * before reading it. CreateSurface copies the words into a cairo RGB24 surface.
 */
#include "program/Tonlet/skin/BmpImage.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kPixelOffsetAt = 10;
// The Windows 3 information header; its larger successors (with colour masks, V4, V5) start with the same fields.
constexpr std::size_t kInfoAt = kFileHeaderSize;
constexpr std::uint32_t kCoreInfoSize = 40;
constexpr std::uint32_t kInfoSizes[] = {kCoreInfoSize, 52, 56, 108, 124};
constexpr std::size_t kMasksAt = kInfoAt + kCoreInfoSize;
constexpr std::size_t kMasksSize = 12;
constexpr std::uint32_t kCompressionNone = 0;
constexpr std::uint32_t kCompressionBitFields = 3;
constexpr std::uint32_t kPaletteLimit = 256;
constexpr std::size_t kPaletteEntrySize = 4;
// Refused before reading: no valid bitmap within the size limit can be larger.
constexpr std::uintmax_t kMaxFileSize = kFileHeaderSize + 124 + kMasksSize + kPaletteLimit * kPaletteEntrySize +
                                        std::uintmax_t{BmpImage::kMaxSide} * BmpImage::kMaxSide * 4;

// Callers check the range first.
std::uint16_t U16At(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

std::uint32_t U32At(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 | std::uint32_t{bytes[at + 2]} << 16 |
           std::uint32_t{bytes[at + 3]} << 24;
}

bool Fits(std::span<const std::uint8_t> bytes, std::uint64_t at, std::uint64_t length)
{
    // Testing at before subtracting, then comparing length with the room left, avoids computing at
    // + length, which could wrap.
    return at <= bytes.size() && length <= bytes.size() - at;
}

// Bitmaps keep colours as blue, green, red.
std::uint32_t RgbAt(std::span<const std::uint8_t> bytes, std::size_t at)
{
    // Bytes 0x10, 0x20, 0x30 give 0x00302010; the fourth byte of a palette entry or a 32-bit pixel
    // is never read.
    return std::uint32_t{bytes[at + 2]} << 16 | std::uint32_t{bytes[at + 1]} << 8 | bytes[at];
}

// Colour masks are only accepted when they describe the plain layout: blue, green, red, one unused byte.
bool PlainMasks(std::span<const std::uint8_t> bytes)
{
    return Fits(bytes, kMasksAt, kMasksSize) && U32At(bytes, kMasksAt) == 0x00FF0000 &&
           U32At(bytes, kMasksAt + 4) == 0x0000FF00 && U32At(bytes, kMasksAt + 8) == 0x000000FF;
}

}  // namespace

std::optional<BmpImage> BmpImage::Load(const std::string& path)
{
    std::error_code error;
    // The error-code overload reports a missing or unreadable file without throwing, and the size
    // limit is checked before any memory is allocated.
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > kMaxFileSize) {
        return std::nullopt;
    }
    std::ifstream file(path, std::ios::binary);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (!file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        return std::nullopt;
    }
    return Decode(bytes);
}

std::optional<BmpImage> BmpImage::Decode(std::span<const std::uint8_t> bytes)
{
    // At least 18 bytes are needed: the 14-byte file header and the info header's size field.
    if (!Fits(bytes, 0, kFileHeaderSize + 4) || bytes[0] != 'B' || bytes[1] != 'M') {
        return std::nullopt;
    }
    const std::uint32_t pixelOffset = U32At(bytes, kPixelOffsetAt);
    const std::uint32_t infoSize = U32At(bytes, kInfoAt);
    // The size must be one of the listed header sizes, and the whole header must be present. The
    // smallest size, 40, covers every field read below, the last at 14 + 32.
    if (std::find(std::begin(kInfoSizes), std::end(kInfoSizes), infoSize) == std::end(kInfoSizes) ||
        !Fits(bytes, kInfoAt, infoSize)) {
        return std::nullopt;
    }
    // Width and height are signed 32-bit fields widened to 64 bits, so negating the lowest height
    // cannot overflow.
    const std::int64_t width = static_cast<std::int32_t>(U32At(bytes, kInfoAt + 4));
    const std::int64_t storedHeight = static_cast<std::int32_t>(U32At(bytes, kInfoAt + 8));
    const std::uint16_t planes = U16At(bytes, kInfoAt + 12);
    const std::uint16_t bits = U16At(bytes, kInfoAt + 14);
    const std::uint32_t compression = U32At(bytes, kInfoAt + 16);
    const std::uint32_t coloursUsed = U32At(bytes, kInfoAt + 32);

    // A negative stored height marks rows kept top first; its absolute value is the real height.
    const bool topDown = storedHeight < 0;
    const std::int64_t height = topDown ? -storedHeight : storedHeight;
    if (width < 1 || width > kMaxSide || height < 1 || height > kMaxSide || planes != 1) {
        return std::nullopt;
    }
    if (bits != 8 && bits != 24 && bits != 32) {
        return std::nullopt;
    }
    // Bit-field images are accepted only at 32 bits with the plain masks, so they read exactly
    // like uncompressed ones.
    const bool plain = compression == kCompressionNone ||
                       (compression == kCompressionBitFields && bits == 32 && PlainMasks(bytes));
    if (!plain) {
        return std::nullopt;
    }

    BmpImage image;
    image.m_width = static_cast<int>(width);
    image.m_height = static_cast<int>(height);
    image.m_bitsPerPixel = bits;

    if (bits == 8) {
        // A count of 0 means a full 256-entry palette; each entry takes 4 bytes, starting right
        // after the info header.
        const std::uint32_t entries = coloursUsed == 0 ? kPaletteLimit : coloursUsed;
        const std::size_t paletteAt = kInfoAt + infoSize;
        if (entries > kPaletteLimit || !Fits(bytes, paletteAt, std::uint64_t{entries} * kPaletteEntrySize)) {
            return std::nullopt;
        }
        image.m_palette.reserve(entries);
        for (std::uint32_t i = 0; i < entries; ++i) {
            image.m_palette.push_back(RgbAt(bytes, paletteAt + i * kPaletteEntrySize));
        }
    }

    // Rows are padded to whole 4-byte words: 3 pixels at 24 bits need 9 bytes, and (72 + 31) / 32
    // * 4 gives 12.
    const std::uint64_t stride = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
    if (pixelOffset < kInfoAt + infoSize || !Fits(bytes, pixelOffset, stride * static_cast<std::uint64_t>(height))) {
        return std::nullopt;
    }

    const auto pixelCount = static_cast<std::size_t>(width * height);
    image.m_pixels.resize(pixelCount);
    if (bits == 8) {
        image.m_indices.resize(pixelCount);
    }
    const std::size_t bytesPerPixel = bits / 8;
    for (std::int64_t row = 0; row < height; ++row) {
        // Bottom-up files store the lowest line first, so stored row 0 becomes y = height - 1.
        const std::int64_t y = topDown ? row : height - 1 - row;
        const std::size_t rowAt = pixelOffset + static_cast<std::size_t>(row * stride);
        const std::size_t first = static_cast<std::size_t>(y * width);
        for (std::int64_t x = 0; x < width; ++x) {
            const std::size_t at = rowAt + static_cast<std::size_t>(x) * bytesPerPixel;
            const std::size_t pixel = first + static_cast<std::size_t>(x);
            if (bits == 8) {
                const std::uint8_t index = bytes[at];
                // An index beyond the palette refuses the whole image, for instance index 20 with
                // a 16-entry palette.
                if (index >= image.m_palette.size()) {
                    return std::nullopt;
                }
                image.m_indices[pixel] = index;
                image.m_pixels[pixel] = image.m_palette[index];
            } else {
                image.m_pixels[pixel] = RgbAt(bytes, at);
            }
        }
    }
    return image;
}

std::uint32_t BmpImage::PixelAt(int x, int y) const
{
    // Coordinates outside the image give 0 instead of reading outside m_pixels.
    return Inside(x, y) ? m_pixels[static_cast<std::size_t>(y) * m_width + x] : 0;
}

std::uint8_t BmpImage::PaletteIndexAt(int x, int y) const
{
    return Inside(x, y) && !m_indices.empty() ? m_indices[static_cast<std::size_t>(y) * m_width + x] : 0;
}

BmpImage::Surface BmpImage::CreateSurface() const
{
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, m_width, m_height), &cairo_surface_destroy);
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        // A failed surface is dropped and a null one returned, still carrying the destroy
        // function.
        return Surface(nullptr, &cairo_surface_destroy);
    }
    // The surface is flushed before its data is written directly and marked dirty afterwards, as
    // cairo requires for direct access.
    cairo_surface_flush(surface.get());
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    // RGB24 keeps each pixel as a native 32-bit word 0x??RRGGBB, the layout of m_pixels.
    for (int y = 0; y < m_height; ++y) {
        // Rows are copied one at a time because cairo's stride may be larger than width * 4 bytes.
        std::memcpy(data + static_cast<std::size_t>(y) * stride, &m_pixels[static_cast<std::size_t>(y) * m_width],
                    static_cast<std::size_t>(m_width) * sizeof(std::uint32_t));
    }
    cairo_surface_mark_dirty(surface.get());
    return surface;
}
