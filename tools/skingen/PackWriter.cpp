/*
 * Builds one pack. It picks the pack's palette and takes the layout of each catalogue window the
 * pack holds. Each layout is checked against that window's catalogue rows, and the window's
 * backdrop and each element's images are painted on it. The rectangles and encoded files are
 * gathered in a PackContents, and the emoticon pack also gets PNG emoticons. The pack folder is
 * deleted and rewritten only after all windows are gathered, so a layout or catalogue mismatch
 * throws before anything on disk changes.
 */
#include "tools/skingen/PackWriter.h"

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "program/Tonlet/skin/catalogue/SkinCatalogue.h"
#include "tools/skingen/BmpFile.h"
#include "tools/skingen/ElementPainter.h"
#include "tools/skingen/EmoticonPainter.h"
#include "tools/skingen/LayoutBook.h"
#include "tools/skingen/PackContents.h"
#include "tools/skingen/TextPainter.h"
#include "tools/skingen/WindowPainter.h"

namespace {

using Kind = SkinCatalogue::Kind;
using Style = SkinCatalogue::ButtonStyle;
using Bytes = std::vector<std::uint8_t>;

// The packs in writing order. The first four are the selectable skins, which hold each window that
// has no fixed pack.
constexpr std::string_view kPacks[] = {"skin1", "skin2", "skin3", "skin4", "_common_", "skin11", "emoticon"};
constexpr std::string_view kSelectable[] = {"skin1", "skin2", "skin3", "skin4"};
constexpr std::string_view kEmoticonPack = "emoticon";
// The chat pages show the emoticons inline with the text.
constexpr int kEmoticonSide = 24;

std::runtime_error Failure(int window, std::string_view name, const std::string& what)
{
    return std::runtime_error("window " + std::to_string(window) + ", " + std::string(name) + ": " + what);
}

// What the window's elements stand on: its own background, or the part of its host's background it covers.
Canvas Backdrop(const WindowLayout& layout, const Palette& palette)
{
    if (layout.HasBackground()) {
        return WindowPainter::Paint(layout);
    }
    // A window without its own background is cut from its host's painted background at the
    // rectangle of the named host region, so its elements are painted over the host's pixels
    // there.
    const WindowLayout host = LayoutBook::For(layout.HostWindow(), palette);
    const WindowLayout::Element* region = host.Find(layout.HostRegion());
    if (region == nullptr) {
        throw Failure(layout.Window(), layout.HostRegion(), "the host window has no such region");
    }
    return WindowPainter::Paint(host).Crop(region->rect);
}

void CheckLayout(const WindowLayout& layout, std::span<const SkinCatalogue::ElementDef> rows)
{
    // First pass: every element the layout places must be a catalogue row of this window, under
    // exactly the same name. Second pass: every non-background row must be placed and a button row
    // needs a look, while a background row only needs the layout to have a background.
    for (const auto& element : layout.Elements()) {
        const auto* row = SkinCatalogue::FindByName(layout.Window(), element.name);
        if (row == nullptr || element.name != row->name) {
            throw Failure(layout.Window(), element.name, "the catalogue has no such element for the window");
        }
    }
    for (const auto& row : rows) {
        if (row.kind == Kind::Background) {
            if (!layout.HasBackground()) {
                throw Failure(layout.Window(), row.name, "the layout has no background for it");
            }
            continue;
        }
        const auto* element = layout.Find(row.name);
        if (element == nullptr) {
            throw Failure(layout.Window(), row.name, "the layout does not place it");
        }
        if (row.kind == Kind::Button && element->look.style == ButtonLook::Style::None) {
            throw Failure(layout.Window(), row.name, "the layout gives the button no look");
        }
    }
}

void AddWindow(PackContents& pack, int window, const Palette& palette)
{
    const WindowLayout layout = LayoutBook::For(window, palette);
    const auto rows = SkinCatalogue::WindowRows(window);
    CheckLayout(layout, rows);
    const Canvas backdrop = Backdrop(layout, palette);
    const ElementPainter painter(palette);
    // Rows are handled in catalogue order, which sets the order of first placement and so the
    // order of the Skin.txt lines.
    for (const auto& row : rows) {
        const std::string name = row.name;
        if (row.kind == Kind::Background) {
            // The background takes the window's whole extent at 0,0. Its image is a separate crop
            // of the full backdrop, so CutShape can change it while the const backdrop stays whole
            // for the element crops below.
            pack.Place(window, name, {0, 0, layout.Width(), layout.Height()});
            Canvas image = backdrop.Crop({0, 0, backdrop.Width(), backdrop.Height()});
            WindowPainter::CutShape(image, layout);
            pack.AddImage(window, name, name + ".bmp", BmpFile::Encode(image));
            continue;
        }
        const WindowLayout::Element& element = *layout.Find(name);
        pack.Place(window, name, element.rect);
        // Regions get a rectangle but no images.
        if (row.kind == Kind::Region) {
            continue;
        }
        // The bounds check comes before the crop, so an element reaching past the window fails
        // with its name.
        if (!Rect{0, 0, backdrop.Width(), backdrop.Height()}.Contains(element.rect)) {
            throw Failure(window, name, "it lies outside the window");
        }
        const Canvas base = backdrop.Crop(element.rect);
        // A slider gets a track image (name + "BG") painted on its backdrop crop and a thumb image
        // (name + "bar") painted on that track.
        if (row.kind == Kind::Slider) {
            const Canvas track = painter.SliderTrack(base, element.look);
            pack.AddImage(window, name, name + "bar.bmp", BmpFile::Encode(painter.SliderThumb(track, element.look)));
            pack.AddImage(window, name, name + "BG.bmp", BmpFile::Encode(track));
            continue;
        }
        using State = ElementPainter::State;
        // Every button gets a normal (_e) and a hover (_o) image; only ThreeState rows add a
        // disabled (_d) image.
        pack.AddImage(window, name, name + "_e.bmp",
                      BmpFile::Encode(painter.Button(base, element.look, State::Normal)));
        pack.AddImage(window, name, name + "_o.bmp", BmpFile::Encode(painter.Button(base, element.look, State::Over)));
        if (row.style == Style::ThreeState) {
            pack.AddImage(window, name, name + "_d.bmp",
                          BmpFile::Encode(painter.Button(base, element.look, State::Disabled)));
        }
    }
}

// The pictures the chat pages insert as "em/NN.png"; PNG keeps their round edges transparent on any page.
void AddEmoticons(PackContents& pack)
{
    for (int i = 0; i < EmoticonPainter::kCount; ++i) {
        // Each emoticon is drawn centred on a fresh 24 by 24 canvas. The surface is flushed before
        // cairo encodes it as PNG through a callback that appends each chunk to png.
        Canvas picture(kEmoticonSide, kEmoticonSide, true);
        EmoticonPainter::Draw(picture.Context(), i, kEmoticonSide / 2.0, kEmoticonSide / 2.0, kEmoticonSide);
        Bytes png;
        cairo_surface_flush(picture.Surface());
        cairo_surface_write_to_png_stream(
            picture.Surface(),
            [](void* closure, const unsigned char* data, unsigned int length) {
                auto* out = static_cast<Bytes*>(closure);
                out->insert(out->end(), data, data + length);
                return CAIRO_STATUS_SUCCESS;
            },
            &png);
        // Names are padded to two digits, so 7 becomes em/07.png and 12 becomes em/12.png.
        pack.AddFile(std::string("em/") + (i < 10 ? "0" : "") + std::to_string(i) + ".png", std::move(png));
    }
}

}  // namespace

