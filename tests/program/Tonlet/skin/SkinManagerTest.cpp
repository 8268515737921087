/*
 * Tests SkinManager and CSkinDialog on a headless platform, using skin packs that WritePack writes
 * into a temporary program folder. A pack is a Skin.txt of name=x,y,width,height lines plus
 * WriteBmp bitmaps for each element the catalogue lists for a window. Each test starts with
 * globals reset, g_platform set to the headless platform, and pack skin1 written; tests then
 * damage or rewrite packs and load them. Timers and deferred work only move when the loop is
 * driven with Advance or RunUntilIdle. Loading a window and group that is already loaded fails, so
 * tests unload between loads.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "platform/headless/HeadlessPlatform.h"
#include "program/Tonlet/app/Tonlet.h"
#include "program/Tonlet/skin/SkinManager.h"
#include "program/Tonlet/skin/SkinMessages.h"
#include "tests/support/TempDir.h"

namespace {

constexpr int kVoiceWindow = 31;
constexpr int kGroup = 11;

// Writes a 24-bit bottom-up BMP of one colour, with the corners given the transparent green.
void WriteBmp(const std::string& path, int width, int height, std::uint32_t rgb, bool greenCorners = false)
{
    // Rows are padded to a multiple of 4 bytes: width 110 gives 330, rounded up to 332.
    const int rowBytes = (width * 3 + 3) & ~3;
    const int pixelBytes = rowBytes * height;
    // The buffer is zero-filled, so compression, image size and the other header fields not set
    // below stay 0.
    std::vector<std::uint8_t> file(54 + static_cast<size_t>(pixelBytes), 0);
    const auto put32 = [&file](size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            file[at + static_cast<size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
        }
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, static_cast<std::uint32_t>(file.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(width));
    put32(22, static_cast<std::uint32_t>(height));
    file[26] = 1;
    file[28] = 24;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // With greenCorners, the 2×2 block at each corner takes 0x00FF00. The loads below pass
            // kTransparentGreen and expect a shape of more than one piece.
            const bool corner = greenCorners && (x < 2 || x >= width - 2) && (y < 2 || y >= height - 2);
            const std::uint32_t colour = corner ? 0x00FF00 : rgb;
            // The file is bottom-up: picture row y goes to file row height - 1 - y, so y = 0 is
            // written last.
            const size_t at = 54 + static_cast<size_t>((height - 1 - y) * rowBytes + x * 3);
            file[at] = static_cast<std::uint8_t>(colour);
            file[at + 1] = static_cast<std::uint8_t>(colour >> 8);
            file[at + 2] = static_cast<std::uint8_t>(colour >> 16);
        }
    }
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
}

// The element names the published catalogue table gives a window.
std::set<std::string> PublishedNames(int windowNumber)
{
    std::set<std::string> names;
    // If CATALOGUE_ROWS_FILE cannot be opened, no line is read and the set stays empty.
    std::ifstream file(CATALOGUE_ROWS_FILE);
    const std::string prefix = std::to_string(windowNumber) + "\t";
    for (std::string line; std::getline(file, line);) {
        // The tab in the prefix keeps window 3 from matching lines of window 31.
        if (line.starts_with(prefix)) {
            const size_t start = prefix.size();
            // The name is the second tab-separated field. If no tab follows it, find returns npos
            // and substr takes the rest of the line.
            names.insert(line.substr(start, line.find('\t', start) - start));
        }
    }
    return names;
}

class SkinManagerTest : public ::testing::Test {
protected:
    // Runs after every member is built, so the temporary folder already exists for SetProgramDir
    // and WritePack. Every test therefore starts with pack skin1 for kVoiceWindow.
    SkinManagerTest()
    {
        ResetGlobals();
        g_platform = &platform.Get();
        manager.SetProgramDir(programDir.Path());
        WritePack("skin1");
    }
    ~SkinManagerTest() override
    {
        // Globals are reset while the platform they may refer to still exists. The members are
        // destroyed after this body, in reverse order, window first.
        ResetGlobals();
        g_platform = nullptr;
    }

    std::string PackFolder(const std::string& id) { return programDir.Path() + "/skin2/" + id; }

    // A complete pack for one window: every element 20×10 in a row, the sliders 110 wide. A pack made against
    // the published catalogue table has only the elements that table lists.
    void WritePack(const std::string& id, int windowNumber = kVoiceWindow, bool publishedOnly = false)
    {
        const std::string folder = PackFolder(id);
        std::filesystem::create_directories(folder);
        std::ofstream description(folder + "/Skin.txt", std::ios::binary);
        description << "Version=1.0\r\n";
        const std::set<std::string> published = PublishedNames(windowNumber);
        int x = 0;
        for (const auto& row : SkinCatalogue::WindowRows(windowNumber)) {
            const std::string name = row.name;
            if (publishedOnly && published.count(name) == 0) {
                continue;
            }
            switch (row.kind) {
            // The background is 200×60 at the origin, with green corners that are cut out of the
            // shape.
            case SkinCatalogue::Kind::Background:
                description << name << "=0,0,200,60\r\n";
                WriteBmp(folder + "/" + name + ".bmp", 200, 60, 0x203040, true);
                break;
            case SkinCatalogue::Kind::Button:
                // Buttons sit side by side along y = 20, each 20 pixels right of the last, with
                // one bitmap for each of the suffixes _e, _o and _d.
                description << name << "=" << x << ",20,20,10\r\n";
                for (const char* suffix : {"_e", "_o", "_d"}) {
                    WriteBmp(folder + "/" + name + suffix + ".bmp", 20, 10, 0x808080);
                }
                x += 20;
                break;
            case SkinCatalogue::Kind::Slider:
                // Sliders are 110 wide at y = 50, except element 5125 at y = 40. Each has a 10×10
                // thumb bitmap ending in bar and a 110×10 track ending in BG.
                description << name << "=0," << (row.number == 5125 ? 40 : 50) << ",110,10\r\n";
                WriteBmp(folder + "/" + name + "bar.bmp", 10, 10, 0xFFFFFF);
                WriteBmp(folder + "/" + name + "BG.bmp", 110, 10, 0x404040);
                break;
            case SkinCatalogue::Kind::Region:
                // A region is only a rectangle in Skin.txt; no bitmap is written for it.
                description << name << "=0,0,10,10\r\n";
                break;
            }
        }
    }

    // Edits one key of an existing pack's Skin.txt. The tests below damage an element by giving it
    // an empty value or a rectangle with three numbers.
    void Rewrite(const std::string& id, const std::string& key, const std::string& value)
    {
        CPropertyFile file;
        file.SetFileName(PackFolder(id) + "/Skin.txt");
        file.Load();
        file.SetValue(key, value, 1);
    }

    platform::HeadlessPlatform platform;
    obk::test::TempDir programDir;
    SkinManager manager;
    // Answers every message with 0, so the shared window ignores whatever the manager sends it.
    struct Silent : platform::WindowHandler {
        platform::LResult OnMessage(std::uint32_t, platform::WParam, platform::LParam) override { return 0; }
    } handler;
    // Declared last, so platform and handler are built before the window that uses them, and are
    // destroyed after it.
    std::unique_ptr<platform::Window> window = platform.loop.CreateWindow({}, handler);
};

TEST_F(SkinManagerTest, LoadsEveryElementWithItsRectangleAndTheShape)
{
    // The id is given in capitals while the folder is skin1, so the lookup must ignore case.
    const auto loaded = manager.LoadWindowSkin(*window, kVoiceWindow, kGroup, "SKIN1", SkinManager::kTransparentGreen);
    ASSERT_TRUE(loaded.has_value()) << manager.ErrorKind() << " " << manager.ErrorName();
    EXPECT_EQ(loaded->background, (platform::Rect{0, 0, 200, 60}));
    ASSERT_TRUE(loaded->shape.has_value());
    EXPECT_GT(loaded->shape->size(), 1u) << "the green corners are cut";
    platform::Rect rect;
    // 5126 is one of the buttons, which WritePack makes 10 high.
    ASSERT_TRUE(manager.GetElementRect(5126, rect, kVoiceWindow));
    EXPECT_EQ(rect.height, 10);
    EXPECT_EQ(manager.ErrorKind(), 0);
}

TEST_F(SkinManagerTest, DamagedPacksFailWithTheirKindAndLeaveNothingLoaded)
{
    struct Case {
        std::function<void()> damage;
        int kind;
        std::string name;
    };
    // For a bad rectangle, ErrorName gives the element name followed by a message, built here in
    // CP949.
    const std::string badRect = "ID_VO_Record" + util::Cp949::FromUtf8Lossy(": 좌표 오류");
    // Error kinds as these cases show them: 1 for no Skin.txt, 3 for a bad rectangle, 5 for a
    // missing background bitmap named with its .bmp, 6 for a missing button bitmap named by
    // element, and 7 for a missing slider bitmap named by element.
    const Case cases[] = {
        {[this] { std::filesystem::remove(PackFolder("skin1") + "/Skin.txt"); }, 1, ""},
        {[this] { Rewrite("skin1", "ID_VO_Record", "1,2,3"); }, 3, badRect},
        {[this] { Rewrite("skin1", "ID_VO_Record", ""); }, 3, badRect},
        {[this] { std::filesystem::remove(PackFolder("skin1") + "/ID_VO_Skin.bmp"); }, 5, "ID_VO_Skin.bmp"},
        {[this] { std::filesystem::remove(PackFolder("skin1") + "/ID_VO_Help_d.bmp"); }, 6, "ID_VO_Help"},
        {[this] { std::filesystem::remove(PackFolder("skin1") + "/ID_VO_VOLbar.bmp"); }, 7, "ID_VO_VOL"},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh pack, since the case before damaged it.
        std::filesystem::remove_all(PackFolder("skin1"));
        WritePack("skin1");
        c.damage();
        EXPECT_FALSE(manager.LoadWindowSkin(*window, kVoiceWindow, kGroup, "skin1", SkinManager::kTransparentGreen));
        EXPECT_EQ(manager.ErrorKind(), c.kind);
        if (!c.name.empty()) {
            EXPECT_EQ(manager.ErrorName(), c.name);
        }
        // A failed load must leave no element of the window behind, and a failed GetElementRect
        // must leave its output unchanged.
        platform::Rect untouched{1, 2, 3, 4};
        EXPECT_FALSE(manager.GetElementRect(5121, untouched, kVoiceWindow)) << "nothing of the window stays loaded";
        EXPECT_EQ(untouched, (platform::Rect{1, 2, 3, 4}));
    }

    std::filesystem::remove_all(PackFolder("skin1"));
    WritePack("skin1");
    ASSERT_TRUE(manager.LoadWindowSkin(*window, kVoiceWindow, kGroup, "skin1", SkinManager::kTransparentGreen));
    EXPECT_EQ(manager.ErrorKind(), 0) << "each load starts without the last one's error";
    // Loading the same window and group again while it is still loaded fails with kind 4.
    EXPECT_FALSE(manager.LoadWindowSkin(*window, kVoiceWindow, kGroup, "skin1", SkinManager::kTransparentGreen));
    EXPECT_EQ(manager.ErrorKind(), 4);
    // An id that climbs out of skin2 fails like a missing Skin.txt, with kind 1.
    EXPECT_FALSE(manager.LoadWindowSkin(*window, kVoiceWindow, kGroup, "../skin1", SkinManager::kTransparentGreen));
    EXPECT_EQ(manager.ErrorKind(), 1);
}

TEST_F(SkinManagerTest, APackMadeAgainstThePublishedTableLoadsWithoutTheAddedElements)
{
    // The main window's layouts and the mini viewer are the windows with rows beyond the published table.
    constexpr int kStory = 5023;
    constexpr int kViewerLarkFm = 5287;
    // Windows 14, 29 and 30 gain kStory over the published table, and window 34 gains
    // kViewerLarkFm.
    for (const int windowNumber : {14, 29, 30, 34}) {
        SCOPED_TRACE(windowNumber);
        // An empty table would produce a pack with no elements at all, so the table file must be
        // readable.
        ASSERT_FALSE(PublishedNames(windowNumber).empty()) << CATALOGUE_ROWS_FILE;
        const int added = windowNumber == 34 ? kViewerLarkFm : kStory;
        platform::Rect rect;

        WritePack("published", windowNumber, true);
        const auto loaded =
            manager.LoadWindowSkin(*window, windowNumber, kGroup, "published", SkinManager::kTransparentGreen);
        ASSERT_TRUE(loaded.has_value()) << manager.ErrorKind() << " " << manager.ErrorName();
        EXPECT_EQ(manager.ErrorKind(), 0);
        // The load succeeds without error even though the pack leaves out the added element, and
        // that element is not loaded.
        EXPECT_FALSE(manager.GetElementRect(added, rect, windowNumber));
        // Unloading lets the same window and group load again below without kind 4.
        manager.UnloadWindowSkin(windowNumber, kGroup);

        WritePack("complete", windowNumber);
        ASSERT_TRUE(manager.LoadWindowSkin(*window, windowNumber, kGroup, "complete", SkinManager::kTransparentGreen));
        EXPECT_TRUE(manager.GetElementRect(added, rect, windowNumber)) << "a pack that places it gets it";
        manager.UnloadWindowSkin(windowNumber, kGroup);
    }

    // A published element stays required, and an added one that is placed must be placed well.
    WritePack("published", 14, true);
    Rewrite("published", "ID_D_Search", "");
    EXPECT_FALSE(manager.LoadWindowSkin(*window, 14, kGroup, "published", SkinManager::kTransparentGreen));
    EXPECT_EQ(manager.ErrorKind(), 3);
    WritePack("complete", 14);
    Rewrite("complete", "ID_D_Story", "1,2,3");
    EXPECT_FALSE(manager.LoadWindowSkin(*window, 14, kGroup, "complete", SkinManager::kTransparentGreen));
    EXPECT_EQ(manager.ErrorKind(), 3);
}

TEST_F(SkinManagerTest, ButtonsPostTheirClickOnlyWhenReleasedOverThemAndEnabled)
{
    // Counts only clicks of button 5126 that carry the value 77 set by SetButtonValue.
    int delivered = 0;
    struct Counter : platform::WindowHandler {
        int* count;
        platform::LResult OnMessage(std::uint32_t msg, platform::WParam w, platform::LParam l) override
        {
            if (msg == WM_SKIN_BUTTON && w == 5126 && l == 77) {
                ++*count;
            }
            return 0;
        }
    } counter;
    counter.count = &delivered;
    auto host = platform.loop.CreateWindow({}, counter);
    ASSERT_TRUE(manager.LoadWindowSkin(*host, kVoiceWindow, kGroup, "skin1", SkinManager::kTransparentGreen));
    platform::Rect rect;
    ASSERT_TRUE(manager.GetElementRect(5126, rect, kVoiceWindow));
    const int x = rect.x + 5;
    const int y = rect.y + 5;
    manager.SetButtonValue(5126, 77, kVoiceWindow);

    // Pressed and released over the button: one click with its value.
    manager.OnPointer(kVoiceWindow, kGroup, platform::kMsgLButtonDown, x, y);
    manager.OnPointer(kVoiceWindow, kGroup, platform::kMsgLButtonUp, x, y);
    // Pressed, moved out, released outside: nothing.
    manager.OnPointer(kVoiceWindow, kGroup, platform::kMsgLButtonDown, x, y);
    // 199,59 lies inside the background but outside the button, which spans y = 20 to 30.
    manager.OnPointer(kVoiceWindow, kGroup, platform::kMsgMouseMove, 199, 59);
    manager.OnPointer(kVoiceWindow, kGroup, platform::kMsgLButtonUp, 199, 59);
    // Disabled: nothing.
    EXPECT_EQ(manager.SetButtonState(5126, 2, kVoiceWindow), 1);
    manager.OnPointer(kVoiceWindow, kGroup, platform::kMsgLButtonDown, x, y);
    manager.OnPointer(kVoiceWindow, kGroup, platform::kMsgLButtonUp, x, y);
    // Clicks are counted only after the loop has run, and only one of the three tries above must
    // get through.
    platform.loop.RunUntilIdle();
    EXPECT_EQ(delivered, 1);

    EXPECT_EQ(manager.SetButtonState(5123, 2, kVoiceWindow), 0) << "a two-state button has no disabled look";
    EXPECT_EQ(manager.GetButtonState(5123, kVoiceWindow), 1);
    manager.UnloadWindowSkin(kVoiceWindow, kGroup);
}

TEST_F(SkinManagerTest, SliderReportsItsPositionFromTheThumbCentre)
{
    int reported = -1;
    struct Recorder : platform::WindowHandler {
        int* reported;
        platform::LResult OnMessage(std::uint32_t msg, platform::WParam w, platform::LParam l) override
        {
            if (msg == WM_SKIN_SLIDER && w == 5133) {
                *reported = static_cast<int>(l);
            }
            return 0;
        }
    } recorder;
    recorder.reported = &reported;
    auto host = platform.loop.CreateWindow({}, recorder);
    ASSERT_TRUE(manager.LoadWindowSkin(*host, kVoiceWindow, kGroup, "skin1", SkinManager::kTransparentGreen));
    platform::Rect rect;
    ASSERT_TRUE(manager.GetElementRect(5133, rect, kVoiceWindow));
    // The press and release both fall at 55 on the 110-wide track, its middle, which must report
    // 50.
    manager.OnPointer(kVoiceWindow, kGroup, platform::kMsgLButtonDown, rect.x + 55, rect.y + 5);
    manager.OnPointer(kVoiceWindow, kGroup, platform::kMsgLButtonUp, rect.x + 55, rect.y + 5);
    platform.loop.RunUntilIdle();
    EXPECT_EQ(reported, 50);

    struct Case {
        int set;
        int read;
    };
    // Positions are clamped to 0 to 100: 150 reads back as 100 and -5 as 0.
    for (const Case c : {Case{0, 0}, Case{100, 100}, Case{150, 100}, Case{-5, 0}, Case{37, 37}}) {
        manager.SetSliderPos(5133, c.set, kVoiceWindow);
        EXPECT_EQ(manager.GetSliderPos(5133, kVoiceWindow), c.read) << c.set;
    }
    EXPECT_EQ(manager.GetSliderPos(5126, kVoiceWindow), 0) << "a button is no slider";
    manager.UnloadWindowSkin(kVoiceWindow, kGroup);
}

TEST_F(SkinManagerTest, TooltipFollowsTheRestingPointerAndGoesOnLeaving)
{
    constexpr int kLoginWindow = 15;
    WritePack("tips", kLoginWindow);
    // The host window sits at screen 100,200, so the tooltip's position can be checked in screen
    // coordinates.
    auto host = platform.loop.CreateWindow({0, "", {100, 200, 10, 10}}, handler);
    ASSERT_TRUE(manager.LoadWindowSkin(*host, kLoginWindow, kGroup, "tips", SkinManager::kTransparentGreen));
    platform::Rect ok;
    platform::Rect find;
    ASSERT_TRUE(manager.GetElementRect(5214, ok, kLoginWindow));
    ASSERT_TRUE(manager.GetElementRect(5216, find, kLoginWindow));
    const auto move = [&](int x, int y) { manager.OnPointer(kLoginWindow, kGroup, platform::kMsgMouseMove, x, y); };
    const auto shown = [&] { return manager.Tooltip() != nullptr && manager.Tooltip()->IsShown(); };

    move(ok.x + 5, ok.y + 5);
    // 799 ms is one short of the delay. The 1-pixel move below does not restart it, so 1 ms more
    // shows the tip at 800 ms.
    platform.loop.Advance(799);
    EXPECT_FALSE(shown());
    // Small moves do not restart the delay.
    move(ok.x + 6, ok.y + 6);
    platform.loop.Advance(1);
    ASSERT_TRUE(shown());
    EXPECT_EQ(manager.Tooltip()->Text(), util::Cp949::FromUtf8Lossy("로그인"));
    const platform::Rect tip = manager.Tooltip()->Bounds();
    EXPECT_EQ(tip.x, 100 + ok.x + 6 - 10) << "10 pixels left of where the pointer is, on the screen";
    EXPECT_EQ(tip.y, 200 + ok.y + 6 + 22) << "22 pixels below it";
    EXPECT_GT(tip.width, 0);
    platform.loop.Advance(2000);
    EXPECT_FALSE(shown()) << "gone after two seconds";

    // A larger move restarts the delay; moving to another control starts over with its own text.
    move(ok.x + 9, ok.y + 6);
    platform.loop.Advance(500);
    move(find.x + 5, find.y + 5);
    platform.loop.Advance(500);
    EXPECT_FALSE(shown());
    platform.loop.Advance(300);
    ASSERT_TRUE(shown());
    EXPECT_EQ(manager.Tooltip()->Text(), util::Cp949::FromUtf8Lossy("아이디/비밀번호 찾기"));

    // Leaving the control, or the window, takes it away at once and cancels a pending one.
    move(199, 59);
    EXPECT_FALSE(shown());
    move(ok.x + 5, ok.y + 5);
    // The leave cancels the delay that the move onto ok started, so nothing shows even after 1000
    // ms.
    manager.OnPointer(kLoginWindow, kGroup, platform::kMsgMouseLeave, 0, 0);
    platform.loop.Advance(1000);
    EXPECT_FALSE(shown());

    manager.UnloadWindowSkin(kLoginWindow, kGroup);
    EXPECT_EQ(manager.Tooltip(), nullptr) << "its window goes with the last skinned window";
}

TEST(SkinMessages, DragMovementsKeepTheirSignInBit15)
{
    struct Case {
        int dx;
        int dy;
        std::uint32_t packed;
    };
    // Each 16-bit half holds a magnitude with its sign in bit 15: dx in the low half and dy in the
    // high half. For -3,4 that is 0x8003 low and 0x0004 high, and -1 gives 0x8001 rather than the
    // two's-complement 0xFFFF.
    const Case cases[] = {{3, 4, 0x00040003u}, {-3, 4, 0x00048003u}, {3, -4, 0x80040003u}, {-1, -1, 0x80018001u}, {0, 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(static_cast<std::uint32_t>(PackDragMovement(c.dx, c.dy)), c.packed) << c.dx << "," << c.dy;
    }
}

}  // namespace

namespace {

class SkinDialogTest : public SkinManagerTest {
protected:
    SkinDialogTest()
    {
        // CSkinDialog works through the global g_skinManager rather than the fixture's manager, so
        // that manager needs the same program folder.
        g_skinManager.SetProgramDir(programDir.Path());
        g_settings = CUserSettings();
        // Sets a selected skin, a default skin and a non-empty update mark, so a damaged skin can
        // be seen to reset the first to the default and clear the last.
        g_settings.m_skinUpdate = "20260101000001";
        g_settings.m_selectedSkinId = "skin1";
        g_settings.SetDefaultSkinId("skin2");
    }
    ~SkinDialogTest() override { g_settings = CUserSettings(); }
};

TEST_F(SkinDialogTest, TakesTheBackgroundsSizeAndShape)
{
    CSkinDialog dialog;
    // Created at 30,40 with a 10×10 size; the skin's 200×60 background replaces the size while the
    // position stays.
    ASSERT_TRUE(dialog.Create({0, "", {30, 40, 10, 10}}));
    ASSERT_TRUE(dialog.ApplySkin("skin1", kVoiceWindow, kGroup, SkinManager::kTransparentGreen));
    EXPECT_EQ(dialog.GetWindow()->Bounds(), (platform::Rect{30, 40, 200, 60}));
    EXPECT_GT(dialog.GetWindow()->Shape().size(), 1u);
    EXPECT_TRUE(platform.loop.MessageBoxes().empty());
    // SetAlpha(128) returns 1 and sets the window's opacity to 128/255.
    EXPECT_EQ(dialog.SetAlpha(128), 1);
    EXPECT_NEAR(dialog.GetWindow()->Opacity(), 128 / 255.0, 1e-9);
}

TEST_F(SkinDialogTest, AWindowWithoutABackgroundKeepsTheSizeOfItsPlace)
{
    constexpr int kFirstDigitWindow = 39;
    WritePack("digits", kFirstDigitWindow);
    CSkinDialog digits;
    ASSERT_TRUE(digits.Create({0, "", {30, 40, 120, 25}}));
    ASSERT_TRUE(digits.ApplySkin("digits", kFirstDigitWindow, kGroup, SkinManager::kTransparentGreen));
    // The bounds after ApplySkin must equal the ones given to Create.
    EXPECT_EQ(digits.GetWindow()->Bounds(), (platform::Rect{30, 40, 120, 25}));
}

TEST_F(SkinDialogTest, ADamagedSkinIsReportedClearedAndTheWindowCloses)
{
    Rewrite("skin1", "ID_VO_Record", "1,2,3");
    CSkinDialog dialog;
    ASSERT_TRUE(dialog.Create({}));
    // A failed ApplySkin shows one message box, clears the update mark, falls back to the default
    // skin id, and closes the dialog.
    EXPECT_FALSE(dialog.ApplySkin("skin1", kVoiceWindow, kGroup, SkinManager::kTransparentGreen));
    ASSERT_EQ(platform.loop.MessageBoxes().size(), 1u);
    // The box text carries the error kind in brackets and the same element text that ErrorName
    // gives for a bad rectangle.
    EXPECT_EQ(platform.loop.MessageBoxes()[0].text,
              util::Cp949::FromUtf8Lossy("[3]스킨(ID_VO_Record: 좌표 오류)에 손상이 있습니다.\n프로그램을 재설치하여 주세요."));
    EXPECT_EQ(g_settings.m_skinUpdate, "");
    EXPECT_EQ(g_settings.m_selectedSkinId, "skin2");
    EXPECT_TRUE(dialog.IsClosed());

    // The next window loads cleanly again.
    std::filesystem::remove_all(PackFolder("skin1"));
    WritePack("skin1");
    CSkinDialog next;
    ASSERT_TRUE(next.Create({}));
    EXPECT_TRUE(next.ApplySkin("skin1", kVoiceWindow, kGroup, SkinManager::kTransparentGreen));
}

}  // namespace

namespace {

TEST_F(SkinDialogTest, APressBesideTheControlsMovesTheWindowAndTheHandMarksButtons)
{
    CSkinDialog dialog;
    ASSERT_TRUE(dialog.Create({}));
    ASSERT_TRUE(dialog.ApplySkin("skin1", kVoiceWindow, kGroup, SkinManager::kTransparentGreen));
    dialog.SetHandCursor(true);
    auto& window = static_cast<platform::HeadlessWindow&>(*dialog.GetWindow());
    platform::Rect button;
    ASSERT_TRUE(g_skinManager.GetElementRect(5126, button, kVoiceWindow));

    dialog.OnMessage(platform::kMsgMouseMove, 0, platform::MakePoint(button.x + 3, button.y + 3));
    EXPECT_EQ(window.CurrentCursor(), platform::Window::Cursor::Hand);
    const platform::Rect before = window.Bounds();
    dialog.OnMessage(platform::kMsgLButtonDown, 0, platform::MakePoint(button.x + 3, button.y + 3));
    // Moving the screen cursor while pressed on a button must not move the window.
    platform.loop.SetCursorPosition({50, 50});
    dialog.OnMessage(platform::kMsgMouseMove, 0, platform::MakePoint(button.x + 3, button.y + 3));
    EXPECT_EQ(window.Bounds(), before) << "a press on a button is the button's";
    dialog.OnMessage(platform::kMsgLButtonUp, 0, platform::MakePoint(button.x + 3, button.y + 3));

    // 190,5 is plain background, away from every control and from the green corners, so a press
    // there starts a drag.
    dialog.OnMessage(platform::kMsgMouseMove, 0, platform::MakePoint(190, 5));
    EXPECT_EQ(window.CurrentCursor(), platform::Window::Cursor::Arrow);
    const platform::Rect start = window.Bounds();
    // The window follows the screen cursor set on the loop, not the client point, which stays at
    // 190,5. The release at 540,420 counts too, so the net move from 500,400 is +40,+20.
    platform.loop.SetCursorPosition({500, 400});
    dialog.OnMessage(platform::kMsgLButtonDown, 0, platform::MakePoint(190, 5));
    platform.loop.SetCursorPosition({530, 390});
    dialog.OnMessage(platform::kMsgMouseMove, 0, platform::MakePoint(190, 5));
    platform.loop.SetCursorPosition({540, 420});
    dialog.OnMessage(platform::kMsgLButtonUp, 0, platform::MakePoint(190, 5));
    EXPECT_EQ(window.Bounds().x, start.x + 40) << "the window follows the pointer on the screen";
    EXPECT_EQ(window.Bounds().y, start.y + 20);
    platform.loop.SetCursorPosition({600, 600});
    dialog.OnMessage(platform::kMsgMouseMove, 0, platform::MakePoint(190, 5));
    EXPECT_EQ(window.Bounds().x, start.x + 40) << "the release ended the move";

    // With dragging switched off, a press beside the controls leaves the window in place.
    dialog.SetDraggable(false);
    dialog.OnMessage(platform::kMsgLButtonDown, 0, platform::MakePoint(190, 5));
    platform.loop.SetCursorPosition({700, 700});
    dialog.OnMessage(platform::kMsgMouseMove, 0, platform::MakePoint(190, 5));
    EXPECT_EQ(window.Bounds().x, start.x + 40) << "a panel that sits in place does not move";
}

}  // namespace

namespace {

TEST_F(SkinDialogTest, OnceTheProgramSetsItsHandCursorEveryEnabledButtonOfEveryWindowShowsIt)
{
    constexpr int kLoginWindow = 15;
    WritePack("login", kLoginWindow);
    CSkinDialog voice;
    CSkinDialog login;
    ASSERT_TRUE(voice.Create({}));
    ASSERT_TRUE(voice.ApplySkin("skin1", kVoiceWindow, kGroup, SkinManager::kTransparentGreen));
    ASSERT_TRUE(login.Create({}));
    ASSERT_TRUE(login.ApplySkin("login", kLoginWindow, kGroup, SkinManager::kTransparentGreen));
    // Moves the pointer 3 pixels into the element's rectangle and reads the cursor the dialog then
    // shows.
    const auto cursorOver = [](CSkinDialog& dialog, int element) {
        platform::Rect rect;
        EXPECT_TRUE(g_skinManager.GetElementRect(element, rect, dialog.WindowNumber())) << element;
        dialog.OnMessage(platform::kMsgMouseMove, 0, platform::MakePoint(rect.x + 3, rect.y + 3));
        return static_cast<platform::HeadlessWindow&>(*dialog.GetWindow()).CurrentCursor();
    };
    using Cursor = platform::Window::Cursor;

    EXPECT_EQ(cursorOver(voice, 5126), Cursor::Arrow) << "not before the program has set it";
    // Set once on the global manager, the hand cursor reaches both dialogs.
    g_skinManager.SetHandCursor(true);
    EXPECT_EQ(cursorOver(voice, 5126), Cursor::Hand);
    EXPECT_EQ(cursorOver(login, 5214), Cursor::Hand);
    EXPECT_EQ(g_skinManager.SetButtonState(5126, SkinButton::kDisabled, kVoiceWindow), 1);
    EXPECT_EQ(cursorOver(voice, 5126), Cursor::Arrow) << "a disabled button shows none";
}

// Counts its own deletion, to see when its owner lets it go.
class Counted : public CSkinDialog {
public:
    // m_deleted is a reference, so the counter must outlive every Counted that uses it.
    explicit Counted(int& deleted) : m_deleted(deleted) {}
    ~Counted() override { ++m_deleted; }

private:
    int& m_deleted;
};

TEST_F(SkinDialogTest, AModelessDialogIsDeletedAfterItsWindowClosesAndAModalOneIsNot)
{
    int deleted = 0;
    ModelessDialogs owner;
    // Adopt keeps ownership and returns a reference for the test to drive.
    Counted& modeless = owner.Adopt(std::make_unique<Counted>(deleted));
    ASSERT_TRUE(modeless.Create({}));
    ASSERT_TRUE(modeless.ApplySkin("skin1", kVoiceWindow, kGroup, SkinManager::kTransparentGreen));
    EXPECT_TRUE(modeless.DeletesItself());
    // Destroying the window does not delete the dialog at once; the deletion happens when the loop
    // next runs idle.
    modeless.DestroyWindow();
    EXPECT_EQ(deleted, 0) << "not from inside its own call";
    platform.loop.RunUntilIdle();
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(owner.Count(), 0u);
    platform::Rect rect;
    EXPECT_FALSE(g_skinManager.GetElementRect(5126, rect, kVoiceWindow)) << "its skin went with its window";

    // A damaged skin closes the window, and the dialog goes with it.
    Rewrite("skin1", "ID_VO_Record", "1,2,3");
    Counted& damaged = owner.Adopt(std::make_unique<Counted>(deleted));
    ASSERT_TRUE(damaged.Create({}));
    // The failed load closes the window, and the dialog is deleted with it once the loop runs.
    EXPECT_FALSE(damaged.ApplySkin("skin1", kVoiceWindow, kGroup, SkinManager::kTransparentGreen));
    platform.loop.RunUntilIdle();
    EXPECT_EQ(deleted, 2);

    // Once run modally, the dialog is its caller's: closing leaves it alive until its owner ends.
    Counted& modal = owner.Adopt(std::make_unique<Counted>(deleted));
    ASSERT_TRUE(modal.Create({}));
    // EndDialog before DoModal sets the result, which DoModal then returns.
    modal.EndDialog(5);
    EXPECT_EQ(modal.DoModal(), 5);
    EXPECT_FALSE(modal.DeletesItself());
    modal.DestroyWindow();
    platform.loop.RunUntilIdle();
    EXPECT_EQ(deleted, 2);
    // A dialog that has been run modally is deleted only when its owner deletes everything.
    owner.DeleteAll();
    EXPECT_EQ(deleted, 3);
}

}  // namespace
