// A skinned window on the real desktop layer: the main window drawn from the build's pack, with its shape.
#include <gtest/gtest.h>

#include <cairo.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/gtk/GtkPlatform.h"
#include "program/Tonlet/app/Tonlet.h"

namespace {

// The test is skipped when GtkMessageLoop::Create returns null. Otherwise the dialog is skinned
// from the first pack and shown on the real desktop, and its saved picture is checked for width
// and title colour.
TEST(SkinWindowDesktop, TheMainWindowShowsItsSkinAndShape)
{
    auto loop = platform::GtkMessageLoop::Create();
    if (!loop) {
        GTEST_SKIP() << "no X display";
    }
    platform::Services services;
    services.loop = loop.get();
    ResetGlobals();
    g_platform = &services;
    g_skinManager.SetProgramDir(VELOMIRA_PROGRAM_DIR);
    {
        CSkinDialog dialog;
        ASSERT_TRUE(dialog.Create({0, "OBK", {60, 60, 10, 10}}));
        ASSERT_TRUE(dialog.ApplySkin("skin1", 14, CSkinDialog::kDefaultGroup, SkinManager::kTransparentGreen));
        dialog.GetWindow()->Show(true);
        EXPECT_FALSE(dialog.GetWindow()->Shape().empty());
        // The loop is pumped until the deadline, not until some condition, so this always takes
        // about five seconds; meanwhile the desktop can map and paint the window.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            loop->RunUntilIdle();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        const std::string path = std::string(VELOMIRA_PICTURE_DIR) + "/desktop-main-full.png";
        std::filesystem::create_directories(VELOMIRA_PICTURE_DIR);
        ASSERT_TRUE(loop->SaveWindowPng(dialog.Handle(), path));
        cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
        ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
        // The saved picture must be 340 pixels wide.
        EXPECT_EQ(cairo_image_surface_get_width(image), 340);
        cairo_surface_flush(image);
        const auto* data = cairo_image_surface_get_data(image);
        const int stride = cairo_image_surface_get_stride(image);
        // The title bar carries the skin's colour, not the empty window's grey or the transparent green.
        const std::uint32_t title = *reinterpret_cast<const std::uint32_t*>(data + 18 * stride + 170 * 4) & 0xFFFFFF;
        EXPECT_NE(title, 0x00FF00u);
        EXPECT_NE(title, 0xFFFFFFu);
        cairo_surface_destroy(image);
    }
    // These run after the inner scope closes, so the dialog is already destroyed when the globals
    // are reset.
    ResetGlobals();
    g_platform = nullptr;
}

}  // namespace