PackWriter::PackWriter(std::filesystem::path root) : m_root(std::move(root))
{
}

std::span<const std::string_view> PackWriter::Packs()
{
    return kPacks;
}

bool PackWriter::Holds(std::string_view pack, int window)
{
    // A window with a fixed pack belongs only to that pack. Any other window belongs to each
    // selectable skin and to no other pack.
    const std::string_view fixed = SkinCatalogue::FixedPack(window);
    if (!fixed.empty()) {
        return fixed == pack;
    }
    for (const auto selectable : kSelectable) {
        if (selectable == pack) {
            return true;
        }
    }
    return false;
}

void PackWriter::Write(std::string_view pack) const
{
    // The name must be one of kPacks before anything is built.
    bool known = false;
    for (const auto name : kPacks) {
        known = known || name == pack;
    }
    if (!known) {
        throw std::runtime_error("no such pack: " + std::string(pack));
    }
    TextPainter::RequireFont();
    PackContents contents(kVersion);
    const Palette palette = Palette::ForPack(pack);
    for (const int window : SkinCatalogue::Windows()) {
        if (Holds(pack, window)) {
            AddWindow(contents, window, palette);
        }
    }
    if (pack == kEmoticonPack) {
        AddEmoticons(contents);
    }
    const std::filesystem::path folder = m_root / pack;
    // The folder is cleared only after every window is gathered, so files from an earlier run that
    // the pack no longer makes are removed.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    contents.WriteTo(folder);
}
