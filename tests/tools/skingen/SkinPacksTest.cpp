/*
 * Writes every pack once per suite into a shared temporary folder with PackWriter, then reads the
 * files back to check them against SkinCatalogue. Each pack's Skin.txt is loaded into a Pack,
 * which keeps the raw text, every key in order and each key's value. Images are checked with
 * ReadBitmap, which accepts only the exact layout the skin engine expects. s_dir is created in
 * SetUpTestSuite and reset in TearDownTestSuite, and the tests only read what it holds, so their
 * order does not matter.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Lib/util/CPropertyFile.h"
#include "program/Tonlet/skin/catalogue/SkinCatalogue.h"
#include "tests/support/TempDir.h"
#include "tools/skingen/PackWriter.h"

namespace {

namespace fs = std::filesystem;
using Kind = SkinCatalogue::Kind;
using Style = SkinCatalogue::ButtonStyle;
using obk::test::TempDir;

// Key colours as 0xRRGGBB, the same form PixelAt returns. Backgrounds use green, except window 27,
// which uses red.
constexpr std::uint32_t kGreen = 0x00FF00;
constexpr std::uint32_t kRed = 0xFF0000;

// A missing or unreadable file gives an empty vector, which every caller then rejects by size.
std::vector<std::uint8_t> ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Little-endian, as all BMP header fields are. The caller must ensure at + 3 is in range.
std::uint32_t U32(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 | std::uint32_t{bytes[at + 2]} << 16 |
           std::uint32_t{bytes[at + 3]} << 24;
}

// A bitmap read the way the skin engine expects it: "BM", a 40-byte header, 24 bits, no compression, bottom up.
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bytes;

    // Rows are padded to four bytes and stored bottom row first, so row y sits at height - 1 - y.
    // For example, width 5 gives 15 bytes of pixels, padded to a stride of 16. Pixel bytes are
    // blue, green, red, and they are returned as 0xRRGGBB.
    std::uint32_t PixelAt(int x, int y) const
    {
        const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
        const std::size_t at = 54 + stride * static_cast<std::size_t>(height - 1 - y) + static_cast<std::size_t>(x) * 3;
        return std::uint32_t{bytes[at + 2]} << 16 | std::uint32_t{bytes[at + 1]} << 8 | bytes[at];
    }
};

// Stricter than BmpFile::Read. The size field must equal the file length, pixels must start at 54,
// and the file must end exactly after the last padded row.
std::optional<Bitmap> ReadBitmap(const fs::path& path)
{
    Bitmap bitmap;
    bitmap.bytes = ReadBytes(path);
    const auto& bytes = bitmap.bytes;
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M' || U32(bytes, 2) != bytes.size() ||
        U32(bytes, 10) != 54 || U32(bytes, 14) != 40 || (bytes[28] | bytes[29] << 8) != 24 || U32(bytes, 30) != 0) {
        return std::nullopt;
    }
    bitmap.width = static_cast<int>(U32(bytes, 18));
    bitmap.height = static_cast<int>(U32(bytes, 22));
    const std::size_t stride = (static_cast<std::size_t>(bitmap.width) * 3 + 3) / 4 * 4;
    // A stored height with the top bit set becomes negative as an int, so top-down files fail here
    // as well.
    if (bitmap.width <= 0 || bitmap.height <= 0 || bytes.size() != 54 + stride * bitmap.height) {
        return std::nullopt;
    }
    return bitmap;
}

struct Rectangle {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;

    // The check is against a box at the origin of the given size. Callers pass only the window's
    // width and height, not its position.
    bool Inside(int width, int height) const { return x >= 0 && y >= 0 && x + w <= width && y + h <= height; }
};

// Exactly four plain decimal numbers, as every pack must give them.
std::optional<Rectangle> ParseRectangle(const std::string& value)
{
    std::vector<int> numbers;
    std::string part;
    // The loop runs one step past the end, so the last number is closed off like the others. A
    // trailing comma or ",," leaves an empty part and fails. No part may exceed five digits, which
    // keeps stoi from overflowing. "0,0,320,240" parses; "0,0,320" and "0, 0,320,240" do not.
    for (std::size_t i = 0; i <= value.size(); ++i) {
        if (i == value.size() || value[i] == ',') {
            if (part.empty() || part.size() > 5 || part.find_first_not_of("0123456789") != std::string::npos) {
                return std::nullopt;
            }
            numbers.push_back(std::stoi(part));
            part.clear();
        } else {
            part += value[i];
        }
    }
    if (numbers.size() != 4) {
        return std::nullopt;
    }
    return Rectangle{numbers[0], numbers[1], numbers[2], numbers[3]};
}

// The program reads these rectangles as colours (red, green, blue), not as places.
bool IsColour(std::string_view name)
{
    return name == "ID_D_MarqueeBGColor" || name == "ID_D_TitleTextColor";
}

// The image files an element of each kind must have in its pack. Regions have none.
std::vector<std::string> ImagesOf(const SkinCatalogue::ElementDef& row)
{
    const std::string name = row.name;
    switch (row.kind) {
    case Kind::Background:
        return {name + ".bmp"};
    case Kind::Slider:
        return {name + "bar.bmp", name + "BG.bmp"};
    case Kind::Region:
        return {};
    case Kind::Button:
        if (row.style == Style::ThreeState) {
            return {name + "_e.bmp", name + "_o.bmp", name + "_d.bmp"};
        }
        return {name + "_e.bmp", name + "_o.bmp"};
    }
    // Reached only for a kind value that no case names.
    return {};
}

class Pack {
public:
    // Every key goes into m_keys, duplicates included, so a test can count them. emplace keeps the
    // first value of a repeated key.
    explicit Pack(const fs::path& folder) : m_folder(folder)
    {
        const auto bytes = ReadBytes(folder / "Skin.txt");
        m_text.assign(bytes.begin(), bytes.end());
        for (const auto& entry : CPropertyFile::Parse(m_text)) {
            m_keys.push_back(entry.key);
            m_values.emplace(entry.key, entry.value);
        }
    }

    const std::string& Text() const { return m_text; }
    const std::vector<std::string>& Keys() const { return m_keys; }
    const fs::path& Folder() const { return m_folder; }

    // A missing key and a malformed value both give nothing.
    std::optional<Rectangle> Place(const std::string& name) const
    {
        const auto found = m_values.find(name);
        return found == m_values.end() ? std::nullopt : ParseRectangle(found->second);
    }

private:
    fs::path m_folder;
    std::string m_text;
    std::vector<std::string> m_keys;
    std::map<std::string, std::string> m_values;
};

class SkinPacksTest : public ::testing::Test {
protected:
    // Every pack is drawn once and shared by all tests. This is also the reference copy that
    // DrawingAPackTwiceGivesTheSameBytes compares against.
    static void SetUpTestSuite()
    {
        s_dir = std::make_unique<TempDir>();
        const PackWriter writer(s_dir->Path());
        for (const auto pack : PackWriter::Packs()) {
            writer.Write(pack);
        }
    }

    static void TearDownTestSuite() { s_dir.reset(); }

    static fs::path Root() { return s_dir->Path(); }

    // Windows with a background of their own, and those that cover a region of another window.
    static std::vector<int> WindowsOf(std::string_view pack)
    {
        std::vector<int> windows;
        for (const int window : SkinCatalogue::Windows()) {
            if (PackWriter::Holds(pack, window)) {
                windows.push_back(window);
            }
        }
        return windows;
    }

    static inline std::unique_ptr<TempDir> s_dir;
};

struct Hosting {
    int window;
    int host;
    const char* region;
};

// Windows the program lays on a region of another window: each is exactly as large as its region.
constexpr Hosting kHosted[] = {
    {21, 14, "ID_D_Board"},     {31, 14, "ID_D_BoardVoice"},
    {51, 14, "ID_D_BoardJJ"},   {56, 14, "ID_D_BoardMW"},
    {57, 14, "ID_D_BoardKW"},   {16, 14, "ID_D_ViewRadio"},
    {33, 14, "ID_D_ViewTV"},    {17, 34, "ID_MV_WEB"},
    {52, 51, "ID_JJ_Browser"},  {58, 28, "ID_O_Content"},
    {64, 28, "ID_O_Content"},   {48, 14, "ID_D_BUFFERING"},
    {48, 20, "ID_M_BUFFERING"}, {39, 31, "ID_VO_Digit01"},
    {40, 31, "ID_VO_Digit02"},  {41, 31, "ID_VO_Digit03"},
    {42, 31, "ID_VO_Digit04"},  {43, 31, "ID_VO_Digit05"},
    {44, 31, "ID_VO_Digit06"},  {45, 31, "ID_VO_Digit07"},
    {46, 31, "ID_VO_Digit08"},  {63, 58, "ID_MT_EMOTICON_NICK_CHANGE"},
};

// Matches only windows whose first row is not a background. A listed window that does have a
// background of its own gives nullptr.
const Hosting* HostOf(int window)
{
    for (const auto& hosting : kHosted) {
        if (hosting.window == window && !SkinCatalogue::WindowRows(window).empty() &&
            SkinCatalogue::WindowRows(window).front().kind != Kind::Background) {
            return &hosting;
        }
    }
    return nullptr;
}

TEST_F(SkinPacksTest, EveryPackStartsWithItsVersionAndUsesCrlfLines)
{
    for (const auto pack : PackWriter::Packs()) {
        SCOPED_TRACE(pack);
        const Pack files(Root() / pack);
        const std::string& text = files.Text();
        ASSERT_FALSE(text.empty());
        // rfind with a start position of 0 finds the text only as a prefix, so a result of 0 means
        // the file begins with this line.
        EXPECT_EQ(text.rfind("Version=1.0\r\n", 0), 0u);
        EXPECT_LT(text.size(), CPropertyFile::kMaxReadBytes);
        EXPECT_EQ(text.back(), '\n');
        for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
            // Asserted first so that text[at - 1] is never read before the start.
            ASSERT_GT(at, 0u);
            EXPECT_EQ(text[at - 1], '\r');
        }
        // A set holds each name once, so any repeated key makes it smaller than the key list.
        const std::set<std::string> distinct(files.Keys().begin(), files.Keys().end());
        EXPECT_EQ(distinct.size(), files.Keys().size()) << "a name is given twice";
    }
}

TEST_F(SkinPacksTest, TheSelectableSkinsAndTheFixedPacksHoldTheirWindows)
{
    EXPECT_EQ(WindowsOf("skin1").size(), 34u);
    EXPECT_EQ(WindowsOf("_common_").size(), 12u);
    EXPECT_EQ(WindowsOf("skin11").size(), 3u);
    EXPECT_TRUE(WindowsOf("emoticon").empty());
    // Each window must be held by exactly one of the three packs, never by none and never by two.
    for (const int window : SkinCatalogue::Windows()) {
        int holders = 0;
        for (const auto pack : {"skin1", "_common_", "skin11"}) {
            holders += PackWriter::Holds(pack, window) ? 1 : 0;
        }
        EXPECT_EQ(holders, 1) << "window " << window;
    }
}

TEST_F(SkinPacksTest, EveryElementHasItsRectangleAndImagesOfItsSize)
{
    for (const auto pack : PackWriter::Packs()) {
        const Pack files(Root() / pack);
        for (const int window : WindowsOf(pack)) {
            for (const auto& row : SkinCatalogue::WindowRows(window)) {
                SCOPED_TRACE(std::string(pack) + " window " + std::to_string(window) + " " + row.name);
                const auto place = files.Place(row.name);
                ASSERT_TRUE(place.has_value()) << "no rectangle of four numbers";
                for (const auto& image : ImagesOf(row)) {
                    const auto bitmap = ReadBitmap(files.Folder() / image);
                    ASSERT_TRUE(bitmap.has_value()) << image << " is not a 24-bit bitmap";
                    // A slider's bar image must fit inside its rectangle with room to move, so it
                    // is narrower but just as tall. Every other image matches its rectangle
                    // exactly.
                    if (row.kind == Kind::Slider && image.ends_with("bar.bmp")) {
                        EXPECT_EQ(bitmap->height, place->h) << image;
                        EXPECT_LT(bitmap->width, place->w) << image;
                    } else {
                        EXPECT_EQ(bitmap->width, place->w) << image;
                        EXPECT_EQ(bitmap->height, place->h) << image;
                    }
                }
                if (row.kind == Kind::Background) {
                    EXPECT_EQ(place->x, 0);
                    EXPECT_EQ(place->y, 0);
                }
            }
        }
    }
}

TEST_F(SkinPacksTest, BackgroundsAreCutWithTheirKeyColourAndButtonsNever)
{
    for (const auto pack : PackWriter::Packs()) {
        const Pack files(Root() / pack);
        for (const int window : WindowsOf(pack)) {
            // The corners of a background must be the key colour, while its centre and top middle
            // must not be. Button images must contain no pure green pixel anywhere.
            const std::uint32_t key = window == 27 ? kRed : kGreen;
            for (const auto& row : SkinCatalogue::WindowRows(window)) {
                SCOPED_TRACE(std::string(pack) + " window " + std::to_string(window) + " " + row.name);
                for (const auto& image : ImagesOf(row)) {
                    const auto bitmap = ReadBitmap(files.Folder() / image);
                    ASSERT_TRUE(bitmap.has_value());
                    const int w = bitmap->width;
                    const int h = bitmap->height;
                    if (row.kind == Kind::Background) {
                        // All four corners are checked, each at one pixel in from the far edges (w
                        // - 1, h - 1).
                        for (const auto& [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}}) {
                            EXPECT_EQ(bitmap->PixelAt(x, y), key) << "corner " << x << "," << y;
                        }
                        EXPECT_NE(bitmap->PixelAt(w / 2, h / 2), key);
                        EXPECT_NE(bitmap->PixelAt(w / 2, 0), key) << "the top edge is cut";
                        continue;
                    }
                    for (int y = 0; y < h; ++y) {
                        for (int x = 0; x < w; ++x) {
                            ASSERT_NE(bitmap->PixelAt(x, y), kGreen) << image << " at " << x << "," << y;
                        }
                    }
                }
            }
        }
    }
}

TEST_F(SkinPacksTest, NoElementLiesOutsideItsWindow)
{
    for (const auto pack : PackWriter::Packs()) {
        const Pack files(Root() / pack);
        for (const int window : WindowsOf(pack)) {
            const auto rows = SkinCatalogue::WindowRows(window);
            std::optional<Rectangle> bounds;
            // A window's bounds come from its own background rectangle or, when it has none, from
            // the region of the window it is laid on.
            if (rows.front().kind == Kind::Background) {
                bounds = files.Place(rows.front().name);
            } else {
                const Hosting* hosting = HostOf(window);
                ASSERT_NE(hosting, nullptr) << "window " << window << " has neither background nor host";
                bounds = files.Place(hosting->region);
            }
            ASSERT_TRUE(bounds.has_value()) << "window " << window;
            for (const auto& row : rows) {
                // The numbers of colour entries are red, green and blue values, not a place, so
                // they cannot be bounds-checked.
                if (IsColour(row.name)) {
                    continue;
                }
                const auto place = files.Place(row.name);
                ASSERT_TRUE(place.has_value()) << row.name;
                EXPECT_GT(place->w, 0) << row.name;
                EXPECT_GT(place->h, 0) << row.name;
                EXPECT_TRUE(place->Inside(bounds->w, bounds->h))
                    << pack << " window " << window << ": " << row.name << " lies outside";
            }
        }
    }
}

TEST_F(SkinPacksTest, PanelsAreAsLargeAsTheRegionsTheyAreLaidOn)
{
    // Only hosted windows whose first row is a background are compared. The others have no panel
    // of their own to measure.
    for (const auto pack : {"skin1", "skin2", "skin3", "skin4"}) {
        const Pack files(Root() / pack);
        for (const auto& hosting : kHosted) {
            SCOPED_TRACE(std::string(pack) + " window " + std::to_string(hosting.window));
            const auto region = files.Place(hosting.region);
            ASSERT_TRUE(region.has_value());
            const auto& first = SkinCatalogue::WindowRows(hosting.window).front();
            const auto panel = files.Place(first.name);
            ASSERT_TRUE(panel.has_value());
            if (first.kind == Kind::Background) {
                EXPECT_EQ(panel->w, region->w);
                EXPECT_EQ(panel->h, region->h);
            }
        }
    }
}

TEST_F(SkinPacksTest, TheScrollingTextIsReadableOnItsColour)
{
    for (const auto pack : {"skin1", "skin2", "skin3", "skin4"}) {
        const auto colour = Pack(Root() / pack).Place("ID_D_MarqueeBGColor");
        ASSERT_TRUE(colour.has_value());
        // The program draws RGB(50,50,50) on it.
        const double light = 0.299 * (colour->x & 0xFF) + 0.587 * (colour->y & 0xFF) + 0.114 * (colour->w & 0xFF);
        EXPECT_GT(light, 170) << pack;
    }
}

TEST_F(SkinPacksTest, TheEmoticonPackHoldsTheChatPictures)
{
    for (int i = 0; i < 12; ++i) {
        // The names run from 00.png to 11.png.
        const std::string name = std::string(i < 10 ? "0" : "") + std::to_string(i) + ".png";
        const auto bytes = ReadBytes(Root() / "emoticon" / "em" / name);
        ASSERT_GT(bytes.size(), 8u) << name;
        // A PNG signature carries the letters PNG in bytes 1 to 3. Requiring more than eight bytes
        // guarantees the whole signature is present.
        EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 4), "PNG") << name;
    }
}

// Draws skin4 again into a second folder. Every file must exist in both with identical bytes, both
// folders must hold the same number of files, and the pack must hold more than 300 of them.
TEST_F(SkinPacksTest, DrawingAPackTwiceGivesTheSameBytes)
{
    const TempDir again;
    PackWriter(again.Path()).Write("skin4");
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(Root() / "skin4")) {
        if (!entry.is_regular_file()) {
            continue;
        }
        const fs::path twin = fs::path(again.Path()) / "skin4" / fs::relative(entry.path(), Root() / "skin4");
        ASSERT_TRUE(fs::exists(twin)) << twin;
        EXPECT_EQ(ReadBytes(entry.path()), ReadBytes(twin)) << entry.path();
        ++files;
    }
    std::size_t twins = 0;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(again.Path()) / "skin4")) {
        twins += entry.is_regular_file() ? 1 : 0;
    }
    EXPECT_EQ(files, twins);
    EXPECT_GT(files, 300u);
}

}  // namespace
