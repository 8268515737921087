/*
 * Defines six constant colour sets and picks one per pack name: four selectable skins, one for the
 * common dialogs and popups, and one for the advertisement frames. Each set gives the same named
 * roles, such as title gradient, body gradient, surfaces, text, accent, fields, LCD and marquee, a
 * value written as a hex RGB literal through H. They are constexpr, so they are built at compile
 * time, and ForPack returns a copy by value, which a caller can change without affecting the
 * constants. PackWriter asks for one palette per pack and hands it to every layout and painter of
 * that pack, so each window of a pack is drawn in the same colours.
 */
#include "tools/skingen/Palette.h"

namespace {

// A short wrapper so each of the many entries reads H(0xRRGGBB); being constexpr, it keeps the
// palettes compile-time constants.
constexpr Colour H(std::uint32_t rgb)
{
    return Colour::Hex(rgb);
}

// Deep blue.
constexpr Palette kSkin1{
    .titleTop = H(0x1C3A86),
    .titleBottom = H(0x2D5BD0),
    .onTitle = H(0xFFFFFF),
    .bodyTop = H(0xEEF3FB),
    .bodyBottom = H(0xE1E9F6),
    .surface = H(0xFFFFFF),
    .surfaceAlt = H(0xF2F6FD),
    .border = H(0xD3DDEE),
    .frame = H(0x233F7E),
    .text = H(0x1B2436),
    .muted = H(0x66728A),
    .accent = H(0x2563EB),
    .accentHover = H(0x3B7BF5),
    .accentSoft = H(0xE2EBFF),
    .onAccent = H(0xFFFFFF),
    .disabled = H(0xB7C0CE),
    .danger = H(0xE5484D),
    .field = H(0xFFFFFF),
    .fieldBorder = H(0xC7D2E4),
    .lcd = H(0x142039),
    .lcdInk = H(0x9CC0FF),
    .marquee = H(0xE6EEFD),
    .titleText = H(0x1C3A86),
};

// Warm coral.
constexpr Palette kSkin2{
    .titleTop = H(0xC9405A),
    .titleBottom = H(0xF0746A),
    .onTitle = H(0xFFFFFF),
    .bodyTop = H(0xFCF4F1),
    .bodyBottom = H(0xF6E7E2),
    .surface = H(0xFFFFFF),
    .surfaceAlt = H(0xFDF2EF),
    .border = H(0xEDD5CE),
    .frame = H(0x8F3344),
    .text = H(0x3A2521),
    .muted = H(0x8C6B64),
    .accent = H(0xE2505C),
    .accentHover = H(0xEE6B6B),
    .accentSoft = H(0xFDE4E2),
    .onAccent = H(0xFFFFFF),
    .disabled = H(0xD4C1BC),
    .danger = H(0xD93A45),
    .field = H(0xFFFFFF),
    .fieldBorder = H(0xE6CCC5),
    .lcd = H(0x3A1E24),
    .lcdInk = H(0xFFB4A6),
    .marquee = H(0xFDECE7),
    .titleText = H(0x9B2F40),
};

// Forest green.
constexpr Palette kSkin3{
    .titleTop = H(0x1B5A3F),
    .titleBottom = H(0x2C8A5C),
    .onTitle = H(0xFFFFFF),
    .bodyTop = H(0xF0F6F1),
    .bodyBottom = H(0xE1EDE4),
    .surface = H(0xFFFFFF),
    .surfaceAlt = H(0xF1F7F2),
    .border = H(0xCADDCF),
    .frame = H(0x1E4D37),
    .text = H(0x1C2A21),
    .muted = H(0x5D7466),
    .accent = H(0x24875A),
    .accentHover = H(0x33A06C),
    .accentSoft = H(0xDCF0E3),
    .onAccent = H(0xFFFFFF),
    .disabled = H(0xB4C6BA),
    .danger = H(0xDD4B4B),
    .field = H(0xFFFFFF),
    .fieldBorder = H(0xC3D6C9),
    .lcd = H(0x13261C),
    .lcdInk = H(0x92E3B3),
    .marquee = H(0xE4F2E8),
    .titleText = H(0x1B5A3F),
};

// Graphite with amber: the dark skin.
constexpr Palette kSkin4{
    .titleTop = H(0x30353D),
    .titleBottom = H(0x24272D),
    .onTitle = H(0xF1F2F4),
    .bodyTop = H(0x1F2226),
    .bodyBottom = H(0x18191C),
    .surface = H(0x292D33),
    .surfaceAlt = H(0x31363D),
    .border = H(0x3B4048),
    .frame = H(0x0E0F11),
    .text = H(0xE9ECEF),
    .muted = H(0x9AA2AD),
    .accent = H(0xF2B441),
    .accentHover = H(0xF7C868),
    .accentSoft = H(0x3E3627),
    .onAccent = H(0x1B1C1F),
    .disabled = H(0x596069),
    .danger = H(0xF0605D),
    .field = H(0xEDEFF2),
    .fieldBorder = H(0x4A5059),
    .lcd = H(0x111315),
    .lcdInk = H(0xF2B441),
    .marquee = H(0xDCE0E5),
    .titleText = H(0xE9ECEF),
};

// Slate and indigo: dialogs and popups that look the same in every skin.
constexpr Palette kCommon{
    .titleTop = H(0x2A3145),
    .titleBottom = H(0x414B68),
    .onTitle = H(0xFFFFFF),
    .bodyTop = H(0xF4F5F9),
    .bodyBottom = H(0xEAECF3),
    .surface = H(0xFFFFFF),
    .surfaceAlt = H(0xF4F5FA),
    .border = H(0xD7DBE5),
    .frame = H(0x232A3B),
    .text = H(0x1F2433),
    .muted = H(0x697086),
    .accent = H(0x5B5BD6),
    .accentHover = H(0x7070E6),
    .accentSoft = H(0xE8E8FB),
    .onAccent = H(0xFFFFFF),
    .disabled = H(0xBCC1CD),
    .danger = H(0xE5484D),
    .field = H(0xFFFFFF),
    .fieldBorder = H(0xCBD0DC),
    .lcd = H(0x1A1F2C),
    .lcdInk = H(0xAFAFFF),
    .marquee = H(0xE9EAF7),
    .titleText = H(0x2A3145),
};

// Charcoal and orange: the broadcaster's advertisement frames.
constexpr Palette kAdvert{
    .titleTop = H(0x1B1C21),
    .titleBottom = H(0x2B2D34),
    .onTitle = H(0xF4F4F6),
    .bodyTop = H(0x24262C),
    .bodyBottom = H(0x1D1F24),
    .surface = H(0x2C2F36),
    .surfaceAlt = H(0x34373F),
    .border = H(0x3C3F48),
    .frame = H(0x0C0D10),
    .text = H(0xF1F1F3),
    .muted = H(0xA1A4AC),
    .accent = H(0xFF7A3D),
    .accentHover = H(0xFF915E),
    .accentSoft = H(0x43301F),
    .onAccent = H(0xFFFFFF),
    .disabled = H(0x5E616A),
    .danger = H(0xF0605D),
    .field = H(0xFFFFFF),
    .fieldBorder = H(0x4A4D56),
    .lcd = H(0x121316),
    .lcdInk = H(0xFF915E),
    .marquee = H(0xDEDFE3),
    .titleText = H(0xF1F1F3),
};

}  // namespace

// Exact, case-sensitive name comparisons. The names tested match the fixed pack names PackWriter
// writes, apart from "skin1" and the emoticon pack.
Palette Palette::ForPack(std::string_view pack)
{
    if (pack == "skin2") {
        return kSkin2;
    }
    if (pack == "skin3") {
        return kSkin3;
    }
    if (pack == "skin4") {
        return kSkin4;
    }
    if (pack == "_common_") {
        return kCommon;
    }
    if (pack == "skin11") {
        return kAdvert;
    }
    // Any name not listed above gets the first skin's colours, including "skin1", the emoticon
    // pack and any unknown name, so this function never fails.
    return kSkin1;
}
