// The logout advertisement on the real desktop layer, with the stand-in's pages in a real browser view: its modal
// loop runs while the window waits hidden for its page, the page shows with its picture and ground, and the close
// element ends it; a page that never finishes loading ends it at the page limit.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/gtk/GtkPlatform.h"
#include "platform/gtk/GtkWebSystem.h"
#include "program/Tonlet/app/Tonlet.h"
#include "program/Tonlet/popups/CAdWnd.h"
#include "program/Tonlet/skin/SkinMessages.h"
#include "service/ObkService.h"
#include "tests/support/TempDir.h"

namespace {

using namespace platform;

// Watches the advertisement while its modal loop runs, ten times a second, and ends the loop when nothing else
// has after a minute.
class Watcher : public WindowHandler {
public:
    static constexpr std::uint32_t kTick = 1;
    static constexpr int kMostTicks = 600;

    Watcher(MessageLoop& loop, CAdWnd& ad, std::function<void(CAdWnd&)> look) : m_loop(loop), m_ad(ad), m_look(look)
    {
        WindowOptions options;
        options.showInTaskbar = false;
        options.popup = true;
        options.bounds = {0, 0, 1, 1};
        m_window = loop.CreateWindow(options, *this);
        loop.SetTimer(m_window->Handle(), kTick, 100);
    }

    LResult OnMessage(std::uint32_t msg, WParam wParam, LParam) override
    {
        if (msg != kMsgTimer || wParam != kTick) {
            return 0;
        }
        everShown = everShown || m_ad.IsShown();
        if (++m_ticks > kMostTicks) {
            m_loop.KillTimer(m_window->Handle(), kTick);
            m_loop.EndModal(m_ad.Handle(), -1);
            return 0;
        }
        m_look(m_ad);
        return 0;
    }

    bool everShown = false;

private:
    MessageLoop& m_loop;
    CAdWnd& m_ad;
    std::function<void(CAdWnd&)> m_look;
    std::unique_ptr<Window> m_window;
    int m_ticks = 0;
};

struct Pixel {
    int red;
    int green;
    int blue;
};

std::optional<Pixel> PixelOf(const std::string& png, int x, int y)
{
    cairo_surface_t* image = cairo_image_surface_create_from_png(png.c_str());
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS || x >= cairo_image_surface_get_width(image) ||
        y >= cairo_image_surface_get_height(image)) {
        cairo_surface_destroy(image);
        return std::nullopt;
    }
    cairo_surface_flush(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    const auto value =
        *reinterpret_cast<const std::uint32_t*>(data + y * cairo_image_surface_get_stride(image) + x * 4);
    cairo_surface_destroy(image);
    return Pixel{static_cast<int>((value >> 16) & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                 static_cast<int>(value & 0xFF)};
}

class AdWindowDesktopTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Containers cannot start the web process's sandbox; the program itself never turns it off.
        setenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1", 1);
    }

    void SetUp() override
    {
        loop = GtkMessageLoop::Create();
        if (!loop) {
            GTEST_SKIP() << "no X display";
        }
        ASSERT_FALSE(dir.Path().empty());
        obk::ServiceConfig config;
        config.dataDir = dir.Path() + "/data";
        config.httpPort = 0;
        config.httpsPort = 0;
        ASSERT_TRUE(service.Start(config)) << service.Error();
        base = "http://127.0.0.1:" + std::to_string(service.HttpPort());
        web = std::make_unique<GtkWebSystem>(*loop);
        ResetGlobals();
        services.loop = loop.get();
        services.web = web.get();
        g_platform = &services;
        g_skinManager.SetProgramDir(VELOMIRA_PROGRAM_DIR);
    }

    void TearDown() override
    {
        ResetGlobals();
        g_platform = nullptr;
    }

    std::unique_ptr<GtkMessageLoop> loop;
    obk::test::TempDir dir;
    obk::ObkService service;
    std::string base;
    std::unique_ptr<GtkWebSystem> web;
    Services services;
};

TEST_F(AdWindowDesktopTest, LogoutAdShowsItsPageOnceLoadedAndEndsOnItsCloseElement)
{
    CAdWnd ad(CAdWnd::Kind::Logout, 0);
    ASSERT_TRUE(ad.Open(0, Rect{700, 300, 280, 160}));
    EXPECT_EQ(ad.GetWindow()->Bounds(), (Rect{364, 300, 316, 296}));
    ASSERT_TRUE(ad.Navigate(base + "/ad/logout.html"));
    EXPECT_FALSE(ad.IsShown());

    // The page's ground, blue, in the corner of the page element away from its picture and text.
    const std::string png = std::string(VELOMIRA_PICTURE_DIR) + "/desktop-logout-ad.png";
    std::filesystem::create_directories(VELOMIRA_PICTURE_DIR);
    std::optional<Pixel> ground;
    bool closed = false;
    Watcher watcher(*loop, ad, [&](CAdWnd& shown) {
        if (!shown.IsShown() || closed) {
            return;
        }
        ground = loop->SaveWindowPng(shown.Handle(), png) ? PixelOf(png, 14, 280) : std::nullopt;
        if (ground && ground->blue > ground->red + 40 && ground->blue > ground->green) {
            closed = true;
            loop->PostMessage(shown.Handle(), WM_SKIN_BUTTON, 5423, 0);
        }
    });
    EXPECT_EQ(ad.Run(), CAdWnd::kEndClosed);
    EXPECT_TRUE(watcher.everShown);
    EXPECT_TRUE(ad.PageLoaded());
    ASSERT_TRUE(ground) << png;
    EXPECT_TRUE(closed) << "ground " << ground->red << "," << ground->green << "," << ground->blue << " in " << png;
}

TEST_F(AdWindowDesktopTest, LogoutAdWhosePageNeverFinishesEndsUnseenAtThePageLimit)
{
    CAdWnd ad(CAdWnd::Kind::Logout, 0);
    ASSERT_TRUE(ad.Open(0, Rect{700, 300, 280, 160}));
    ASSERT_TRUE(ad.Navigate(base + "/ad/stalled.html"));
    Watcher watcher(*loop, ad, [](CAdWnd&) {});
    EXPECT_EQ(ad.Run(), CAdWnd::kEndPageLimit);
    EXPECT_FALSE(watcher.everShown);
    EXPECT_FALSE(ad.PageLoaded());
}

}  // namespace
