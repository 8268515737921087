// Feeds arbitrary files to the skin images' reader and the window shape cut from them.
#include <cstddef>
#include <cstdint>
#include <span>

#include "program/Tonlet/skin/BmpImage.h"
#include "program/Tonlet/skin/SkinShape.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto image = BmpImage::Decode(std::span<const std::uint8_t>(data, size));
    if (image) {
        SkinShape::FromBackground(*image, 0x00FF00);
        image->CreateSurface();
    }
    return 0;
}
