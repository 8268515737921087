/*
 * Checks the skin catalogue against a tab-separated published table read from CATALOGUE_ROWS_FILE,
 * and against the counts, orderings and lookups the catalogue must keep. Rows are compared through
 * small helpers. TooltipOf turns a null tooltip into an empty view, and Code reduces a row's kind
 * and button style to a two-letter code. AsPublished builds the same PublishedRow shape that the
 * table reader builds, so both sides compare with the defaulted equality. IsPublished matches a
 * row to the table by window and number alone, which is how the added optional rows are told apart
 * from the published ones.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "Lib/util/Util.h"
#include "program/Tonlet/skin/catalogue/SkinCatalogue.h"

namespace {

using Def = SkinCatalogue::ElementDef;
using Kind = SkinCatalogue::Kind;
using Style = SkinCatalogue::ButtonStyle;

// Null and empty tooltips both become an empty view, so a row without a tooltip equals a published
// line whose tooltip field is empty.
std::string_view TooltipOf(const Def& row)
{
    return row.tooltipUtf8 == nullptr ? std::string_view() : std::string_view(row.tooltipUtf8);
}

// Two rows describe one element: a pack places it once, whichever window loads it.
bool SameElement(const Def& a, const Def& b)
{
    // Names are compared as text, not as pointers. The window is not compared, so rows from
    // different windows can match.
    return std::string_view(a.name) == b.name && a.number == b.number && a.kind == b.kind && a.style == b.style &&
           a.group == b.group && TooltipOf(a) == TooltipOf(b);
}

// Copies a window's rows into a vector so tests can build and compare lists. An unknown window
// gives an empty vector, as WindowRows(0) and WindowRows(99) are empty.
std::vector<Def> RowsOf(int window)
{
    const auto rows = SkinCatalogue::WindowRows(window);
    return {rows.begin(), rows.end()};
}

std::string Code(const Def& row)
{
    // Two-state and three-state buttons get separate codes. Any button style other than ThreeState
    // counts as b2.
    switch (row.kind) {
    case Kind::Background:
        return "bg";
    case Kind::Slider:
        return "sl";
    case Kind::Region:
        return "rg";
    case Kind::Button:
        return row.style == Style::ThreeState ? "b3" : "b2";
    }
    // Reached only for a kind value outside the four cases above.
    return "?";
}

// One line of the published table: window, name, number, kind code and tooltip (UTF-8, empty for none).
struct PublishedRow {
    int window = 0;
    std::string name;
    std::int32_t number = 0;
    std::string code;
    std::string tooltip;

    // Defaulted equality compares all five fields, which lets EXPECT_EQ compare whole rows.
    bool operator==(const PublishedRow&) const = default;
};

// Lets gtest print a mismatching row readably. The tooltip is quoted so that an empty one still
// shows.
std::ostream& operator<<(std::ostream& out, const PublishedRow& row)
{
    return out << row.window << " " << row.name << " " << row.number << " " << row.code << " \"" << row.tooltip
               << "\"";
}

std::vector<PublishedRow> ReadPublishedRows()
{
    std::vector<PublishedRow> rows;
    // If the file does not open, the loop reads nothing, and the empty result trips the size and
    // emptiness assertions in the tests.
    std::ifstream file(CATALOGUE_ROWS_FILE);
    std::string line;
    while (std::getline(file, line)) {
        // Blank lines and lines starting with # are skipped.
        if (line.empty() || line.starts_with("#")) {
            continue;
        }
        std::vector<std::string> fields;
        std::istringstream split(line);
        // Fields split on tabs only, so names and tooltips may contain spaces.
        for (std::string field; std::getline(split, field, '\t');) {
            fields.push_back(field);
        }
        // getline produces no field after a trailing tab, so padding to five gives a line without
        // a tooltip an empty one. Fields beyond the fifth are dropped.
        fields.resize(5);
        // std::stoi throws on a non-numeric window or number field, which fails the calling test.
        rows.push_back({std::stoi(fields[0]), fields[1], std::stoi(fields[2]), fields[3], fields[4]});
    }
    return rows;
}

PublishedRow AsPublished(const Def& row)
{
    return {row.window, row.name, row.number, Code(row), std::string(TooltipOf(row))};
}

// Membership is by window and number alone. Differences in name, kind or tooltip are left to the
// row-by-row comparison in the first test.
bool IsPublished(const std::vector<PublishedRow>& published, const Def& row)
{
    return std::any_of(published.begin(), published.end(), [&row](const PublishedRow& p) {
        return p.window == row.window && p.number == row.number;
    });
}

TEST(SkinCatalogue, HasEveryRowOfThePublishedTableInItsOrder)
{
    const auto published = ReadPublishedRows();
    // The table must hold exactly 483 rows. The streamed path names the file when it does not.
    ASSERT_EQ(published.size(), 483u) << CATALOGUE_ROWS_FILE;
    std::vector<PublishedRow> ours;
    // Walking Rows() in its own order and keeping only the published rows checks both content and
    // order. An optional row may sit anywhere without shifting the comparison.
    for (const auto& row : SkinCatalogue::Rows()) {
        if (IsPublished(published, row)) {
            ours.push_back(AsPublished(row));
            // Window 20 uses kMiniGroup; every other published row uses kGroup.
            EXPECT_EQ(row.group, row.window == 20 ? SkinCatalogue::kMiniGroup : SkinCatalogue::kGroup) << row.name;
        }
    }
    // Equal sizes are asserted before indexing, so a missing row stops the test instead of reading
    // past the end of ours.
    ASSERT_EQ(ours.size(), published.size());
    for (std::size_t i = 0; i < published.size(); ++i) {
        EXPECT_EQ(ours[i], published[i]) << "row " << i;
    }
}

TEST(SkinCatalogue, OnlyTheRowsBeyondThePublishedTableMayBeMissingFromAPack)
{
    const auto published = ReadPublishedRows();
    ASSERT_FALSE(published.empty()) << CATALOGUE_ROWS_FILE;
    int optional = 0;
    for (const auto& row : SkinCatalogue::Rows()) {
        // A row is optional exactly when it is absent from the table, checked in both directions.
        EXPECT_EQ(row.optional, !IsPublished(published, row)) << row.window << " " << row.name;
        optional += row.optional ? 1 : 0;
    }
    // 20 optional rows: the 503 catalogue rows minus the 483 published ones.
    EXPECT_EQ(optional, 20);
}

TEST(SkinCatalogue, HoldsTheCatalogueTotalsPlusTheAddedButtons)
{
    // The catalogue counts 483 rows in 49 windows and 334 names (40 bg, 169 b2, 17 b3, 5 sl, 103 rg); the
    // additions are 20 rows of 8 two-state buttons in windows that already exist.
    const auto windows = SkinCatalogue::Windows();
    EXPECT_EQ(windows.size(), 49u);
    // Windows() must list no window twice.
    EXPECT_EQ(std::set<int>(windows.begin(), windows.end()).size(), windows.size());

    std::size_t inWindows = 0;
    for (const int window : windows) {
        inWindows += SkinCatalogue::WindowRows(window).size();
    }
    // If any row were not reachable through its window's WindowRows, the sum would fall short of
    // Rows().size().
    EXPECT_EQ(inWindows, SkinCatalogue::Rows().size()) << "a window's rows are split";
    // 503 = 483 published rows + 20 added rows.
    EXPECT_EQ(SkinCatalogue::Rows().size(), 503u);

    std::map<std::string, int> rowsByCode;
    std::map<std::string, std::set<std::string>> namesByCode;
    for (const auto& row : SkinCatalogue::Rows()) {
        ++rowsByCode[Code(row)];
        namesByCode[Code(row)].insert(row.name);
    }
    // The five codes add up to 503 rows. Each name is counted per row here, so a name shared by
    // several windows adds to these counts more than once.
    const std::map<std::string, int> expectedRows = {{"bg", 40}, {"b2", 303}, {"b3", 27}, {"sl", 9}, {"rg", 124}};
    EXPECT_EQ(rowsByCode, expectedRows);
    const std::map<std::string, std::size_t> expectedNames = {
        {"bg", 40}, {"b2", 177}, {"b3", 17}, {"sl", 5}, {"rg", 103}};
    // Names are counted once per code. b2 has 177, which is the catalogue's 169 plus the 8 added
    // buttons; the other codes equal the catalogue's name totals.
    for (const auto& [code, count] : expectedNames) {
        EXPECT_EQ(namesByCode[code].size(), count) << code;
    }
}

TEST(SkinCatalogue, ASharedNameIsOneElementInEveryWindow)
{
    std::map<std::string, const Def*> first;
    for (const auto& row : SkinCatalogue::Rows()) {
        // emplace keeps the first row seen for a name. Every later row with that name must match
        // it in all the fields SameElement compares.
        const auto [it, inserted] = first.emplace(row.name, &row);
        if (!inserted) {
            EXPECT_TRUE(SameElement(row, *it->second)) << row.name << " in window " << row.window;
        }
    }
}

TEST(SkinCatalogue, EveryWindowHasOneBackgroundFirstExceptThoseLaidOnAParentRegion)
{
    // The digit windows and the nickname emoticon strip cover a region of their parent and take its size.
    const std::set<int> withoutBackground = {39, 40, 41, 42, 43, 44, 45, 46, 63};
    for (const int window : SkinCatalogue::Windows()) {
        const auto rows = RowsOf(window);
        // An empty window fails at once, because front() below needs at least one row.
        ASSERT_FALSE(rows.empty()) << window;
        int backgrounds = 0;
        for (const auto& row : rows) {
            backgrounds += row.kind == Kind::Background ? 1 : 0;
        }
        if (withoutBackground.count(window) != 0) {
            EXPECT_EQ(backgrounds, 0) << window;
        } else {
            EXPECT_EQ(backgrounds, 1) << window;
            // The single background must also be the first row, not just present.
            EXPECT_EQ(rows.front().kind, Kind::Background) << window;
        }
    }
}

TEST(SkinCatalogue, NumbersAndNamesAreUniqueWithinAWindow)
{
    for (const int window : SkinCatalogue::Windows()) {
        std::set<std::int32_t> numbers;
        std::set<std::string> names;
        for (const auto& row : SkinCatalogue::WindowRows(window)) {
            EXPECT_TRUE(numbers.insert(row.number).second) << window << ": " << row.number;
            // Names are lowered before insertion, so two names that differ only in ASCII case
            // count as duplicates, in line with the case-insensitive FindByName.
            EXPECT_TRUE(names.insert(util::ToLowerAscii(row.name)).second) << window << ": " << row.name;
        }
    }
}

TEST(SkinCatalogue, RowsAreWellFormed)
{
    for (const auto& row : SkinCatalogue::Rows()) {
        // Tags every failure in this iteration with the row's window and name.
        SCOPED_TRACE(std::to_string(row.window) + " " + row.name);
        // Buttons, and only buttons, carry a button style; every other kind must have Style::None.
        EXPECT_EQ(row.kind == Kind::Button, row.style != Style::None);
        EXPECT_EQ(row.group, row.window == 20 ? SkinCatalogue::kMiniGroup : SkinCatalogue::kGroup);
        EXPECT_TRUE(std::string_view(row.name).starts_with("ID_"));
        if (row.tooltipUtf8 != nullptr) {
            // Only buttons and sliders may carry a tooltip.
            EXPECT_TRUE(row.kind == Kind::Button || row.kind == Kind::Slider);
            // The tooltip control keeps 99 characters, and the text must survive the conversion unchanged.
            const auto cp949 = util::Cp949::FromUtf8(row.tooltipUtf8);
            // A tooltip that does not convert to CP949 fails here. The 99 limit is checked on the
            // converted text's size, not on the UTF-8 source.
            ASSERT_TRUE(cp949.has_value());
            EXPECT_FALSE(cp949->empty());
            EXPECT_LE(cp949->size(), 99u);
            // Tooltip() must return exactly the CP949 conversion.
            EXPECT_EQ(SkinCatalogue::Tooltip(row), *cp949);
        } else {
            // A row without a tooltip yields an empty Tooltip().
            EXPECT_EQ(SkinCatalogue::Tooltip(row), "");
        }
    }
}

TEST(SkinCatalogue, TheSmallAndTabLayoutsAreTheFullLayoutReshaped)
{
    // Window 14 is the full layout from which windows 29 and 30 are derived.
    const auto full = RowsOf(14);
    ASSERT_FALSE(full.empty());
    // The result of Find is dereferenced without a check, so every number passed to find must
    // exist in that window.
    const auto find = [](int window, std::int32_t number) { return *SkinCatalogue::Find(window, number); };

    // Small layout: its own background first, no board area and no viewer regions, its advertisement last.
    const std::set<std::string_view> notInSmall = {"ID_D_Skin",      "ID_D_Board",    "ID_D_BoardVoice",
                                                   "ID_D_BoardJJ",   "ID_D_BoardMW",  "ID_D_BoardKW",
                                                   "ID_D_ViewRadio", "ID_D_ViewTV",   "ID_D_TalktoGo",
                                                   "ID_D_NAD"};
    // The small layout starts with 5036 from window 29. It keeps the full rows in their order
    // minus the listed names and ends with 5068.
    std::vector<Def> small = {find(29, 5036)};
    for (const auto& row : full) {
        if (notInSmall.count(row.name) == 0) {
            small.push_back(row);
        }
    }
    small.push_back(find(29, 5068));

    // Tab layout: its own background in place of the full one, the tab strip and its arrows after the marquee.
    std::vector<Def> tab;
    for (const auto& row : full) {
        // Row 5001, the full layout's background, is replaced in place by 5040.
        tab.push_back(row.number == 5001 ? find(30, 5040) : row);
        if (std::string_view(row.name) == "ID_D_MARQUEE") {
            // The three tab rows follow the marquee in the order 5045, 5047, 5046, which puts them
            // at positions 37 to 39 as the later case table expects.
            tab.push_back(find(30, 5045));
            tab.push_back(find(30, 5047));
            tab.push_back(find(30, 5046));
        }
    }

    // SameElement ignores the window, so rows taken from window 14 can match the rows of 29 and
    // 30.
    for (const auto& [window, expected] : {std::pair{29, small}, std::pair{30, tab}}) {
        const auto actual = RowsOf(window);
        ASSERT_EQ(actual.size(), expected.size()) << window;
        for (std::size_t i = 0; i < actual.size(); ++i) {
            EXPECT_TRUE(SameElement(actual[i], expected[i]))
                << window << " row " << i << ": " << actual[i].name << " where " << expected[i].name;
        }
    }
}

TEST(SkinCatalogue, TheEightDigitWindowsAreAlike)
{
    const auto first = RowsOf(39);
    // Windows 39 to 46 each hold 10 rows and must match window 39 row by row.
    ASSERT_EQ(first.size(), 10u);
    for (int window = 40; window <= 46; ++window) {
        const auto rows = RowsOf(window);
        ASSERT_EQ(rows.size(), first.size()) << window;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_TRUE(SameElement(rows[i], first[i])) << window << " row " << i;
        }
    }
}

TEST(SkinCatalogue, LookupsByNumberAndByNameInAnyCaseAgree)
{
    for (const auto& row : SkinCatalogue::Rows()) {
        // Both lookups must return the address of the row inside Rows(), not an equal copy.
        EXPECT_EQ(SkinCatalogue::Find(row.window, row.number), &row) << row.name;
        EXPECT_EQ(SkinCatalogue::FindByName(row.window, row.name), &row) << row.name;
        // Name lookup ignores ASCII case in both directions.
        EXPECT_EQ(SkinCatalogue::FindByName(row.window, util::ToLowerAscii(row.name)), &row) << row.name;
        EXPECT_EQ(SkinCatalogue::FindByName(row.window, util::ToUpperAscii(row.name)), &row) << row.name;
    }

    // 5641 to 5645 name different elements in the "my" panel and in popups F and G.
    EXPECT_STREQ(SkinCatalogue::Find(56, 5641)->name, "ID_MW_Skin");
    EXPECT_STREQ(SkinCatalogue::Find(67, 5641)->name, "ID_POPF_Close");
    EXPECT_STREQ(SkinCatalogue::Find(68, 5645)->name, "ID_POPG_Close");

    // Names and numbers belong to a window. ID_D_Skin and 5001 exist in window 14 but not in 29,
    // and 5036 exists in 29 but not in 14.
    EXPECT_EQ(SkinCatalogue::FindByName(29, "ID_D_Skin"), nullptr);
    // A prefix of an existing name does not match.
    EXPECT_EQ(SkinCatalogue::FindByName(14, "ID_D_Ski"), nullptr);
    EXPECT_EQ(SkinCatalogue::Find(29, 5001), nullptr);
    EXPECT_EQ(SkinCatalogue::Find(14, 5036), nullptr);
    // Windows 0 and 99 have no rows, and lookups in them find nothing.
    EXPECT_TRUE(SkinCatalogue::WindowRows(0).empty());
    EXPECT_TRUE(SkinCatalogue::WindowRows(99).empty());
    EXPECT_EQ(SkinCatalogue::Find(0, 5001), nullptr);
}

TEST(SkinCatalogue, RowsAsTheCatalogueWritesThem)
{
    struct Case {
        int window;
        std::size_t position;
        const char* name;
        std::int32_t number;
        const char* code;
        const char* tooltip;
    };
    // Each case gives a window, a zero-based position within WindowRows, and the expected name,
    // number, code and tooltip. A null tooltip means the row has none.
    const Case cases[] = {
        {14, 0, "ID_D_Skin", 5001, "bg", nullptr},
        {14, 1, "ID_D_Mini", 5010, "b2", "미니코뿔소"},
        {14, 2, "ID_D_Hidden", 5011, "b2", "코뿔소 숨기기"},
        {14, 3, "ID_D_Help", 5019, "b2", "환경설정"},
        {14, 9, "ID_D_Play", 5002, "b3", nullptr},
        {14, 10, "ID_D_Record", 5032, "b3", "준비 중입니다.."},
        {14, 38, "ID_D_Trans", 5051, "sl", "투명도 조절"},
        {14, 44, "ID_D_NAD", 5067, "rg", nullptr},
        {29, 0, "ID_D_MiniSkin", 5036, "bg", nullptr},
        {30, 0, "ID_D_TabSkin", 5040, "bg", nullptr},
        {30, 37, "ID_D_TabMenu", 5045, "rg", nullptr},
        {30, 38, "ID_D_TabMenuUp", 5047, "b3", nullptr},
        {30, 39, "ID_D_TabMenuDown", 5046, "b3", nullptr},
        {20, 9, "ID_M_Hidden", 5234, "b2", "코뿔소 숨기기"},
        {20, 11, "ID_M_VOL", 5236, "sl", nullptr},
        {15, 5, "ID_L_Find", 5216, "b2", "아이디/비밀번호 찾기"},
        {23, 14, "ID_X2_OK", 5312, "b2", nullptr},
        {28, 0, "ID_O_Skin", 5101, "bg", nullptr},
        {28, 4, "ID_O_TabMenuUp", 5106, "b3", nullptr},
        {31, 4, "ID_VO_Progress", 5125, "sl", nullptr},
        {46, 9, "ID_DG_09", 5489, "b2", nullptr},
        {59, 2, "ID_MT_EM_0", 5753, "b2", "/방긋/"},
        {59, 13, "ID_MT_EM_11", 5764, "b2", "/약속/"},
        {60, 17, "ID_MT_CL_CLOSE", 5789, "b2", nullptr},
        {63, 12, "ID_MT_NICK_EM_NULL", 5812, "b2", nullptr},
        {65, 1, "ID_POPE_Browser", 5638, "rg", nullptr},
        {48, 0, "ID_X_BUFFERING", 5395, "bg", nullptr},
        {36, 3, "ID_TK_BoList", 5174, "b2", nullptr},
    };
    for (const auto& c : cases) {
        const auto rows = SkinCatalogue::WindowRows(c.window);
        // The position is checked first, so a case beyond the window's rows fails instead of
        // indexing past them.
        ASSERT_LT(c.position, rows.size()) << c.name;
        const auto& row = rows[c.position];
        EXPECT_STREQ(row.name, c.name) << c.window;
        EXPECT_EQ(row.number, c.number) << c.name;
        EXPECT_EQ(Code(row), c.code) << c.name;
        EXPECT_EQ(TooltipOf(row), c.tooltip == nullptr ? std::string_view() : c.tooltip) << c.name;
    }
    // Tooltip() returns the CP949 form of the UTF-8 text stored in the row.
    EXPECT_EQ(SkinCatalogue::Tooltip(*SkinCatalogue::Find(20, 5234)), *util::Cp949::FromUtf8("코뿔소 숨기기"));
}

TEST(SkinCatalogue, HasTheElementsOtherWindowsAddressButTheFirstPacksLacked)
{
    struct Case {
        std::vector<int> windows;
        const char* name;
        std::int32_t number;
        const char* tooltip;
    };
    // Six names in three windows plus two in window 34 give 20 rows of 8 names. These are the
    // optional row count and the added buttons counted above, all expected as two-state buttons.
    const Case cases[] = {
        {{14, 29, 30}, "ID_D_Story", 5023, "사연과신청곡"},
        {{14, 29, 30}, "ID_D_SongList", 5024, "선곡표"},
        {{14, 29, 30}, "ID_D_Link1", 5025, nullptr},
        {{14, 29, 30}, "ID_D_Link2", 5026, nullptr},
        {{14, 29, 30}, "ID_D_Link3", 5027, nullptr},
        {{14, 29, 30}, "ID_D_ZIZAredetv", 5066, "보는라디오 여기 클릭"},
        {{34}, "ID_MV_LarkFMtv", 5287, nullptr},
        {{34}, "ID_MV_PulseFMtv", 5288, nullptr},
    };
    for (const auto& c : cases) {
        for (const int window : c.windows) {
            const Def* row = SkinCatalogue::Find(window, c.number);
            ASSERT_NE(row, nullptr) << window << ": " << c.number;
            EXPECT_STREQ(row->name, c.name);
            EXPECT_EQ(Code(*row), "b2") << c.name;
            EXPECT_EQ(TooltipOf(*row), c.tooltip == nullptr ? std::string_view() : c.tooltip) << c.name;
        }
    }
}

TEST(SkinCatalogue, SomeWindowsAlwaysLoadFromTheirOwnPack)
{
    // Windows 14, 20, 47, 58 and 0 must return an empty pack name; the rest return the pack paired
    // with them.
    const std::pair<int, std::string_view> cases[] = {
        {23, "_common_"}, {24, "_common_"}, {53, "_common_"}, {65, "_common_"}, {66, "_common_"}, {70, "_common_"},
        {27, "skin11"},   {49, "skin11"},   {50, "skin11"},   {14, ""},         {20, ""},         {47, ""},
        {58, ""},         {0, ""},
    };
    for (const auto& [window, pack] : cases) {
        EXPECT_EQ(SkinCatalogue::FixedPack(window), pack) << window;
    }
}

}  // namespace
