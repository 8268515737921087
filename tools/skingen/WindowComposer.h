#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "tools/skingen/Canvas.h"
#include "tools/skingen/Palette.h"

// Puts a window of a written pack together as the program would first show it, from the pack's own files: the
// background with its cut-out parts transparent, the panels the program lays on its regions, its buttons in their
// normal state (the first channel, page and tab selected), its sliders and sample texts where the program writes.
class WindowComposer {
public:
    // Throws std::runtime_error when the pack has no readable "Skin.txt".
    WindowComposer(std::filesystem::path folder, const Palette& palette);

    // Throws std::runtime_error when a file of the window is missing or broken.
    Canvas Compose(int window) const;

private:
    // A window without a background of its own: one of its buttons, or all of them side by side.
    Canvas ComposeHosted(int window, const Rect& region) const;
    Rect Place(const std::string& name) const;
    Canvas Image(const std::string& file) const;
    void PlaceChildren(Canvas& canvas, int window) const;
    void WriteSample(Canvas& canvas, std::string_view name) const;
    static void ClearKey(Canvas& canvas, const Canvas& background, Colour key);

    std::filesystem::path m_folder;
    Palette m_palette;
    std::map<std::string, Rect> m_places;
};
