/*
 * Rebuilds the picture of a window from a written pack. The constructor reads Skin.txt into a map
 * from element names to rectangles. Compose walks the window's catalogue rows: it starts from the
 * background bitmap, clears the key colour and lays child windows on their regions. It then places
 * each element's bitmap at its rectangle and finally writes sample texts. Child windows without a
 * background of their own are drawn by ComposeHosted at region size. Place and Image throw
 * std::runtime_error for a missing entry or file.
 */
#include "tools/skingen/WindowComposer.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <stdexcept>
#include <utility>

#include "Lib/util/CPropertyFile.h"
#include "program/Tonlet/skin/catalogue/SkinCatalogue.h"
#include "tools/skingen/BmpFile.h"
#include "tools/skingen/LayoutBook.h"
#include "tools/skingen/TextPainter.h"

namespace {

using Kind = SkinCatalogue::Kind;

// Gives the host window, the name of the region in the host's Skin.txt, and the window drawn on
// that region.
struct Child {
    int host;
    const char* region;
    int window;
};

// Windows the program lays on regions of others.
constexpr Child kChildren[] = {
    {14, "ID_D_Board", 21},    {30, "ID_D_Board", 21},
    {28, "ID_O_Content", 58},  {58, "ID_MT_EMOTICON_NICK_CHANGE", 63},
    {31, "ID_VO_Digit01", 39}, {31, "ID_VO_Digit02", 40},
    {31, "ID_VO_Digit03", 41}, {31, "ID_VO_Digit04", 42},
    {31, "ID_VO_Digit05", 43}, {31, "ID_VO_Digit06", 44},
    {31, "ID_VO_Digit07", 45}, {31, "ID_VO_Digit08", 46},
    {51, "ID_JJ_Browser", 52},
};

// The first channel, page and tab of each window are selected, as after a start.
const std::set<std::string> kSelected = {
    "ID_D_LarkFM", "ID_D_TABBO", "ID_M_LarkFM", "ID_MV_LarkFM",       "ID_VO_Main",
    "ID_MW_MYPG",  "ID_JJ_Recv", "ID_KW_Used",  "ID_MT_NICK_EM_NULL",
};

// Of each pair of buttons on one place the program shows one; the chat intro shows its notice for an empty list.
bool Hidden(const std::string& name)
{
    static const std::set<std::string> kPairs = {"ID_D_MuteOn", "ID_D_OPENBOARD", "ID_M_MuteOn"};
    // Every title and count row of the chat intro is hidden by its name prefix, whatever its
    // number.
    return kPairs.count(name) != 0 || name.starts_with("ID_MTINTRO_TITLE_") || name.starts_with("ID_MTINTRO_COUNT_");
}

struct Sample {
    const char* name;
    const char* text;
    std::uint32_t rgb;
    TextPainter::Align align;
    double pixels;
};

// What the program writes on its elements, in its colours, so that the pictures show texts where they will be.
constexpr std::uint32_t kTitleTextColour = 0xFFFFFFFF;
// A sample is drawn only when its name is among the rows of the window being composed.
// kTitleTextColour lies above 24 bits, so it marks the title samples without matching plain white,
// 0xFFFFFF, which the popup titles use.
constexpr Sample kSamples[] = {
    {"ID_D_TitleText", "굿모닝 OBK, 김코뿔의 아침 라디오", kTitleTextColour, TextPainter::Align::Centre, 11.5},
    {"ID_D_TitleText2", "오전 7:00 ~ 9:00 · 오늘의 선곡 보기", kTitleTextColour, TextPainter::Align::Centre, 11.5},
    {"ID_D_MARQUEE", "[공지] 가을 개편 안내 — 새 프로그램을 만나 보세요", 0x323232, TextPainter::Align::Left, 12},
    {"ID_D_TEXTSEARCH", "  검색어를 입력하세요", 0x8A8A8A, TextPainter::Align::Left, 12},
    {"ID_JJ_New", "새쪽지(2)", 0x000000, TextPainter::Align::Centre, 12},
    {"ID_MT_MANCOUNT", "12 명", 0x616194, TextPainter::Align::Centre, 11.5},
    {"ID_KW_Count", "1,250 개", 0x505050, TextPainter::Align::Right, 12},
    {"ID_POPA_Title", "받은 쪽지", 0xFFFFFF, TextPainter::Align::Left, 11.5},
    {"ID_POPZ_Title", "OBK 코뿔소", 0xFFFFFF, TextPainter::Align::Left, 11.5},
    {"ID_POPZ_Message", "쪽지가 전달되었습니다.", 0x000000, TextPainter::Align::Centre, 11.5},
    {"ID_B_MSG1", "새 쪽지가 2개", 0x000000, TextPainter::Align::Left, 12},
    {"ID_B_MSG2", "도착 하였습니다.", 0x000000, TextPainter::Align::Left, 12},
    {"ID_X3_AboutText", "버전 2.056", 0x505050, TextPainter::Align::Centre, 12},
};

// The time the digit windows show: 00:15 of 01:30.
constexpr int kFigures[] = {0, 0, 1, 5, 0, 1, 3, 0};

}  // namespace

