/*
 * Draws preview pictures of one written pack. A WindowComposer reads the pack's Skin.txt and
 * bitmaps under root/pack, using that pack's palette. Each catalogued window the pack holds whose
 * first row is a background is composed, set on a desk-coloured picture with a 12-pixel margin,
 * and written as <window>.png. Windows without their own background are left out; the composer
 * draws them inside their host windows.
 */
#include "tools/skingen/PreviewWriter.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "program/Tonlet/skin/catalogue/SkinCatalogue.h"
#include "tools/skingen/PackWriter.h"
#include "tools/skingen/WindowComposer.h"

namespace {

// What the desktop under a shaped window looks like in the pictures.
constexpr Colour kDesk = Colour::Hex(0xC9CED6);

}  // namespace

PreviewWriter::PreviewWriter(std::filesystem::path root) : m_root(std::move(root))
{
}

void PreviewWriter::Write(std::string_view pack, const std::filesystem::path& out) const
{
    const WindowComposer files(m_root / pack, Palette::ForPack(pack));
    const std::filesystem::path folder = out / pack;
    std::filesystem::create_directories(folder);
    for (const int window : SkinCatalogue::Windows()) {
        const bool ownBackground = SkinCatalogue::WindowRows(window).front().kind == SkinCatalogue::Kind::Background;
        if (!PackWriter::Holds(pack, window) || !ownBackground) {
            continue;
        }
        const Canvas shown = files.Compose(window);
        // The margin is 12 pixels on each side, so a 300 by 200 window gives a 324 by 224 picture.
        Canvas picture(shown.Width() + 24, shown.Height() + 24);
        // The whole picture is painted in the desk colour first, so pixels cleared for the
        // window's key colour show the desk.
        kDesk.Use(picture.Context());
        cairo_paint(picture.Context());
        picture.Place(shown, 12, 12);
        const std::filesystem::path path = folder / (std::to_string(window) + ".png");
        if (!picture.WritePng(path.string())) {
            throw std::runtime_error("cannot write " + path.string());
        }
    }
}
