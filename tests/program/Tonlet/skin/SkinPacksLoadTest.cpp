// The packs the build draws load into every window of the catalogue, and the main window's kinds and the
// preferences window are rendered to pictures under the build folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/headless/HeadlessPlatform.h"
#include "program/Tonlet/app/Tonlet.h"

namespace {

// Each test sees globals reset at both ends, with g_platform pointing at this fixture's headless
// platform and the skin manager reading from the program folder.
class SkinPacksLoad : public ::testing::Test {
protected:
    SkinPacksLoad()
    {
        // The reset comes first, so the platform pointer and program folder set next are the state
        // each test begins with.
        ResetGlobals();
        g_platform = &platform.Get();
        g_skinManager.SetProgramDir(VELOMIRA_PROGRAM_DIR);
    }
    ~SkinPacksLoad() override
    {
        ResetGlobals();
        // The headless platform is a member destroyed with the fixture, so the global pointer to
        // it is cleared here.
        g_platform = nullptr;
    }

    // A window is skinned with the group of its first catalogue row; a window without rows falls
    // back to the dialog's default group.
    static int GroupOf(int window)
    {
        const auto rows = SkinCatalogue::WindowRows(window);
        return rows.empty() ? CSkinDialog::kDefaultGroup : rows.front().group;
    }

    // A window the catalogue ties to one pack is tried with that pack only; every other window is
    // tried with all four numbered packs.
    static std::vector<std::string> PacksOf(int window)
    {
        const std::string fixed(SkinCatalogue::FixedPack(window));
        if (!fixed.empty()) {
            return {fixed};
        }
        return {"skin1", "skin2", "skin3", "skin4"};
    }

    platform::HeadlessPlatform platform;
};

// Every window and pack pair gets a fresh dialog. A failed load is reported with the skin
// manager's error kind and name, then the loop moves on, so one failure does not hide the others.
TEST_F(SkinPacksLoad, EveryWindowLoadsFromEveryPackItUses)
{
    for (const int window : SkinCatalogue::Windows()) {
        for (const auto& pack : PacksOf(window)) {
            CSkinDialog dialog;
            ASSERT_TRUE(dialog.Create({}));
            const bool loaded = dialog.ApplySkin(pack, window, GroupOf(window), SkinManager::kTransparentGreen);
            EXPECT_TRUE(loaded) << "window " << window << " from " << pack << ": " << g_skinManager.ErrorKind() << " "
                                << g_skinManager.ErrorName();
            if (!loaded) {
                continue;
            }
            const auto rows = SkinCatalogue::WindowRows(window);
            // When the window's first row is a background element, the dialog's window must come
            // out exactly the size of that element's rectangle in the skin.
            const bool hasBackground =
                !rows.empty() && rows.front().kind == SkinCatalogue::Kind::Background;
            if (hasBackground) {
                platform::Rect drawn;
                ASSERT_TRUE(g_skinManager.GetElementRect(rows.front().number, drawn, window));
                EXPECT_EQ(dialog.GetWindow()->Bounds().width, drawn.width) << window << " " << pack;
                EXPECT_EQ(dialog.GetWindow()->Bounds().height, drawn.height) << window << " " << pack;
            }
        }
    }
    // No load, whether it succeeded or failed, may have raised a message box on the headless loop.
    EXPECT_TRUE(platform.loop.MessageBoxes().empty());
}

TEST_F(SkinPacksLoad, TheMainWindowKindsAndThePreferencesArePictured)
{
    const std::string folder = std::string(VELOMIRA_PICTURE_DIR);
    std::filesystem::create_directories(folder);
    struct Picture {
        int window;
        const char* pack;
        const char* file;
    };
    // Each entry names a window, the pack to draw it from and the file written under the picture
    // folder. The saved file must exceed 2000 bytes, and the window must have a non-empty shape.
    const Picture pictures[] = {
        {14, "skin1", "main-full.png"},   {29, "skin1", "main-small.png"}, {30, "skin1", "main-tabs.png"},
        {20, "skin1", "main-mini.png"},   {34, "skin1", "main-viewer.png"}, {23, "_common_", "preferences.png"},
        {14, "skin4", "main-full-graphite.png"},
    };
    for (const auto& picture : pictures) {
        CSkinDialog dialog;
        ASSERT_TRUE(dialog.Create({}));
        ASSERT_TRUE(dialog.ApplySkin(picture.pack, picture.window, GroupOf(picture.window), SkinManager::kTransparentGreen))
            << picture.window;
        const std::string path = folder + "/" + picture.file;
        ASSERT_TRUE(platform.loop.SavePng(dialog.Handle(), path)) << path;
        EXPECT_GT(std::filesystem::file_size(path), 2000u) << path;
        EXPECT_FALSE(dialog.GetWindow()->Shape().empty()) << "the rounded corners cut a shape";
    }
}

}  // namespace
