#pragma once

#include <filesystem>
#include <span>
#include <string_view>

// Writes skin packs: for each window the pack holds, the images its catalogue rows need and their rectangles in the
// pack's "Skin.txt". The same layouts and colours give the same bytes on every run.
class PackWriter {
public:
    static constexpr std::string_view kVersion = "1.0";

    // root: the folder that holds one folder per pack (the program's "skin2").
    explicit PackWriter(std::filesystem::path root);

    // The packs the program needs, in the order they are written.
    static std::span<const std::string_view> Packs();
    // The selectable skins hold every window that follows the selected skin; the fixed packs hold the windows
    // fixed to them; the emoticon pack holds none.
    static bool Holds(std::string_view pack, int window);

    // Replaces the pack's folder. Throws std::runtime_error when a layout and the catalogue disagree, when two
    // windows of the pack would give one element different places or looks, or when a file cannot be written.
    void Write(std::string_view pack) const;

private:
    std::filesystem::path m_root;
};