// Reads the whole Skin.txt as bytes. Only values that parse as four comma-separated integers are
// kept, so "8,40,308,202" gives {8, 40, 308, 202}. Other entries are ignored, and a later
// duplicate key replaces an earlier one.
WindowComposer::WindowComposer(std::filesystem::path folder, const Palette& palette)
    : m_folder(std::move(folder)), m_palette(palette)
{
    std::ifstream in(m_folder / "Skin.txt", std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + (m_folder / "Skin.txt").string());
    }
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    for (const auto& entry : CPropertyFile::Parse(text)) {
        Rect rect;
        if (std::sscanf(entry.value.c_str(), "%d,%d,%d,%d", &rect.x, &rect.y, &rect.w, &rect.h) == 4) {
            m_places[entry.key] = rect;
        }
    }
}

Canvas WindowComposer::Compose(int window) const
{
    const Colour key = LayoutBook::For(window, m_palette).Key();
    std::optional<Canvas> canvas;
    for (const auto& row : SkinCatalogue::WindowRows(window)) {
        const std::string name = row.name;
        // The background row starts the canvas at the bitmap's size. Its key-coloured pixels are
        // cleared and child windows placed at once, so the element bitmaps of later rows are drawn
        // over the children.
        if (row.kind == Kind::Background) {
            Canvas background = Image(name + ".bmp");
            canvas.emplace(background.Width(), background.Height(), true);
            canvas->Place(background, 0, 0);
            ClearKey(*canvas, background, key);
            PlaceChildren(*canvas, window);
            continue;
        }
        // An element row that comes before any background row makes the window fail.
        if (!canvas) {
            throw std::runtime_error("window " + std::to_string(window) + " has no background");
        }
        if (row.kind == Kind::Region || Hidden(name)) {
            continue;
        }
        const Rect rect = Place(name);
        if (row.kind == Kind::Slider) {
            const Canvas thumb = Image(name + "bar.bmp");
            canvas->Place(Image(name + "BG.bmp"), rect.x, rect.y);
            // The thumb is placed 3/5 of the way along its free travel: a 100-pixel track with a
            // 10-pixel thumb puts it at x + 54.
            canvas->Place(thumb, rect.x + (rect.w - thumb.Width()) * 3 / 5, rect.y);
            continue;
        }
        // Elements in kSelected show their "_o" bitmap; all others show "_e".
        canvas->Place(Image(name + (kSelected.count(name) != 0 ? "_o.bmp" : "_e.bmp")), rect.x, rect.y);
    }
    // Samples are written after all bitmaps, so the texts lie on top. This loop takes every row,
    // regions and hidden ones included.
    for (const auto& row : SkinCatalogue::WindowRows(window)) {
        WriteSample(*canvas, row.name);
    }
    return std::move(*canvas);
}

