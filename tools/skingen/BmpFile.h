#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "tools/skingen/Canvas.h"

// Windows bitmaps as the skin engine reads them: "BM", the 40-byte information header, 24 bits a pixel, no
// compression, bottom row first, rows padded to four bytes.
class BmpFile {
public:
    static std::vector<std::uint8_t> Encode(const Canvas& canvas);
    // Reads what Encode writes (and top-down 24-bit files); empty for anything else.
    static std::optional<Canvas> Read(const std::filesystem::path& path);
};
