#pragma once

#include <cairo.h>

#include <cstdint>

// One colour of the drawings, a byte a channel as the bitmaps keep it.
struct Colour {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;

    static constexpr Colour Hex(std::uint32_t rgb)
    {
        return {static_cast<std::uint8_t>(rgb >> 16 & 0xFF), static_cast<std::uint8_t>(rgb >> 8 & 0xFF),
                static_cast<std::uint8_t>(rgb & 0xFF)};
    }

    // t = 0 keeps this colour, t = 1 gives the other one.
    constexpr Colour Mix(Colour other, double t) const
    {
        return {Blend(r, other.r, t), Blend(g, other.g, t), Blend(b, other.b, t)};
    }

    constexpr std::uint32_t Rgb() const { return std::uint32_t{r} << 16 | std::uint32_t{g} << 8 | b; }

    void Use(cairo_t* cr, double alpha = 1.0) const
    {
        cairo_set_source_rgba(cr, r / 255.0, g / 255.0, b / 255.0, alpha);
    }

    bool operator==(const Colour&) const = default;

private:
    static constexpr std::uint8_t Blend(std::uint8_t from, std::uint8_t to, double t)
    {
        return static_cast<std::uint8_t>(from + (to - from) * t + 0.5);
    }
};
