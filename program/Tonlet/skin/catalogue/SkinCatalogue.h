#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// The built-in list of every skinned window's elements. A skin pack only says where each element sits and how it
// looks; which elements a window has, what kind each is and the number the window addresses it by are fixed here,
// and every skin pack made for the program depends on these names and numbers.
class SkinCatalogue {
public:
    // The numbers are the ones the skin engine stores, so they must not change.
    enum class Kind : std::uint8_t { Button = 1, Background = 2, Slider = 3, Region = 4 };
    enum class ButtonStyle : std::uint8_t { None = 0, ThreeState = 56, TwoState = 57 };

    // Every window loads with this group, except the mini layout of the main window.
    static constexpr int kGroup = 11;
    static constexpr int kMiniGroup = 12;

    struct ElementDef {
        int window;
        // The "Skin.txt" key of the element and the stem of its image files.
        const char* name;
        // The control id, and the number windows address the element by.
        std::int32_t number;
        Kind kind;
        ButtonStyle style;
        int group;
        // UTF-8 in the source; the program shows it through Tooltip(). Null for an element without one.
        const char* tooltipUtf8;
        // The program adds this row to the published catalogue, so packs made against the catalogue lack it:
        // a pack may leave it out, and the window then loads without the element.
        bool optional;
    };

    // The whole table. Rows of one window are adjacent and in the order a window loads them.
    static std::span<const ElementDef> Rows();
    // One window's rows in loading order; empty for a number no window has.
    static std::span<const ElementDef> WindowRows(int window);
    // Null when the window has no such element.
    static const ElementDef* Find(int window, std::int32_t number);
    // Skin packs are written by hand, so names are matched ignoring case.
    static const ElementDef* FindByName(int window, std::string_view name);
    // Every window number, in table order.
    static std::span<const int> Windows();
    // The pack a window always loads from, whatever skin the listener selected; empty for a window that follows
    // the selected skin.
    static std::string_view FixedPack(int window);
    // The tooltip as CP949 text; empty for an element without one.
    static std::string Tooltip(const ElementDef& row);
};