Canvas WindowComposer::ComposeHosted(int window, const Rect& region) const
{
    // The canvas has the region's size, and rows are placed at their Skin.txt rectangles relative
    // to it.
    Canvas canvas(region.w, region.h, true);
    const auto rows = SkinCatalogue::WindowRows(window);
    const bool digit = window >= 39 && window <= 46;
    for (const auto& row : rows) {
        const std::string name = row.name;
        // For windows 39 to 46, only the figure that kFigures gives is drawn: window 41 reads
        // kFigures[2] = 1 and draws ID_DG_01. Other hosted windows draw every row.
        if (digit && name != "ID_DG_0" + std::to_string(kFigures[window - 39])) {
            continue;
        }
        const Rect rect = Place(name);
        canvas.Place(Image(name + (kSelected.count(name) != 0 ? "_o.bmp" : "_e.bmp")), rect.x, rect.y);
    }
    return canvas;
}

Rect WindowComposer::Place(const std::string& name) const
{
    const auto found = m_places.find(name);
    if (found == m_places.end()) {
        throw std::runtime_error("Skin.txt has no " + name);
    }
    return found->second;
}

Canvas WindowComposer::Image(const std::string& file) const
{
    auto image = BmpFile::Read(m_folder / file);
    if (!image) {
        throw std::runtime_error("cannot read " + (m_folder / file).string());
    }
    return std::move(*image);
}

// Handles each child of the window in kChildren order. A child with its own background is composed
// in full, recursively with its own children; any other child goes through ComposeHosted. The
// result is placed at the region's top-left corner.
void WindowComposer::PlaceChildren(Canvas& canvas, int window) const
{
    for (const auto& child : kChildren) {
        if (child.host != window) {
            continue;
        }
        const Rect region = Place(child.region);
        const bool hosted = SkinCatalogue::WindowRows(child.window).front().kind != Kind::Background;
        canvas.Place(hosted ? ComposeHosted(child.window, region) : Compose(child.window), region.x, region.y);
    }
}

void WindowComposer::WriteSample(Canvas& canvas, std::string_view name) const
{
    for (const auto& sample : kSamples) {
        if (name != sample.name) {
            continue;
        }
        const Rect rect = Place(sample.name);
        Colour colour = Colour::Hex(sample.rgb);
        if (sample.rgb == kTitleTextColour) {
            // The title texts take their colour from ID_D_TitleTextColor, whose x, y and w hold
            // red, green and blue.
            const Rect code = Place("ID_D_TitleTextColor");
            colour = {static_cast<std::uint8_t>(code.x), static_cast<std::uint8_t>(code.y),
                      static_cast<std::uint8_t>(code.w)};
        }
        // The program starts its lines two pixels below the top; the scrolling text stands in the middle.
        const int lineHeight = static_cast<int>(sample.pixels + 4);
        // Line height is the font size plus 4, truncated, so 11.5 gives 15. The scrolling text at
        // 12 pixels in a 20-high element gets top y + (20 − 16) / 2 = y + 2; every other sample
        // starts at y + 1. The text box is inset two pixels on each side.
        const int top = name == "ID_D_MARQUEE" ? rect.y + (rect.h - lineHeight) / 2 : rect.y + 1;
        TextPainter::Draw(canvas.Context(), sample.text, {rect.x + 2, top, rect.w - 4, lineHeight},
                          {sample.pixels, TextPainter::Weight::Regular, sample.align}, colour);
    }
}

// Compares the background bitmap, placed at 0,0, with the key pixel by pixel and collects each
// match as a 1 by 1 rectangle in one path. One fill with the clear operator then makes those
// pixels fully transparent, and the restore puts the operator back.
void WindowComposer::ClearKey(Canvas& canvas, const Canvas& background, Colour key)
{
    cairo_t* cr = canvas.Context();
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    for (int y = 0; y < background.Height(); ++y) {
        for (int x = 0; x < background.Width(); ++x) {
            if (background.PixelAt(x, y) == key) {
                cairo_rectangle(cr, x, y, 1, 1);
            }
        }
    }
    cairo_fill(cr);
    cairo_restore(cr);
}
